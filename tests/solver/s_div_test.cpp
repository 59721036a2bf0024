#include "solver/s_div.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace qz1 {
namespace {

struct Divided {
  std::vector<std::vector<float>> rows;
  // Starts at -1, which no number of pieces can be, so the NoLengths case, expecting 0, also shows
  // that s_div sets the total when there is nothing to divide.
  int total = -1;
  SDivOutcome outcome;
  std::vector<std::string> messages;
};

Divided divide(const std::vector<float>& w) {
  Divided d;
  Array2D<float> table;
  alloc_float_2D(kDivEntries, kDivPieces, table, "cxl");
  // Has one element more than there are lengths, all preset to -7. The extra one reveals a write
  // past the end, and a count left unset fails the lower bound of 0 below.
  std::vector<int32_t> counts(w.size() + 1, -7);
  d.outcome = s_div(w.data(), static_cast<int>(w.size()), table, counts.data(), d.total,
                    [&d](const std::string& m) { d.messages.push_back(m); });
  EXPECT_EQ(counts[w.size()], -7) << "count written past the last length";
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_GE(counts[i], 0);
    EXPECT_LE(counts[i], kDivPieces);
    d.rows.emplace_back(table[static_cast<int>(i)], table[static_cast<int>(i)] + counts[i]);
    // A piece stored beyond the reported count would not appear in rows, so the rest of the table
    // row must read as zeros.
    for (int k = counts[i]; k < kDivPieces; ++k) EXPECT_EQ(table[static_cast<int>(i)][k], 0.0f) << "row " << i;
  }
  return d;
}

// The initial value fixes the type of the running sum: with 0 instead of 0.0f each partial sum
// would be cut to an int, and 0.01 + 0.01 would give 0.
float sum(const std::vector<float>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0f);
}

struct DivCase {
  const char* name;
  std::vector<float> lengths;
  std::vector<std::vector<float>> pieces;  // expected, row by row
};

class SDivCases : public ::testing::TestWithParam<DivCase> {};

TEST_P(SDivCases, PiecesComeOutPieceForPiece) {
  const DivCase& c = GetParam();
  Divided d = divide(c.lengths);
  EXPECT_TRUE(d.outcome.ok());
  EXPECT_TRUE(d.messages.empty());
  ASSERT_EQ(d.rows.size(), c.pieces.size());
  int expected_total = 0;
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    expected_total += static_cast<int>(c.pieces[i].size());
    ASSERT_EQ(d.rows[i].size(), c.pieces[i].size()) << "length " << i;
    for (size_t k = 0; k < c.pieces[i].size(); ++k)
      EXPECT_NEAR(d.rows[i][k], c.pieces[i][k], 1e-6) << "length " << i << " piece " << k;
    EXPECT_NEAR(sum(d.rows[i]), c.lengths[i], 1e-6) << "pieces of length " << i << " must add up to it";
  }
  EXPECT_EQ(d.total, expected_total);
}

