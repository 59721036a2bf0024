// The segments of a drawing made into its lines and grid: collinear pieces
// merged, and the grid lines along x and y taken from the coordinates at
// which a merged segment lies.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "dxf/dxf_messages.h"
#include "model/model_state.h"

namespace qz1 {

// Adds value to list[0..count-1] unless it is already there (exact equality).
// A value that would be the kDxfCoordLimit + 1st is refused with
// kDxfTooManyNodesMessage through cb and -1; otherwise returns 0.
int add_coord(std::array<float, kGridCapacity>& list, float value, int& count, const CoreCallbacks& cb);

// Stable insertion sort, ascending.
void sort_coords(float* v, int n);

// Merges collinear segments in one pass in table order, vertical ones first,
// then horizontal ones: a later segment at the same line whose range overlaps
// or touches that of an earlier one is folded into the earlier one and taken
// out of the table. Returns the number of segments left.
int merge_lines(std::vector<DXFLINE>& table);

// Keeps in list[0..count-1] only the values at which a segment of the given
// direction lies (vertical: x1 = x2 = value; horizontal: y1 = y2 = value);
// returns the new count. The order of the kept values stays.
int keep_grid_coords(float* list, int count, const std::vector<DXFLINE>& table, bool vertical);

namespace dxf {

// The distinct coordinates met along one direction, in the order met.
struct CoordList {
  std::array<float, kGridCapacity> v{};
  int n = 0;
};

// The segments as read, snapped, with the coordinates their ends lie at.
struct SegmentSet {
  std::vector<DXFLINE> table;
  std::vector<std::string> layers;  // the whole layer name of every segment of table
  CoordList xs;
  CoordList ys;
};

// What becomes of them.
struct MergedLines {
  std::vector<DXFLINE> lines;  // merged, at most kDxfLineLimit
  std::vector<float> grid_x;   // ascending, distinct
  std::vector<float> grid_y;
  float width_mm = 0;  // extent of the lines (0 without lines)
  float height_mm = 0;
};

// Merges the collinear pieces of s.table (copies of one line and pieces of a
// longer one count once) and keeps as grid lines the coordinates at which a
// merged segment of that direction lies, sorted. False after
// kDxfTooManyLinesMessage (through cb) when more than kDxfLineLimit segments
// are left.
bool merge_segments(SegmentSet s, const CoreCallbacks& cb, MergedLines& out);

}  // namespace dxf
}  // namespace qz1
