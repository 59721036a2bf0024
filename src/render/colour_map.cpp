/*
 * Turns a solved heat field into a coloured picture of the wall on a canvas, with its colour bar,
 * legend and marks. drawFieldMap takes or computes the field, fixes the layout from the legend's
 * line count, derives one MapScale from the field and hands that scale to both the map image and
 * the bar, so a colour means the same value in each. Image pixels and arrow centres are taken back
 * to model coordinates through the figure placement, and the field is looked up there. The drawing
 * helpers share the canvas's pen, brush and font state, so the order of the calls decides both
 * what lies on top and which state the next step inherits.
 */
#include "render/colour_map.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "render/contours.h"
#include "solver/indoor_surface.h"
#include "text/format.h"

namespace qz1::ui {

namespace {

// Channels are fractions from 0 to 1; they become bytes only after mixing, so rounding happens
// once.
struct Anchor {
  double r, g, b;
};

// Viridis at sixteen evenly spaced positions.
constexpr std::array<Anchor, 16> kViridis = {{{0.267004, 0.004874, 0.329415},
                                              {0.282656, 0.100196, 0.42216},
                                              {0.277134, 0.185228, 0.489898},
                                              {0.253935, 0.265254, 0.529983},
                                              {0.221989, 0.339161, 0.548752},
                                              {0.190631, 0.407061, 0.556089},
                                              {0.163625, 0.471133, 0.558148},
                                              {0.139147, 0.533812, 0.555298},
                                              {0.120565, 0.596422, 0.543611},
                                              {0.134692, 0.658636, 0.517649},
                                              {0.20803, 0.718701, 0.472873},
                                              {0.327796, 0.77398, 0.40664},
                                              {0.477504, 0.821444, 0.318195},
                                              {0.647257, 0.8584, 0.209861},
                                              {0.82494, 0.88472, 0.106217},
                                              {0.993248, 0.906157, 0.143936}}};

// The diverging blue–red scale (cool to warm) at five evenly spaced positions.
constexpr std::array<Anchor, 5> kBlueRed = {{{0.231, 0.298, 0.752},
                                             {0.552, 0.690, 0.996},
                                             {0.866, 0.866, 0.866},
                                             {0.956, 0.603, 0.486},
                                             {0.705, 0.015, 0.149}}};

// The N anchors bound N - 1 equal intervals. With sixteen anchors u = 0.5 gives t = 7.5, hence i =
// 7 and f = 0.5, the even mix of anchors 7 and 8; with five anchors it gives t = 2 and exactly the
// middle grey.
template <size_t N>
Rgb interpolate(const std::array<Anchor, N>& a, double u) {
  const double t = std::clamp(u, 0.0, 1.0) * static_cast<double>(N - 1);
  // At u = 1 the plain cast would give N - 1 and a[i + 1] would read past the end. Held at N - 2,
  // f becomes 1 and the result is the last anchor itself.
  const size_t i = std::min(static_cast<size_t>(t), N - 2);
  const double f = t - static_cast<double>(i);
  auto channel = [f](double lo, double hi) {
    return static_cast<Rgb>(std::lround(std::clamp(lo + (hi - lo) * f, 0.0, 1.0) * 255.0));
  };
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the order that paint and the
  // colour bar's QColor rely on. The clamp in channel keeps each value within its eight bits.
  return (channel(a[i].r, a[i + 1].r) << 16) | (channel(a[i].g, a[i + 1].g) << 8) | channel(a[i].b, a[i + 1].b);
}

// The result may refer to `own`, so the caller has to keep that object alive for as long as it
// uses the reference.
const HeatField& field_of(const ModelState& st, const ResultsSettings& s, HeatField& own) {
  if (s.field) return *s.field;
  own = compute_heat_field(st);
  return own;
}

// A number for the bar and the legends: the digits the value needs.
std::string short_number(double v) {
  char buf[32];
  const double a = std::fabs(v);
  // Zero is kept out of the exponent form and prints as "0"; 0.005 prints as "5.0e-03".
  if (a != 0.0 && (a < 0.01 || a >= 1e6))
    std::snprintf(buf, sizeof buf, "%.1e", v);
  else if (a < 10.0 && std::fabs(v - std::round(v)) > 1e-9)
    std::snprintf(buf, sizeof buf, "%.3g", v);
  else
    std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// A step of 1, 2 or 5 × 10^k giving at most `most` steps over `span`.
double round_step(double span, int most) {
  // The span has to be positive, since its logarithm is taken; ticks() makes sure of that. For a
  // span of 21 and at most 5 steps raw is 4.2 and p is 1, so the first multiple that reaches raw
  // is 5.
  const double raw = span / most;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw) return m * p;
  // raw normally lies below 10·p, so the loop has already returned; this covers rounding in log10
  // and pow.
  return 10.0 * p;
}

// Indexed by the same number as HeatField::surface in flow_legend_lines, so both have to keep the
// same order.
constexpr const char* kClassNames[4] = {"室内側(V)", "室内側(W)", "外気側(X)", "外気側(Y)"};

}  // namespace

Rgb scale_colour(ColourScale scale, double u) {
  // std::clamp lets a NaN through, and casting it to an index in interpolate would be undefined;
  // it takes the low end's colour instead.
  if (std::isnan(u)) u = 0.0;
  return scale == ColourScale::BlueRed ? interpolate(kBlueRed, u) : interpolate(kViridis, u);
}

double MapScale::position(double v) const {
  double u;
  if (log) {
    // Written as a negation so that NaN is caught together with zero and negative values, whose
    // logarithm is not finite. On a scale of 0.1 to 100 the value 1 lies at one third.
    if (!(v > 0.0)) return 0.0;
    u = (std::log(v) - std::log(low)) / (std::log(high) - std::log(low));
  } else {
    u = (v - low) / (high - low);
  }
  // With low equal to high, v = low divides zero by zero and lands here as 0, while any other v
  // gives an infinity that the clamp turns into 0 or 1.
  return std::isnan(u) ? 0.0 : std::clamp(u, 0.0, 1.0);
}

std::vector<double> MapScale::ticks() const {
  std::vector<double> t;
  // Also false for NaN bounds, and it keeps round_step from taking the logarithm of a span that is
  // not positive.
  if (!(high > low)) return t;
  if (!log) {
    const double step = round_step(high - low, 5);
    // Slack for the rounding that repeated addition gathers: without it a tick that falls on the
    // high end could be lost.
    const double eps = 1e-9 * step;
    // A range of 0 to 20 gives step 5 and the ticks 0, 5, 10, 15 and 20. From -3 the first product
    // is a negative zero, which the push below replaces by 0.0 so that the label does not read
    // "-0".
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + eps; v += step)
      t.push_back(std::fabs(v) < eps ? 0.0 : v);
    return t;
  }
  // The decades are rounded outwards and the range test in the loop trims what sticks out. For 2
  // to 20 the exponents run from 0 to 2 and the ticks kept are 2, 5, 10 and 20; for 0.1 to 100,
  // three decades, they are 0.1, 1, 10 and 100.
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  // Few decades: 1, 2 and 5 of each; more: the powers of ten alone.
  const bool few = std::log10(high / low) <= 2.5;
  const std::vector<double> mantissas = few ? std::vector<double>{1, 2, 5} : std::vector<double>{1};
  for (int e = first; e <= last; ++e)
    for (double m : mantissas) {
      const double v = m * std::pow(10.0, e);
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) t.push_back(v);
    }
  return t;
}

