/*
 * Draws the wall model to scale and lays out its legend. Summed column widths and row heights give
 * the extent, fitScale turns that into a signed scale, and figurePlacement into a top-left pixel
 * and a positive scale. The drawing functions keep no placement between calls: each works it out
 * again from the state and the box, so drawings meant to overlie must be given the same box. The
 * legend is independent of that mapping and depends on the canvas's current font.
 */
#include "render/model_figure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/symbols.h"
#include "render/contours.h"
#include "render/panels.h"
#include "text/format.h"

namespace qz1::ui {

namespace {

// Guards the loops that index up to nx and ny without clamping. The model is indexed [i][j], so
// its columns are checked against nx and its rows against ny.
bool grid_arrays_exist(const ModelState& st) {
  return st.model_alloc && st.input.nx >= 1 && st.input.ny >= 1 && st.input.xl.size() >= st.input.nx &&
         st.input.yl.size() >= st.input.ny && st.input.model.cols() >= st.input.nx &&
         st.input.model.rows() >= st.input.ny;
}

// Sums xl[0..i] (or yl[0..j]) for every index, accumulated one term after
// another in single precision exactly as edgeOffset does, so a table lookup
// gives the same value as the fresh sum.
std::vector<float> running_sums(const Array1D<float>& v, int n) {
  std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    sum += v[k];
    out[static_cast<size_t>(k)] = sum;
  }
  return out;
}

Rgb material_colour(const ModelState& st, int m) {
  if (m < 0 || m >= kSymbolCount) return kBlack;
  return st.input.mat_table[static_cast<size_t>(m)].colour & 0xFFFFFFu;
}

void draw_figure(Canvas& c, const ModelState& st, const Box& box, Rgb colour, bool section_lines) {
  if (!model_drawable(st)) return;
  const int th1 = c.text_height("0") + 1;
  const int tw = c.text_width("0.0000");
  // Three text lines are kept free at the right and below for the dimension lines. Everything
  // inside the figure must therefore be given fb, not box, or it would be scaled differently from
  // pl.
  const int m = 3 * th1;
  const Box fb{box.x, box.y, box.w - m, box.h - m};
  const FigurePlacement pl = figurePlacement(st, fb);
  if (!pl.valid()) return;

  // The fills come first because they would cover the section lines and boundaries.
  fillCells(c, st, fb);
  if (section_lines) drawSectionLines(c, st, fb, kBlue);
  drawMaterialBoundaries(c, st, fb, kBlack);

  c.set_pen_colour(colour);
  c.set_font_colour(colour);
  c.set_brush_style(BrushStyle::Clear);

  const float s = pl.s;
  const int x0 = pl.x0;
  const int y0 = pl.y0;
  const float W = pl.W;
  const float H = pl.H;

  // Width below the figure: the line, a tick at each end and the width one
  // text line above the line, centred for a six-character number.
  const int yb = static_cast<int>(y0 + H * s + m);
  c.move_to(x0, yb);
  c.line_to(static_cast<int>(x0 + W * s), yb);
  c.text_out(c.pen_pos().x(), yb - th1 / 2, "|");
  c.text_out(x0, static_cast<int>(y0 + H * s + m - th1 / 2), "|");
  c.text_out(static_cast<int>((W * s - tw) / 2 + x0), static_cast<int>(y0 + H * s + m - th1),
             format_pattern(W, "#0.0000"));

  // Height right of the figure, written upwards with a font whose cell height
  // is the magnitude of the current height.
  const int xr = static_cast<int>(x0 + W * s + m);
  c.move_to(xr, y0);
  c.line_to(xr, static_cast<int>(y0 + H * s));
  CanvasFont upward = c.font();
  upward.height = std::abs(upward.height);
  upward.escapement = 900;
  c.set_font(upward);
  const QPoint end = c.pen_pos();
  c.text_out(end.x() - th1 / 2, end.y(), "|");
  c.text_out(static_cast<int>(x0 + W * s + m - th1 / 2), y0, "|");
  // Upward text starts at its lower end, so half its width is added to the middle. With H * s =
  // 200 and tw = 40 it starts 120 pixels below y0 and ends 80 below it.
  c.text_out(static_cast<int>(x0 + W * s + m - th1), static_cast<int>((H * s + tw) / 2 + y0),
             format_pattern(H, "#0.0000"));

  // The same font without rotation stays on the canvas.
  upward.escapement = 0;
  c.set_font(upward);
  c.set_brush_style(BrushStyle::Solid);
  c.set_font_colour(kBlack);
}

}  // namespace

float modelExtent(const ModelState& st, bool alongX) {
  const Array1D<float>& v = alongX ? st.input.xl : st.input.yl;
  const int n = std::min(alongX ? st.input.nx : st.input.ny, v.size());
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum += v[k];
  return sum;
}

