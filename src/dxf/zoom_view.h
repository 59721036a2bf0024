// The geometry of the magnified view of a drawing: scale, centre and shown
// rectangle, fitting and clamping to the drawing, zoom and pan steps, the
// segments and cell fills in view pixels, and the click mapping. W and H are
// the width and height of the view picture in pixels; y points up in the
// drawing and down in pixels.
#pragma once

#include <vector>

#include "dxf/drawing_model.h"
#include "model/model_state.h"

namespace qz1 {

inline constexpr float kZoomStartScale = 1.5f;
inline constexpr float kZoomStep = 2.0f;

struct ZoomView {
  float zoom_scale = kZoomStartScale;  // pixels per drawing unit
  float view_cx = 0, view_cy = 0;      // drawing point at the centre of the view
  float view_x0 = 0, view_y0 = 0;      // the drawing rectangle shown
  float view_x1 = 0, view_y1 = 0;
  float limit_x0 = 0, limit_x1 = 0;  // x from 0 to the last x grid line
  float limit_y0 = 0, limit_y1 = 0;  // y from 0 to the last y grid line
  bool zoom_sized = false;           // the window has been given its working size
};

enum class ViewShift { kUp, kDown, kLeft, kRight };

// fit_view: limits 0 .. last line in x and y; a drawing that at zoom_scale is
// narrower than W and lower than H gets the larger of W / last_x and
// H / last_y, one only narrower W / last_x, one only lower H / last_y; so the
// drawing is afterwards at least W wide and H high. Then clamp_view. A drawing
// without positive extent, or an empty view, keeps the scale; a scale that is
// then not positive goes back to the start scale.
void fit_view(ZoomView& v, int W, int H, float last_x, float last_y);

// clamp_view: the rectangle of W × H pixels around the centre; moved right
// when it starts below the lower x limit, then left when it ends beyond the
// upper x limit (its width kept, the centre moved with it); the same in y.
void clamp_view(ZoomView& v, int W, int H);

// The zoom buttons: ± kZoomStep on zoom_scale (the next fit_view undoes a
// scale at which the drawing no longer fills the view).
void zoom_view_in(ZoomView& v);
void zoom_view_out(ZoomView& v);

// GShift: step = min(W, H) / zoom_scale / 4; up and right add it to the
// centre, down and left subtract it.
float shift_step(const ZoomView& v, int W, int H);
void shift_view(ZoomView& v, ViewShift dir, int W, int H);

// round as the view uses it: add 0.5 and cut the fraction.
int view_round(float v);

// The segments in view pixels. A horizontal segment whose y lies within
// [view_y0, view_y1] runs along row round(H − (y − view_y0)·zoom_scale) from
// column 0 when it starts left of the view, else from round((x1 − view_x0)·
// zoom_scale), to round((min(x2, view_x1) − view_x0)·zoom_scale); a vertical
// one likewise downwards from row H. A segment that lies wholly beside the
// view is not listed (it would leave a dot on the view's edge).
std::vector<PixelLine> view_lines(const ZoomView& v, const std::vector<DXFLINE>& lines, int H);

// One cell to colour in the view: flood-fill the white surface at `at` with
// `colour` (when the pixel there is white).
struct CellFill {
  int col = 0;
  int row = 0;
  Pixel at;
  uint32_t colour = 0;
};

// The middle of the visible part of [a, b] within [lo, hi]: the middle of
// [a, b] when it lies wholly inside, of [lo, b] when it sticks out below lo
// only, of [a, hi] when above hi only, of [lo, hi] when on both sides. False
// when nothing of it is visible.
bool visible_middle(float a, float b, float lo, float hi, float& mid);

// fill_view: for each model cell whose index is not 0 and that is visible,
// the pixel at the middle of its visible part (kept inside the view) and the
// colour of its material. Nothing when the model does not match the drawing.
std::vector<CellFill> fill_view(const ZoomView& v, const ModelState& st, const Drawing& d, int W, int H);

// Pixel (X, Y) of the view -> drawing point (X / zoom_scale + view_x0,
// view_y1 − Y / zoom_scale).
DrawingPoint view_to_drawing(const ZoomView& v, int X, int Y);

}  // namespace qz1
