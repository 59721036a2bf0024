// The drawing-to-model logic: the logical picture and its regions, painting,
// reading the cells into the model, opening a drawing, converting it into the
// main window's grids, and the geometry of the visible drawing.
#include "dxf/drawing_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf/dxf_read.h"
#include "dxf/dxf_writer.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "model/workflow.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

using test::DrawingLayout;
using test::dxf_of;
using test::Seg;

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_colours(st);
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
  }
  void load(const std::string& text) { ASSERT_TRUE(load_drawing(st, form, d, text)); }
  void load(const DrawingLayout& layout) { load(test::layout_dxf_file(layout)); }
  uint32_t colour_of(int row) const { return st.input.mat_table[static_cast<size_t>(row)].colour; }
  // Paints the region of cell (c, r) with material row k, as a click at the
  // cell's middle does.
  void paint(int c, int r, int k) {
    st.paint_color = colour_of(k);
    ASSERT_TRUE(paint_at(st, d, (d.grid_x[c] + d.grid_x[c + 1]) / 2, (d.grid_y[r] + d.grid_y[r + 1]) / 2));
  }

  ModelState st;
  MainFormState form;
  Drawing d;
  std::vector<std::string> messages;
};

// ---- regions: which sides separate ----

// Four columns and three rows of cells over x = 0, 10, 20, 30, 40 and
// y = 0, 10, 20, 30, every side drawn except on x = 20, where only the given
// pieces stand. Cells (1, 1) and (2, 1) meet at x = 20 in the middle row.
std::string split_drawing(const std::vector<std::pair<double, double>>& pieces) {
  std::vector<Seg> s = {{0, 0, 40, 0},   {40, 0, 40, 30}, {40, 30, 0, 30}, {0, 30, 0, 0},
                        {10, 0, 10, 30}, {30, 0, 30, 30}, {0, 10, 40, 10}, {0, 20, 40, 20}};
  for (auto [a, b] : pieces) s.push_back({20, a, 20, b});
  return dxf_of(s);
}

struct SideCase {
  const char* name;
  std::vector<std::pair<double, double>> pieces;
  bool separates;
};

class RegionSide : public DrawingTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(RegionSide, OnlyASideCoveredCompletelySeparatesRegions) {
  const SideCase& c = GetParam();
  load(split_drawing(c.pieces));
  ASSERT_EQ(d.kx(), 5);
  ASSERT_EQ(d.ky(), 4);
  EXPECT_EQ(d.cells.wall_x(2, 1), c.separates);

  paint(1, 1, 5);
  EXPECT_EQ(st.input.model[1][1], 5);
  EXPECT_EQ(st.input.model[2][1], c.separates ? 0 : 5);
  EXPECT_EQ(d.cells.colour(2, 1), c.separates ? kCellWhite : colour_of(5));
  // The full horizontal lines keep the other rows out either way.
  EXPECT_EQ(st.input.model[1][0], 0);
  EXPECT_EQ(st.input.model[1][2], 0);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, RegionSide,
    ::testing::Values(SideCase{"full_side", {{10, 20}}, true}, SideCase{"line_beyond_the_side", {{5, 25}}, true},
                      SideCase{"part_of_the_side", {{10, 15}}, false},
                      SideCase{"two_pieces_with_a_gap", {{10, 14}, {16, 20}}, false},
                      SideCase{"two_touching_pieces", {{10, 15}, {15, 20}}, true},
                      // The reader's single pass leaves 10-15 and 15-20 as two
                      // segments; together they still close the side.
                      SideCase{"three_pieces_left_as_two_segments", {{10, 12}, {15, 20}, {12, 15}}, true}),
    [](const ::testing::TestParamInfo<SideCase>& i) { return std::string(i.param.name); });

