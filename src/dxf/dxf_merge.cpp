#include "dxf/dxf_merge.h"

#include <algorithm>

namespace qz1 {

namespace {

// True when the two ranges [a1, a2] and [b1, b2] overlap or touch: the one
// that lies higher starts at or before the end of the other.
bool ranges_join(float a1, float a2, float b1, float b2) {
  return a1 <= b1 ? b1 <= a2 : a1 <= b2;
}

// One direction of merge_lines. A segment of that direction has
// l.*at1 == l.*at2 (the coordinate of its line) and runs from l.*from to
// l.*to.
struct Direction {
  float DXFLINE::*at1;
  float DXFLINE::*at2;
  float DXFLINE::*from;
  float DXFLINE::*to;

  bool along(const DXFLINE& l) const { return l.*at1 == l.*at2; }
};

constexpr Direction kVertical{&DXFLINE::x1, &DXFLINE::x2, &DXFLINE::y1, &DXFLINE::y2};
constexpr Direction kHorizontal{&DXFLINE::y1, &DXFLINE::y2, &DXFLINE::x1, &DXFLINE::x2};

// Folds every later segment on the line of t[i] that joins it into t[i].
void fold_into(std::vector<DXFLINE>& t, std::vector<char>& removed, size_t i, const Direction& d) {
  DXFLINE& a = t[i];
  for (size_t j = i + 1; j < t.size(); ++j) {
    const DXFLINE& b = t[j];
    if (removed[j] || !d.along(b) || b.*d.at1 != a.*d.at1) continue;
    if (!ranges_join(a.*d.from, a.*d.to, b.*d.from, b.*d.to)) continue;
    a.*d.from = std::min(a.*d.from, b.*d.from);
    a.*d.to = std::max(a.*d.to, b.*d.to);
    removed[j] = 1;
  }
}

void merge_direction(std::vector<DXFLINE>& t, std::vector<char>& removed, const Direction& d) {
  for (size_t i = 0; i < t.size(); ++i)
    if (!removed[i] && d.along(t[i])) fold_into(t, removed, i, d);
}

// The grid lines of one direction: the coordinates met at which a merged
// segment lies, sorted. False after the message when there are too many
// (they never are: the list met was bounded already).
bool grid_lines(dxf::CoordList met, const std::vector<DXFLINE>& lines, bool vertical, const CoreCallbacks& cb,
                std::vector<float>& out) {
  sort_coords(met.v.data(), met.n);
  met.n = keep_grid_coords(met.v.data(), met.n, lines, vertical);
  std::array<float, kGridCapacity> g{};
  int k = 0;
  for (int i = 0; i < met.n; ++i)
    if (add_coord(g, met.v[static_cast<size_t>(i)], k, cb) != 0) return false;
  sort_coords(g.data(), k);
  out.assign(g.begin(), g.begin() + k);
  return true;
}

}  // namespace

int add_coord(std::array<float, kGridCapacity>& list, float value, int& count, const CoreCallbacks& cb) {
  for (int i = 0; i < count; ++i)
    if (list[static_cast<size_t>(i)] == value) return 0;
  if (count >= kDxfCoordLimit) {
    cb.show(kDxfTooManyNodesMessage);
    return -1;
  }
  list[static_cast<size_t>(count++)] = value;
  return 0;
}

void sort_coords(float* v, int n) {
  for (int i = 1; i < n; ++i) {
    const float key = v[i];
    int j = i - 1;
    while (j >= 0 && v[j] > key) {
      v[j + 1] = v[j];
      --j;
    }
    v[j + 1] = key;
  }
}

int merge_lines(std::vector<DXFLINE>& t) {
  // Removed segments carry a mark of their own, so that no coordinate value
  // (-1 included) can be taken for one.
  std::vector<char> removed(t.size(), 0);
  merge_direction(t, removed, kVertical);
  merge_direction(t, removed, kHorizontal);

  size_t k = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (!removed[i]) t[k++] = t[i];
  t.resize(k);
  return static_cast<int>(k);
}

int keep_grid_coords(float* list, int count, const std::vector<DXFLINE>& table, bool vertical) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    const float v = list[i];
    const bool on_line = std::any_of(table.begin(), table.end(), [&](const DXFLINE& l) {
      return vertical ? (l.x1 == v && l.x2 == v) : (l.y1 == v && l.y2 == v);
    });
    if (on_line) list[k++] = v;
  }
  return k;
}

namespace dxf {

bool merge_segments(SegmentSet s, const CoreCallbacks& cb, MergedLines& out) {
  if (merge_lines(s.table) > kDxfLineLimit) {
    cb.show(kDxfTooManyLinesMessage);
    return false;
  }
  MergedLines m;
  if (!grid_lines(s.xs, s.table, true, cb, m.grid_x) || !grid_lines(s.ys, s.table, false, cb, m.grid_y)) return false;
  if (!s.table.empty()) {
    float x0 = s.table[0].x1, x1 = s.table[0].x2, y0 = s.table[0].y1, y1 = s.table[0].y2;
    for (const DXFLINE& l : s.table) {
      x0 = std::min(x0, l.x1);
      x1 = std::max(x1, l.x2);
      y0 = std::min(y0, l.y1);
      y1 = std::max(y1, l.y2);
    }
    m.width_mm = x1 - x0;
    m.height_mm = y1 - y0;
  }
  m.lines = std::move(s.table);
  out = std::move(m);
  return true;
}

}  // namespace dxf
}  // namespace qz1
