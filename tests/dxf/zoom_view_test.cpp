// The magnified view's geometry: fitting the scale, clamping the shown
// rectangle to the drawing, panning and zooming, segments and cell fills in
// view pixels, and clicks.
#include "dxf/zoom_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf/dxf_writer.h"
#include "materials/material_table.h"

namespace qz1 {
namespace {

// ---- fitting the scale ----

struct FitCase {
  const char* name;
  float zoom_before;
  int W, H;
  float last_x, last_y;
  float zoom_after;
};

class FitView : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitView, DrawingFillsTheViewAtLeastInOneDirection) {
  const FitCase& c = GetParam();
  ZoomView v;
  v.zoom_scale = c.zoom_before;
  fit_view(v, c.W, c.H, c.last_x, c.last_y);
  EXPECT_FLOAT_EQ(v.zoom_scale, c.zoom_after);
  EXPECT_GE(c.last_x * v.zoom_scale, c.W * (1 - 1e-6f));
  EXPECT_GE(c.last_y * v.zoom_scale, c.H * (1 - 1e-6f));
  EXPECT_EQ(v.limit_x0, 0.0f);
  EXPECT_EQ(v.limit_x1, c.last_x);
  EXPECT_EQ(v.limit_y1, c.last_y);
}

INSTANTIATE_TEST_SUITE_P(Scales, FitView,
                         ::testing::Values(
                             // Zoomed out below the fitting scale (1.5 - 2): undone at once.
                             FitCase{"zoomed_out_too_far", 1.5f - 2.0f, 400, 300, 1000, 500, 0.6f},
                             FitCase{"narrower_and_lower", 0.1f, 400, 300, 1000, 500, 0.6f},
                             FitCase{"only_narrower", 0.3f, 400, 200, 1000, 1000, 0.4f},
                             FitCase{"only_lower", 0.3f, 200, 400, 1000, 1000, 0.4f},
                             FitCase{"large_enough_is_kept", 3.5f, 400, 300, 1000, 500, 3.5f}),
                         [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

TEST(FitViewEdge, DegenerateDrawingOrViewKeepsAUsableScale) {
  ZoomView v;
  v.zoom_scale = -0.5f;
  fit_view(v, 0, 0, 1000, 500);  // window not shown yet
  EXPECT_EQ(v.zoom_scale, kZoomStartScale);
  v.zoom_scale = 2.5f;
  fit_view(v, 400, 300, 0, 0);  // no extent
  EXPECT_EQ(v.zoom_scale, 2.5f);
  EXPECT_TRUE(std::isfinite(v.view_x0) && std::isfinite(v.view_y1));
}

// ---- panning and zooming ----

TEST(PanView, PanningPastTheEdgeIsMovedBack) {
  const int W = 400, H = 300;
  ZoomView v;
  v.zoom_scale = 2.0f;
  fit_view(v, W, H, 1000, 500);
  // Centre (0, 0) at start: the rectangle is moved to start at the limits.
  EXPECT_FLOAT_EQ(v.view_x0, 0.0f);
  EXPECT_FLOAT_EQ(v.view_x1, 200.0f);
  EXPECT_FLOAT_EQ(v.view_y0, 0.0f);
  EXPECT_FLOAT_EQ(v.view_y1, 150.0f);
  EXPECT_FLOAT_EQ(v.view_cx, 100.0f);

  EXPECT_FLOAT_EQ(shift_step(v, W, H), 300.0f / 2.0f / 4.0f);
  for (int k = 0; k < 40; ++k) shift_view(v, ViewShift::kRight, W, H);
  for (int k = 0; k < 40; ++k) shift_view(v, ViewShift::kUp, W, H);
  fit_view(v, W, H, 1000, 500);
  EXPECT_FLOAT_EQ(v.view_x1, 1000.0f);
  EXPECT_FLOAT_EQ(v.view_x0, 800.0f);
  EXPECT_FLOAT_EQ(v.view_y1, 500.0f);
  EXPECT_FLOAT_EQ(v.view_y0, 350.0f);
  EXPECT_FLOAT_EQ(v.view_cx, 900.0f);

  shift_view(v, ViewShift::kLeft, W, H);
  shift_view(v, ViewShift::kDown, W, H);
  fit_view(v, W, H, 1000, 500);
  EXPECT_FLOAT_EQ(v.view_x0, 800.0f - 37.5f);
  EXPECT_FLOAT_EQ(v.view_y0, 350.0f - 37.5f);
}

TEST(ZoomButtons, StepByTwo) {
  ZoomView v;
  zoom_view_in(v);
  EXPECT_FLOAT_EQ(v.zoom_scale, 3.5f);
  zoom_view_out(v);
  zoom_view_out(v);
  EXPECT_FLOAT_EQ(v.zoom_scale, -0.5f);  // the next fit_view takes it back
}

// ---- segments in view pixels ----

TEST(ViewLines, SegmentsAreCutAtTheViewEdges) {
  ZoomView v;
  v.zoom_scale = 2.0f;
  v.view_x0 = 100;
  v.view_x1 = 300;
  v.view_y0 = 50;
  v.view_y1 = 200;
  const int H = 300;
  std::vector<DXFLINE> lines(6);
  lines[0] = {{}, 50, 100, 150, 100};   // horizontal, starts left of the view
  lines[1] = {{}, 120, 75, 400, 75};    // horizontal, ends right of it
  lines[2] = {{}, 0, 120, 50, 120};     // horizontal, wholly left of the view
  lines[3] = {{}, 120, 250, 200, 250};  // horizontal, above the view
  lines[4] = {{}, 150, 0, 150, 100};    // vertical, starts below the view
  lines[5] = {{}, 310, 0, 310, 500};    // vertical, right of the view
  const std::vector<PixelLine> r = view_lines(v, lines, H);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].from.x, 0);
  EXPECT_EQ(r[0].to.x, 100);
  EXPECT_EQ(r[0].from.y, 200);
  EXPECT_EQ(r[0].to.y, 200);
  EXPECT_EQ(r[1].from.x, 40);
  EXPECT_EQ(r[1].to.x, 400);
  EXPECT_EQ(r[1].from.y, 250);
  EXPECT_EQ(r[2].from.x, 100);
  EXPECT_EQ(r[2].from.y, 300);  // from the foot of the view
  EXPECT_EQ(r[2].to.y, 200);
}

TEST(ViewLines, PointLikeSegmentIsListedBothWays) {
  ZoomView v;
  v.zoom_scale = 1.0f;
  v.view_x1 = 100;
  v.view_y1 = 100;
  std::vector<DXFLINE> lines(1);
  lines[0] = {{}, 10, 10, 10, 10};
  EXPECT_EQ(view_lines(v, lines, 100).size(), 2u);
}

// ---- cell fills ----

struct MiddleCase {
  const char* name;
  float a, b;
  bool visible;
  float mid;
};

class VisibleMiddle : public ::testing::TestWithParam<MiddleCase> {};

TEST_P(VisibleMiddle, MiddleOfTheVisiblePart) {
  const MiddleCase& c = GetParam();
  float mid = -999;
  EXPECT_EQ(visible_middle(c.a, c.b, 100, 300, mid), c.visible);
  if (c.visible) {
    EXPECT_FLOAT_EQ(mid, c.mid);
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, VisibleMiddle,
                         ::testing::Values(MiddleCase{"wholly_inside", 120, 180, true, 150},
                                           MiddleCase{"sticks_out_below", 50, 180, true, 140},
                                           MiddleCase{"sticks_out_above", 220, 500, true, 260},
                                           MiddleCase{"sticks_out_on_both_sides", 0, 1000, true, 200},
                                           MiddleCase{"wholly_below", 0, 90, false, 0},
                                           MiddleCase{"ends_at_the_lower_edge", 0, 100, false, 0},
                                           MiddleCase{"wholly_above", 310, 400, false, 0}),
                         [](const ::testing::TestParamInfo<MiddleCase>& i) { return std::string(i.param.name); });

class ViewOfDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_colours(st);
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
    ASSERT_TRUE(load_drawing(st, form, d, test::layout_dxf_file(test::plain_wall_layout())));
  }
  ModelState st;
  MainFormState form;
  Drawing d;
  std::vector<std::string> messages;
};