TEST(PaintRegion, RecoloursOnlyCellsOfTheClickedColour) {
  CellPicture pic(3, 1);  // no walls
  pic.set_colour(1, 0, 0x00FF00);
  EXPECT_TRUE(paint_region(pic, 0, 0, 0x0000FF));
  EXPECT_EQ(pic.colour(0, 0), 0x0000FFu);
  EXPECT_EQ(pic.colour(1, 0), 0x00FF00u);   // another colour stops the fill
  EXPECT_EQ(pic.colour(2, 0), kCellWhite);  // and nothing is reached beyond it

  EXPECT_FALSE(paint_region(pic, 0, 0, 0x0000FF));  // already that colour
  EXPECT_FALSE(paint_region(pic, 3, 0, 0x0000FF));  // outside
  EXPECT_FALSE(paint_region(pic, 0, -1, 0x0000FF));
}

TEST(PaintRegion, FillsTheLargestPictureWithoutRecursion) {
  const int n = kGridCapacity - 1;
  CellPicture pic(n, n);
  ASSERT_TRUE(paint_region(pic, n / 2, n / 2, 0x123456));
  EXPECT_EQ(pic.colour(0, 0), 0x123456u);
  EXPECT_EQ(pic.colour(n - 1, n - 1), 0x123456u);
}

// ---- point_ix ----

struct PointCase {
  const char* name;
  float v;
  int index;
};

class PointIx : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointIx, FindsTheStripStrictlyBetweenTwoLines) {
  const float grid[] = {0, 10, 25};
  std::vector<std::string> shown;
  CoreCallbacks cb;
  cb.message = [&](const std::string& m) { shown.push_back(m); };
  EXPECT_EQ(point_ix(grid, 2, GetParam().v, cb), GetParam().index);
  if (GetParam().index < 0)
    EXPECT_EQ(shown, std::vector<std::string>({kPointIxMessage}));
  else
    EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, PointIx,
                         ::testing::Values(PointCase{"first_strip", 5, 0}, PointCase{"last_strip", 24.9f, 1},
                                           PointCase{"on_an_inner_line", 10, -1}, PointCase{"on_the_first_line", 0, -1},
                                           PointCase{"on_the_last_line", 25, -1}, PointCase{"below", -1, -1},
                                           PointCase{"above", 30, -1}, PointCase{"not_a_number", NAN, -1}),
                         [](const ::testing::TestParamInfo<PointCase>& i) { return std::string(i.param.name); });

// ---- materials from colours ----

TEST_F(DrawingTest, TwoMaterialsWithOneColourGiveTheHigherRow) {
  load(split_drawing({{10, 20}}));
  st.input.mat_table[3].colour = 0x123456;
  st.input.mat_table[12].colour = 0x123456;
  paint(1, 1, 3);
  EXPECT_EQ(st.input.model[1][1], 12);
}

TEST_F(DrawingTest, ColourOfNoMaterialKeepsTheIndex) {
  load(split_drawing({{10, 20}}));
  paint(1, 1, 5);
  st.paint_color = 0xABCDEF;  // no row has it
  ASSERT_TRUE(paint_at(st, d, 15, 15));
  EXPECT_EQ(d.cells.colour(1, 1), 0xABCDEFu);
  EXPECT_EQ(st.input.model[1][1], 5);
}

TEST_F(DrawingTest, ClickOnAGridLineChangesNothing) {
  load(split_drawing({{10, 20}}));
  st.paint_color = colour_of(5);
  EXPECT_FALSE(paint_at(st, d, 10, 15));  // on x = 10
  EXPECT_EQ(messages, std::vector<std::string>({kPointIxMessage}));
  for (int i = 0; i < st.input.nx; ++i)
    for (int j = 0; j < st.input.ny; ++j) {
      EXPECT_EQ(st.input.model[i][j], 0);
      EXPECT_EQ(d.cells.colour(i, j), kCellWhite);
    }
}

