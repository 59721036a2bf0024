#include "render/contours.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/symbols.h"
#include "solver/indoor_surface.h"
#include "solver/min_surface.h"
#include "text/format.h"

namespace qz1::ui {

namespace {

// ---- the code table ----

struct CodeRow {
  NodeStep step;
  int next;
  int opposite;
};

// Rows for the codes -4..-1 at indices 0..3 and 1..4 at indices 5..8.
const CodeRow* code_row(int code) {
  static const CodeRow rows[9] = {
      {{1, 0}, -1, -2},   // -4: right
      {{0, -1}, -4, -1},  // -3: down
      {{-1, 0}, -3, -4},  // -2: left
      {{0, 1}, -2, -3},   // -1: up
      {{0, 0}, 0, 0},     // 0: no code
      {{0, 1}, 2, 3},     // 1: up
      {{1, 0}, 3, 4},     // 2: right
      {{0, -1}, 4, 1},    // 3: down
      {{-1, 0}, 1, 2},    // 4: left
  };
  if (!validCode(code)) return nullptr;
  return &rows[code + 4];
}

// The edge of the code does not exist at this node (or the code is none).
bool edge_missing(int i, int j, int code) {
  if (!validCode(code)) return true;
  if ((code == 2 || code == -2) && (j < 1 || i < 1)) return true;
  if ((code == 3 || code == -1) && i < 1) return true;
  return false;
}

// ---- following a line ----

enum class LineEnd { WallEdge, Outside, NoTemperature };

// Follows one line from the crossing on the edge of `code` at node (i, j)
// through one cell after another: in each cell the corners are visited from
// the entry node in the code's turning sense until one lies below the level;
// the line leaves through the edge to that corner and goes on in the cell
// beyond it. `v` decides where to stop and sees every crossing and the end.
template <class Visitor>
void follow_line(const ContourField& f, float level, int i, int j, int code, Visitor& v) {
  const ModelState& st = f.st();
  bool first = true;
  for (;;) {
    if (v.stop(i, j, code, first)) return;
    first = false;
    if (!cellConducts(st, i, j, code)) {
      v.end(LineEnd::WallEdge, code);
      return;
    }
    int qi = i;
    int qj = j;
    int c = code;
    bool crossed = false;
    for (int k = 0; k < 3; ++k) {
      const NodeStep s = firstStep(c);
      const int ni = qi + s.di;
      const int nj = qj + s.dj;
      c = nextCode(c);
      if (ni < 0 || nj < 0 || ni >= st.mesh.cnx || nj >= st.mesh.cny) {
        v.end(LineEnd::Outside, code);
        return;
      }
      const float tn = f.temperature(ni, nj);
      if (!(tn > kNoTemperature)) {
        v.end(LineEnd::NoTemperature, code);
        return;
      }
      if (tn < level) {
        const std::optional<ContourPoint> p = crossingPoint(st, f.offsets(), qi, qj, ni, nj, level);
        if (!p) return;
        // The line goes on from Q into the cell beyond the edge Q–N.
        const int d = oppositeCode(c);
        v.crossing(qi, qj, d, *p);
        i = qi;
        j = qj;
        code = d;
        crossed = true;
        break;
      }
      qi = ni;
      qj = nj;
    }
    if (!crossed) return;
  }
}

// The start of the scans' traces at a crossed edge: the node at or above the
// level, the two codes (into the cell on either side of the edge) and the
// crossing point, computed from the edge's lower-index node.
struct ScanStart {
  int i = 0;
  int j = 0;
  int code1 = 0;
  int code2 = 0;
  ContourPoint p;
};

// The scan's start at the edge owned by node (i, j), if the level crosses it.
std::optional<ScanStart> scan_start(const ContourField& f, float level, bool first_scan, int i, int j) {
  const int bi = first_scan ? i + 1 : i;
  const int bj = first_scan ? j : j + 1;
  const float ta = f.temperature(i, j);
  const float tb = f.temperature(bi, bj);
  if (!(ta > kNoTemperature) || !(tb > kNoTemperature)) return std::nullopt;
  ScanStart s;
  if (ta < level && level <= tb) {
    s.i = bi;
    s.j = bj;
    s.code1 = first_scan ? -1 : -2;
    s.code2 = first_scan ? 3 : 2;
  } else if (tb < level && level <= ta) {
    s.i = i;
    s.j = j;
    s.code1 = first_scan ? 1 : -4;
    s.code2 = first_scan ? -3 : 4;
  } else {
    return std::nullopt;
  }
  const std::optional<ContourPoint> p = crossingPoint(f.st(), f.offsets(), i, j, bi, bj, level);
  if (!p) return std::nullopt;
  s.p = *p;
  return s;
}

// Position of an edge in the order a scan visits it: the first scan goes row
// by row over the x-edges, the second column by column over the y-edges.
long long scan_index(const ModelState& st, bool first_scan, const MeshEdge& e) {
  if (first_scan) return static_cast<long long>(e.j) * (st.mesh.cnx - 1) + e.i;
  return static_cast<long long>(e.i) * (st.mesh.cny - 1) + e.j;
}

// A line found by a scan, to be drawn from the last of its crossings that
// the scan meets.
struct FoundLine {
  long long index = -1;
  MeshEdge edge;
};

// Follows a line without drawing: closes every edge it enters by and keeps
// the crossing with the highest scan index from which the scan starts traces.
// Coming back to a closed edge (the start of a closed line) ends the walk.
struct CollectVisitor {
  const ContourField& f;
  float level;
  bool first_scan;
  VisitMarks& marks;
  EdgeKind kind;
  FoundLine& line;