// Piece sizes match across shared edges: in WorkedExample the thin 0.02 gives 0.01 + 0.01, and the
// 0.2 beside it starts at 0.01, climbs to 0.04 and falls back, 0.10 + 0.10.
INSTANTIATE_TEST_SUITE_P(
    Graded, SDivCases,
    ::testing::Values(
        // Thin - thick - thin between two border columns: 2 + 8 + 2 + 1 + 1 = 14.
        DivCase{
            "WorkedExample",
            {0.0f, 0.02f, 0.2f, 0.02f, 0.0f},
            {{0.0f}, {0.01f, 0.01f}, {0.01f, 0.02f, 0.03f, 0.04f, 0.04f, 0.03f, 0.02f, 0.01f}, {0.01f, 0.01f}, {0.0f}}},
        DivCase{"FirstLengthOfTwoStartSizes", {0.0f, 0.02f, 0.0f}, {{0.0f}, {0.01f, 0.01f}, {0.0f}}},
        DivCase{"LoneInnerLength", {0.0f, 0.03f, 0.0f}, {{0.0f}, {0.01f, 0.01f, 0.01f}, {0.0f}}},
        DivCase{"TwoEqualColumnsGradeTowardsTheirCommonEdge",
                {0.0f, 0.1f, 0.1f, 0.0f},
                {{0.0f}, {0.01f, 0.02f, 0.03f, 0.04f}, {0.04f, 0.03f, 0.02f, 0.01f}, {0.0f}}},
        // The thick column's left list starts at 0.001 and grows by 0.001: 0.001
        // .. 0.013 with the remainder 0.009; the merge takes the small pieces from
        // the left, one 0.01 from the right and inserts the rest (0.003).
        DivCase{"ThinColumnBeforeThickOne",
                {0.0f, 0.002f, 0.1f, 0.0f},
                {{0.0f},
                 {0.001f, 0.001f},
                 {0.001f, 0.002f, 0.003f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 0.008f, 0.009f, 0.009f, 0.010f,
                  0.011f, 0.012f, 0.010f},
                 {0.0f}}},
        DivCase{"OnlyBorders", {0.0f, 0.0f}, {{0.0f}, {0.0f}}}, DivCase{"NoLengths", {}, {}}),
    [](const ::testing::TestParamInfo<DivCase>& i) { return std::string(i.param.name); });

// Five growing pieces use up 0.01 + 0.02 + 0.03 + 0.04 + 0.05 = 0.15 of the 0.2. The remaining
// 0.05 is less than the next size, 0.06, and becomes the sixth piece.
TEST(SDivDivide, PiecesGrowByTheStartSizeAndKeepTheRemainder) {
  float list[kDivPieces];
  bool overflow = false;
  int n = s_div_divide(0.2f, 0.01f, list, overflow, {});
  ASSERT_EQ(n, 6);
  const float expected[6] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.05f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(list[k], expected[k], 1e-7) << k;
  EXPECT_FALSE(overflow);
}

TEST(SDivDivide, AZeroStartSizeGivesTwoHalvesInsteadOfEndlessPieces) {
  float list[kDivPieces];
  bool overflow = false;
  ASSERT_EQ(s_div_divide(0.3f, 0.0f, list, overflow, {}), 2);
  EXPECT_FLOAT_EQ(list[0], 0.15f);
  EXPECT_FLOAT_EQ(list[1], 0.15f);
  EXPECT_FALSE(overflow);
}

// Pieces growing by 0.0001 need 447 steps to cover 10, since 446 of them reach only 446 · 447 / 2
// · 0.0001 = 9.97.
TEST(SDivDivide, AFullListStopsAtCapacityWithTheMessage) {
  float list[kDivPieces + 1];
  list[kDivPieces] = 123.0f;  // sentinel just past the capacity
  bool overflow = false;
  std::vector<std::string> messages;
  int n = s_div_divide(10.0f, 0.0001f, list, overflow, [&](const std::string& m) { messages.push_back(m); });
  EXPECT_EQ(n, kDivPieces);
  EXPECT_TRUE(overflow);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], " 自動分割でエラーが生じました。");
  EXPECT_EQ(list[kDivPieces], 123.0f);
  double s = 0;
  for (int k = 0; k < n; ++k) s += list[k];
  EXPECT_NEAR(s, 10.0, 1e-4) << "the undivided rest stays in the last piece";
}

// ---- the merge of one length's two lists ----

struct Merged {
  std::vector<float> row;
  SDivOutcome outcome;
  std::vector<std::string> messages;
};