MapScale temperature_scale(const ModelState& st, const HeatField& f) {
  MapScale m;
  m.low = std::min(st.input.t_in, st.input.t_out);
  m.high = std::max(st.input.t_in, st.input.t_out);
  if (!f.empty()) {
    m.low = std::min(m.low, static_cast<double>(f.t_min));
    m.high = std::max(m.high, static_cast<double>(f.t_max));
  }
  // Keeps the span positive, since position() divides by it and ticks() needs it; 20 and 20 become
  // 20 to 21.
  if (!(m.high > m.low)) m.high = m.low + 1.0;
  return m;
}

MapScale flux_scale(const HeatField& f) {
  MapScale m;
  m.log = true;
  // Without a positive maximum the logarithms in position() would not be finite, so a fixed range
  // stands in.
  if (!(f.q_max > 0.0f)) {
    m.low = 0.1;
    m.high = 1.0;
    return m;
  }
  // With q_max = 50 the low end may lie between 0.05 and 5: a smallest positive value of 0.2 is
  // taken as it is, 0.0001 is raised to 0.05 and 49 is lowered to 5.
  m.high = f.q_max;
  // At least one decade: a field of nearly one |q| (a plain wall) takes
  // the top of the scale instead of spreading its rounding over all of it.
  m.low = std::min(std::max(static_cast<double>(f.q_min_positive), m.high * 1e-3), m.high / 10.0);
  return m;
}