  bool stop(int i, int j, int code, bool first) {
    if (first) return edge_missing(i, j, code);
    if (edgeClosed(marks, i, j, code, kind)) return true;
    markEdge(marks, i, j, code);
    const MeshEdge e = edgeOfCode(i, j, code);
    if (e.along_x != first_scan) return false;
    const long long idx = scan_index(f.st(), first_scan, e);
    if (idx <= line.index) return false;
    // A start whose traces die at once (no edge for its codes) draws nothing.
    const std::optional<ScanStart> s = scan_start(f, level, first_scan, e.i, e.j);
    if (!s || edge_missing(s->i, s->j, s->code1)) return false;
    line.index = idx;
    line.edge = e;
    return false;
  }
  void crossing(int, int, int, const ContourPoint&) {}
  void end(LineEnd, int) {}
};

// Draws a line: a segment to every crossing, and the level's label at the
// lower or right edge of the wall.
struct DrawVisitor {
  Canvas& c;
  const ContourField& f;
  const ContourPen& pen;
  MeshEdge start;

  bool stop(int i, int j, int code, bool first) {
    if (edge_missing(i, j, code)) return true;
    return !first && edgeOfCode(i, j, code) == start;
  }
  void crossing(int, int, int, const ContourPoint& p) {
    c.set_pen_colour(pen.colour);
    c.set_pen_width(pen.width);
    const QPoint px = f.pixel(p);
    c.line_to(px.x(), px.y());
  }
  void end(LineEnd why, int code) {
    if (!pen.labels) return;
    const bool a = (code == 3 || code == -3) && why != LineEnd::NoTemperature;
    const bool b = (code == 2 || code == -4) && why != LineEnd::Outside;
    if (!a && !b) return;
    const std::string text = format_pattern(pen.level, "#0.0");
    const QPoint at = c.pen_pos();
    const QPoint to =
        a ? QPoint(at.x() - c.text_width("8"), at.y() + 2) : QPoint(at.x() + 2, at.y() - c.text_height("8") / 2);
    // No label over the box of the coldest point's value (nor over the
    // indoor point's).
    const QRect label(to, QSize(c.text_width(text), c.text_height(text)));
    if (!pen.keep_clear.isEmpty() && label.intersects(pen.keep_clear)) return;
    if (!pen.also_clear.isEmpty() && label.intersects(pen.also_clear)) return;
    c.text_out(to.x(), to.y(), text);
  }
};

void draw_scan(Canvas& c, const ContourField& f, const ContourPen& pen, VisitMarks& marks, bool first_scan) {
  const ModelState& st = f.st();
  const EdgeKind kind = first_scan ? EdgeKind::X : EdgeKind::Y;
  std::vector<FoundLine> lines;
  auto visit_edge = [&](int i, int j) {
    const std::optional<ScanStart> s = scan_start(f, pen.level, first_scan, i, j);
    if (!s) return;
    // A crossing on a line already followed, or one whose traces die at once.
    if (edgeClosed(marks, s->i, s->j, s->code1, kind)) return;
    FoundLine line{scan_index(st, first_scan, edgeOfCode(s->i, s->j, s->code1)), edgeOfCode(s->i, s->j, s->code1)};
    markEdge(marks, s->i, s->j, s->code1);
    CollectVisitor v{f, pen.level, first_scan, marks, kind, line};
    follow_line(f, pen.level, s->i, s->j, s->code1, v);
    follow_line(f, pen.level, s->i, s->j, s->code2, v);
    lines.push_back(line);
  };
  if (first_scan) {
    for (int j = 0; j <= st.mesh.cny - 2; ++j)
      for (int i = 0; i <= st.mesh.cnx - 2; ++i) visit_edge(i, j);
  } else {
    for (int i = 0; i <= st.mesh.cnx - 2; ++i)
      for (int j = 0; j <= st.mesh.cny - 2; ++j) visit_edge(i, j);
  }

  std::sort(lines.begin(), lines.end(), [](const FoundLine& a, const FoundLine& b) { return a.index < b.index; });
  for (const FoundLine& line : lines) {
    const std::optional<ScanStart> s = scan_start(f, pen.level, first_scan, line.edge.i, line.edge.j);
    if (!s) continue;
    const QPoint p = f.pixel(s->p);
    c.move_to(p.x(), p.y());
    traceContour(c, f, pen, s->i, s->j, s->code1, line.edge);
    c.move_to(p.x(), p.y());
    traceContour(c, f, pen, s->i, s->j, s->code2, line.edge);
  }
}

std::vector<float> running_sums(const Array1D<float>& v, int n) {
  std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    sum += v[k];
    out[static_cast<size_t>(k)] = sum;
  }
  return out;
}

}  // namespace

