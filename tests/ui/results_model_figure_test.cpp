// The model figure and the legend: extents, scale and placement, cell
// rectangles, material boundaries, dimension lines, and the legend's grid
// with its shrinking boxes and its extra row.
#include <gtest/gtest.h>

#include "render/model_figure.h"
#include "render/panels.h"
#include "results_fixtures.h"

namespace qz1::ui::test {
namespace {

// A model of one inner cell of w × h metres.
void one_cell(ModelState& st, float w, float h) {
  build_grid_model(st, {w}, {h}, {"ZXZ", "Z1Z", "ZVZ"});
}

TEST(ResultsModelFigure, ExtentsAddUpInSinglePrecision) {
  ModelState st;
  // Ten columns of 0.1 m: added one after another in single precision the
  // total is 1.0000001, not the 1.0 that a double sum rounds to.
  build_grid_model(st, std::vector<float>(10, 0.1f), {0.25f}, {"ZXXXXXXXXXXZ", "Z1111111111Z", "ZVVVVVVVVVVZ"});
  EXPECT_EQ(modelExtent(st, true), 1.00000012f);
  EXPECT_EQ(modelExtent(st, false), 0.25f);
  EXPECT_EQ(edgeOffset(st, 10, 0, true, false), 1.00000012f);
  EXPECT_EQ(edgeOffset(st, 3, 0, true, true), 1.00000012f - (0.1f + 0.1f + 0.1f));
  EXPECT_EQ(edgeOffset(st, 0, 1, false, true), 0.0f) << "the top of the inner row is the model's top";
  EXPECT_EQ(edgeOffset(st, 0, -1, false, false), 0.0f);
}

struct PlacementCase {
  const char* name;
  float W, H;  // model
  Box box;
  float scale;  // fitScale(box.w, box.h), signed
  int x0, y0;
};
void PrintTo(const PlacementCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ResultsPlacement, ScaleAndOrigin) {
  const PlacementCase& k = GetParam();
  ModelState st;
  one_cell(st, k.W, k.H);
  EXPECT_FLOAT_EQ(fitScale(st, static_cast<float>(k.box.w), static_cast<float>(k.box.h)), k.scale);
  const FigurePlacement p = figurePlacement(st, k.box);
  EXPECT_FLOAT_EQ(p.s, std::abs(k.scale));
  EXPECT_EQ(p.x0, k.x0);
  EXPECT_EQ(p.y0, k.y0);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ResultsPlacement,
    ::testing::Values(
        // Wide model in a square box: the width limits, centred vertically.
        PlacementCase{"WideModelCentredVertically", 2.0f, 1.0f, {10, 20, 400, 400}, 200.0f, 10, 120},
        // Tall model in a wide box: the height limits, centred horizontally.
        PlacementCase{"TallModelCentredHorizontally", 1.0f, 2.0f, {10, 20, 400, 200}, -100.0f, 160, 20},
        // Equal proportions take the height branch and sit at the box's left.
        PlacementCase{"EqualProportionsUseTheHeight", 2.0f, 1.0f, {7, 9, 400, 200}, -200.0f, 7, 9},
        // The origin is truncated, not rounded: (301 - 150)/2 + 0 = 75.5.
        PlacementCase{"OriginTruncated", 1.0f, 1.0f, {0, 0, 301, 150}, -150.0f, 75, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsModelFigure, NoExtentOrNoModelDrawsNothing) {
  ModelState st;
  EXPECT_EQ(fitScale(st, 100, 100), 0.0f);
  RecordingCanvas c(100, 100, true);
  drawModelFigure(c, st, {0, 0, 100, 100}, kBlack);
  drawLegend(c, st, 0, 0, 100, 100);
  EXPECT_TRUE(c.rects.empty());
  EXPECT_TRUE(c.lines.empty());
  // After New model the counts stay but the arrays are gone.
  one_cell(st, 1, 1);
  release_model(st);
  drawModelFigure(c, st, {0, 0, 100, 100}, kBlack);
  EXPECT_TRUE(c.rects.empty());
}

TEST(ResultsModelFigure, CellsAreFilledWithRoundedEdgesAndBorderCellsLeftOut) {
  ModelState st;
  // Columns 0.3 and 0.7 m, rows 0.4 (top) and 0.6 m; box 100 wide, so s = 100:
  // column edges 30.0 and 100.0 from x0, row edges 40.0 and 100.0.
  build_grid_model(st, {0.3f, 0.7f}, {0.4f, 0.6f}, {"ZXXZ", "Z12Z", "Z3RZ", "ZVVZ"});
  st.input.mat_table[1].colour = 0x110000;
  st.input.mat_table[2].colour = 0x220000;
  st.input.mat_table[3].colour = 0x330000;
  st.input.mat_table[27].colour = 0x440000;
  RecordingCanvas c(300, 300, true);
  // A 101 × 200 box: the width limits with s = 101.
  fillCells(c, st, {5, 0, 101, 200});
  const FigurePlacement p = figurePlacement(st, {5, 0, 101, 200});
  ASSERT_FLOAT_EQ(p.s, 101.0f);
  ASSERT_EQ(p.x0, 5);
  ASSERT_EQ(p.y0, 49);  // trunc((200 - 101) / 2)
  ASSERT_EQ(c.rects.size(), 4u) << "only the four inner cells";
  // Top row first: material 1 then 2. 0.3 · 101 = 30.3 and 0.4 · 101 = 40.4,
  // rounded to the nearest pixel.
  EXPECT_EQ(c.rects[0].x1, 5);
  EXPECT_EQ(c.rects[0].y1, 49);
  EXPECT_EQ(c.rects[0].x2, 35);
  EXPECT_EQ(c.rects[0].y2, 89);
  EXPECT_EQ(c.rects[0].brush, 0x110000u);
  EXPECT_EQ(c.rects[0].pen, 0x110000u);
  EXPECT_EQ(c.rects[1].x1, 35);
  EXPECT_EQ(c.rects[1].x2, 106);
  EXPECT_EQ(c.rects[1].brush, 0x220000u);
  // Bottom row: 0.6 · 101 = 60.6, so its lower edge is at 49 + 101 = 150.
  EXPECT_EQ(c.rects[2].y1, 89);
  EXPECT_EQ(c.rects[2].y2, 150);
  EXPECT_EQ(c.rects[2].brush, 0x330000u);
  EXPECT_EQ(c.rects[3].brush, 0x440000u) << "air layers are drawn too";
}

TEST(ResultsModelFigure, MaterialBoundariesFollowEveryChangeOfMaterial) {
  ModelState st;
  build_grid_model(st, {0.5f, 0.5f}, {0.5f}, {"ZXXZ", "Z12Z", "ZVVZ"});
  RecordingCanvas c(300, 300, true);
  drawMaterialBoundaries(c, st, {0, 0, 100, 100}, kBlack);
  // s = 100, x0 = 0, y0 = 25: the wall is 100 × 50.
  std::vector<std::pair<QPoint, QPoint>> segs;
  for (const LineRec& l : c.lines) segs.push_back({l.from, l.to});
  const std::vector<std::pair<QPoint, QPoint>> expected = {
      // Horizontal: below and above each inner column (boundary to V and X).
      {{0, 75}, {50, 75}},
      {{0, 25}, {50, 25}},
      {{50, 75}, {100, 75}},
      {{50, 25}, {100, 25}},
      // Vertical: the border Z / 1, 1 / 2, 2 / Z along the inner row.
      {{0, 75}, {0, 25}},
      {{50, 75}, {50, 25}},
      {{100, 75}, {100, 25}},
      // The top border row (height 0): Z / X and X / Z give points.
      {{0, 25}, {0, 25}},
      {{100, 25}, {100, 25}}};
  EXPECT_EQ(segs, expected);
  for (const LineRec& l : c.lines) EXPECT_EQ(l.colour, kBlack);
}

TEST(ResultsModelFigure, DimensionLinesShowWidthAndUpwardHeight) {
  ModelState st;
  build_grid_model(st, {1.25f}, {0.5f}, {"ZXZ", "Z1Z", "ZVZ"});
  RecordingCanvas c(400, 300, true);
  // Fixed metrics with height -12: "0" is 12 high, th1 = 13, "0.0000" 36 wide,
  // margin 39; the figure box is 211 × 161, so s = 211 / 1.25 = 168.8.
  drawModelFigure(c, st, {10, 20, 250, 200}, kRed);
  const TextRec width = c.text_starting("1.2500");
  const float s = 211.0f / 1.25f;
  const int x0 = 10;
  const int y0 = static_cast<int>((161 - 0.5f * s) / 2 + 20);
  EXPECT_EQ(width.x, static_cast<int>((1.25f * s - 36) / 2 + x0));
  EXPECT_EQ(width.y, static_cast<int>(y0 + 0.5f * s + 39 - 13));
  EXPECT_EQ(width.escapement, 0);
  EXPECT_EQ(width.font_colour, kRed);
  EXPECT_EQ(width.brush, BrushStyle::Clear);

  const TextRec height = c.text_starting("0.5000");
  EXPECT_EQ(height.escapement, 900);
  EXPECT_EQ(height.font_height, 12) << "the upward font takes the magnitude as a cell height";
  EXPECT_EQ(height.x, static_cast<int>(x0 + 1.25f * s + 39 - 13));
  EXPECT_EQ(height.y, static_cast<int>((0.5f * s + 36) / 2 + y0));

  // The width line and its ticks; the height line with ticks turned upward.
  const int yb = static_cast<int>(y0 + 0.5f * s + 39);
  bool width_line = false, height_line = false;
  for (const LineRec& l : c.lines) {
    if (l.from == QPoint(x0, yb) && l.to == QPoint(static_cast<int>(x0 + 1.25f * s), yb)) width_line = l.colour == kRed;
    const int xr = static_cast<int>(x0 + 1.25f * s + 39);
    if (l.from == QPoint(xr, y0) && l.to == QPoint(xr, static_cast<int>(y0 + 0.5f * s))) height_line = l.colour == kRed;
  }
  EXPECT_TRUE(width_line);
  EXPECT_TRUE(height_line);
  const std::vector<TextRec> ticks = c.texts_equal("|");
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[0].x, static_cast<int>(x0 + 1.25f * s));
  EXPECT_EQ(ticks[0].y, yb - 6);
  EXPECT_EQ(ticks[2].escapement, 900);

  // Afterwards: the same font unrotated with its positive height, black text,
  // a solid brush, the pen in the figure's colour.
  EXPECT_EQ(c.font().escapement, 0);
  EXPECT_EQ(c.font_height(), 12);
  EXPECT_EQ(c.font_colour(), kBlack);
  EXPECT_EQ(c.brush_style(), BrushStyle::Solid);
  EXPECT_EQ(c.pen_colour(), kRed);
  EXPECT_EQ(c.pen_width(), 1);
}

TEST(ResultsModelFigure, PlainFigureHasNoSectionLines) {
  ModelState st;
  build_grid_model(st, {0.5f, 0.5f}, {0.2f}, {"ZXXZ", "Z11Z", "ZVVZ"});
  st.checked.sc_x[1].u = 1.0f;
  st.checked.sc_x[2].u = 1.0f;
  RecordingCanvas full(400, 300, true);
  drawModelFigure(full, st, {0, 0, 300, 200}, kBlack);
  RecordingCanvas plain(400, 300, true);
  drawModelFigurePlain(plain, st, {0, 0, 300, 200}, kBlack);
  auto blue_lines = [](const RecordingCanvas& c) {
    int n = 0;
    for (const LineRec& l : c.lines) n += l.colour == kBlue && l.style == PenStyle::Dot;
    return n;
  };
  EXPECT_EQ(blue_lines(full), 2);
  EXPECT_EQ(blue_lines(plain), 0);
  EXPECT_EQ(full.texts_equal("1").size(), 1u);
  EXPECT_TRUE(plain.texts_equal("1").empty());
}

// ---- legend ----

// A model with `n` different solid materials side by side, its unit mesh
// holding them all.
void materials_model(ModelState& st, int n) {
  std::string mid = "Z", top = "Z", bottom = "Z";
  for (int k = 1; k <= n; ++k) {
    mid += standard_symbol(k);
    top += 'X';
    bottom += 'V';
  }
  build_grid_model(st, std::vector<float>(static_cast<size_t>(n), 0.1f), {0.1f}, {top + "Z", mid + "Z", bottom + "Z"});
  for (int k = 0; k < 36; ++k) st.input.mat_table[static_cast<size_t>(k)].name = "m" + std::to_string(k);
  build_unit_mesh(st, [](int, int) { return 0.0f; });
}

// Entries are recognised by their colour boxes: rectangles with a black pen.
std::vector<RectRec> entry_boxes(const RecordingCanvas& c) {
  return c.rects;
}

TEST(ResultsLegend, PitchAndFit) {
  RecordingCanvas c(10, 10, true);
  // "あ" is 6 wide, "あＱ" 12 high with the fixed metrics.
  EXPECT_EQ(legendPitch(c, 48, 24, true), 48 + 72 + 7);
  EXPECT_EQ(legendPitch(c, 48, 24, false), 28 + 5);
  EXPECT_EQ(legendPitch(c, 48, 40, false), 45);
  EXPECT_EQ(legendFit(c, 300, 48, 24, true), 2);
  EXPECT_EQ(legendFit(c, 65, 48, 24, false), 1);
  EXPECT_EQ(legendFit(c, 66, 48, 24, false), 2);
}

TEST(ResultsLegend, EntriesFillTheGridRowByRowInSymbolOrder) {
  ModelState st;
  materials_model(st, 3);
  RecordingCanvas c(800, 400, true);
  EXPECT_TRUE(drawLegend(c, st, 10, 20, 300, 200));
  // bh 24, bw 48: column pitch 127, two columns; row pitch 33.
  const std::vector<RectRec> boxes = entry_boxes(c);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(QRect(QPoint(boxes[0].x1, boxes[0].y1), QPoint(boxes[0].x2, boxes[0].y2)),
            QRect(QPoint(10, 20), QPoint(58, 44)));
  EXPECT_EQ(QPoint(boxes[1].x1, boxes[1].y1), QPoint(137, 20));
  EXPECT_EQ(QPoint(boxes[2].x1, boxes[2].y1), QPoint(10, 53));
  EXPECT_EQ(c.text_starting("m2").x, 137 + 48 + 2);
  EXPECT_EQ(c.text_starting("λ= ").y, 20 + 12 + 2);
}

TEST(ResultsLegend, BoxesShrinkUntilMoreMaterialsFitThanThereAre) {
  ModelState st;
  materials_model(st, 5);
  RecordingCanvas c(800, 400, true);
  // 300 × 70: two columns and two rows hold 4 < 5; the boxes narrow by 5 from
  // 48 until three columns fit (bw 18, pitch 97) and 6 > 5.
  EXPECT_TRUE(drawLegend(c, st, 0, 0, 300, 70));
  const std::vector<RectRec> boxes = entry_boxes(c);
  ASSERT_EQ(boxes.size(), 5u);
  for (const RectRec& b : boxes) EXPECT_EQ(b.x2 - b.x1, 18);
  for (const RectRec& b : boxes) EXPECT_EQ(b.y2 - b.y1, 24) << "the box height never changes";
  EXPECT_EQ(boxes[2].x1, 2 * 97);
  EXPECT_EQ(boxes[3].x1, 0);
  EXPECT_EQ(boxes[3].y1, 33);
}

TEST(ResultsLegend, FullLegendUsesOneRowMoreThanCountedAndLeavesOutTheRest) {
  ModelState st;
  materials_model(st, 8);
  RecordingCanvas c(800, 400, true);
  // 200 × 40: one row; even at the narrowest box (13, pitch 92) two columns
  // hold 2 < 8. Rows 0 and 1 are filled, then the legend gives up.
  EXPECT_FALSE(drawLegend(c, st, 0, 0, 200, 40));
  const std::vector<RectRec> boxes = entry_boxes(c);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].x2 - boxes[0].x1, 13);
  EXPECT_EQ(QPoint(boxes[3].x1, boxes[3].y1), QPoint(92, 33));
  EXPECT_TRUE(c.texts_equal("m5").empty());
}

TEST(ResultsLegend, OneColumnThatCannotHoldThemAllBecomesTwo) {
  ModelState st;
  materials_model(st, 5);
  RecordingCanvas c(800, 400, true);
  // 100 wide: one column even at bw 13 (pitch 92); two rows hold 2 < 5, so
  // two columns are used, the second past the box.
  drawLegend(c, st, 0, 0, 100, 70);
  const std::vector<RectRec> boxes = entry_boxes(c);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].x1, 92);
  EXPECT_EQ(boxes[1].y1, 0);
}

