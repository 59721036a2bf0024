// The results window's display modes: what the paint draws and what the
// print button prints for modes 0, 6, 7 and anything else.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>

#include "results_fixtures.h"
#include "ui/results/display_modes.h"

namespace qz1::ui::test {
namespace {

// A checked-looking plain wall with its mesh and two through-sections.
void viewed_wall(ModelState& st) {
  // Two inner columns of 0.25 and two inner rows of 0.1 take symbol rows of 4 by 4, since the
  // border is included. The inner width of 0.5 is the "0.5000" that the layout tests look for.
  build_grid_model(st, {0.25f, 0.25f}, {0.1f, 0.1f}, {"ZXXZ", "Z12Z", "Z12Z", "ZVVZ"});
  st.input.mat_table[1] = {"普通コンクリート", 1.6f, 0x0000FF};
  st.input.mat_table[2] = {"合板", 0.16f, 0x848200};
  // Set after build_grid_model, which gives every section u = -1 (none shown); set earlier, these
  // two values would be lost.
  st.checked.sc_x[1].u = 2.5f;
  st.checked.sc_x[2].u = 0.7f;
  st.checked.model_len = 0.5f;
  st.checked.wall_type = 1;
  // The temperature depends on the row alone: 20 at j = 0, 10 at j = 1, 0 at j = 2.
  build_unit_mesh(st, [](int, int j) { return 20.0f - 10.0f * j; });
}

// draws means that text reaches the window; prints is the answer expected of both
// display_mode_prints and print_display_mode.
struct ModeCase {
  const char* name;
  int mode;
  bool draws;
  bool prints;
};
// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the struct's bytes.
void PrintTo(const ModeCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsDisplayMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ResultsDisplayMode, PaintsWhiteFirstAndPrintsOnlyModesSixAndSeven) {
  const ModeCase& k = GetParam();
  ModelState st;
  viewed_wall(st);
  QImage image(640, 480, QImage::Format_RGB32);
  // Starts black so that an area the paint leaves out shows up: a mode that draws nothing must
  // leave no black pixel, while a mode that draws must leave some.
  image.fill(Qt::black);
  ResultsSettings s;
  {
    // The inner block ends the canvas before the image's pixels are counted.
    RecordingCanvas c(image, true);
    paint_display_mode(c, st, s, k.mode, 640, 480, 630, 450);
    EXPECT_EQ(c.texts.empty(), !k.draws);
  }
  EXPECT_EQ(count_colour(image, kBlack) == 0, !k.draws) << "the whole window is white first";
  EXPECT_EQ(display_mode_prints(k.mode), k.prints);

  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    EXPECT_EQ(print_display_mode(writer, st, s, k.mode), k.prints);
  }
  // The PDF header is written once painting starts on the writer, so a mode that prints nothing
  // must leave the buffer without it.
  EXPECT_EQ(pdf.startsWith("%PDF"), k.prints);
}

// -7 has the magnitude of a printing mode and must still neither draw nor print.
INSTANTIATE_TEST_SUITE_P(Modes, ResultsDisplayMode,
                         ::testing::Values(ModeCase{"Nothing", 0, false, false}, ModeCase{"ResultsPage", 6, true, true},
                                           ModeCase{"ModelView", 7, true, true}, ModeCase{"Unknown", 3, false, false},
                                           ModeCase{"NegativeIsALargeUnsigned", -7, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsDisplayModes, ModelViewLayoutOnTheWindow) {
  ModelState st;
  viewed_wall(st);
  RecordingCanvas c(800, 600, true);
  // The expected positions build on halves of 784 by 562: the legend starts at x = 392 + 30 = 422,
  // the panel at y = 281 + 55 = 336.
  drawModelView(c, st, 784, 562);
  const TextRec title = c.text_starting("■モデル図");
  EXPECT_EQ(QPoint(title.x, title.y), QPoint(10, 10));
  const TextRec legend = c.text_starting("■凡例 (λ:熱伝導率[W/(mK)],Ra:空気層熱抵抗[㎡K/W])");
  EXPECT_EQ(QPoint(legend.x, legend.y), QPoint(392 + 30, 10));
  const TextRec resistance = c.text_starting("室内側熱伝達抵抗:");
  EXPECT_EQ(resistance.text, "室内側熱伝達抵抗:0.000[㎡K/W]　外気側熱伝達抵抗:0.000[㎡K/W]");
  EXPECT_EQ(QPoint(resistance.x, resistance.y), QPoint(422, 30));
  const TextRec panel = c.text_starting("※熱貫流率 [W/㎡K]");
  EXPECT_EQ(QPoint(panel.x, panel.y), QPoint(10, 281 + 55));
  // The legend's first colour box (black pen) at the legend's corner.
  bool box = false;
  for (const RectRec& r : c.rects) box = box || (r.x1 == 422 && r.y1 == 50 && r.pen == kBlack);
  EXPECT_TRUE(box);
  // The model figure fills (10, 50, 392, 281): its width text sits below it.
  EXPECT_EQ(c.texts_equal("0.5000").size(), 1u);
}

TEST(ResultsDisplayModes, ModelViewPageUsesTheFullPageWidthForLegendAndPanel) {
  ModelState st;
  viewed_wall(st);
  RecordingCanvas c(1000, 1400, true);
  drawModelViewPage(c, st, 1000, 1400);
  const TextRec panel = c.text_starting("※熱貫流率 [W/㎡K]");
  // On a page 1400 high the panel stands at 70 plus half the height, 770, and the legend's first
  // box at 93 plus a quarter, 443.
  EXPECT_EQ(QPoint(panel.x, panel.y), QPoint(50, 70 + 700));
  bool box = false;
  for (const RectRec& r : c.rects) box = box || (r.x1 == 50 && r.y1 == 93 + 350 && r.pen == kBlack);
  EXPECT_TRUE(box);
  EXPECT_TRUE(c.texts_equal("■モデル図").empty()) << "no titles on paper";
  EXPECT_EQ(c.texts_equal("0.5000").size(), 1u) << "the model figure";
}

}  // namespace
}  // namespace qz1::ui::test