TEST_F(DrawingTest, ReadCellsLeavesAModelOfOtherSizeAlone) {
  load(split_drawing({{10, 20}}));
  new_model(st, form);  // the main window released the model
  EXPECT_FALSE(read_cells(st, d.cells));
  st.paint_color = colour_of(5);
  EXPECT_TRUE(paint_at(st, d, 15, 15));  // the picture is painted, no model to write
  EXPECT_EQ(d.cells.colour(1, 1), colour_of(5));

  test::build_layered_wall(st, form, {0.1}, {'1'}, 3);  // a 5 x 3 model
  const Array2D<int8_t> before = st.input.model;
  EXPECT_FALSE(model_matches(st, d.cells));
  EXPECT_FALSE(read_cells(st, d.cells));
  EXPECT_TRUE(paint_at(st, d, 35, 15));
  for (int i = 0; i < st.input.nx; ++i)
    for (int j = 0; j < st.input.ny; ++j) EXPECT_EQ(st.input.model[i][j], before[i][j]);
}

// ---- opening a drawing ----

DrawingLayout smallest_layout() {
  DrawingLayout l;
  l.name = "smallest";
  l.x_lines = {0, 100, 350, 450};
  l.y_lines = {0, 50, 170, 220};
  l.rows = {"ZXZ", "Z1Z", "ZVZ"};
  return l;
}

TEST_F(DrawingTest, FourLinesEachWayGiveOneInnerCell) {
  load(smallest_layout());
  EXPECT_EQ(form.Edit1, "1");
  EXPECT_EQ(form.Edit2, "1");
  ASSERT_EQ(st.input.nx, 3);
  ASSERT_EQ(st.input.ny, 3);
  EXPECT_TRUE(st.model_alloc);
  EXPECT_EQ(st.input.xl[0], 0.0f);
  EXPECT_EQ(st.input.xl[1], 0.25f);  // the two middle x lines, in metres
  EXPECT_EQ(st.input.xl[2], 0.0f);
  EXPECT_EQ(st.input.yl[0], 0.0f);
  EXPECT_EQ(st.input.yl[1], 0.12f);
  EXPECT_EQ(st.input.yl[2], 0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(st.input.model[i][j], 0);
  EXPECT_EQ(form.StringGrid3.col_count(), 4);
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_EQ(d.cells.cols(), 3);
  EXPECT_EQ(d.cells.rows(), 3);
  EXPECT_EQ(st.line_count, static_cast<int>(d.lines.size()));
}

struct RefusedCase {
  const char* name;
  std::string text;
  bool read_fails;  // read_dxf itself fails (message), else UserError
};

class RefusedDrawing : public DrawingTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDrawing, LeavesTheDrawingAndTheModelAsTheyWere) {
  const RefusedCase& c = GetParam();
  load(smallest_layout());
  paint(1, 1, 1);
  const auto grid_x = st.grid_x;
  const int line_count = st.line_count;

  if (c.read_fails) {
    EXPECT_FALSE(load_drawing(st, form, d, c.text));
    EXPECT_EQ(messages, std::vector<std::string>({kDxfInvalidMessage}));
  } else {
    try {
      load_drawing(st, form, d, c.text);
      FAIL() << "the drawing was taken";
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), kDrawingTooFewLinesMessage);
    }
  }
  EXPECT_EQ(st.input.nx, 3);
  EXPECT_EQ(st.input.ny, 3);
  EXPECT_EQ(st.input.model[1][1], 1);
  EXPECT_EQ(st.grid_x, grid_x);
  EXPECT_EQ(st.line_count, line_count);
  EXPECT_EQ(d.kx(), 4);
  EXPECT_EQ(d.cells.colour(1, 1), colour_of(1));
}