MapLayout field_map_layout(const Box& box, int th, int legend_lines) {
  MapLayout l;
  // The legend may claim at most half of the box, so that a low box still leaves room for the map.
  // For a box 400 high, th = 16 and three lines, the legend takes 48 and the map 400 - 48 - 4 =
  // 348.
  const int legend = std::min(box.h / 2, legend_lines * th);
  l.map = {box.x, box.y, box.w, std::max(0, box.h - legend - (legend > 0 ? th / 4 : 0))};
  l.legend_y = box.y + box.h - legend;
  const int bar_w = std::max(6, th * 3 / 4);
  // Half a text line is left free at either end, because the labels are centred on their ticks and
  // the outermost ones would otherwise stick out beyond the map's height.
  l.bar = {box.x + box.w + th / 2, box.y + th / 2, bar_w, std::max(0, l.map.h - th)};
  l.label_x = l.bar.x + bar_w + th / 4;
  return l;
}

std::vector<std::string> flow_legend_lines(const HeatField& f) {
  std::vector<std::string> lines;
  for (int c = 0; c < 4; ++c) {
    const SurfaceFlow& s = f.surface[static_cast<size_t>(c)];
    // A part that rounds to 0.000 W/m is left out.
    const bool gain = std::fabs(s.gain) >= 0.0005;
    const bool loss = std::fabs(s.loss) >= 0.0005;
    // A class without either part yields no line, so the number of lines depends on the field and
    // has to be known before the layout is made.
    if (!gain && !loss) continue;
    std::string line = std::string(kClassNames[c]) + "：";
    if (gain) line += "流入 " + format_pattern(s.gain, "#0.000");
    if (gain && loss) line += "、";
    if (loss) line += "流出 " + format_pattern(s.loss, "#0.000");
    lines.push_back(line + " W/m");
  }
  return lines;
}

// Device rows run down while model y runs up from the lower edge, hence the subtraction from H.
// With y0 = 100, s = 200 and H = 1.5, row 200 gives y = 1.5 - 0.5 = 1.0. The scale must not be
// zero.
ModelPoint model_point_at(const FigurePlacement& pl, double px, double py) {
  return ModelPoint{(px - pl.x0) / pl.s, static_cast<double>(pl.H) - (py - pl.y0) / pl.s};
}

QPoint pixel_of(const FigurePlacement& pl, double x, double y) {
  // Casting a double outside the range of int is undefined, so the value is limited first; the
  // cast then truncates toward zero, as the contour lines do.
  auto trunc_pixel = [](double v) { return static_cast<int>(std::clamp(v, -1.0e8, 1.0e8)); };
  return QPoint(trunc_pixel(pl.x0 + x * pl.s), trunc_pixel(pl.y0 + (pl.H - y) * pl.s));
}