TEST_F(ViewOfDrawing, CellPartlyOutsideIsColouredFromTheMiddleOfItsVisiblePart) {
  // Paint the concrete layer (x 100..1010, y 137.5..287.5) only.
  st.paint_color = st.input.mat_table[1].colour;
  ASSERT_TRUE(paint_at(st, d, 500, 200));

  ZoomView v;
  v.zoom_scale = 1.0f;
  v.view_cx = 300;
  v.view_cy = 200;
  const int W = 400, H = 300;
  fit_view(v, W, H, d.last_x(), d.last_y());
  ASSERT_FLOAT_EQ(v.view_x0, 100.0f);
  ASSERT_FLOAT_EQ(v.view_x1, 500.0f);
  ASSERT_FLOAT_EQ(v.view_y0, 50.0f);
  ASSERT_FLOAT_EQ(v.view_y1, 350.0f);

  const std::vector<CellFill> fills = fill_view(v, st, d, W, H);
  // Only the painted cell: cells of index 0 stay white.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].col, 1);
  EXPECT_EQ(fills[0].row, 3);
  EXPECT_EQ(fills[0].colour, st.input.mat_table[1].colour);
  // x: 100..1010 sticks out to the right of 100..500: middle 300;
  // y: 137.5..287.5 lies inside: middle 212.5.
  EXPECT_EQ(fills[0].at.x, view_round((300 - 100) * 1.0f));
  EXPECT_EQ(fills[0].at.y, view_round(300 - (212.5f - 50)));

  // A click there paints the same cell.
  const DrawingPoint p = view_to_drawing(v, fills[0].at.x, fills[0].at.y);
  EXPECT_EQ(point_ix(d.grid_x.data(), d.kx() - 1, p.x, st.cb), 1);
  EXPECT_EQ(point_ix(d.grid_y.data(), d.ky() - 1, p.y, st.cb), 3);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ViewOfDrawing, ClickMapsThroughScaleAndShownRectangle) {
  ZoomView v;
  v.zoom_scale = 4.0f;
  v.view_x0 = 100;
  v.view_y1 = 300;
  const DrawingPoint p = view_to_drawing(v, 40, 100);
  EXPECT_FLOAT_EQ(p.x, 110.0f);
  EXPECT_FLOAT_EQ(p.y, 275.0f);
  st.paint_color = st.input.mat_table[9].colour;
  ASSERT_TRUE(paint_at(st, d, p.x, p.y));
  EXPECT_EQ(st.input.model[1][3], 9);  // the concrete layer's cell
}

}  // namespace
}  // namespace qz1