// ---- mesh geometry ----

MeshOffsets meshOffset(const ModelState& st) {
  MeshOffsets mo;
  mo.x = running_sums(st.mesh.xxl, std::min(st.mesh.cnx, st.mesh.xxl.size()));
  mo.y = running_sums(st.mesh.yyl, std::min(st.mesh.cny, st.mesh.yyl.size()));
  mo.height = mo.y.empty() ? 0.0f : mo.y.back();
  return mo;
}

bool mesh_drawable(const ModelState& st) {
  return st.calc_alloc && st.mesh.cnx >= 2 && st.mesh.cny >= 2 && st.mesh.xxl.size() >= st.mesh.cnx &&
         st.mesh.yyl.size() >= st.mesh.cny && st.mesh.cmodel.cols() >= st.mesh.cnx &&
         st.mesh.cmodel.rows() >= st.mesh.cny && st.mesh.ml.cols() >= st.mesh.cnx && st.mesh.ml.rows() >= st.mesh.cny &&
         st.mesh.nnode >= 0 && st.mesh.nnode <= st.solution.tem.size();
}

std::optional<ContourPoint> crossingPoint(const ModelState& st, const MeshOffsets& mo, int i1, int j1, int i2, int j2,
                                          float level) {
  const float ta = nodeTemperature(st, i1, j1);
  const float tb = nodeTemperature(st, i2, j2);
  if (ta - tb == 0) return std::nullopt;
  if (!(ta > kNoTemperature) || !(tb > kNoTemperature)) return std::nullopt;
  const auto in_range = [](const std::vector<float>& v, int k) { return k >= 0 && k < static_cast<int>(v.size()); };
  if (!in_range(mo.x, i1) || !in_range(mo.x, i2) || !in_range(mo.y, j1) || !in_range(mo.y, j2)) return std::nullopt;
  const float t = (ta - level) / (ta - tb);
  const float x1 = mo.x[static_cast<size_t>(i1)];
  const float x2 = mo.x[static_cast<size_t>(i2)];
  const float y1 = mo.y[static_cast<size_t>(j1)];
  const float y2 = mo.y[static_cast<size_t>(j2)];
  ContourPoint p;
  p.x = i1 < i2 ? x1 + std::fabs(x1 - x2) * t : x1 - std::fabs(x1 - x2) * t;
  const float yb = j1 < j2 ? y1 + std::fabs(y1 - y2) * t : y1 - std::fabs(y1 - y2) * t;
  p.y = mo.height - yb;
  return p;
}