// Mesh columns depend on x alone and rows on y alone, so both are looked up once per image column
// and row; the pixel loop then only combines two table entries.
QImage render_field_image(const HeatField& f, const FigurePlacement& pl, const QRect& target, int image_w, int image_h,
                          ResultsView view, ColourScale scale, const MapScale& ms, bool faded) {
  QImage image(std::max(image_w, 1), std::max(image_h, 1), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Callers get a fully transparent image here, never a null one, so drawing it changes nothing.
  if (f.empty() || !pl.valid() || target.isEmpty()) return image;
  // Device pixels per image pixel: 1 at full size, 2 when a target 4800 wide is painted into 2400
  // columns.
  const double sx = static_cast<double>(target.width()) / image.width();
  const double sy = static_cast<double>(target.height()) / image.height();
  // Every image column's mesh column and place within it, likewise for rows.
  struct Span {
    // Cells are numbered from 1, cell k lying between nodes k - 1 and k, so anything below 1 means
    // outside the mesh.
    int cell = -1;
    double t = 0;  // 0..1 across the cell
  };
  auto spans = [](int count, double start, double step, auto to_model, auto cell_at, const std::vector<double>& pos,
                  auto cell_start) {
    std::vector<Span> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double m = to_model(start + (i + 0.5) * step);
      const int k = cell_at(m);
      if (k < 1) continue;
      const double a = cell_start(k), b = pos[static_cast<size_t>(k)];
      // A cell without width would divide by zero; it takes its start node's value.
      v[static_cast<size_t>(i)] = Span{k, b > a ? std::clamp((m - a) / (b - a), 0.0, 1.0) : 0.0};
    }
    return v;
  };
  const std::vector<Span> cols = spans(
      image.width(), target.left(), sx, [&](double px) { return (px - pl.x0) / pl.s; },
      [&](double m) { return f.column_at(m); }, f.x, [&](int k) { return f.cell_left(k); });
  // The flip happens in to_model, so image row 0 is the top of the wall while the fraction within
  // a cell still grows upwards, as the corner weights below expect.
  const std::vector<Span> rows = spans(
      image.height(), target.top(), sy, [&](double py) { return static_cast<double>(pl.H) - (py - pl.y0) / pl.s; },
      [&](double m) { return f.row_at(m); }, f.y, [&](int l) { return f.cell_bottom(l); });
  auto paint = [&](Rgb c) -> QRgb {
    if (faded) c = Canvas::fade(c);
    // qRgb sets full opacity, which sets painted pixels apart from the transparent fill.
    return qRgb(static_cast<int>(c >> 16) & 0xFF, static_cast<int>(c >> 8) & 0xFF, static_cast<int>(c) & 0xFF);
  };
  for (int j = 0; j < image.height(); ++j) {
    const Span& r = rows[static_cast<size_t>(j)];
    if (r.cell < 1) continue;
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(j));
    const int l = r.cell;
    for (int i = 0; i < image.width(); ++i) {
      const Span& c = cols[static_cast<size_t>(i)];
      if (c.cell < 1) continue;
      const int k = c.cell;
      // Tested in the temperature view as well, so both maps leave the same cells transparent.
      if (!f.has_flux(k, l)) continue;
      double v;
      if (view == ResultsView::Flux) {
        // One value for the whole cell, so flux cells appear as flat rectangles, while
        // temperatures blend between corners.
        v = f.flux(k, l);
      } else {
        // The first digit stands for x and the second for y. With 10 at both left corners, 20 at
        // both right ones, c.t = 0.25 and r.t = 0.5, the mix is 12.5.
        const double t00 = f.t[f.at(k - 1, l - 1)], t10 = f.t[f.at(k, l - 1)];
        const double t01 = f.t[f.at(k - 1, l)], t11 = f.t[f.at(k, l)];
        // T = (1-tx)(1-ty)·T00 + tx(1-ty)·T10 + (1-tx)ty·T01 + tx·ty·T11
        v = (1.0 - c.t) * (1.0 - r.t) * t00 + c.t * (1.0 - r.t) * t10 + (1.0 - c.t) * r.t * t01 + c.t * r.t * t11;
      }
      line[i] = paint(scale_colour(scale, ms.position(v)));
    }
  }
  return image;
}