// Merges L from two lists held as s_div holds them: zeros after the pieces.
Merged merge(float L, const std::vector<float>& left, const std::vector<float>& right) {
  std::vector<float> l(kDivPieces, 0.0f), r(kDivPieces, 0.0f);
  std::copy(left.begin(), left.end(), l.begin());
  std::copy(right.begin(), right.end(), r.begin());
  std::vector<float> row(kDivPieces, 7.0f);
  Merged m;
  const int n = s_div_merge(L, l.data(), static_cast<int>(left.size()), r.data(), static_cast<int>(right.size()),
                            row.data(), m.outcome, [&m](const std::string& text) { m.messages.push_back(text); });
  EXPECT_GE(n, 0);
  EXPECT_LE(n, kDivPieces);
  for (int k = n; k < kDivPieces; ++k) EXPECT_EQ(row[static_cast<size_t>(k)], 0.0f) << "piece " << k;
  m.row.assign(row.begin(), row.begin() + n);
  return m;
}

struct MergeCase {
  const char* name;
  float length;
  std::vector<float> left, right;  // the graded lists, ascending
  std::vector<float> row;          // expected: left pieces ascending, right ones descending
};

class SDivMerge : public ::testing::TestWithParam<MergeCase> {};

// Binary fractions only, so that every rest is exact.
TEST_P(SDivMerge, PlacesThePiecesAndTheRest) {
  const MergeCase& c = GetParam();
  const Merged m = merge(c.length, c.left, c.right);
  EXPECT_EQ(m.row, c.row);
  EXPECT_TRUE(m.outcome.ok());
  EXPECT_TRUE(m.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rest, SDivMerge,
    ::testing::Values(
        // 1 1 2 2 3 taken (ties left), 3 more would pass L: the rest 1 is
        // as large as the left end piece.
        MergeCase{"rest_becomes_a_left_piece", 10, {1, 2, 3}, {1, 2, 3}, {1, 1, 2, 3, 2, 1}},
        // The right end piece is the smaller one: the rest 3 goes right.
        MergeCase{"rest_becomes_a_right_piece", 9, {2, 4}, {1, 3}, {2, 3, 3, 1}},
        // A rest below both end pieces joins the smaller innermost piece.
        MergeCase{"rest_joins_the_smaller_innermost_piece_on_the_right", 8, {2, 3}, {2, 4}, {2, 3, 3}},
        MergeCase{"rest_joins_the_smaller_innermost_piece_on_the_left", 6.5f, {1, 2}, {3, 4}, {1, 2.5f, 3}},
        MergeCase{"equal_innermost_pieces_give_the_rest_to_the_right", 6.5f, {1, 2}, {1, 2}, {1, 2, 2.5f, 1}},
        MergeCase{"rest_joins_the_right_when_no_left_piece_was_taken", 3.5f, {5}, {1, 2}, {2.5f, 1}},
        MergeCase{"rest_joins_the_left_when_no_right_piece_was_taken", 3.5f, {1, 2}, {5}, {1, 2.5f}},
        MergeCase{"zero_length_is_one_piece_of_zero", 0, {}, {}, {0}},
        MergeCase{"negative_length_is_one_piece", -0.5f, {}, {}, {-0.5f}}),
    [](const ::testing::TestParamInfo<MergeCase>& i) { return std::string(i.param.name); });

TEST(SDivMerge, AFullRowKeepsTheRestInAnInnermostPieceAndSaysSoOnce) {
  // Ties go left: the 60 left pieces and 40 right ones fill the row; the rest
  // 100 has no room of its own and joins the right innermost piece (the two
  // are equal).
  const Merged m = merge(200, std::vector<float>(60, 1.0f), std::vector<float>(60, 1.0f));
  EXPECT_TRUE(m.outcome.overflow);
  ASSERT_EQ(m.messages, std::vector<std::string>{kDivOverflowMessage});
  ASSERT_EQ(m.row.size(), static_cast<size_t>(kDivPieces));
  EXPECT_EQ(m.row[59], 1.0f);
  EXPECT_EQ(m.row[60], 101.0f);
  EXPECT_EQ(sum(m.row), 200.0f);
}

struct OverflowCase {
  const char* name;
  std::vector<float> lengths;
};

class SDivOverflow : public ::testing::TestWithParam<OverflowCase> {};

// A very thin layer next to a very thick one needs more pieces than a list or a
// row of the table holds: the message comes once, the outcome says overflow,
// nothing is written past the capacity and no length is lost.
TEST_P(SDivOverflow, IsReportedWithinCapacity) {
  const OverflowCase& c = GetParam();
  Divided d = divide(c.lengths);
  EXPECT_TRUE(d.outcome.overflow);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], kDivOverflowMessage);
  int total = 0;
  for (size_t i = 0; i < d.rows.size(); ++i) {
    total += static_cast<int>(d.rows[i].size());
    // The tolerance grows with the length to allow for float rounding: about 0.0001 for the thin
    // layers and 0.0011 for the length of 10.
    EXPECT_NEAR(sum(d.rows[i]), c.lengths[i], 1e-4 * (1 + c.lengths[i])) << "length " << i;
  }
  EXPECT_EQ(d.total, total);
}

