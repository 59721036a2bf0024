// The coldest point of the indoor surface on the results page: where the
// marker search by wall type finds another node (a balcony slab, whose cold
// underside in the outdoor air that search takes), the page marks the indoor
// point apart ("◆" with its value in a box of its own colour, and a line
// beside the lower drawing's title), clear of the other mark's value box;
// where both find the same node nothing of it is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>
#include <string>
#include <vector>

#include "indicators/heat_field.h"
#include "materials/material_table.h"
#include "render/colour_map.h"
#include "render/contours.h"
#include "render/results_page.h"
#include "results_fixtures.h"
#include "solver/indoor_surface.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"
#include "text/format.h"

namespace qz1::ui::test {
namespace {

const std::string kLegendText = std::string("　") + kIndoorMarkLegend;

// A floor slab through the outer wall into a balcony with outdoor air above
// and below it (a corner with the roof along the top).
void solve_balcony(ModelState& st) {
  MainFormState form;
  qz1::test::set_test_materials(st);
  set_default_colours(st);
  qz1::test::build_model(st, form, {0.6, 0.2, 0.5, 0.5}, {0.2, 0.4, 0.15, 0.5},
                         {"ZXXXXZ", "XX111Z", "XX3VVZ", "X1111Z", "XX3VVZ", "ZXZVVZ"});
  qz1::test::check_and_calculate(st, form, "3.0");
  ASSERT_TRUE(st.solution.converged);
}

QRect text_rect(const TextRec& t) {
  RecordingCanvas m(8, 8, false);
  m.set_font_height(t.font_height);
  return QRect(t.x, t.y, m.text_width(t.text), m.text_height(t.text));
}

QRect rect_of(const RectRec& r) {
  return QRect(QPoint(r.x1, r.y1), QPoint(r.x2 - 1, r.y2 - 1));
}

// Pixels of the box's outline that are not `colour`, and pixels inside it of
// any of `foreign`.
struct BoxPixels {
  int frame_broken = 0;
  int foreign_inside = 0;
};
BoxPixels box_pixels(const QImage& img, const QRect& box, Rgb colour, std::initializer_list<Rgb> foreign) {
  BoxPixels out;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const Rgb px = static_cast<Rgb>(img.pixel(x, y) & 0xFFFFFFu);
      if (x == box.left() || x == box.right() || y == box.top() || y == box.bottom())
        out.frame_broken += px != colour;
      else
        for (Rgb f : foreign) out.foreign_inside += px == f;
    }
  return out;
}

struct PageCase {
  const char* name;
  PageForm form;
  int w, h;
  ResultsView view;
};
void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class IndoorMarkPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(IndoorMarkPage, BalconyMarksTheIndoorPointApartWithoutCoveringTheOtherMark) {
  const PageCase& k = GetParam();
  ModelState st;
  ASSERT_NO_FATAL_FAILURE(solve_balcony(st));
  const IndoorSurfacePoint indoor = findIndoorSurfacePoint(st);
  const MinSurfacePoint other = findMinSurfaceTemperature(st);
  ASSERT_TRUE(indoor.found && other.found);
  ASSERT_TRUE(other.i != indoor.i || other.j != indoor.j);
  ASSERT_TRUE(indoor_point_apart(st));

  RecordingCanvas c(k.w, k.h, false);
  const int th = c.text_height("図");
  ResultsSettings s;
  s.view = k.view;
  s.tem_low = 0;
  s.tem_high = 20;
  drawResultsPage(c, st, s, k.form, k.w, k.h);
  const PageLayout p = results_page_layout(k.form, k.w, k.h, th);

  // The lower drawing's figure and the node's pixel in it.
  Box box = p.contours;
  if (k.view != ResultsView::Contours) {
    const HeatField f = compute_heat_field(st);
    const int legend = k.view == ResultsView::Flux ? static_cast<int>(flow_legend_lines(f).size()) : 0;
    box = field_map_layout(p.contours, th, legend).map;
  }
  const FigurePlacement pl = figurePlacement(st, box);
  const QPoint node(static_cast<int>(pl.x0 + node_x(st, indoor.i) * pl.s),
                    static_cast<int>(pl.y0 + (mesh_height(st) - node_y(st, indoor.j)) * pl.s));

  // One "◆", centred on the indoor point, with the point's value in its colour.
  const std::vector<TextRec> diamonds = c.texts_equal("◆");
  ASSERT_EQ(diamonds.size(), 1u);
  EXPECT_EQ(diamonds[0].font_colour, kIndoorMarkColour);
  const QRect diamond = text_rect(diamonds[0]);
  EXPECT_LE(std::abs(diamond.center().x() - node.x()), 1) << "centred across the node";
  EXPECT_LE(std::abs(diamond.center().y() - node.y()), 1) << "centred on the node's height";
  const std::vector<TextRec> values = c.texts_equal(format_pattern(indoor.temperature, "#0.00"));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].font_colour, kIndoorMarkColour);

  // Its box: framed in its colour, inside the figure's box, around the value.
  const QRect area(box.x, box.y, box.w, box.h);
  const RectRec* indoor_box = nullptr;
  for (const RectRec& r : c.rects)
    if (r.pen == kIndoorMarkColour) {
      EXPECT_EQ(indoor_box, nullptr) << "one box";
      indoor_box = &r;
    }
  ASSERT_NE(indoor_box, nullptr);
  const QRect ib = rect_of(*indoor_box);
  EXPECT_EQ(indoor_box->brush, kWhite);
  EXPECT_TRUE(area.contains(ib));
  EXPECT_TRUE(ib.contains(text_rect(values[0])));
  EXPECT_FALSE(ib.intersects(diamond));

  // The legend on the title's line, after the title, in the mark's colour,
  // ending before whatever stands right of the drawing.
  const std::vector<TextRec> legend = c.texts_equal(kLegendText);
  ASSERT_EQ(legend.size(), 1u);
  EXPECT_EQ(legend[0].font_colour, kIndoorMarkColour);
  EXPECT_EQ(legend[0].y, p.contour_title.y);
  EXPECT_GT(legend[0].x, p.contour_title.x);
  const int right_limit = k.form == PageForm::PrintWide ? k.w : p.section_panel.x;
  EXPECT_LE(text_rect(legend[0]).right(), right_limit);

  const QImage& img = c.image();
  if (k.view == ResultsView::Contours) {
    // The other mark stays as it was, on the balcony's underside, and its
    // box is drawn last: nothing of the indoor mark or the lines inside it.
    const std::vector<TextRec> up = c.texts_equal("▲");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].font_colour, kBlack);
    const std::vector<TextRec> other_value = c.texts_equal(format_pattern(other.temperature, "#0.00"));
    ASSERT_EQ(other_value.size(), 1u);
    // Its box: the frame around its value, drawn after the indoor one.
    const QRect other_text = text_rect(other_value[0]);
    int other_index = -1;
    for (size_t n = 0; n < c.rects.size(); ++n)
      if (rect_of(c.rects[n]).contains(other_text)) other_index = static_cast<int>(n);
    ASSERT_GE(other_index, 0);
    const QRect ob = rect_of(c.rects[static_cast<size_t>(other_index)]);
    EXPECT_EQ(c.rects[static_cast<size_t>(other_index)].pen, kBlack);
    EXPECT_GT(other_index, indoor_box - c.rects.data());
    EXPECT_FALSE(ib.intersects(ob)) << "the boxes stand apart";
    EXPECT_FALSE(ib.intersects(text_rect(up[0]))) << "the indoor value is off the other marker";
    const BoxPixels o = box_pixels(img, ob, kBlack, {kIndoorMarkColour, kRed});
    EXPECT_EQ(o.frame_broken, 0);
    EXPECT_EQ(o.foreign_inside, 0);
    const BoxPixels i = box_pixels(img, ib, kIndoorMarkColour, {kRed});
    EXPECT_EQ(i.frame_broken, 0);
    EXPECT_EQ(i.foreign_inside, 0);
    // No level label meets either box (labels have one decimal).
    const std::regex label("-?[0-9]+\\.[0-9]");
    int labels = 0;
    for (const TextRec& t : c.texts) {
      if (!std::regex_match(t.text, label)) continue;
      ++labels;
      EXPECT_FALSE(text_rect(t).intersects(ib)) << t.text;
      EXPECT_FALSE(text_rect(t).intersects(ob)) << t.text;
    }
    EXPECT_GT(labels, 0);
  } else {
    // The maps mark the indoor point only, last.
    EXPECT_TRUE(c.texts_equal("▲").empty());
    EXPECT_TRUE(c.texts_equal("▼").empty());
    EXPECT_EQ(box_pixels(img, ib, kIndoorMarkColour, {}).frame_broken, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, IndoorMarkPage,
    ::testing::Values(PageCase{"ScreenContours", PageForm::Screen, 1000, 750, ResultsView::Contours},
                      PageCase{"WidePrintContours", PageForm::PrintWide, 4960 / 6, 7016 / 6, ResultsView::Contours},
                      PageCase{"TallPrintContours", PageForm::PrintTall, 4960 / 6, 7016 / 6, ResultsView::Contours},
                      PageCase{"ScreenTemperatureMap", PageForm::Screen, 1000, 750, ResultsView::Colour},
                      PageCase{"ScreenFluxMap", PageForm::Screen, 1000, 750, ResultsView::Flux}),
    [](const auto& i) { return std::string(i.param.name); });

// Where both searches find the same node the page has nothing of the indoor
// mark: no "◆", no legend, no box or pixel in its colour.
struct SameCase {
  const char* name;
  const char* example;
  ResultsView view;
};
void PrintTo(const SameCase& c, std::ostream* os) {
  *os << c.name;
}

class IndoorMarkSameNode : public ::testing::TestWithParam<SameCase> {};

TEST_P(IndoorMarkSameNode, NothingOfTheIndoorMark) {
  const SameCase& k = GetParam();
  ModelState st;
  solve_example(st, k.example);
  ASSERT_FALSE(indoor_point_apart(st));
  RecordingCanvas c(1000, 750, false);
  ResultsSettings s;
  s.view = k.view;
  s.tem_low = 0;
  s.tem_high = 20;
  drawResultsPage(c, st, s, PageForm::Screen, 1000, 750);
  EXPECT_TRUE(c.texts_equal("◆").empty());
  EXPECT_TRUE(c.texts_equal(kLegendText).empty());
  for (const RectRec& r : c.rects) {
    EXPECT_NE(r.pen, kIndoorMarkColour);
  }
  if (k.view == ResultsView::Contours) {
    EXPECT_EQ(count_colour(c.image(), kIndoorMarkColour), 0);
  }
  // The one mark is the one of the search by wall type, at the same node.
  EXPECT_EQ(c.texts_equal(st.checked.wall_type < 0 ? "▼" : "▲").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Examples, IndoorMarkSameNode,
                         ::testing::Values(SameCase{"TJunctionContours", "t_junction.qz1", ResultsView::Contours},
                                           SameCase{"CornerContours", "corner.qz1", ResultsView::Contours},
                                           SameCase{"PlainWallContours", "plain_wall.qz1", ResultsView::Contours},
                                           SameCase{"TJunctionMap", "t_junction.qz1", ResultsView::Colour},
                                           SameCase{"CornerFluxMap", "corner.qz1", ResultsView::Flux}),
                         [](const auto& i) { return std::string(i.param.name); });

// The two marks close together: on a small figure the indoor point's value
// goes further out rather than onto the other mark, and stays in the figure.
// The wall of the marker tests, wall type −1, so that the search by wall type
// marks the outdoor face (node (3, 4), 3.5 °C) and the indoor point is (2, 1)
// at 13 °C.
struct CrowdCase {
  const char* name;
  int side;  // the figure box's width and height
};
void PrintTo(const CrowdCase& c, std::ostream* os) {
  *os << c.name;
}

class IndoorMarkCrowded : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(IndoorMarkCrowded, ValueKeepsClearOfTheOtherMark) {
  ModelState st;
  build_grid_model(st, std::vector<float>(4, 0.125f), std::vector<float>(4, 0.125f),
                   {"ZXXXXZ", "Z1111Z", "Z1111Z", "Z1111Z", "ZVVVVZ", "ZVVVVZ"});
  build_unit_mesh(st, [](int i, int j) {
    return 20.0f - 4.0f * j - (j == 1 && i == 2 ? 3.0f : 0.0f) - (j == 4 && i == 3 ? 0.5f : 0.0f);
  });
  st.checked.wall_type = -1;
  ASSERT_TRUE(indoor_point_apart(st));
  const int side = GetParam().side;
  RecordingCanvas c(side + 20, side + 20, true);
  const Box box{10, 10, side, side};
  const ContourField f(st, box);
  const QRect area(box.x, box.y, box.w, box.h);
  const ColdestMark other = coldestMark(c, f, area);
  const ColdestMark indoor = indoorMark(c, f, area, other);
  ASSERT_TRUE(other.found && indoor.found);
  EXPECT_EQ(indoor.marker, "◆");
  EXPECT_EQ(indoor.value, "13.00");
  EXPECT_EQ(other.value, "3.50");
  EXPECT_TRUE(area.contains(indoor.value_box));
  EXPECT_FALSE(indoor.value_box.intersects(other.value_box));
  EXPECT_FALSE(indoor.value_box.intersects(other.marker_rect));
  EXPECT_FALSE(indoor.value_box.intersects(indoor.marker_rect));

  // The series draws both: the indoor one first, so the other comes last.
  RecordingCanvas d(side + 20, side + 20, true);
  bool marked = false;
  drawContours(d, st, box, 1.0, 0.0, 20.0, 0, 1, &marked);
  EXPECT_TRUE(marked);
  ASSERT_GE(d.rects.size(), 2u);
  EXPECT_EQ(d.rects[d.rects.size() - 2].pen, kIndoorMarkColour);
  EXPECT_EQ(d.rects.back().pen, kBlack);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IndoorMarkCrowded,
                         ::testing::Values(CrowdCase{"Roomy", 400}, CrowdCase{"Small", 120}, CrowdCase{"Tight", 80}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::ui::test