namespace {

// The largest side of a map image: a printed page (600 dots per inch) gets a
// map of at most this many pixels, drawn scaled, so that its file stays small.
constexpr int kMaxMapImageSide = 2400;

void draw_map_image(Canvas& c, const HeatField& f, const FigurePlacement& pl, const ResultsSettings& s,
                    const MapScale& ms) {
  // Only the model's own rectangle can hold the wall.
  const QRect target(pl.x0, pl.y0, std::max(1, static_cast<int>(std::ceil(pl.W * pl.s))),
                     std::max(1, static_cast<int>(std::ceil(pl.H * pl.s))));
  // A target of 4800 by 3000 gives 2 and an image of 2400 by 1500; anything up to the limit gives
  // 1. One factor for both sides keeps the proportions, and drawImage stretches the result back
  // over the target.
  const double shrink =
      std::max(1.0, static_cast<double>(std::max(target.width(), target.height())) / kMaxMapImageSide);
  const int iw = std::max(1, static_cast<int>(target.width() / shrink));
  const int ih = std::max(1, static_cast<int>(target.height() / shrink));
  const QImage image = render_field_image(f, pl, target, iw, ih, s.view, s.scale, ms, c.faded());
  c.painter().drawImage(target, image);
}

// The isotherms over the temperature map, in white and without labels: the
// colour bar carries their values.
void draw_isotherms(Canvas& c, const ModelState& st, const ResultsSettings& s, const Box& box,
                    const std::vector<double>& levels) {
  if (levels.empty()) return;
  // Built once for all levels, because its constructor copies every node temperature. The box has
  // to be the one the map image was placed in, or lines and colours would not match.
  const ContourField cf(st, box);
  for (double level : levels)
    drawContourLevel(c, cf, ContourPen{static_cast<float>(level), kWhite, s.contour_pen_width, false, false, {}, {}});
}

// Arrows of the flow's direction at the centres of a coarse grid of squares
// over the map, each as long as the square's side times √(|q|/q_max) (at least
// a third of it), white under black so that they show on every colour.
void draw_flux_arrows(Canvas& c, const HeatField& f, const FigurePlacement& pl, int th) {
  const int g = std::max(10, th * 3 / 2);
  const int w = static_cast<int>(pl.W * pl.s);
  const int h = static_cast<int>(pl.H * pl.s);
  // q_max divides below, so a field without flux has to leave before the loop.
  if (!(f.q_max > 0.0f)) return;
  struct Arrow {
    QPointF a, b, h1, h2;
  };
  std::vector<Arrow> arrows;
  for (int py = g / 2; py < h; py += g)
    for (int px = g / 2; px < w; px += g) {
      const ModelPoint m = model_point_at(pl, pl.x0 + px + 0.5, pl.y0 + py + 0.5);
      const auto cell = f.field_cell_at(m.x, m.y);
      if (!cell) continue;
      const size_t a = f.at(cell->first, cell->second);
      // Negated because the arrows are built in device coordinates.
      const double qx = f.qx[a], qy = -static_cast<double>(f.qy[a]);  // screen y runs down
      const double q = std::hypot(qx, qy);
      if (!(q > 0.0)) continue;
      // On a grid of 24 pixels the largest flux gives 19.2, a quarter of it 9.6, and very weak
      // flux the floor of 6.4. The factor 0.8 leaves a gap between neighbouring arrows.
      const double len = g * 0.8 * std::max(1.0 / 3.0, std::sqrt(q / f.q_max));
      const QPointF centre(pl.x0 + px + 0.5, pl.y0 + py + 0.5);
      const QPointF d(qx / q * len / 2, qy / q * len / 2);
      const QPointF tip = centre + d;
      const double hl = std::max(3.0, len / 3);
      // Turns the vector that points back from the tip by the given angle in radians; called with
      // both signs it gives the two barbs.
      auto head = [&](double angle) {
        const double ca = std::cos(angle), sa = std::sin(angle);
        const QPointF back(-qx / q * hl, -qy / q * hl);
        return tip + QPointF(back.x() * ca - back.y() * sa, back.x() * sa + back.y() * ca);
      };
      arrows.push_back(Arrow{centre - d, tip, head(0.45), head(-0.45)});
    }
  const int width = std::max(1, c.dpi() / 96);
  auto stroke = [&](Rgb colour, int pen) {
    c.set_pen_colour(colour);
    c.set_pen_width(pen);
    for (const Arrow& a : arrows) {
      c.move_to(static_cast<int>(a.a.x()), static_cast<int>(a.a.y()));
      c.line_to(static_cast<int>(a.b.x()), static_cast<int>(a.b.y()));
      c.line_to(static_cast<int>(a.h1.x()), static_cast<int>(a.h1.y()));
      c.move_to(static_cast<int>(a.b.x()), static_cast<int>(a.b.y()));
      c.line_to(static_cast<int>(a.h2.x()), static_cast<int>(a.h2.y()));
    }
  };
  // All white strokes go first: drawn arrow by arrow, the white edge of one could cover the black
  // line of its neighbour.
  stroke(kWhite, 3 * width);
  stroke(kBlack, width);
  c.set_pen_width(1);
}

// A text in a white box with a thin black frame, its top left at (x, y).
QRect boxed_text(Canvas& c, int x, int y, const std::string& text, Rgb colour = kBlack) {
  const int w = c.text_width(text) + 6;
  const int h = c.text_height(text) + 4;
  c.set_pen_colour(kBlack);
  c.set_pen_width(1);
  c.set_brush_colour(kWhite);
  c.rectangle(x, y, x + w, y + h);
  const Rgb font = c.font_colour();
  c.set_font_colour(colour);
  c.set_brush_style(BrushStyle::Clear);
  c.text_out(x + 3, y + 2, text);
  // Leaves the brush solid and white and the pen black at width 1, whatever they were before; only
  // the font colour is restored.
  c.set_brush_style(BrushStyle::Solid);
  c.set_font_colour(font);
  return QRect(x, y, w, h);
}

void draw_colour_bar(Canvas& c, const MapLayout& l, const MapScale& ms, ColourScale scale, const std::string& unit,
                     const std::optional<double>& dew_point, const std::vector<double>& isotherms) {
  const Box& b = l.bar;
  if (b.h <= 0) return;
  // Top is the high end.
  for (int y = 0; y < b.h; ++y) {
    // The top row gets 1 and the bottom row 0. A bar of a single row would divide by zero and
    // shows the high end instead.
    const double u = b.h > 1 ? 1.0 - static_cast<double>(y) / (b.h - 1) : 1.0;
    Rgb col = scale_colour(scale, u);
    if (c.faded()) col = Canvas::fade(col);
    c.painter().fillRect(b.x, b.y + y, b.w, 1, QColor(static_cast<QRgb>(col)));
  }
  c.set_pen_colour(kBlack);
  c.set_pen_width(1);
  c.set_brush_style(BrushStyle::Clear);
  c.rectangle(b.x - 1, b.y - 1, b.x + b.w + 1, b.y + b.h + 1);
  c.set_brush_style(BrushStyle::Clear);
  // The inverse of the row colouring above: on a scale of 0 to 20 and a bar 101 high, 15 falls on
  // row 25, whose colour is that of 0.75. Values off the scale stick to the nearest end.
  auto y_of = [&](double v) { return b.y + static_cast<int>(std::lround((1.0 - ms.position(v)) * (b.h - 1))); };
  // The isotherm levels as white notches across the bar.
  c.set_pen_colour(kWhite);
  for (double v : isotherms) {
    const int y = y_of(v);
    c.move_to(b.x, y);
    c.line_to(b.x + b.w - 1, y);
  }
  c.set_pen_colour(kBlack);
  const int th = c.text_height("0");
  for (double v : ms.ticks()) {
    const int y = y_of(v);
    c.move_to(b.x + b.w, y);
    c.line_to(b.x + b.w + 3, y);
    c.text_out(l.label_x + 2, y - th / 2, short_number(v));
  }
  c.text_out(b.x, b.y - th - th / 4, unit);
  if (dew_point) {
    // The dew point: a line across the bar and its value beside it.
    const int y = y_of(*dew_point);
    const int width = std::max(2, c.dpi() / 48);
    c.set_pen_colour(0x0050FF);
    c.set_pen_width(width);
    c.move_to(b.x - 3, y);
    c.line_to(b.x + b.w + 3, y);
    c.set_pen_width(1);
    c.set_brush_style(BrushStyle::Solid);
    // Drawn after the tick labels, so its white box covers those it meets.
    boxed_text(c, l.label_x, y - th / 2 - 2, "露点 " + format_pattern(*dew_point, "#0.0"), 0x0030C0);
  }
  c.set_brush_style(BrushStyle::Solid);
}

// The levels of the settings' series that the field reaches: from the
// series' low end (or the step below the coldest node) up to its high end or
// the warmest node; none for a series of more than kMaxContourLevels.
std::vector<double> isotherm_levels(const ResultsSettings& s, const HeatField& f) {
  std::vector<double> v;
  const double step = s.contour_step;
  // A step of zero or less, or NaN, would keep the loop below from ending properly.
  if (!(step > 0.0) || f.empty()) return v;
  // With step 2, a series from 0 to 30 and nodes from 7.3 to 18.5, low is 6 and high 18.5, giving
  // the levels 6, 8 and so on to 18.
  const double low = std::max(static_cast<double>(s.tem_low), std::floor(f.t_min / step) * step);
  const double high = std::min(static_cast<double>(s.tem_high), static_cast<double>(f.t_max));
  if (low > high || (high - low) / step > kMaxContourLevels) return v;
  for (double level = low; level <= high + 1e-9 * step; level += step) v.push_back(level);
  return v;
}

}  // namespace