// ---- direction codes ----

bool validCode(int code) {
  return code != 0 && code >= -4 && code <= 4;
}

NodeStep firstStep(int code) {
  const CodeRow* r = code_row(code);
  return r ? r->step : NodeStep{};
}

int nextCode(int code) {
  const CodeRow* r = code_row(code);
  return r ? r->next : 0;
}

int oppositeCode(int code) {
  const CodeRow* r = code_row(code);
  return r ? r->opposite : 0;
}

MeshCell cellOfCode(int i, int j, int code) {
  switch (code) {
    case 1:
    case -4:
      return {i + 1, j + 1};
    case 2:
    case -3:
      return {i + 1, j};
    case 3:
    case -2:
      return {i, j};
    case 4:
    case -1:
      return {i, j + 1};
    default:
      return {-1, -1};
  }
}

MeshEdge edgeOfCode(int i, int j, int code) {
  switch (code) {
    case 1:
    case -3:
      return {i, j, true};  // x-edge to the right
    case 3:
    case -1:
      return {i - 1, j, true};  // x-edge to the left
    case 2:
    case -2:
      return {i, j - 1, false};  // y-edge below
    case 4:
    case -4:
      return {i, j, false};  // y-edge above
    default:
      return {-1, -1, true};
  }
}

bool cellConducts(const ModelState& st, int i, int j, int code) {
  const MeshCell cell = cellOfCode(i, j, code);
  if (cell.i < 0 || cell.j < 0 || cell.i >= st.mesh.cnx || cell.j >= st.mesh.cny) return false;
  if (cell.i >= st.mesh.cmodel.cols() || cell.j >= st.mesh.cmodel.rows()) return false;
  return std::abs(static_cast<int>(st.mesh.cmodel[cell.i][cell.j])) < kSymV;
}

// ---- visit marks ----

VisitMarks::VisitMarks(int cnx, int cny) : cnx_(std::max(cnx, 0)), cny_(std::max(cny, 0)) {
  alloc_char_2D(cnx_, cny_, logger_, "logger");
}

VisitMarks::~VisitMarks() {
  de_alloc_char_2D(logger_, cnx_, "logger");
}

void VisitMarks::open_first_scan() {
  for (int i = 0; i < cnx_; ++i)
    for (int j = 0; j < cny_; ++j)
      logger_[i][j] = static_cast<int8_t>((i < cnx_ - 1 ? 0 : 1) + (j < cny_ - 1 ? 0 : 10));
}

void VisitMarks::open_second_scan(const ModelState& st) {
  for (int i = 0; i < cnx_; ++i)
    for (int j = 0; j < cny_; ++j) {
      const bool open = j < cny_ - 1 && nodeTemperature(st, i, j + 1) > kNoTemperature;
      logger_[i][j] = static_cast<int8_t>(1 + (open ? 0 : 10));
    }
}

