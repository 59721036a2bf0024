#include "solver/s_div.h"

#include <stdexcept>
#include <string>

namespace qz1 {

namespace {

// Stable insertion sort, ascending.
void sort_ascending(float* v, int n) {
  for (int i = 1; i < n; ++i) {
    float x = v[i];
    int j = i - 1;
    while (j >= 0 && v[j] > x) {
      v[j + 1] = v[j];
      --j;
    }
    v[j + 1] = x;
  }
}

// Start size of the first positive length: half of it, but at most 10 mm.
float first_start_size(float w) {
  float d = w / 2.0f;
  if (static_cast<double>(d) > kDivFirstSize) d = static_cast<float>(kDivFirstSize);
  return d;
}

// Shows each kind of message once per subdivision.
struct MessageOnce {
  const MessageFn& message;
  bool overflow_shown = false;
  bool zero_shown = false;
  void overflow() {
    if (!overflow_shown && message) message(kDivOverflowMessage);
    overflow_shown = true;
  }
  void zero_start() {
    if (!zero_shown && message) message(kDivZeroStartMessage);
    zero_shown = true;
  }
};

// One direction of graded lists: for each positive length the list that grows
// from its first end (forward) or from its last end (backward). The start
// size comes from the largest piece of the neighbour met just before.
void graded_lists(const float* w, int count, bool forward, Array2D<float>& lists, Array1D<int32_t>& nd,
                  SDivOutcome& out, MessageOnce& msg) {
  bool met = false;  // a positive length has been met in this direction
  for (int s = 0; s < count; ++s) {
    int i = forward ? s : count - 1 - s;
    for (int k = 0; k < kDivPieces; ++k) lists[i][k] = 0.0f;
    nd[i] = 0;
    if (!(w[i] > 0.0f)) continue;
    float d;
    if (!met) {
      d = first_start_size(w[i]);
      met = true;
    } else {
      int prev = forward ? i - 1 : i + 1;
      d = nd[prev] > 0 ? lists[prev][nd[prev] - 1] : 0.0f;
    }
    if (d == 0.0f) {
      // Only a zero or negative length between two positive ones gets here.
      // Dividing from 0 would never end, so the grading starts afresh.
      msg.zero_start();
      out.zero_start = true;
      d = first_start_size(w[i]);
    }
    bool overflow = false;
    nd[i] = s_div_divide(w[i], d, lists[i], overflow, [&msg](const std::string&) { msg.overflow(); });
    if (overflow) out.overflow = true;
  }
}

// The pieces of one length as the merge takes them: those from its first end
// (left) and from its last end (right), each in the order taken, and the rest
// of the length R still to place.
struct MergedPieces {
  float left[kDivPieces];
  float right[kDivPieces];
  int a = 0;
  int b = 0;
  float R = 0.0f;
};

// Merge: take the smaller of the next left and right pieces (ties go left)
// while the rest of the length stays positive, down to kDivStopSize.
void merge_ends(const float* dl, int ndl, const float* dr, int ndr, MergedPieces& m, SDivOutcome& out,
                MessageOnce& msg) {
  for (;;) {
    bool left_open = m.a < ndl;
    bool right_open = m.b < ndr;
    if (!left_open && !right_open) break;
    bool take_left = left_open && (!right_open || dl[m.a] <= dr[m.b]);
    float piece = take_left ? dl[m.a] : dr[m.b];
    if (!(m.R - piece > 0.0f)) break;
    if (m.a + m.b == kDivPieces) {
      out.overflow = true;
      msg.overflow();
      break;
    }
    m.R = m.R - piece;
    if (take_left)
      m.left[m.a++] = piece;
    else
      m.right[m.b++] = piece;
    if (static_cast<double>(m.R) < kDivStopSize) break;
  }
}

// A remainder at least as large as the smallest end piece (dl0 of the left
// list, dr0 of the right one) becomes a piece of its own on that side, when
// the row has room for it.
void remainder_as_piece(float dl0, float dr0, MergedPieces& m, SDivOutcome& out, MessageOnce& msg) {
  bool insert_left = dl0 <= dr0 && m.R >= dl0;
  bool insert_right = !insert_left && dl0 > dr0 && m.R >= dr0;
  if (!insert_left && !insert_right) return;
  if (m.a + m.b >= kDivPieces) {
    out.overflow = true;
    msg.overflow();
    return;
  }
  if (insert_left) {
    m.left[m.a++] = m.R;
    sort_ascending(m.left, m.a);
  } else {
    m.right[m.b++] = m.R;
    sort_ascending(m.right, m.b);
  }
  m.R = 0.0f;
}

// Otherwise the remainder joins an existing piece: the smaller of the two
// innermost ones.
void remainder_to_innermost(MergedPieces& m) {
  if (m.R == 0.0f) return;
  if (m.a == 0 && m.b == 0)
    m.left[m.a++] = m.R;  // a negative length: one piece of its own
  else if (m.a == 0)
    m.right[m.b - 1] = m.right[m.b - 1] + m.R;
  else if (m.b == 0)
    m.left[m.a - 1] = m.left[m.a - 1] + m.R;
  else if (m.left[m.a - 1] < m.right[m.b - 1])
    m.left[m.a - 1] = m.left[m.a - 1] + m.R;
  else
    m.right[m.b - 1] = m.right[m.b - 1] + m.R;
}

// One row of the pieces table: left pieces ascending, then right pieces
// descending, zeros after them; returns the number of pieces.
int write_row(const MergedPieces& m, float* row) {
  int k = 0;
  for (int t = 0; t < m.a; ++t) row[k++] = m.left[t];
  for (int t = m.b - 1; t >= 0; --t) row[k++] = m.right[t];
  for (; k < kDivPieces; ++k) row[k] = 0.0f;
  return m.a + m.b;
}

// The row of one length L from its two graded lists.
int merge_row(float L, const float* dl, int ndl, const float* dr, int ndr, float* row, SDivOutcome& out,
              MessageOnce& msg) {
  MergedPieces m;
  m.R = L;
  merge_ends(dl, ndl, dr, ndr, m, out, msg);
  remainder_as_piece(dl[0], dr[0], m, out, msg);
  remainder_to_innermost(m);
  return write_row(m, row);
}

}  // namespace

int s_div_divide(float L, float d, float* list, bool& overflow, const MessageFn& message) {
  for (int k = 0; k < kDivPieces; ++k) list[k] = 0.0f;
  float half = L / 2.0f;
  if (!(half > d) || !(d > 0.0f)) {  // also a length or size that is not a number
    list[0] = half;
    list[1] = half;
    return 2;
  }
  int n = 0;
  auto append = [&](float piece) {
    list[n++] = piece;
    if (n == kDivPieces) {
      overflow = true;
      if (message) message(kDivOverflowMessage);
    }
  };
  // Pieces d, 2d, 3d, ... as long as something remains.
  float R = L;
  for (int m = 1; n < kDivPieces; ++m) {
    float piece = static_cast<float>(m) * d;
    float rest = R - piece;
    if (!(rest > 0.0f)) break;
    append(piece);
    R = R - piece;
  }
  if (R > d && n < kDivPieces)
    append(R);
  else
    list[n - 1] = list[n - 1] + R;
  sort_ascending(list, n);
  return n;
}

int s_div_merge(float L, const float* left, int left_count, const float* right, int right_count, float* row,
                SDivOutcome& out, const MessageFn& message) {
  MessageOnce msg{message};
  return merge_row(L, left, left_count, right, right_count, row, out, msg);
}

SDivOutcome s_div(const float* w, int count, Array2D<float>& pieces, int32_t* counts, int& total,
                  const MessageFn& message) {
  if (count < 0 || count > kDivEntries)
    throw std::invalid_argument("s_div: " + std::to_string(count) + " lengths, at most " + std::to_string(kDivEntries) +
                                " can be divided");
  if (pieces.cols() < count || pieces.rows() < kDivPieces)
    throw std::invalid_argument("s_div: the pieces table is smaller than " + std::to_string(count) + " x " +
                                std::to_string(kDivPieces));
  SDivOutcome out;
  MessageOnce msg{message};
  total = 0;

  Array1D<int32_t> ndl, ndr;
  Array2D<float> dl, dr;
  alloc_int_1D(kDivEntries, ndl, "ndl");
  alloc_int_1D(kDivEntries, ndr, "ndr");
  alloc_float_2D(kDivEntries, kDivPieces, dl, "dl");
  alloc_float_2D(kDivEntries, kDivPieces, dr, "dr");

  graded_lists(w, count, true, dl, ndl, out, msg);
  graded_lists(w, count, false, dr, ndr, out, msg);

  for (int i = 0; i < count; ++i) {
    counts[i] = merge_row(w[i], dl[i], ndl[i], dr[i], ndr[i], pieces[i], out, msg);
    total += counts[i];
  }
  de_alloc_int_1D(ndl, "ndl");
  de_alloc_int_1D(ndr, "ndr");
  de_alloc_float_2D(dl, kDivEntries, "dl");
  de_alloc_float_2D(dr, kDivEntries, "dr");
  return out;
}

}  // namespace qz1