std::string probe_text(const HeatField& f, const ProbeMark& p, bool with_flux) {
  const auto t = f.temperature_at(p.x, p.y);
  if (!t) return p.label + " —";
  std::string text = p.label + " " + format_pattern(*t, "#0.00") + "℃";
  if (with_flux)
    if (const auto q = f.flux_at(p.x, p.y)) text += "、|q| " + format_pattern(*q, "#0.00") + " W/㎡";
  return text;
}

void drawProbeMarks(Canvas& c, const ModelState& st, const HeatField& f, const ResultsSettings& s, const Box& box) {
  if (s.probes.empty()) return;
  const FigurePlacement pl = figurePlacement(st, box);
  if (!pl.valid()) return;
  const int arm = std::max(3, c.text_height("0") / 3);
  const int width = std::max(1, c.dpi() / 96);
  for (const ProbeMark& p : s.probes) {
    // A point outside the model has nowhere to stand on the figure.
    if (!(p.x >= 0 && p.y >= 0 && p.x <= pl.W && p.y <= pl.H)) continue;
    const QPoint at = pixel_of(pl, p.x, p.y);
    // The wide white cross goes under the thin black one, so the mark shows on dark and light
    // colours alike.
    for (auto [colour, pen] : {std::pair{kWhite, 3 * width}, std::pair{kBlack, width}}) {
      c.set_pen_colour(colour);
      c.set_pen_width(pen);
      c.move_to(at.x() - arm, at.y());
      c.line_to(at.x() + arm, at.y());
      c.move_to(at.x(), at.y() - arm);
      c.line_to(at.x(), at.y() + arm);
    }
    c.set_pen_width(1);
    boxed_text(c, at.x() + arm + 2, at.y() + 2, probe_text(f, p, s.view == ResultsView::Flux));
  }
}