float fitScale(const ModelState& st, float w, float h) {
  const float W = modelExtent(st, true);
  const float H = modelExtent(st, false);
  // Written as negated comparisons so that a NaN extent also gives 0.
  if (!(W > 0) || !(H > 0) || !(w > 0) || !(h > 0)) return 0.0f;
  // For a 400 x 300 box, a model 2 wide and 1 high has 0.5 < 0.75 and gives 200; one 1 wide and 2
  // high gives -150. Equal ratios take the negative branch. print_form also chooses the page form
  // by this sign.
  if (H / W < h / w) return w / W;
  return -h / H;
}

FigurePlacement figurePlacement(const ModelState& st, const Box& box) {
  FigurePlacement p;
  p.W = modelExtent(st, true);
  p.H = modelExtent(st, false);
  float s = fitScale(st, static_cast<float>(box.w), static_cast<float>(box.h));
  // W and H are already filled in here, but s stays 0, so valid() is false.
  if (s == 0.0f) return p;
  if (s >= 0) {
    p.x0 = box.x;
    // The spare height is halved: a model 1 high at scale 200 in a box 300 high starts 50 pixels
    // below box.y.
    p.y0 = static_cast<int>((box.h - p.H * s) / 2 + box.y);
  } else {
    s = -s;
    p.x0 = static_cast<int>((box.w - p.W * s) / 2 + box.x);
    p.y0 = box.y;
  }
  p.s = s;
  return p;
}

float edgeOffset(const ModelState& st, int i, int j, bool alongX, bool fromTop) {
  const Array1D<float>& v = alongX ? st.input.xl : st.input.yl;
  // An index past the end is clamped to the last element. Index -1 leaves the loop unentered and
  // the sum 0, so fromTop then gives the whole extent.
  const int last = std::min(alongX ? i : j, v.size() - 1);
  float sum = 0.0f;
  for (int k = 0; k <= last; ++k) sum += v[k];
  if (!fromTop) return sum;
  return modelExtent(st, alongX) - sum;
}

bool model_drawable(const ModelState& st) {
  return grid_arrays_exist(st) && modelExtent(st, true) > 0 && modelExtent(st, false) > 0;
}

void fillCells(Canvas& c, const ModelState& st, const Box& box) {
  if (!model_drawable(st)) return;
  const FigurePlacement pl = figurePlacement(st, box);
  if (!pl.valid()) return;
  const float s = pl.s;
  c.set_pen_width(1);
  float voff = 0.0f;
  // Rows are stored from the bottom up while pixels count downwards, so the last row is drawn
  // first and voff grows from the top edge.
  for (int j = st.input.ny - 1; j >= 0; --j) {
    float hoff = 0.0f;
    for (int i = 0; i < st.input.nx; ++i) {
      const int m = st.input.model[i][j];
      // Symbols from kSymV on stay unpainted. A cell is also skipped when neither its width nor
      // its height is positive; one positive side is enough to draw it.
      if ((st.input.xl[i] > 0 || st.input.yl[j] > 0) && m < kSymV) {
        const Rgb col = material_colour(st, m);
        // The outline takes the fill colour, otherwise a grid would show between cells of one
        // material.
        c.set_pen_colour(col);
        c.set_brush_colour(col);
        c.rectangle(rounded(pl.x0 + hoff), rounded(pl.y0 + voff), rounded(pl.x0 + hoff + s * st.input.xl[i]),
                    rounded(pl.y0 + voff + s * st.input.yl[j]));
      }
      // Outside the condition, because skipped cells still take up their width.
      hoff += s * st.input.xl[i];
    }
    voff += s * st.input.yl[j];
  }
}

void drawMaterialBoundaries(Canvas& c, const ModelState& st, const Box& box, Rgb colour) {
  if (!model_drawable(st)) return;
  const FigurePlacement pl = figurePlacement(st, box);
  if (!pl.valid()) return;
  c.set_pen_width(1);
  c.set_pen_colour(colour);
  const std::vector<float> sx = running_sums(st.input.xl, st.input.nx);
  const std::vector<float> sy = running_sums(st.input.yl, st.input.ny);
  // X(i) is the right edge of column i and Y(j) the top of row j, so neither accepts -1. With yl =
  // {0.1, 0.2}, s = 100 and y0 = 10, Y(0) is 30 and Y(1) is 10.
  auto X = [&](int i) { return rounded(pl.x0 + pl.s * sx[static_cast<size_t>(i)]); };
  auto Y = [&](int j) { return rounded(pl.y0 + pl.s * (pl.H - sy[static_cast<size_t>(j)])); };
  // Horizontal segments: the full width of column i between rows j and j+1.
  for (int i = 1; i <= st.input.nx - 1; ++i) {
    // The loop stops at ny - 2 because each row is compared with the one above it. Column 0 is not
    // visited, as X(i - 1) would read before the table.
    for (int j = 0; j <= st.input.ny - 2; ++j) {
      if (st.input.model[i][j] != st.input.model[i][j + 1]) {
        c.move_to(X(i - 1), Y(j));
        c.line_to(X(i), Y(j));
      }
    }
  }
  // Vertical segments: the full height of row j between columns i and i+1.
  for (int j = 1; j <= st.input.ny - 1; ++j) {
    for (int i = 0; i <= st.input.nx - 2; ++i) {
      if (st.input.model[i][j] != st.input.model[i + 1][j]) {
        c.move_to(X(i), Y(j - 1));
        c.line_to(X(i), Y(j));
      }
    }
  }
}

