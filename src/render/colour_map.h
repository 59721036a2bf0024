// The colour maps of the results: the temperature map (every mesh cell filled
// by the bilinear interpolation of its corner temperatures) and the heat-flux
// map (|q| of every cell on a logarithmic scale, with arrows of the flow's
// direction), each with its colour bar, the material outlines and the coldest
// indoor surface point on top, and the probe points the user marked.
//
// A map is painted pixel by pixel: the centre of each pixel is taken back to
// the model (the figure placement of the box, as the contour lines use it)
// and coloured by the field there, so a map costs one pass over its pixels
// and one over the mesh, whatever the mesh size.
#pragma once

#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "indicators/heat_field.h"
#include "model/model_state.h"
#include "render/canvas.h"
#include "render/model_figure.h"
#include "render/results_page.h"

namespace qz1::ui {

// The colour of a scale at u (0..1, clamped): piecewise linear between the
// scale's anchor colours, each channel rounded to the nearest integer.
// Viridis runs from dark violet (cold, low) to yellow; BlueRed from blue over
// light grey to red.
Rgb scale_colour(ColourScale scale, double u);

// The values a map's colours span: linear for temperatures, logarithmic for
// the heat-flux density.
struct MapScale {
  double low = 0;
  double high = 1;
  bool log = false;
  // The position 0..1 of a value on the scale (clamped).
  double position(double v) const;
  // The values the bar labels: round steps of 1, 2 or 5 × 10^k (linear), or
  // the powers of ten and their 2 and 5 multiples (logarithmic), at most
  // about six of them, all within low..high.
  std::vector<double> ticks() const;
};

// The temperature scale: the span of the two air temperatures, which holds
// every node temperature; widened to the nodes' span should a node lie
// outside it, and to 1 K when both are equal.
MapScale temperature_scale(const ModelState& st, const HeatField& f);
// The heat-flux scale: from the largest |q| down three decades, or to the
// smallest positive |q| when that is higher, but at least one decade; 0.1..1
// when no cell carries heat.
MapScale flux_scale(const HeatField& f);

// Where a map goes in the box of the page's lower drawing: the box less, at
// its bottom, `legend_lines` text lines of height th for the flow legend.
// The colour bar stands right of the box.
struct MapLayout {
  Box map;
  Box bar;           // the colour bar itself
  int label_x = 0;   // where its labels start
  int legend_y = 0;  // first line of the flow legend
};
MapLayout field_map_layout(const Box& box, int th, int legend_lines);

// The flow legend's lines: one per surface class that carries heat, e.g.
// "室内側(V)：流入 12.345 W/m" or "外気側(X)：流出 -12.345 W/m" (a gain or loss
// that rounds to 0.000 is left out).
std::vector<std::string> flow_legend_lines(const HeatField& f);

// The map's pixels for the device rectangle `target` under the placement
// `pl`: an image of image_w × image_h pixels, each pixel coloured by the field
// at the centre of the device area it covers; pixels outside the wall are
// transparent. Colours are faded (Canvas::fade) when `faded`.
QImage render_field_image(const HeatField& f, const FigurePlacement& pl, const QRect& target, int image_w, int image_h,
                          ResultsView view, ColourScale scale, const MapScale& ms, bool faded);

// Draws the map of s.view (Colour or Flux) for the page's lower drawing box:
// the map, then the isotherms of the settings' levels in white (Colour, when
// s.isotherms_on_map) or the flow arrows (Flux, when s.flux_arrows), the
// material outlines in black, the probe points, the colour bar with its
// labels (and the dew point when s.dew_point is set), the flow legend (Flux),
// and last the coldest indoor surface point (findIndoorSurfacePoint) with its
// value in a box that nothing is drawn over: marked as the contour drawing
// marks its coldest node where that is the same node, else as the indoor
// point apart ("◆", indoorMark). Uses s.field when given, else the field of
// `st`. `th` is the page's text height, which the map's layout follows
// (field_map_layout). True when the point was marked apart.
bool drawFieldMap(Canvas& c, const ModelState& st, const ResultsSettings& s, const Box& box, int th);

// The probe points of the settings over the figure placed in `box`: a cross
// and a label "P1 12.34℃" in a white framed box (the temperature when the
// point lies in the wall, "—" otherwise). Points outside the model are left
// out.
void drawProbeMarks(Canvas& c, const ModelState& st, const HeatField& f, const ResultsSettings& s, const Box& box);

// The text of the probe readout: "P1 12.34℃" (with "、|q| 8.12 W/㎡" when
// `with_flux`), or "P1 —" for a point outside the wall.
std::string probe_text(const HeatField& f, const ProbeMark& p, bool with_flux);

// The model point (metres from the lower-left corner) under a device pixel of
// a figure placed by `pl`, and the pixel of a model point.
struct ModelPoint {
  double x = 0;
  double y = 0;
};
ModelPoint model_point_at(const FigurePlacement& pl, double px, double py);
QPoint pixel_of(const FigurePlacement& pl, double x, double y);

}  // namespace qz1::ui
