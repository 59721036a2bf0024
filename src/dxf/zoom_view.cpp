/*
 * Keeps a scaled rectangle of the drawing inside the drawing's limits and converts between drawing
 * units and view pixels. ZoomView is the shared state: fit_view sets the limits and a usable
 * scale, then clamp_view derives the shown rectangle from centre and scale. The zoom and shift
 * functions alter only scale or centre, so the rectangle is stale until fit_view, or clamp_view
 * after a shift, has run again. view_lines, fill_view and view_to_drawing read that rectangle and
 * change nothing in it.
 */
#include "dxf/zoom_view.h"

#include <algorithm>
#include <cmath>

namespace qz1 {

void fit_view(ZoomView& v, int W, int H, float last_x, float last_y) {
  v.limit_x0 = 0.0f;
  v.limit_x1 = last_x;
  v.limit_y0 = 0.0f;
  v.limit_y1 = last_y;

  // Keeps zero, infinite and NaN extents out of the divisions below.
  const bool fits = last_x > 0.0f && last_y > 0.0f && std::isfinite(last_x) && std::isfinite(last_y) && W > 0 && H > 0;
  if (fits) {
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    const bool narrower = last_x * v.zoom_scale < w;
    const bool lower = last_y * v.zoom_scale < h;
    // The larger ratio fills both directions: a 400 × 200 drawing in an 800 × 600 view gets max(2,
    // 3) = 3 and is shown 1200 × 600, the excess width reached by panning.
    if (narrower && lower)
      v.zoom_scale = std::max(w / last_x, h / last_y);
    else if (narrower)
      v.zoom_scale = w / last_x;
    else if (lower)
      v.zoom_scale = h / last_y;
  }
  // The negated test also catches NaN. It has to come before clamp_view, which divides by the
  // scale.
  if (!(v.zoom_scale > 0.0f) || !std::isfinite(v.zoom_scale)) v.zoom_scale = kZoomStartScale;
  clamp_view(v, W, H);
}

void clamp_view(ZoomView& v, int W, int H) {
  const float zs = v.zoom_scale;
  const float w = static_cast<float>(W) / zs;  // shown width in drawing units
  const float h = static_cast<float>(H) / zs;
  v.view_x0 = v.view_cx - static_cast<float>(W) / 2 / zs;
  v.view_x1 = v.view_cx + static_cast<float>(W) / 2 / zs;
  v.view_y0 = v.view_cy - static_cast<float>(H) / 2 / zs;
  v.view_y1 = v.view_cy + static_cast<float>(H) / 2 / zs;
  if (v.view_x0 < v.limit_x0) {
    v.view_x0 = v.limit_x0;
    v.view_x1 = v.view_x0 + w;
    v.view_cx = (v.view_x0 + v.view_x1) / 2;
  }
  // Tests the rectangle as already moved by the lower limit, so when the view is wider than the
  // limits the upper one wins and view_x0 ends below limit_x0.
  if (v.view_x1 > v.limit_x1) {
    v.view_x1 = v.limit_x1;
    v.view_x0 = v.view_x1 - w;
    v.view_cx = (v.view_x0 + v.view_x1) / 2;
  }
  if (v.view_y0 < v.limit_y0) {
    v.view_y0 = v.limit_y0;
    v.view_y1 = v.view_y0 + h;
    v.view_cy = (v.view_y0 + v.view_y1) / 2;
  }
  if (v.view_y1 > v.limit_y1) {
    v.view_y1 = v.limit_y1;
    v.view_y0 = v.view_y1 - h;
    v.view_cy = (v.view_y0 + v.view_y1) / 2;
  }
}

void zoom_view_in(ZoomView& v) {
  v.zoom_scale += kZoomStep;
}
void zoom_view_out(ZoomView& v) {
  // Can reach zero or below (1.5 becomes -0.5), so fit_view must run before the scale is divided
  // by.
  v.zoom_scale -= kZoomStep;
}

float shift_step(const ZoomView& v, int W, int H) {
  // A quarter of the shorter shown side: 800 × 600 at scale 2 moves 600 / 2 / 4 = 75 units.
  return static_cast<float>(std::min(W, H)) / v.zoom_scale / 4;
}

void shift_view(ZoomView& v, ViewShift dir, int W, int H) {
  const float step = shift_step(v, W, H);
  switch (dir) {
    case ViewShift::kUp:
      v.view_cy += step;
      break;
    case ViewShift::kDown:
      v.view_cy -= step;
      break;
    case ViewShift::kRight:
      v.view_cx += step;
      break;
    case ViewShift::kLeft:
      v.view_cx -= step;
      break;
  }
}

int view_round(float v) {
  const float t = v + 0.5f;
  // Converting a float outside int's range is undefined, so the result is held at ±2147483520, the
  // largest float magnitude below 2^31. NaN fails this comparison and takes the lower bound.
  if (!(t > -2147483520.0f)) return -2147483520;
  if (!(t < 2147483520.0f)) return 2147483520;
  return static_cast<int>(t);
}

std::vector<PixelLine> view_lines(const ZoomView& v, const std::vector<DXFLINE>& lines, int H) {
  std::vector<PixelLine> r;
  const float zs = v.zoom_scale;
  const float h = static_cast<float>(H);
  for (const DXFLINE& l : lines) {
    // Relies on x1 <= x2, and the vertical case on y1 <= y2; slanted segments match neither case
    // and are dropped.
    if (l.y1 == l.y2 && l.y1 >= v.view_y0 && l.y1 <= v.view_y1 && l.x2 >= v.view_x0 && l.x1 <= v.view_x1) {
      const int row = view_round(h - (l.y1 - v.view_y0) * zs);
      const int from = l.x1 < v.view_x0 ? 0 : view_round((l.x1 - v.view_x0) * zs);
      const int to = view_round((std::min(l.x2, v.view_x1) - v.view_x0) * zs);
      r.push_back(PixelLine{Pixel{from, row}, Pixel{to, row}});
    }
    if (l.x1 == l.x2 && l.x1 >= v.view_x0 && l.x1 <= v.view_x1 && l.y2 >= v.view_y0 && l.y1 <= v.view_y1) {
      const int col = view_round((l.x1 - v.view_x0) * zs);
      const int from = l.y1 < v.view_y0 ? H : view_round(h - (l.y1 - v.view_y0) * zs);
      const int to = view_round(h - (std::min(l.y2, v.view_y1) - v.view_y0) * zs);
      r.push_back(PixelLine{Pixel{col, from}, Pixel{col, to}});
    }
  }
  return r;
}

bool visible_middle(float a, float b, float lo, float hi, float& mid) {
  // Strict comparisons: a range that only touches an edge is not visible, and mid is then left
  // untouched.
  if (!(b > lo && a < hi)) return false;
  const bool out_low = a < lo;
  const bool out_high = b > hi;
  if (!out_low && !out_high)
    mid = (a + b) / 2;
  else if (out_low && !out_high)
    mid = (lo + b) / 2;
  else if (!out_low)
    mid = (a + hi) / 2;
  else
    mid = (lo + hi) / 2;
  return true;
}

std::vector<CellFill> fill_view(const ZoomView& v, const ModelState& st, const Drawing& d, int W, int H) {
  std::vector<CellFill> r;
  if (!model_matches(st, d.cells) || W <= 0 || H <= 0) return r;
  const float zs = v.zoom_scale;
  for (int i = 0; i < st.input.nx; ++i) {
    for (int j = 0; j < st.input.ny; ++j) {
      const int k = st.input.model[i][j];
      // Also skips negative and too large indices, which would read outside mat_table.
      if (k <= 0 || k >= kSymbolCount) continue;
      float mx = 0, my = 0;
      if (!visible_middle(d.grid_x[static_cast<size_t>(i)], d.grid_x[static_cast<size_t>(i) + 1], v.view_x0, v.view_x1,
                          mx))
        continue;
      if (!visible_middle(d.grid_y[static_cast<size_t>(j)], d.grid_y[static_cast<size_t>(j) + 1], v.view_y0, v.view_y1,
                          my))
        continue;
      // Rounding can give W at the right edge, one past the last column, hence the clamp; it needs
      // W and H of at least 1, as checked on entry.
      const int px = std::clamp(view_round((mx - v.view_x0) * zs), 0, W - 1);
      const int py = std::clamp(view_round(static_cast<float>(H) - (my - v.view_y0) * zs), 0, H - 1);
      r.push_back(CellFill{i, j, Pixel{px, py}, st.input.mat_table[static_cast<size_t>(k)].colour});
    }
  }
  return r;
}

DrawingPoint view_to_drawing(const ZoomView& v, int X, int Y) {
  // Y is measured down from view_y1: at scale 2 with view_y1 = 300, Y = 100 gives 250. Pixels
  // outside the view give points outside the rectangle, without clamping.
  return DrawingPoint{static_cast<float>(X) / v.zoom_scale + v.view_x0,
                      v.view_y1 - static_cast<float>(Y) / v.zoom_scale};
}

}  // namespace qz1