bool edgeClosed(const VisitMarks& marks, int i, int j, int code, EdgeKind kind) {
  if (edge_missing(i, j, code)) return true;
  const MeshEdge e = edgeOfCode(i, j, code);
  if (e.i < 0 || e.j < 0 || e.i >= marks.cols() || e.j >= marks.rows()) return true;
  if (kind == EdgeKind::X && !e.along_x) return false;
  if (kind == EdgeKind::Y && e.along_x) return false;
  const int b = marks.at(e.i, e.j);
  return e.along_x ? (b % 10) != 0 : (b / 10) != 0;
}

void markEdge(VisitMarks& marks, int i, int j, int code) {
  if (edge_missing(i, j, code)) return;
  if (edgeClosed(marks, i, j, code, EdgeKind::Both)) return;
  const MeshEdge e = edgeOfCode(i, j, code);
  marks.at(e.i, e.j) = static_cast<int8_t>(marks.at(e.i, e.j) + (e.along_x ? 1 : 10));
}

// ---- drawing ----

ContourField::ContourField(const ModelState& st, const Box& box) : st_(st) {
  pl_ = figurePlacement(st, box);
  drawable_ = mesh_drawable(st) && pl_.valid();
  if (!drawable_) return;
  mo_ = meshOffset(st);
  t_.resize(static_cast<size_t>(st.mesh.cnx) * static_cast<size_t>(st.mesh.cny));
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j) t_[static_cast<size_t>(i) * st.mesh.cny + j] = nodeTemperature(st, i, j);
}

float ContourField::temperature(int i, int j) const {
  if (!drawable_ || i < 0 || j < 0 || i >= st_.mesh.cnx || j >= st_.mesh.cny) return kNoTemperature;
  return t_[static_cast<size_t>(i) * st_.mesh.cny + j];
}

QPoint ContourField::pixel(const ContourPoint& p) const {
  // Truncated toward zero; a mesh left from an earlier, much larger model can
  // lie far outside the box, so the value is first kept within int range.
  auto trunc_pixel = [](float v) { return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)); };
  return QPoint(trunc_pixel(pl_.x0 + p.x * pl_.s), trunc_pixel(pl_.y0 + p.y * pl_.s));
}

void traceContour(Canvas& c, const ContourField& f, const ContourPen& pen, int i, int j, int code,
                  const MeshEdge& start) {
  if (!f.drawable()) return;
  DrawVisitor v{c, f, pen, start};
  follow_line(f, pen.level, i, j, code, v);
}

void drawContourLevel(Canvas& c, const ContourField& f, const ContourPen& pen) {
  if (!f.drawable()) return;
  const ModelState& st = f.st();
  {
    VisitMarks marks(st.mesh.cnx, st.mesh.cny);
    marks.open_first_scan();
    draw_scan(c, f, pen, marks, true);
    marks.open_second_scan(st);
    draw_scan(c, f, pen, marks, false);
  }

  // The coldest node of the indoor-side faces (a series marks it once, after
  // all its levels). The labels of the levels after this one are written on
  // the white ground the marker leaves set.
  c.set_font_colour(kBlack);
  c.set_brush_style(BrushStyle::Solid);
  if (!pen.marker) return;
  const MinSurfacePoint p = findMinSurfaceTemperature(st);
  const int w = c.text_width("■");
  const int h = c.text_height("0") + 1;
  if (p.found) {
    const FigurePlacement& pl = f.placement();
    const float px = pl.x0 + p.x * pl.s;
    const float py = pl.y0 + p.y * pl.s;
    if (st.checked.wall_type < 0)
      c.text_out(static_cast<int>(px - w / 2), static_cast<int>(py - h), "▼");
    else
      c.text_out(static_cast<int>(px - w / 2), static_cast<int>(py + 3), "▲");
    c.write(format_pattern(p.temperature, "#0.00"));
  }
  c.set_font_colour(kBlack);
}