INSTANTIATE_TEST_SUITE_P(Drawings, RefusedDrawing,
                         ::testing::Values(RefusedCase{"three_x_lines",
                                                       dxf_of({{0, 0, 100, 0},
                                                               {0, 10, 100, 10},
                                                               {0, 20, 100, 20},
                                                               {0, 30, 100, 30},
                                                               {0, 0, 0, 30},
                                                               {50, 0, 50, 30},
                                                               {100, 0, 100, 30}}),
                                                       false},
                                           RefusedCase{"no_lines_at_all", dxf_of({}), false},
                                           RefusedCase{"not_a_drawing", "hello\n", true}),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// ---- converting into the main window's grids ----

// Twelve inner columns (two rows of the X grid) and two inner rows.
DrawingLayout wide_layout() {
  DrawingLayout l;
  l.name = "wide";
  l.x_lines = {0, 100};
  for (double w : {12.5, 25.0, 150.0, 20.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 37.5})
    l.x_lines.push_back(l.x_lines.back() + w);
  l.x_lines.push_back(l.x_lines.back() + 100);
  l.y_lines = {0, 100, 150, 162.5, 262.5};
  l.rows = {"ZXXXXXXXXXXXXZ", "Z121212121212Z", "Z212121212121Z", "ZVVVVVVVVVVVVZ"};
  return l;
}

TEST_F(DrawingTest, MakeModelFillsTheGridsTenValuesARow) {
  load(wide_layout());
  ASSERT_EQ(st.input.nx, 14);
  ASSERT_EQ(st.input.ny, 4);
  paint(1, 1, 2);   // bottom inner row, first column
  paint(12, 2, 1);  // top inner row, last column
  paint(0, 3, kSymZ);
  make_model(st, form, d);

  const TextGrid& g1 = form.StringGrid1;
  ASSERT_EQ(g1.row_count(), 3);
  EXPECT_EQ(g1.cell(1, 1), "0.0125");
  EXPECT_EQ(g1.cell(2, 1), "0.025");
  EXPECT_EQ(g1.cell(3, 1), "0.15");
  EXPECT_EQ(g1.cell(4, 1), "0.02");
  EXPECT_EQ(g1.cell(10, 1), "0.1");
  EXPECT_EQ(g1.cell(1, 2), "0.1");
  EXPECT_EQ(g1.cell(2, 2), "0.0375");
  // Heights in grid order: the top inner row first.
  EXPECT_EQ(form.StringGrid2.cell(1, 1), "0.0125");
  EXPECT_EQ(form.StringGrid2.cell(2, 1), "0.05");

  // Model grid cell (i + 1, j + 1) with grid row j counted from the top.
  const TextGrid& g3 = form.StringGrid3;
  EXPECT_EQ(g3.cell(2, 3), "2");   // column 1, grid row 2 = bottom inner row
  EXPECT_EQ(g3.cell(13, 2), "1");  // column 12, grid row 1 = top inner row
  EXPECT_EQ(g3.cell(1, 1), "Z");   // the left edge strip is one region
  EXPECT_EQ(g3.cell(1, 4), "Z");
  EXPECT_EQ(g3.cell(3, 3), "0");  // not painted
  EXPECT_EQ(st.input.rmodel[1][2], 2);
  EXPECT_EQ(st.input.ryl[1], st.input.yl[2]);

  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_TRUE(form.grids_editable);
}

TEST_F(DrawingTest, UnpaintedCellsAreRefusedByTheModelCheck) {
  test::set_test_materials(st);
  load(smallest_layout());
  paint(0, 0, kSymZ);
  paint(2, 0, kSymZ);
  paint(1, 0, kSymV);
  paint(1, 2, kSymX);  // the inner cell stays unpainted
  make_model(st, form, d);
  EXPECT_EQ(form.StringGrid3.cell(2, 2), "0");
  try {
    model_check(st, form);
    FAIL() << "the model check took symbol 0";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), kUndefinedSymbolMessage);
    EXPECT_EQ(e.focus().col, 2);
    EXPECT_EQ(e.focus().row, 2);
  }
}

TEST_F(DrawingTest, MakeModelNeedsADrawingThatMatchesTheModel) {
  try {
    make_model(st, form, d);
    FAIL() << "converted without a drawing";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), kNoDrawingMessage);
  }
  load(smallest_layout());
  new_model(st, form);
  try {
    make_model(st, form, d);
    FAIL() << "converted into a released model";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), kDrawingModelMismatchMessage);
  }
}

// ---- repainting after a colour change ----

