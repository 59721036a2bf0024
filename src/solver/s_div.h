// Automatic graded subdivision of the model columns (or rows) into
// calculation columns (or rows).
//
// Pieces are small next to both ends of a length and grow linearly towards its
// middle; the start size of a length is taken from its neighbour, so the mesh
// changes size gradually across material boundaries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/matrix_qz1.h"

namespace qz1 {

// Capacities of the subdivision: lengths per call, pieces per list and per row
// of the pieces table.
inline constexpr int kDivEntries = 500;
inline constexpr int kDivPieces = 100;

// Start size of the first positive length and the threshold below which the
// remainder of a length is no longer divided.
inline constexpr double kDivFirstSize = 0.01;
inline constexpr double kDivStopSize = 0.0001;

// Message texts of the subdivision.
inline constexpr const char* kDivOverflowMessage = " 自動分割でエラーが生じました。";
inline constexpr const char* kDivZeroStartMessage = "error (s_div)";

using MessageFn = std::function<void(const std::string&)>;

// What went wrong in one subdivision. The tables are always filled within
// their capacity, so a caller can refuse the result without harm.
struct SDivOutcome {
  // A piece list or a row of the pieces table reached kDivPieces pieces; the
  // length was not divided as far as it should have been. The model must be
  // refused.
  bool overflow = false;
  // A positive length had to start from a size of 0 (a zero or negative length
  // between two positive ones). It was restarted with the first start size.
  bool zero_start = false;
  bool ok() const { return !overflow && !zero_start; }
};

// One length L divided from both ends with start size d: the pieces d, 2d, 3d,
// ... while something remains, the remainder appended (or added to the last
// piece), sorted ascending. `list` has room for kDivPieces pieces; the number
// of pieces is returned. When the list reaches kDivPieces pieces, the overflow
// message goes to `message`, `overflow` is set and the rest of L goes to the
// last piece. A d that is not positive gives the two halves of L.
int s_div_divide(float L, float d, float* list, bool& overflow, const MessageFn& message);

// One length L from its two graded lists (a step of s_div): `left` holds
// left_count pieces from the first end, `right` right_count pieces from the
// last end, both ascending; left[0] and right[0] are read even for an empty
// list, which holds 0 there. The smaller of the next left and right pieces
// is taken (ties go left) while the rest of L stays positive and at least
// kDivStopSize. A rest at least as large as the smaller of left[0] and
// right[0] becomes a piece of its own on that side (ties left); any other
// rest joins the smaller of the two innermost pieces (ties right), or is the
// only piece when none was taken. `row` (kDivPieces values) receives the left
// pieces ascending, then the right ones descending, zeros after them; the
// number of pieces is returned. A row that would pass kDivPieces pieces sets
// `out.overflow` and reports the overflow message once; the rest then joins
// an innermost piece.
int s_div_merge(float L, const float* left, int left_count, const float* right, int right_count, float* row,
                SDivOutcome& out, const MessageFn& message);

// s_div: divides the `count` lengths w[0..count-1] (count <= kDivEntries).
// `pieces` must be a kDivEntries x kDivPieces table (created by the caller as
// "cxl" or "cyl"); row i receives the pieces of length i from its first end to
// its last. counts[i] receives the number of pieces of length i, and `total`
// is set to 0 and then increased by every count. A length of 0 becomes exactly
// one piece of 0. Problems are reported through `message` (at most once per
// kind and call) and in the outcome; nothing is written past the capacities.
SDivOutcome s_div(const float* w, int count, Array2D<float>& pieces, int32_t* counts, int& total,
                  const MessageFn& message);

}  // namespace qz1