// The start size is half the thin neighbour. For 0.0002 that is 0.0001, and each half of 0.45,
// 0.225, takes 67 growing pieces because 66 of them reach only 0.2211; two halves make the 134 of
// the second case.
INSTANTIATE_TEST_SUITE_P(Capacity, SDivOverflow,
                         ::testing::Values(
                             // The thick layer's list from a start size of 0.05 mm needs some 630 pieces.
                             OverflowCase{"ListOfThickLayer", {0.0f, 0.0001f, 10.0f, 0.0f}},
                             // Each list stays below 100 pieces (about 95), but merging them from both
                             // ends needs some 134.
                             OverflowCase{"RowOfMergedPieces", {0.0f, 0.0002f, 0.45f, 0.0002f, 0.0f}}),
                         [](const ::testing::TestParamInfo<OverflowCase>& i) { return std::string(i.param.name); });

// The zero in the middle keeps one piece of width 0, and the 0.02 after it is halved just like the
// one before: 1 + 2 + 1 + 2 + 1 = 7.
TEST(SDivZeroStart, AZeroLengthBetweenPositiveOnesEndsAndRestartsTheGrading) {
  Divided d = divide({0.0f, 0.02f, 0.0f, 0.02f, 0.0f});
  EXPECT_TRUE(d.outcome.zero_start);
  EXPECT_FALSE(d.outcome.overflow);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], "error (s_div)");
  ASSERT_EQ(d.rows.size(), 5u);
  EXPECT_EQ(d.rows[2], std::vector<float>{0.0f});
  ASSERT_EQ(d.rows[3].size(), 2u);
  EXPECT_FLOAT_EQ(d.rows[3][0], 0.01f);
  EXPECT_FLOAT_EQ(d.rows[3][1], 0.01f);
  EXPECT_EQ(d.total, 7);
}

TEST(SDivZeroStart, ANegativeLengthIsKeptAsOnePiece) {
  Divided d = divide({0.0f, 0.02f, -0.01f, 0.02f, 0.0f});
  EXPECT_TRUE(d.outcome.zero_start);
  ASSERT_EQ(d.rows[2].size(), 1u);
  EXPECT_FLOAT_EQ(d.rows[2][0], -0.01f);
}

// Only the table is too small here; counts has room for every length. The call must throw instead
// of writing a row past the last one.
TEST(SDivCapacity, MoreLengthsThanTheTableHoldsAreRefused) {
  Array2D<float> table;
  alloc_float_2D(kDivEntries, kDivPieces, table, "cxl");
  std::vector<float> w(kDivEntries + 1, 0.01f);
  std::vector<int32_t> counts(w.size());
  int total = 0;
  EXPECT_THROW(s_div(w.data(), static_cast<int>(w.size()), table, counts.data(), total, {}), std::invalid_argument);
}

}  // namespace
}  // namespace qz1