namespace {

// The value's box for a mark whose marker and value are set: the text with
// two pixels of white beside it and one above and below, inside a one-pixel
// frame, one pixel of space between marker and box. The places beside the
// marker in turn (right, left, below, above; with `rings` > 0 the same
// again, one box height or width further out each time): the first that lies
// inside `area` and meets none of `avoid`; else the first inside `area`;
// else right of the marker, moved into `area`.
QRect value_box_beside(Canvas& c, const ColdestMark& m, const QRect& area, int rings,
                       std::initializer_list<QRect> avoid) {
  constexpr int kPadX = 2;
  constexpr int kPadY = 1;
  constexpr int kGap = 1;
  const QSize size(c.text_width(m.value) + 2 * (kPadX + 1), c.text_height(m.value) + 2 * (kPadY + 1));
  const QRect& mr = m.marker_rect;
  const int mid_y = mr.top() + (mr.height() - size.height()) / 2;
  const int mid_x = mr.left() + (mr.width() - size.width()) / 2;
  std::vector<QRect> places;
  for (int ring = 0; ring <= rings; ++ring) {
    const int dx = ring * (size.width() + kGap);
    const int dy = ring * (size.height() + kGap);
    places.push_back(QRect(QPoint(mr.right() + 1 + kGap + dx, mid_y), size));            // right
    places.push_back(QRect(QPoint(mr.left() - kGap - size.width() - dx, mid_y), size));  // left
    places.push_back(QRect(QPoint(mid_x, mr.bottom() + 1 + kGap + dy), size));           // below
    places.push_back(QRect(QPoint(mid_x, mr.top() - kGap - size.height() - dy), size));  // above
  }
  auto clear = [&avoid](const QRect& r) {
    for (const QRect& a : avoid)
      if (!a.isEmpty() && r.intersects(a)) return false;
    return true;
  };
  for (const QRect& r : places)
    if (area.contains(r) && clear(r)) return r;
  for (const QRect& r : places)
    if (area.contains(r)) return r;
  // Nowhere beside the marker: right of it, moved into the area.
  QRect r = places[0];
  if (!area.isEmpty()) {
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
  }
  return r;
}

// How many places further out the indoor point's value may go to keep clear
// of the other mark.
constexpr int kIndoorValueRings = 3;

}  // namespace

ColdestMark coldestMark(Canvas& c, const ContourField& f, const QRect& area) {
  ColdestMark m;
  if (!f.drawable()) return m;
  const ModelState& st = f.st();
  const MinSurfacePoint p = findMinSurfaceTemperature(st);
  if (!p.found) return m;
  m.found = true;
  const FigurePlacement& pl = f.placement();
  const float px = pl.x0 + p.x * pl.s;
  const float py = pl.y0 + p.y * pl.s;
  const int w = c.text_width("■");
  const int h = c.text_height("0") + 1;
  m.marker = st.checked.wall_type < 0 ? "▼" : "▲";
  m.marker_at = QPoint(static_cast<int>(px - w / 2), static_cast<int>(st.checked.wall_type < 0 ? py - h : py + 3));
  m.marker_rect = QRect(m.marker_at, QSize(c.text_width(m.marker), c.text_height(m.marker)));
  m.value = format_pattern(p.temperature, "#0.00");
  m.value_box = value_box_beside(c, m, area, 0, {});
  return m;
}

bool indoor_point_apart(const ModelState& st) {
  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  if (!p.found) return false;
  const MinSurfacePoint m = findMinSurfaceTemperature(st);
  return !m.found || m.i != p.i || m.j != p.j;
}

