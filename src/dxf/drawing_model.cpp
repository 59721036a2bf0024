/*
 * Turns the grid lines and segments of a drawing into a cell picture, and the painted picture into
 * the model and the main window's grids. load_drawing reads the file, builds the picture and sets
 * up a model of the same size; paint_at then floods regions with the current colour, and
 * make_model writes the result into the grids. Colour is the link between picture and model:
 * read_cells looks up each cell's colour in the material table, and repaint_regions goes the other
 * way. The model can be changed elsewhere in the state, so these steps first compare its size with
 * the picture through model_matches. The remaining functions convert between drawing units and
 * pixels.
 */
#include "dxf/drawing_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dxf/dxf_read.h"
#include "model/errors.h"
#include "model/workflow.h"
#include "text/format.h"

namespace qz1 {

namespace {

// The range [lo, hi] of a segment along its line.
struct Range {
  float lo, hi;
};

// The ranges of the segments on one line, joined where they overlap or touch.
// The reader merges collinear pieces in a single pass, so one drawn line may
// still stand there as several segments.
std::vector<Range> joined_ranges(std::vector<Range> r) {
  // With the ranges ordered by lower end, each one needs comparing only with the last joined
  // range. For example [4, 9], [0, 4], [12, 15] become [0, 9] and [12, 15]. The maximum in the
  // join keeps the end of a long range that contains a shorter one.
  std::sort(r.begin(), r.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
  std::vector<Range> out;
  for (const Range& x : r) {
    if (!out.empty() && x.lo <= out.back().hi)
      out.back().hi = std::max(out.back().hi, x.hi);
    else
      out.push_back(x);
  }
  return out;
}

// Whether [a, b] lies completely within one of the joined ranges.
bool covers(const std::vector<Range>& cover, float a, float b) {
  for (const Range& r : cover)
    if (r.lo <= a && r.hi >= b) return true;
  return false;
}

bool valid_symbol(int k) {
  return k >= 0 && k < kSymbolCount;
}

// Pixel coordinate of a drawing length: trunc(scale·v), kept within int.
int pixel_trunc(float v) {
  // Converting a float outside the range of int is undefined, so the value is limited first. The
  // bounds are the largest float below 2^31 and its negative; the negated comparison sends NaN to
  // the lower one.
  if (!(v > -2147483520.0f)) return -2147483520;  // NaN too
  if (!(v < 2147483520.0f)) return 2147483520;
  return static_cast<int>(v);
}

}  // namespace

std::string drawing_too_many_lines_message() {
  return "図面の要素数が" + std::to_string(kMaxInnerCount) + "を越えています。このモデルは作成できません";
}

// The vectors are sized from cols_ and rows_, not from the arguments, which relies on those two
// members being declared first. Negative sizes become 0.
CellPicture::CellPicture(int cols, int rows)
    : cols_(std::max(cols, 0)),
      rows_(std::max(rows, 0)),
      colour_(static_cast<size_t>(cols_) * rows_, kCellWhite),
      wall_x_(static_cast<size_t>(cols_ + 1) * rows_, 0),
      wall_y_(static_cast<size_t>(cols_) * (rows_ + 1), 0) {}

CellPicture build_cell_picture(const std::vector<DXFLINE>& lines, const std::vector<float>& grid_x,
                               const std::vector<float>& grid_y) {
  const int kx = static_cast<int>(grid_x.size());
  const int ky = static_cast<int>(grid_y.size());
  // A strip lies between two grid lines, so with fewer than two in a direction there are no cells.
  if (kx < 2 || ky < 2) return CellPicture();
  CellPicture pic(kx - 1, ky - 1);
  for (int p = 0; p < kx; ++p) {
    // Coordinates are compared exactly: a segment makes walls only if its position is the very
    // float of a grid line. Its first end must also be the lower one, because the pair is taken as
    // lo and hi unsorted.
    std::vector<Range> on_line;
    for (const DXFLINE& l : lines)
      if (l.x1 == l.x2 && l.x1 == grid_x[static_cast<size_t>(p)]) on_line.push_back({l.y1, l.y2});
    const std::vector<Range> cover = joined_ranges(std::move(on_line));
    // With grid_y at 0, 10 and 30, a segment from 0 to 20 closes strip 0 but leaves strip 1 open,
    // so paint flows through there.
    for (int q = 0; q < ky - 1; ++q)
      if (covers(cover, grid_y[static_cast<size_t>(q)], grid_y[static_cast<size_t>(q) + 1])) pic.set_wall_x(p, q);
  }
  for (int q = 0; q < ky; ++q) {
    std::vector<Range> on_line;
    for (const DXFLINE& l : lines)
      if (l.y1 == l.y2 && l.y1 == grid_y[static_cast<size_t>(q)]) on_line.push_back({l.x1, l.x2});
    const std::vector<Range> cover = joined_ranges(std::move(on_line));
    for (int p = 0; p < kx - 1; ++p)
      if (covers(cover, grid_x[static_cast<size_t>(p)], grid_x[static_cast<size_t>(p) + 1])) pic.set_wall_y(p, q);
  }
  return pic;
}

Drawing drawing_from_state(const ModelState& st) {
  Drawing d;
  // Limits the count to the table's real size, so that the iterator range stays inside it.
  const int n = std::min(st.line_count, static_cast<int>(st.line_table.size()));
  d.lines.assign(st.line_table.begin(), st.line_table.begin() + n);
  // At this point nx and ny must still count grid lines. After grid_construction they count
  // strips, one fewer, and the last line would be lost.
  const int kx = std::clamp(st.input.nx, 0, kGridCapacity);
  const int ky = std::clamp(st.input.ny, 0, kGridCapacity);
  d.grid_x.assign(st.grid_x.begin(), st.grid_x.begin() + kx);
  d.grid_y.assign(st.grid_y.begin(), st.grid_y.begin() + ky);
  d.cells = build_cell_picture(d.lines, d.grid_x, d.grid_y);
  return d;
}

bool paint_region(CellPicture& pic, int c, int r, uint32_t colour) {
  if (!pic.contains(c, r)) return false;
  const uint32_t from = pic.colour(c, r);
  // Besides saving work, this ends the fill: if both colours were equal, recoloured cells would
  // still match `from` and be pushed again without end.
  if (from == colour) return false;
  // Iterative fill over the 4-neighbourhood: a cell is recoloured when it is
  // pushed, so it is never pushed twice.
  std::vector<std::pair<int, int>> stack;
  pic.set_colour(c, r, colour);
  stack.emplace_back(c, r);
  auto visit = [&](int nc, int nr) {
    if (pic.colour(nc, nr) != from) return;
    pic.set_colour(nc, nr, colour);
    stack.emplace_back(nc, nr);
  };
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    // wall_x(x, y) is the left side of the cell and wall_x(x + 1, y) the right one; wall_y works
    // likewise below and above. The edge tests come first so that visit never gets a cell outside
    // the picture.
    if (x > 0 && !pic.wall_x(x, y)) visit(x - 1, y);
    if (x + 1 < pic.cols() && !pic.wall_x(x + 1, y)) visit(x + 1, y);
    if (y > 0 && !pic.wall_y(x, y)) visit(x, y - 1);
    if (y + 1 < pic.rows() && !pic.wall_y(x, y + 1)) visit(x, y + 1);
  }
  return true;
}

int point_ix(const float* grid, int count, float v, const CoreCallbacks& cb) {
  // The last pass reads grid[count], so the array needs count + 1 entries; paint_at therefore
  // passes the number of lines less one.
  for (int i = 0; i < count; ++i)
    if (grid[i] < v && v < grid[i + 1]) return i;
  cb.show(kPointIxMessage);
  return -1;
}

bool model_matches(const ModelState& st, const CellPicture& pic) {
  return st.model_alloc && !pic.empty() && st.input.nx == pic.cols() && st.input.ny == pic.rows() &&
         st.input.model.cols() == pic.cols() && st.input.model.rows() == pic.rows();
}

bool read_cells(ModelState& st, const CellPicture& pic) {
  if (!model_matches(st, pic)) return false;
  for (int i = 0; i < pic.cols(); ++i) {
    for (int j = 0; j < pic.rows(); ++j) {
      const uint32_t c = pic.colour(i, j);
      int found = -1;
      // There is no break, so when several rows share a colour the last one wins.
      for (int k = 0; k < kSymbolCount; ++k)
        if (st.input.mat_table[static_cast<size_t>(k)].colour == c) found = k;
      if (found >= 0) st.input.model[i][j] = static_cast<int8_t>(found);
    }
  }
  return true;
}

bool load_drawing(ModelState& st, MainFormState& form, Drawing& d, std::string_view file_bytes,
                  std::vector<std::string>* memo, const DxfReadOptions& opt, DxfReadInfo* info) {
  // read_dxf replaces the drawing data and puts the numbers of grid lines into
  // nx and ny; keep what stood there, so that a refused drawing leaves the
  // previous drawing and the counts of the existing model arrays.
  std::vector<DXFLINE> old_lines = st.line_table;
  const int old_line_count = st.line_count;
  const auto old_grid_x = st.grid_x;
  const auto old_grid_y = st.grid_y;
  const int old_nx = st.input.nx;
  const int old_ny = st.input.ny;

  DxfReadInfo found;
  // Nothing is restored on this path, which relies on a failed read leaving the state as it was.
  if (read_dxf(st, file_bytes, opt, &found, memo) != 0) return false;

  const int kx = st.input.nx;
  const int ky = st.input.ny;
  // kx lines bound kx - 1 strips, two of which are the border, leaving kx - 3 inner columns. Four
  // lines give one, the least allowed.
  if (kx < 4 || ky < 4 || kx - 3 > kMaxInnerCount || ky - 3 > kMaxInnerCount) {
    st.line_table = std::move(old_lines);
    st.line_count = old_line_count;
    st.grid_x = old_grid_x;
    st.grid_y = old_grid_y;
    st.input.nx = old_nx;
    st.input.ny = old_ny;
    if (kx < 4 || ky < 4) throw UserError(kDrawingTooFewLinesMessage);
    throw UserError(drawing_too_many_lines_message());
  }

  // Has to run before grid_construction changes nx and ny. The result goes into a local so that d
  // keeps the previous drawing until the end.
  Drawing nd = drawing_from_state(st);

  form.Edit1 = std::to_string(kx - 3);
  form.Edit2 = std::to_string(ky - 3);
  grid_construction(st, form, kx - 3, ky - 3);
  // A new model stands in the grids: whatever step the previous one had
  // reached, the workflow starts again at its check.
  start_unchecked_model(form);

  // Widths and heights in metres; the border strips get 0 whatever their
  // drawn size.
  for (int i = 1; i <= st.input.nx - 2; ++i)
    st.input.xl[i] =
        static_cast<float>((nd.grid_x[static_cast<size_t>(i) + 1] - nd.grid_x[static_cast<size_t>(i)]) * 0.001);
  st.input.xl[0] = 0.0f;
  st.input.xl[st.input.nx - 1] = 0.0f;
  // Lines at 100 and 250 give a height of 0.15.
  for (int j = 1; j <= st.input.ny - 2; ++j)
    st.input.yl[j] =
        static_cast<float>((nd.grid_y[static_cast<size_t>(j) + 1] - nd.grid_y[static_cast<size_t>(j)]) * 0.001);
  st.input.yl[0] = 0.0f;
  st.input.yl[st.input.ny - 1] = 0.0f;

  d = std::move(nd);
  if (info) *info = std::move(found);
  return true;
}

bool paint_at(ModelState& st, Drawing& d, float x, float y) {
  if (!d.loaded()) return false;
  const int c = point_ix(d.grid_x.data(), d.kx() - 1, x, st.cb);
  const int r = point_ix(d.grid_y.data(), d.ky() - 1, y, st.cb);
  // Tested only after both searches, so a point that misses in both directions shows the message
  // twice.
  if (c < 0 || r < 0) return false;
  paint_region(d.cells, c, r, st.paint_color);
  read_cells(st, d.cells);
  return true;
}

void make_model(ModelState& st, MainFormState& form, const Drawing& d) {
  if (!d.loaded()) throw UserError(kNoDrawingMessage);
  if (!model_matches(st, d.cells)) throw UserError(kDrawingModelMismatchMessage);
  // The loops below read ryl and rmodel, the rows in grid order, so computation_to_grid must come
  // after the colours are read and before those loops.
  read_cells(st, d.cells);
  computation_to_grid(st);

  TextGrid& g1 = form.StringGrid1;
  for (int i = 1; i <= st.input.nx - 2; ++i) {
    // Strip 1 goes to column 1 of row 1, strip 10 to column 10, and strip 11 to column 1 of row 2.
    // Column 0 and row 0 are not written.
    const int col = (i - 1) % 10 + 1, row = (i - 1) / 10 + 1;
    if (g1.contains(col, row)) g1.cell(col, row) = format_pattern(st.input.xl[i], "###0.0###");
  }
  TextGrid& g2 = form.StringGrid2;
  for (int j = 1; j <= st.input.ny - 2; ++j) {
    const int col = (j - 1) % 10 + 1, row = (j - 1) / 10 + 1;
    if (g2.contains(col, row)) g2.cell(col, row) = format_pattern(st.input.ryl[j], "###0.0###");
  }
  TextGrid& g3 = form.StringGrid3;
  for (int j = 0; j < st.input.ny; ++j) {
    for (int i = 0; i < st.input.nx; ++i) {
      if (!g3.contains(i + 1, j + 1)) continue;
      const int k = st.input.rmodel[i][j];
      // An index outside the symbol table shows the symbol of row 0 instead of reading past the
      // table.
      g3.cell(i + 1, j + 1) = std::string(1, st.input.mat_symbol[static_cast<size_t>(valid_symbol(k) ? k : 0)]);
    }
  }
  // The grids hold a new model: it has to be checked before anything is
  // computed from it.
  modify_model(form);
}

// ---- the visible drawing ----

float drawing_scale(int client_w, int client_h, float last_x, float last_y) {
  const float extent = std::max(last_x, last_y);
  // Also rejects NaN and infinity. The 0 returned makes pixel_to_drawing answer NaN instead of
  // dividing by it.
  if (!(extent > 0.0f) || !std::isfinite(extent)) return 0.0f;
  return static_cast<float>(std::max(client_w, client_h)) / extent;
}

Pixel picture_size(float scale, float last_x, float last_y) {
  return Pixel{std::max(0, pixel_trunc(scale * last_x)), std::max(0, pixel_trunc(scale * last_y))};
}

Pixel drawing_to_pixel(float scale, float last_y, float x, float y) {
  const int h = pixel_trunc(scale * last_y);
  // Pixel rows grow downwards while y grows upwards. With scale 2 and last_y 100, the point (10,
  // 30) becomes (20, 200 - 60) = (20, 140).
  return Pixel{pixel_trunc(scale * x), h - pixel_trunc(scale * y)};
}

DrawingPoint pixel_to_drawing(float scale, float last_y, int X, int Y) {
  // NaN fails both comparisons in point_ix, so paint_at finds no cell for such a point.
  if (!(scale > 0.0f)) return DrawingPoint{NAN, NAN};
  return DrawingPoint{static_cast<float>(X) / scale, last_y - static_cast<float>(Y) / scale};
}

std::vector<PixelLine> drawing_lines(const Drawing& d, float scale) {
  std::vector<PixelLine> r;
  r.reserve(d.lines.size());
  const float top = d.last_y();
  for (const DXFLINE& l : d.lines)
    r.push_back(PixelLine{drawing_to_pixel(scale, top, l.x1, l.y1), drawing_to_pixel(scale, top, l.x2, l.y2)});
  return r;
}

Pixel cell_centre_pixel(const Drawing& d, float scale, int i, int j) {
  const float x0 = d.grid_x[static_cast<size_t>(i)], x1 = d.grid_x[static_cast<size_t>(i) + 1];
  const float y0 = d.grid_y[static_cast<size_t>(j)], y1 = d.grid_y[static_cast<size_t>(j) + 1];
  return Pixel{pixel_trunc(scale * (x0 + x1) / 2),
               pixel_trunc(scale * d.last_y()) - pixel_trunc(scale * (y0 + y1) / 2)};
}

std::vector<PixelFill> repaint_regions(ModelState& st, Drawing& d, float scale) {
  std::vector<PixelFill> fills;
  if (!model_matches(st, d.cells)) return fills;
  for (int j = 0; j < st.input.ny; ++j) {
    for (int i = 0; i < st.input.nx; ++i) {
      const int k = st.input.model[i][j];
      if (!valid_symbol(k)) continue;
      const uint32_t colour = st.input.mat_table[static_cast<size_t>(k)].colour;
      fills.push_back(PixelFill{cell_centre_pixel(d, scale, i, j), colour});
      // Only the picture changes here, not the model. Cells are visited row by row, so if two open
      // neighbours hold red and then blue, the second fill recolours both and they end blue.
      if (d.cells.colour(i, j) != 0x000000) paint_region(d.cells, i, j, colour);
    }
  }
  return fills;
}

}  // namespace qz1
