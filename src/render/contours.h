// Temperature contour lines over the model figure, the coldest-surface marker
// and the numbered section lines.
//
// Mesh node (i, j) is the corner at the right end of mesh column i and the top
// of mesh row j. An x-edge joins node (i, j) to (i+1, j), a y-edge joins it to
// (i, j+1). A level L crosses an edge whose one end is below L and whose other
// end is at or above it; the crossing point is the linear interpolation of L
// along the edge.
//
// Lines are followed cell by cell with direction codes. A code names, at a
// node, a first step, a turning sense (positive codes turn clockwise: up,
// right, down, left; negative ones counter-clockwise: up, left, down, right),
// an edge at the node (the edge of the code) and the cell between that edge
// and the first step (the cell of the code):
//
//   code  first step  edge at node (i, j)        cell of the code  next  opposite
//    1    up          x-edge right (i,j)-(i+1,j)  (i+1, j+1)         2     3
//    2    right       y-edge below (i,j-1)-(i,j)  (i+1, j)           3     4
//    3    down        x-edge left (i-1,j)-(i,j)   (i, j)             4     1
//    4    left        y-edge above (i,j)-(i,j+1)  (i, j+1)           1     2
//   -1    up          x-edge left                 (i, j+1)          -2    -3
//   -2    left        y-edge below                (i, j)            -3    -4
//   -3    down        x-edge right                (i+1, j)          -4    -1
//   -4    right       y-edge above                (i+1, j+1)        -1    -2
//
// How a level is drawn: the x-edges are scanned row by row (first scan) and
// the y-edges column by column (second scan). Each line is followed once per
// scan, from the first of its crossings that the scan meets, with the visit
// marks recording the edges it crosses, so a crossing met later on the same
// line starts nothing. The lines are then drawn in the order of the last of
// their crossings in the scan, each from that crossing in both directions.
// That lays lines and labels over one another as following every line afresh
// from each of its crossings would, at a cost that grows with the length of a
// line instead of its square. (Where a line passes on both sides of a single
// node, following it afresh from each crossing can stop short and leave a
// piece of it out, or lay two labels in another order; here every line is
// always drawn whole.) A line that closes on itself inside the wall ends when
// it comes back to the edge it was started from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/matrix_qz1.h"
#include "model/model_state.h"
#include "render/canvas.h"
#include "render/model_figure.h"

namespace qz1::ui {

// ---- mesh geometry ----

// Node positions: x[i] = xxl[0] + … + xxl[i] from the model's left edge,
// y[j] = yyl[0] + … + yyl[j] from its bottom, height = y[cny-1]; every sum in
// single precision, one term after another from index 0.
struct MeshOffsets {
  std::vector<float> x;
  std::vector<float> y;
  float height = 0;
};
MeshOffsets meshOffset(const ModelState& st);

// True when a calculation's mesh, node numbers and temperatures exist with
// the counts the state names.
bool mesh_drawable(const ModelState& st);

// A point of the model in metres: x from the left edge, y from the top.
struct ContourPoint {
  float x = 0;
  float y = 0;
};

// Where level L crosses the edge between neighbouring nodes a = (i1, j1) and
// b = (i2, j2): t = (Ta − L)/(Ta − Tb) along the edge from a. Nothing when
// both ends have the same temperature.
std::optional<ContourPoint> crossingPoint(const ModelState& st, const MeshOffsets& mo, int i1, int j1, int i2, int j2,
                                          float level);

// ---- direction codes ----

struct NodeStep {
  int di = 0;
  int dj = 0;
};
struct MeshCell {
  int i = 0;
  int j = 0;
};
// An edge by the node that owns it (x-edges belong to their left node,
// y-edges to their lower node) and its direction.
struct MeshEdge {
  int i = 0;
  int j = 0;
  bool along_x = true;
  bool operator==(const MeshEdge&) const = default;
};

bool validCode(int code);
NodeStep firstStep(int code);
int nextCode(int code);
int oppositeCode(int code);
MeshCell cellOfCode(int i, int j, int code);
MeshEdge edgeOfCode(int i, int j, int code);
// True when the cell of the code (without sign) is not a boundary cell.
bool cellConducts(const ModelState& st, int i, int j, int code);

// ---- visit marks ----

// One byte per node, [cnx][cny], created with the array helpers under the
// name "logger": the units digit belongs to the node's x-edge, the tens digit
// to its y-edge; 0 open, 1 closed.
class VisitMarks {
 public:
  VisitMarks(int cnx, int cny);
  ~VisitMarks();
  VisitMarks(const VisitMarks&) = delete;
  VisitMarks& operator=(const VisitMarks&) = delete;

  // Before the first scan: every edge that exists is open.
  void open_first_scan();
  // Before the second scan: only the y-edges whose upper node has a
  // temperature are open; every x-edge is closed.
  void open_second_scan(const ModelState& st);

  int cols() const { return cnx_; }
  int rows() const { return cny_; }
  int8_t at(int i, int j) const { return logger_[i][j]; }
  int8_t& at(int i, int j) { return logger_[i][j]; }

