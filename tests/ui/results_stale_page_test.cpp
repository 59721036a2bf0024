// The results page of results that no longer match their model: the mark in
// the heading, the greyed blocks (which ones depends on what changed), the
// texts and their places kept as they are, and the model's own file named in
// the heading.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "model/results_stamp.h"
#include "render/results_page.h"
#include "results_fixtures.h"

namespace qz1::ui::test {
namespace {

constexpr Rgb kGrey = 0x8C8C8C;     // black, faded
constexpr Rgb kPaleRed = 0xFF8C8C;  // the contour red, faded

ResultsChanges changed(bool model, bool temperatures) {
  ResultsChanges c;
  c.model = model;
  c.temperatures = temperatures;
  return c;
}

TEST(FadedCanvas, MixesEveryColourWithWhite) {
  EXPECT_EQ(Canvas::fade(kBlack), kGrey);
  EXPECT_EQ(Canvas::fade(kRed), kPaleRed);
  EXPECT_EQ(Canvas::fade(kWhite), kWhite);
  EXPECT_EQ(Canvas::fade(0x204060), 0x9AA9B7u);
}

// The place of one block of the screen page, found from the texts drawn.
struct Region {
  int x1, y1, x2, y2;
};

int count_in(const QImage& image, const Region& r, Rgb colour) {
  return count_colour(image.copy(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1), colour);
}

struct PaintedPage {
  QImage image{1200, 900, QImage::Format_RGB32};
  std::vector<TextRec> texts;
  Region contours{}, sections{}, bridge{}, figure{};
};

PaintedPage paint_page(const ModelState& st, const ResultsChanges& changes) {
  PaintedPage p;
  p.image.fill(Qt::white);
  {
    RecordingCanvas c(p.image);
    ResultsSettings s;
    drawResultsPage(c, st, s, PageForm::Screen, 1200, 900, changes);
    p.texts = c.texts;
    const int th = c.text_height("図");
    const PageLayout l = results_page_layout(PageForm::Screen, 1200, 900, th);
    p.contours = {l.contours.x, l.contours.y, l.contours.x + l.contours.w, l.contours.y + l.contours.h};
    p.figure = {l.figure.x, l.figure.y, l.figure.x + l.figure.w, l.figure.y + l.figure.h};
    const TextRec pitch = c.text_starting("※熱橋ピッチ： ");
    const TextRec temperatures = c.text_starting("※温度条件 [℃]");
    const TextRec k = c.text_starting("※実質熱貫流率 K： ");
    p.sections = {pitch.x, pitch.y, 1200, temperatures.y};
    p.bridge = {temperatures.x, temperatures.y, 1200, k.y + th};
  }
  return p;
}

class StalePage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    solved_ = new ModelState;
    solve_example(*solved_, "plain_wall.qz1");
  }
  static void TearDownTestSuite() {
    delete solved_;
    solved_ = nullptr;
  }
  static ModelState* solved_;
};
ModelState* StalePage::solved_ = nullptr;

// What is greyed follows what changed: the calculation's block always, the
// section panel only when the sections could differ now; the model figure
// never.
struct GreyCase {
  const char* name;
  ResultsChanges changes;
  bool calculation_greyed;
  bool sections_greyed;
};
void PrintTo(const GreyCase& c, std::ostream* os) {
  *os << c.name;
}

class StalePageGreying : public StalePage, public ::testing::WithParamInterface<GreyCase> {};