TEST_F(DrawingTest, RepaintGivesEveryRegionTheColourOfItsMaterial) {
  load(split_drawing({{10, 20}}));
  paint(1, 1, 5);
  st.paint_color = 0x000000;  // nothing picked yet: black
  ASSERT_TRUE(paint_at(st, d, 25, 15));

  st.input.mat_table[5].colour = 0x010203;  // changed in the colour dialog
  const float scale = drawing_scale(397, 397, d.last_x(), d.last_y());
  const std::vector<PixelFill> fills = repaint_regions(st, d, scale);

  EXPECT_EQ(d.cells.colour(1, 1), 0x010203u);  // painted with the old colour
  EXPECT_EQ(st.input.model[1][1], 5);
  EXPECT_EQ(d.cells.colour(2, 1), 0x000000u);  // black is left alone
  EXPECT_EQ(d.cells.colour(0, 0), colour_of(0));
  ASSERT_EQ(fills.size(), 12u);
  // Row by row from the bottom, column by column.
  EXPECT_EQ(fills[0].at.x, cell_centre_pixel(d, scale, 0, 0).x);
  EXPECT_EQ(fills[5].colour, 0x010203u);  // cell (1, 1)
  EXPECT_EQ(fills[5].at.x, cell_centre_pixel(d, scale, 1, 1).x);
  EXPECT_EQ(fills[5].at.y, cell_centre_pixel(d, scale, 1, 1).y);
}

// ---- the visible drawing ----

TEST(VisibleDrawing, ScaleFitsTheLargerSide) {
  EXPECT_FLOAT_EQ(drawing_scale(397, 397, 1110, 407.5f), 397.0f / 1110.0f);
  EXPECT_FLOAT_EQ(drawing_scale(300, 400, 100, 200), 2.0f);
  EXPECT_EQ(drawing_scale(397, 397, 0, 0), 0.0f);
  EXPECT_EQ(drawing_scale(397, 397, -5, -10), 0.0f);
  const Pixel size = picture_size(2.0f, 100, 200);
  EXPECT_EQ(size.x, 200);
  EXPECT_EQ(size.y, 400);
}

TEST(VisibleDrawing, PixelsMeasureFromZeroWithYUp) {
  const Pixel p = drawing_to_pixel(2.0f, 200, 10.6f, 20.2f);
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 400 - 40);
  const DrawingPoint q = pixel_to_drawing(2.0f, 200, 21, 360);
  EXPECT_FLOAT_EQ(q.x, 10.5f);
  EXPECT_FLOAT_EQ(q.y, 20.0f);
}

TEST_F(DrawingTest, ClickAtEveryCellCentreFindsThatCell) {
  load(test::t_junction_layout());
  const float scale = drawing_scale(397, 397, d.last_x(), d.last_y());
  for (int i = 0; i < d.kx() - 1; ++i) {
    for (int j = 0; j < d.ky() - 1; ++j) {
      const Pixel px = cell_centre_pixel(d, scale, i, j);
      const DrawingPoint p = pixel_to_drawing(scale, d.last_y(), px.x, px.y);
      EXPECT_EQ(point_ix(d.grid_x.data(), d.kx() - 1, p.x, st.cb), i) << "cell " << i << "," << j;
      EXPECT_EQ(point_ix(d.grid_y.data(), d.ky() - 1, p.y, st.cb), j) << "cell " << i << "," << j;
    }
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DrawingTest, SegmentsAreDrawnFromEndToEnd) {
  load(smallest_layout());
  const std::vector<PixelLine> lines = drawing_lines(d, 1.0f);
  ASSERT_EQ(lines.size(), d.lines.size());
  // The bottom side of the frame: (0, 0) to (450, 0), at the picture's foot.
  EXPECT_EQ(lines[0].from.x, 0);
  EXPECT_EQ(lines[0].from.y, 220);
  EXPECT_EQ(lines[0].to.x, 450);
  EXPECT_EQ(lines[0].to.y, 220);
}

}  // namespace
}  // namespace qz1
