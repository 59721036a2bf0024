// The DXF line reader: takes the LINE entities of a drawing's ENTITIES section,
// drops slanted lines, snaps the coordinates to 0.1 drawing units, merges
// collinear pieces and derives the sorted grid lines along x and y.
//
// The subset read: group codes and values stand on alternating lines from the
// first line of the file on. The ENTITIES section is found by reading line
// pairs; after it the file is read as blank-separated tokens, group code and
// value in turn.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_state.h"

namespace qz1 {

// Most segments one drawing may keep, and most distinct coordinates along one
// direction.
inline constexpr int kDxfLineLimit = 500;
inline constexpr int kDxfCoordLimit = kGridCapacity;

// Messages of the reader (all but the slanted line end the reading).
inline constexpr const char* kDxfInvalidMessage = "不正なDXFファイルです。";
inline constexpr const char* kDxfSlantedMessage = "斜めのラインがあります";
inline constexpr const char* kDxfTooManyLinesMessage = "lineの数が500を越えています。このモデルは計算できません";
inline constexpr const char* kDxfTooManyNodesMessage = "節点の数が500を越えています。このモデルは計算できません";

// What read_dxf returns when it fails (after its message).
inline constexpr int kDxfFailed = -9;

// Snaps a drawing coordinate to 0.1 units: trunc(v·10 + 0.05)·0.1 in 32-bit
// floats, trunc cutting towards zero. 12.996 -> 13.0, 12.99 -> 12.9,
// -12.34 -> -12.3. v must satisfy snap_in_range.
float snap_coord(float v);

// Whether v·10 + 0.05 fits the integer that snap_coord cuts it to (false for
// NaN, infinities and magnitudes of about 2.1e8 and more).
bool snap_in_range(float v);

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

// read_dxf: reads a drawing from the bytes of a DXF file (as they stand on
// disk; CR LF is read as a line end). On success returns 0 and replaces the
// drawing data of st: line_table and line_count (at most kDxfLineLimit
// segments), grid_x with its count in st.nx and grid_y with its count in st.ny.
// A slanted line is reported through st.cb.message with its end points and
// dropped. Every failure shows one message through st.cb.message and returns
// kDxfFailed with the drawing data, nx and ny exactly as they were:
//   - the file ends before the ENTITIES section, ends inside a LINE entity, a
//     LINE ends (group code 0) before its layer and four coordinates, or a
//     coordinate is no finite number within the snapping range:
//     kDxfInvalidMessage;
//   - more than kDxfLineLimit segments: kDxfTooManyLinesMessage;
//   - more than kDxfCoordLimit distinct x or y coordinates:
//     kDxfTooManyNodesMessage.
// A token that stands where a group code is expected but is no integer (the
// tail of a value with blanks) is passed over. A LINE starts only at the value
// "LINE" of group code 0.
// After a successful reading with debug_on set, the diagnostic lines
// (dxf_memo_lines) are appended to *memo when memo is given, and the segments
// and grid lines are written to debug_file (write_dxf_debug).
// Note: st.nx and st.ny then hold the numbers of grid lines, not the counts
// of the model arrays; the caller creates the model from them at once.
int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo = nullptr);

// The diagnostic lines of the drawing data: per segment its index, layer (as
// UTF-8) and x1, y1, x2, y2 in the general number form, separated by two
// blanks.
std::vector<std::string> dxf_memo_lines(const ModelState& st);

// Writes every segment with "%7.2f%7.2f%7.2f%7.2f\n" (x1, y1, x2, y2), then
// every entry of grid_x and of grid_y with "%5d %10.5f\n" (index, value).
// Does nothing when f is null.
void write_dxf_debug(const ModelState& st, std::FILE* f);

}  // namespace qz1