ColdestMark indoorMark(Canvas& c, const ContourField& f, const QRect& area, const ColdestMark& keep_clear) {
  ColdestMark m;
  if (!f.drawable()) return m;
  const ModelState& st = f.st();
  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  if (!p.found) return m;
  const MinSurfacePoint other = findMinSurfaceTemperature(st);
  if (other.found && other.i == p.i && other.j == p.j) return m;
  m.found = true;
  m.colour = kIndoorMarkColour;
  // The node's pixel as the other marker takes it: y from the top, in floats.
  const FigurePlacement& pl = f.placement();
  const float px = pl.x0 + node_x(st, p.i) * pl.s;
  const float py = pl.y0 + (mesh_height(st) - node_y(st, p.j)) * pl.s;
  m.marker = "◆";
  const int w = c.text_width(m.marker);
  const int h = c.text_height(m.marker);
  m.marker_at = QPoint(static_cast<int>(px - w / 2), static_cast<int>(py - h / 2));
  m.marker_rect = QRect(m.marker_at, QSize(w, h));
  m.value = format_pattern(p.temperature, "#0.00");
  QRect other_marker, other_value;
  if (keep_clear.found) {
    other_marker = keep_clear.marker_rect;
    other_value = keep_clear.value_box;
  }
  m.value_box = value_box_beside(c, m, area, kIndoorValueRings, {other_marker, other_value});
  return m;
}