void drawModelFigure(Canvas& c, const ModelState& st, const Box& box, Rgb colour) {
  draw_figure(c, st, box, colour, true);
}

void drawModelFigurePlain(Canvas& c, const ModelState& st, const Box& box, Rgb colour) {
  draw_figure(c, st, box, colour, false);
}

int legendPitch(Canvas& c, int bw, int bh, bool alongX) {
  // Room for the box and twelve full-width characters: a box of 64 and a character width of 16
  // give 64 + 192 + 7 = 263.
  if (alongX) return bw + 12 * c.text_width("あ") + 7;
  // The row pitch does not depend on bw. The two text lines of an entry take twice the text height
  // plus 2, which the 4 covers.
  return std::max(bh, 2 * c.text_height("あＱ") + 4) + 5;
}

int legendFit(Canvas& c, int length, int bw, int bh, bool alongX) {
  const int pitch = legendPitch(c, bw, bh, alongX);
  return pitch > 0 ? length / pitch : 0;
}

bool drawLegend(Canvas& c, const ModelState& st, int x, int y, float w, float h) {
  // This count comes from the calculation mesh, whereas the entries drawn below come from the
  // model grid. Before the first calculation it is 0 and the boxes keep their full width.
  const int n = countMaterials(st);
  const int bh = 2 * c.text_height("あＱ");
  int bw = 2 * bh;
  const int lw = static_cast<int>(w);
  const int lh = static_cast<int>(h);
  int cols = legendFit(c, lw, bw, bh, true);
  int rows = legendFit(c, lh, bw, bh, false);
  int capacity = cols * rows;
  if (capacity <= 0) capacity = 1;
  // Narrower colour boxes until more materials fit than there are.
  if (capacity < n) {
    // Only the column count can gain from this. A width of 64 falls in steps of 5 to 14 at the
    // lowest, and the loop ends early only when capacity exceeds n, not when it equals it.
    while (bw >= 15) {
      bw -= 5;
      cols = legendFit(c, lw, bw, bh, true);
      rows = legendFit(c, lh, bw, bh, false);
      capacity = cols * rows;
      if (capacity > n) break;
    }
  }

  std::array<bool, kSymbolCount> present{};
  if (grid_arrays_exist(st)) {
    for (int i = 0; i < st.input.nx; ++i)
      for (int j = 0; j < st.input.ny; ++j) {
        const int m = st.input.model[i][j];
        if (m >= 0 && m < kSymbolCount) present[static_cast<size_t>(m)] = true;
      }
  }
  // countMaterials leaves out the same symbols; the two must agree for the capacity test to fit
  // the entries.
  for (int m = kSymV; m <= kSymZ; ++m) present[static_cast<size_t>(m)] = false;

  cols = legendFit(c, lw, bw, bh, true);
  rows = legendFit(c, lh, bw, bh, false);
  const int col_pitch = legendPitch(c, bw, bh, true);
  const int row_pitch = legendPitch(c, bw, bh, false);
  // A second column is forced here even though it reaches beyond w.
  if (cols * rows < n && cols == 1) cols = 2;
  // cols is the divisor of the remainder below, so it must not be 0.
  if (cols <= 0) cols = 1;
  if (rows <= 0) rows = 1;

  // Row by row; the rows 0 through `rows` are used.
  int col = 0;
  int row = 0;
  int count = 0;
  for (int m = 0; m < kSymbolCount; ++m) {
    if (row > rows) return false;
    if (!present[static_cast<size_t>(m)]) continue;
    drawLegendEntry(c, st, x + col * col_pitch, y + row * row_pitch, bw, bh, m);
    ++count;
    // With two columns, the second entry makes count 2 and col 0, which starts the next row.
    col = count % cols;
    if (col == 0) ++row;
  }
  return true;
}

void drawLegendEntry(Canvas& c, const ModelState& st, int x, int y, int bw, int bh, int m) {
  c.set_pen_colour(kBlack);
  c.set_brush_colour(material_colour(st, m));
  c.rectangle(x, y, x + bw, y + bh);
  // Texts are written on the brush colour, so the material's colour must be replaced before the
  // name is drawn.
  c.set_brush_colour(kWindowBackground);
  if (m < 0 || m >= kSymbolCount) return;
  const mat_data& d = st.input.mat_table[static_cast<size_t>(m)];
  c.text_out(x + bw + 2, y, d.name);
  const int y2 = y + c.text_height("あＱ") + 2;
  // An index that meets neither test gets its name alone.
  if (m <= 26)
    c.text_out(x + bw + 2, y2, "λ= " + format_pattern(d.value, "#0.000"));
  else if (is_air_layer(m))
    c.text_out(x + bw + 2, y2, "Ra= " + format_pattern(d.value, "#0.000"));
}

}  // namespace qz1::ui