TEST(ResultsLegend, MaterialZeroIsListedAndBoundarySymbolsAreNot) {
  ModelState st;
  build_grid_model(st, {0.1f, 0.1f}, {0.1f}, {"ZXXZ", "Z0TZ", "ZVWZ"});
  st.input.mat_table[0].name = "未使用";
  st.input.mat_table[29].name = "空気層";
  st.input.mat_table[29].value = 0.09f;
  RecordingCanvas c(800, 400, true);
  drawLegend(c, st, 0, 0, 400, 200);
  ASSERT_EQ(c.rects.size(), 2u);
  EXPECT_EQ(c.texts_equal("未使用").size(), 1u);
  EXPECT_EQ(c.texts_equal("λ= 0.000").size(), 1u);
  EXPECT_EQ(c.texts_equal("Ra= 0.090").size(), 1u);
}

TEST(ResultsLegend, EntryDrawsBoxNameAndValue) {
  ModelState st;
  st.input.mat_table[1] = {"普通コンクリート", 1.6f, 0x0000FF};
  RecordingCanvas c(400, 100, true);
  drawLegendEntry(c, st, 5, 6, 30, 20, 1);
  ASSERT_EQ(c.rects.size(), 1u);
  EXPECT_EQ(c.rects[0].x1, 5);
  EXPECT_EQ(c.rects[0].y2, 26);
  EXPECT_EQ(c.rects[0].pen, kBlack);
  EXPECT_EQ(c.rects[0].brush, 0x0000FFu);
  ASSERT_EQ(c.texts.size(), 2u);
  EXPECT_EQ(c.texts[0].text, "普通コンクリート");
  EXPECT_EQ(QPoint(c.texts[0].x, c.texts[0].y), QPoint(37, 6));
  EXPECT_EQ(c.texts[0].brush_colour, kWindowBackground);
  EXPECT_EQ(c.texts[1].text, "λ= 1.600");
  EXPECT_EQ(QPoint(c.texts[1].x, c.texts[1].y), QPoint(37, 20));
}

}  // namespace
}  // namespace qz1::ui::test