void drawColdestMark(Canvas& c, const ColdestMark& m) {
  if (!m.found) return;
  const Rgb pen_colour = c.pen_colour();
  const int pen_width = c.pen_width();
  const PenStyle pen_style = c.pen_style();
  const Rgb brush_colour = c.brush_colour();
  const BrushStyle brush_style = c.brush_style();

  c.set_font_colour(m.colour);
  c.set_brush_colour(kWhite);  // also makes the brush solid
  c.text_out(m.marker_at.x(), m.marker_at.y(), m.marker);
  c.set_pen_colour(m.colour);
  c.set_pen_width(1);
  c.set_pen_style(PenStyle::Solid);
  const QRect& b = m.value_box;
  c.rectangle(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
  c.set_brush_style(BrushStyle::Clear);
  c.text_out(b.left() + 3, b.top() + 2, m.value);

  c.set_pen_colour(pen_colour);
  c.set_pen_width(pen_width);
  c.set_pen_style(pen_style);
  c.set_brush_colour(brush_colour);
  c.set_brush_style(brush_style);
  c.set_font_colour(kBlack);
}

void drawContourLevel(Canvas& c, const ModelState& st, const Box& box, float level, Rgb colour, bool labels,
                      int pen_width) {
  const ContourField f(st, box);
  drawContourLevel(c, f, ContourPen{level, colour, pen_width, labels, true, QRect(), QRect()});
}

double drawContours(Canvas& c, const ModelState& st, const Box& box, double step, double low, double high,
                    int label_skip, int pen_width, bool* indoor_marked) {
  if (indoor_marked) *indoor_marked = false;
  // The temperature range of the field.
  float tmax = -999.0f;
  float tmin = 999.0f;
  const int n_nodes = std::min(st.mesh.nnode, st.solution.tem.size());
  for (int n = 0; n < n_nodes; ++n) {
    if (tmax < st.solution.tem[n]) tmax = st.solution.tem[n];
    if (tmin > st.solution.tem[n]) tmin = st.solution.tem[n];
  }
  bool no_lines = low > high || low > tmax || high < tmin || step <= 0;
  const double first = low >= tmin ? low : static_cast<double>(static_cast<int>(tmin + 0.9));
  const float top = static_cast<float>(high);
  // An interval so fine that the lines would crowd into one another (or that
  // would never get from one level to the next) draws no line.
  if (!no_lines) {
    const double upto = std::min(static_cast<double>(top), static_cast<double>(tmax));
    if (upto >= first && (upto - first) / step > kMaxContourLevels) no_lines = true;
  }

  c.set_pen_colour(kWhite);
  c.set_brush_colour(kWhite);
  const int size = c.font_size();
  c.set_font_size(static_cast<int>(size / 1.1));
  c.set_brush_style(BrushStyle::Clear);

  ColdestMark mark;
  ColdestMark indoor;
  if (!no_lines) {
    const ContourField f(st, box);
    // The coldest point's value goes where it stays inside the figure's box,
    // the indoor point's beside it clear of it; the labels keep out of both
    // boxes.
    const QRect area(box.x, box.y, box.w, box.h);
    const ColdestMark coldest = coldestMark(c, f, area);
    const ColdestMark apart = indoorMark(c, f, area, coldest);
    double level = first;
    long long n = 0;
    while (level <= top) {
      const bool labels = label_skip >= 0 && n % (static_cast<long long>(label_skip) + 1) == 0;
      drawContourLevel(
          c, f,
          ContourPen{static_cast<float>(level), kRed, pen_width, labels, false, coldest.value_box, apart.value_box});
      mark = coldest;
      indoor = apart;
      // Above the warmest node a level has no line; the levels after it would
      // change nothing.
      if (static_cast<float>(level) > tmax) break;
      ++n;
      level += step;
    }
  }

  drawMaterialBoundaries(c, st, box, kBlack);
  // The indoor point's mark first, the other last, so that nothing is drawn
  // over its value.
  drawColdestMark(c, indoor);
  if (indoor_marked) *indoor_marked = indoor.found;
  drawColdestMark(c, mark);
  c.set_font_size(size);
  c.set_brush_style(BrushStyle::Solid);
  return step;
}

void drawSectionLines(Canvas& c, const ModelState& st, const Box& box, Rgb colour) {
  if (!model_drawable(st)) return;
  const FigurePlacement pl = figurePlacement(st, box);
  if (!pl.valid()) return;
  const float s = pl.s;
  const int x0 = pl.x0;
  const int y0 = pl.y0;
  const int h8 = c.text_height("8");
  const int w3 = c.text_width("3");
  c.set_pen_width(1);
  c.set_pen_colour(colour);
  c.set_brush_colour(kWhite);
  c.set_pen_style(PenStyle::Dot);
  int n = 1;
  const int ncols = std::min(st.input.nx, st.checked.sc_x.size());
  for (int i = 1; i <= ncols - 2; ++i) {
    if (!(st.checked.sc_x[i].u >= 0)) continue;
    const float xm = (edgeOffset(st, i - 1, 0, true, false) + edgeOffset(st, i, 0, true, false)) / 2;
    const float e_top = edgeOffset(st, 0, st.input.ny, false, true);
    const float e_bot = edgeOffset(st, 0, 0, false, true);
    c.text_out(static_cast<int>(x0 + xm * s - w3 / 2), static_cast<int>(y0 + e_top * s - 2 * h8), std::to_string(n));
    c.move_to(static_cast<int>(x0 + xm * s), static_cast<int>(y0 + e_bot * s + h8));
    c.line_to(static_cast<int>(x0 + xm * s), static_cast<int>(y0 + e_top * s - h8));
    ++n;
  }
  const int nrows = std::min(st.input.ny, st.checked.sc_y.size());
  for (int j = 1; j <= nrows - 2; ++j) {
    if (!(st.checked.sc_y[j].u >= 0)) continue;
    const float ym = (edgeOffset(st, 0, j - 1, false, true) + edgeOffset(st, 0, j, false, true)) / 2;
    const float e_left = edgeOffset(st, 0, 0, true, false);
    const float e_right = edgeOffset(st, st.input.nx, 0, true, false);
    c.text_out(static_cast<int>(x0 + e_left * s - h8 - w3), static_cast<int>(y0 + ym * s - h8 / 2), std::to_string(n));
    c.move_to(static_cast<int>(x0 + e_left * s - h8), static_cast<int>(y0 + ym * s));
    c.line_to(static_cast<int>(x0 + e_right * s + h8), static_cast<int>(y0 + ym * s));
    ++n;
  }
  c.set_pen_style(PenStyle::Solid);
}

}  // namespace qz1::ui
