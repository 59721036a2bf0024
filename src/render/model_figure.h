// The wall cross-section drawn to scale, its material legend, and the mapping
// from model metres to canvas pixels that every results drawing shares.
//
// A figure is fitted into a box: the scale s (pixels per metre) is set by the
// dimension that limits, and the model is centred along the other one. Model
// column i spans x0 + s·(xl[0] + … + xl[i-1]) .. x0 + s·(xl[0] + … + xl[i]);
// bottom-up row j spans y0 + s·(H − yl[0] − … − yl[j]) .. y0 + s·(H − … −
// yl[j-1]). All sums are 32-bit floats added in index order, so the contour
// lines and section lines drawn with the same mapping fall exactly on the
// figure.
#pragma once

#include "model/model_state.h"
#include "render/canvas.h"

namespace qz1::ui {

// Total width (alongX) or height of the model: xl[0..nx-1] or yl[0..ny-1]
// summed in single precision.
float modelExtent(const ModelState& st, bool alongX);

// The scale that fits the model into a w × h box: +w/W when the width limits
// (H/W < h/w), otherwise −h/H (the sign says the height limits). 0 when the
// model has no extent or the box no size.
float fitScale(const ModelState& st, float w, float h);

// Scale and top-left pixel of the model fitted into a box.
struct FigurePlacement {
  float s = 0;  // pixels per metre, positive (0: nothing to draw)
  int x0 = 0;
  int y0 = 0;
  float W = 0;  // modelExtent(true)
  float H = 0;  // modelExtent(false)
  bool valid() const { return s > 0; }
};
FigurePlacement figurePlacement(const ModelState& st, const Box& box);

// The right edge of column i (alongX) or the top of bottom-up row j, in
// metres from the model's left edge or its bottom; with fromTop, the distance
// from the model's top (H minus the sum). Index -1 gives the left or bottom
// edge itself.
float edgeOffset(const ModelState& st, int i, int j, bool alongX, bool fromTop);

// v + 0.5 truncated toward zero: the half-pixel rounding of cell edges.
inline int rounded(float v) {
  return static_cast<int>(v + 0.5);
}

// True when the grid-model arrays exist with the counts the state names and
// the model has a positive width and height.
bool model_drawable(const ModelState& st);

// Every material cell filled with its material colour.
void fillCells(Canvas& c, const ModelState& st, const Box& box);

// Lines of `colour` along every cell edge where the material changes.
void drawMaterialBoundaries(Canvas& c, const ModelState& st, const Box& box, Rgb colour);

// The model figure: cells, section lines (blue), material boundaries, and the
// two dimension lines with the model's width below and its height (written
// upwards) to the right, in `colour`. Leaves the pen in `colour` and width 1,
// a solid brush, black unrotated text — with the font height made positive
// (the cell height of the old font's size), as the upward font was made.
void drawModelFigure(Canvas& c, const ModelState& st, const Box& box, Rgb colour);

// drawModelFigure without the section lines (the clipboard bitmap).
void drawModelFigurePlain(Canvas& c, const ModelState& st, const Box& box, Rgb colour);

// The legend of the materials the model uses, laid out row by row in a grid
// that fits w × h; the colour boxes shrink when the materials do not fit.
// Returns false when the rows ran out and materials were left out.
bool drawLegend(Canvas& c, const ModelState& st, int x, int y, float w, float h);

// One legend entry: colour box bw × bh at (x, y), the name to its right and
// "λ= …" or "Ra= …" on the line below.
void drawLegendEntry(Canvas& c, const ModelState& st, int x, int y, int bw, int bh, int m);

// Column pitch (alongX) or row pitch of the legend grid for boxes bw × bh.
int legendPitch(Canvas& c, int bw, int bh, bool alongX);

// How many columns (alongX) or rows of pitch legendPitch fit into `length`.
int legendFit(Canvas& c, int length, int bw, int bh, bool alongX);

}  // namespace qz1::ui