bool drawFieldMap(Canvas& c, const ModelState& st, const ResultsSettings& s, const Box& box, int th) {
  HeatField own;
  const HeatField& f = field_of(st, s, own);
  const bool flux = s.view == ResultsView::Flux;
  const std::vector<std::string> legend = flux ? flow_legend_lines(f) : std::vector<std::string>{};
  // The map's height depends on the legend's line count, so the lines are built before anything is
  // placed.
  const MapLayout l = field_map_layout(box, th, static_cast<int>(legend.size()));
  if (f.empty() || !model_drawable(st)) {
    drawMaterialBoundaries(c, st, l.map, kBlack);
    return false;
  }
  // Placed in l.map, not in `box`; the image, isotherms, outlines and marks all have to use this
  // same box to coincide.
  const FigurePlacement pl = figurePlacement(st, l.map);
  if (!pl.valid()) return false;
  const MapScale ms = flux ? flux_scale(f) : temperature_scale(st, f);
  draw_map_image(c, f, pl, s, ms);
  // Stays empty for the flux view or with isotherms off, and the bar then shows no notches.
  std::vector<double> levels;
  if (!flux && s.isotherms_on_map) {
    levels = isotherm_levels(s, f);
    draw_isotherms(c, st, s, l.map, levels);
  }
  if (flux && s.flux_arrows) draw_flux_arrows(c, f, pl, th);
  drawMaterialBoundaries(c, st, l.map, kBlack);
  drawProbeMarks(c, st, f, s, l.map);
  draw_colour_bar(c, l, ms, s.scale, flux ? "W/㎡" : "℃", flux ? std::nullopt : s.dew_point, levels);
  c.set_pen_colour(kBlack);
  c.set_brush_colour(kWhite);
  for (size_t i = 0; i < legend.size(); ++i) c.text_out(l.map.x, l.legend_y + static_cast<int>(i) * th, legend[i]);
  // Last, so that nothing is drawn over the value: the coldest node of the
  // indoor surface, as the contour drawing marks it where the search by wall
  // type finds the same node, else as its indoor point ("◆").
  const ContourField cf(st, l.map);
  const QRect area(l.map.x, l.map.y, l.map.w, l.map.h);
  // Not found means either that there is no indoor point or that it is the node the search by wall
  // type finds; the test further down tells the two apart. The empty mark passed in means there is
  // no other value box to avoid.
  const ColdestMark indoor = indoorMark(c, cf, area, ColdestMark{});
  if (indoor.found) {
    drawColdestMark(c, indoor);
    return true;
  }
  if (findIndoorSurfacePoint(st).found) drawColdestMark(c, coldestMark(c, cf, area));
  return false;
}

}  // namespace qz1::ui