TEST_P(StalePageGreying, GreysTheValuesThatNoLongerBelongToTheModel) {
  const GreyCase& k = GetParam();
  const PaintedPage fresh = paint_page(*solved_, {});
  const PaintedPage page = paint_page(*solved_, k.changes);

  ASSERT_GT(count_in(fresh.image, fresh.contours, kRed), 100) << "fresh contour lines are red";
  EXPECT_EQ(count_in(page.image, page.contours, kRed) == 0, k.calculation_greyed);
  EXPECT_EQ(count_in(page.image, page.contours, kPaleRed) > 100, k.calculation_greyed);

  for (const auto& [name, region, greyed] : {std::tuple{"bridge panel", page.bridge, k.calculation_greyed},
                                             std::tuple{"section panel", page.sections, k.sections_greyed}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(count_in(page.image, region, kBlack) == 0, greyed);
    EXPECT_EQ(count_in(page.image, region, kGrey) > 50, greyed);
  }
  // The model figure is the current model: drawn as on a fresh page.
  EXPECT_EQ(
      page.image.copy(page.figure.x1, page.figure.y1, page.figure.x2 - page.figure.x1, page.figure.y2 - page.figure.y1),
      fresh.image.copy(fresh.figure.x1, fresh.figure.y1, fresh.figure.x2 - fresh.figure.x1,
                       fresh.figure.y2 - fresh.figure.y1));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StalePageGreying,
    ::testing::Values(GreyCase{"Fresh", {}, false, false},
                      GreyCase{"TemperaturesOnly", changed(false, true), true, false},
                      GreyCase{"MeshOnly", ResultsChanges{false, false, false, false, true}, true, false},
                      GreyCase{"Model", changed(true, false), true, true},
                      GreyCase{"MaterialValues", ResultsChanges{false, true, false, false, false}, true, true},
                      GreyCase{"Conditions", ResultsChanges{false, false, true, false, false}, true, true}),
    [](const auto& i) { return std::string(i.param.name); });

// Every form: the stale page draws the same texts at the same places as the
// fresh one, and only adds the mark right after the file name, in its colour.
struct FormCase {
  const char* name;
  PageForm form;
  int w, h;
};
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

class StalePageForms : public StalePage, public ::testing::WithParamInterface<FormCase> {};

TEST_P(StalePageForms, KeepsEveryTextInPlaceAndAddsTheMark) {
  const FormCase& k = GetParam();
  ModelState& st = *solved_;
  st.model_file_name = "/data/壁.qz1";
  ResultsSettings s;
  RecordingCanvas fresh(k.w, k.h, true);
  drawResultsPage(fresh, st, s, k.form, k.w, k.h);
  RecordingCanvas stale(k.w, k.h, true);
  drawResultsPage(stale, st, s, k.form, k.w, k.h, changed(true, true));
  EXPECT_EQ(s.contour_pen_width, 1);

  const std::string mark = std::string("　") + kStaleResultsMark;
  EXPECT_TRUE(fresh.texts_equal(mark).empty());
  ASSERT_EQ(stale.texts_equal(mark).size(), 1u);
  const TextRec m = stale.texts_equal(mark).front();
  const TextRec file = stale.text_starting("/data/壁.qz1");
  EXPECT_EQ(file.text, "/data/壁.qz1");
  const int file_height = file.font_height == 0 ? 12 : std::abs(file.font_height);
  EXPECT_EQ(QPoint(m.x, m.y), QPoint(file.x + code_points(file.text) * (file_height / 2), file.y))
      << "right after the file name";
  EXPECT_EQ(m.font_colour, kStaleMarkColour);
  // Written last on white: the section numbers of the model figure, which
  // reach into the heading line of the wide layout, do not run through it.
  EXPECT_EQ(stale.texts.back().text, mark);
  EXPECT_EQ(m.brush, BrushStyle::Solid);
  EXPECT_EQ(m.brush_colour, kWhite);
  EXPECT_EQ(m.font_height, file.font_height);
  EXPECT_EQ(m.escapement, 0);

  std::vector<TextRec> rest;
  for (const TextRec& t : stale.texts)
    if (t.text != mark) rest.push_back(t);
  ASSERT_EQ(rest.size(), fresh.texts.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_EQ(rest[i].text, fresh.texts[i].text) << i;
    EXPECT_EQ(QPoint(rest[i].x, rest[i].y), QPoint(fresh.texts[i].x, fresh.texts[i].y)) << fresh.texts[i].text;
    EXPECT_EQ(rest[i].font_colour, fresh.texts[i].font_colour) << "the colour state is kept: " << fresh.texts[i].text;
  }
  ASSERT_EQ(stale.lines.size(), fresh.lines.size());
  for (size_t i = 0; i < stale.lines.size(); ++i) {
    EXPECT_EQ(stale.lines[i].from, fresh.lines[i].from);
    EXPECT_EQ(stale.lines[i].to, fresh.lines[i].to);
    EXPECT_EQ(stale.lines[i].width, fresh.lines[i].width);
  }
  EXPECT_FALSE(stale.faded()) << "the canvas is left unfaded";
  st.model_file_name.clear();
}

INSTANTIATE_TEST_SUITE_P(Forms, StalePageForms,
                         ::testing::Values(FormCase{"Screen", PageForm::Screen, 784, 562},
                                           FormCase{"PrintTall", PageForm::PrintTall, 4960 / 8, 7016 / 8},
                                           FormCase{"PrintWide", PageForm::PrintWide, 4960 / 8, 7016 / 8}),
                         [](const auto& i) { return std::string(i.param.name); });

// The heading names the model's own file, or says that it has none.
TEST_F(StalePage, HeadingNamesTheModelsFileOrAnUnsavedModel) {
  ModelState& st = *solved_;
  ResultsSettings s;
  for (const std::string& name : {std::string(), std::string("/home/u/t_junction.qz1")}) {
    st.model_file_name = name;
    for (PageForm form : {PageForm::Screen, PageForm::PrintTall, PageForm::PrintWide}) {
      RecordingCanvas c(600, 800, true);
      drawResultsPage(c, st, s, form, 600, 800);
      ASSERT_FALSE(c.texts.empty());
      const PageLayout p = results_page_layout(form, 600, 800, 12);
      EXPECT_EQ(c.texts.front().text, name.empty() ? "（未保存のモデル）" : name);
      EXPECT_EQ(QPoint(c.texts.front().x, c.texts.front().y), QPoint(p.file_name.x, p.file_name.y));
    }
  }
  st.model_file_name.clear();
}

}  // namespace
}  // namespace qz1::ui::test