 private:
  int cnx_;
  int cny_;
  Array2D<int8_t> logger_;
};

// Which digits edgeClosed reports: x-edges only (first scan), y-edges only
// (second scan), or both.
enum class EdgeKind { X, Y, Both };

// Whether the edge of the code at node (i, j) counts as closed. Codes 2 and -2
// count as closed when j < 1 or i < 1, codes 3 and -1 when i < 1 (no edge
// there), a code outside the table always; otherwise the edge's digit decides
// for the kinds it is reported by.
bool edgeClosed(const VisitMarks& marks, int i, int j, int code, EdgeKind kind);

// Closes the edge of the code at node (i, j) unless it does not exist or is
// closed already.
void markEdge(VisitMarks& marks, int i, int j, int code);

// ---- drawing ----

// What the drawing of one level needs: the state, the node positions and
// temperatures of the mesh, and the placement of the figure box.
class ContourField {
 public:
  ContourField(const ModelState& st, const Box& box);
  const ModelState& st() const { return st_; }
  const MeshOffsets& offsets() const { return mo_; }
  const FigurePlacement& placement() const { return pl_; }
  bool drawable() const { return drawable_; }
  // nodeTemperature of node (i, j): kNoTemperature outside the mesh or where
  // there is no node.
  float temperature(int i, int j) const;
  // The pixel of a model point: (trunc(x0 + x·s), trunc(y0 + y·s)).
  QPoint pixel(const ContourPoint& p) const;

 private:
  const ModelState& st_;
  MeshOffsets mo_;
  FigurePlacement pl_;
  std::vector<float> t_;  // [i * cny + j]
  bool drawable_ = false;
};

// How lines of one level are drawn. `marker` draws the coldest-surface marker
// after the level (a series draws it once, after all levels, instead); no
// label is written where its rectangle would meet `keep_clear`.
struct ContourPen {
  float level = 0;
  Rgb colour = kRed;
  int width = 1;
  bool labels = true;
  bool marker = true;
  QRect keep_clear;
  QRect also_clear;  // a second such rectangle (the indoor point's value)
};

// The coldest node of the indoor-side faces as a series marks it: the marker
// ("▲" below the point, "▼" above it for wall type -1) and its temperature
// "#0.00" written in a white box with a thin black frame beside the marker:
// right of it, else left, below or above it, the first of these that lies
// inside `area`; moved into `area` when none does.
struct ColdestMark {
  bool found = false;
  QPoint marker_at;  // top left of the marker text
  std::string marker;
  std::string value;
  QRect marker_rect;
  QRect value_box;      // frame included
  Rgb colour = kBlack;  // of the marker, the frame and the value
};
// Measured with the canvas's present font.
ColdestMark coldestMark(Canvas& c, const ContourField& f, const QRect& area);
// The marker and the boxed value, in the mark's colour on the box's white
// ground.
void drawColdestMark(Canvas& c, const ColdestMark& m);

// The coldest node of the indoor surface (findIndoorSurfacePoint: every face
// between the indoor air and the wall, air layers included) is marked apart
// where it is not the node the search by wall type finds, or where that
// search finds none: "◆" centred on the node, with its temperature "#0.00"
// in a white box framed in kIndoorMarkColour. A line beside the drawing's
// title, kIndoorMarkLegend, tells the marks apart.
inline constexpr Rgb kIndoorMarkColour = 0x0000C0;
inline constexpr const char* kIndoorMarkLegend = "◆ 室内側表面の最低温度";
// True when the indoor point is found and is not the node of the search by
// wall type.
bool indoor_point_apart(const ModelState& st);
// The indoor point's mark when it is apart (found = false otherwise). Its
// value goes beside the marker like the other value (right, left, below,
// above, then further out in the same order) where it lies inside `area` and
// clear of `keep_clear`'s marker and value box; else at the first of these
// places inside `area`; else right of the marker, moved into `area`.
ColdestMark indoorMark(Canvas& c, const ContourField& f, const QRect& area, const ColdestMark& keep_clear);

// Draws one line from the crossing on the edge of `code` at node (i, j) (the
// node at or above the level; the current position at the crossing) in the
// direction of the cell of the code, until it leaves the wall, reaches a node
// without temperature, meets an edge that does not exist, or comes back to
// `start` (a closed line). At the wall's lower edge (codes 3, -3) the level is
// written below the end of the line ("#0.0", label A), at its right edge
// (codes 2, -4) right of it (label B), when labels are on.
void traceContour(Canvas& c, const ContourField& f, const ContourPen& pen, int i, int j, int code,
                  const MeshEdge& start);

// One level in `colour`: both scans, then the marker of the coldest surface
// node ("▲" below it, or "▼" above it for wall type -1) with its temperature
// "#0.00".
void drawContourLevel(Canvas& c, const ContourField& f, const ContourPen& pen);
void drawContourLevel(Canvas& c, const ModelState& st, const Box& box, float level, Rgb colour, bool labels,
                      int pen_width);

// Most levels a series draws; a finer interval draws no line, like an
// interval of 0.
inline constexpr int kMaxContourLevels = 1000;

// The level series of the settings: from `low` (or, below the coldest node,
// from trunc(min + 0.9)) up to `high` in steps of `step`, red, every
// (label_skip + 1)-th level labelled (none when label_skip < 0), with the
// font size reduced to trunc(size / 1.1) and a clear brush; then the material
// boundaries in black, and last the coldest-surface mark (coldestMark within
// `box`), whose value box no label is written over; before that mark the
// indoor point's mark when it is apart (indoorMark, its value box likewise
// kept clear of labels), and *indoor_marked tells whether it was drawn.
// Restores the font size, leaves the brush solid and returns step.
double drawContours(Canvas& c, const ModelState& st, const Box& box, double step, double low, double high,
                    int label_skip, int pen_width, bool* indoor_marked = nullptr);

// The dotted section lines of every through-section with their numbers,
// columns from the left and then rows from the bottom.
void drawSectionLines(Canvas& c, const ModelState& st, const Box& box, Rgb colour);

}  // namespace qz1::ui
