// The DXF line reader: section search, token scan, snapping, merging, grid
// lines, limits and malformed input.
#include "dxf/dxf_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dxf/dxf_writer.h"
#include "support/files.h"
#include "text/sjis.h"

namespace qz1 {
namespace {

using test::dxf_of;
using test::Seg;

// The expected ends of a segment, without its layer.
struct Line4 {
  float x1, y1, x2, y2;
};

// Compares exactly, with no tolerance, because snapped values are reproducible floats. The layer
// is left out, so tests that care about it check it on their own.
bool operator==(const Line4& a, const DXFLINE& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::string describe(const DXFLINE& l) {
  return "(" + std::to_string(l.x1) + "," + std::to_string(l.y1) + ")-(" + std::to_string(l.x2) + "," +
         std::to_string(l.y2) + ")";
}

// Each test gets a new fixture and so an empty state. Within one test the state and the messages
// carry over from one read to the next, which DxfFailure relies on.
class DxfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
  }
  int read(const std::string& text) { return read_dxf(st, text); }
  // The grid lists have a fixed capacity. Only their first nx or ny entries belong to the drawing,
  // so the rest is cut off before comparing.
  std::vector<float> grid_x() const { return std::vector<float>(st.grid_x.begin(), st.grid_x.begin() + st.input.nx); }
  std::vector<float> grid_y() const { return std::vector<float>(st.grid_y.begin(), st.grid_y.begin() + st.input.ny); }

  ModelState st;
  std::vector<std::string> messages;
};

// ---- drawings that read ----

struct ReadCase {
  const char* name;
  std::vector<Seg> segs;
  std::vector<Line4> lines;  // the table after merging, in table order
  // The x values of the vertical segments, ascending and each listed once; grid_y does the same
  // with the y of the horizontal ones. A segment's far end adds nothing: a horizontal line that
  // reaches x = 150 brings no grid line there.
  std::vector<float> grid_x;
  std::vector<float> grid_y;
};

class DxfReadCase : public DxfReader, public ::testing::WithParamInterface<ReadCase> {};

// A segment drawn backwards is expected with its smaller end first: 100,50 to 0,50 comes out as
// 0,50 to 100,50. The table keeps the order in which the lines first appeared, while the grid
// lists are sorted, so verticals at 100, 0 and 40 give 0, 40, 100.
TEST_P(DxfReadCase, GivesTheMergedSegmentsAndGridLines) {
  const ReadCase& c = GetParam();
  ASSERT_EQ(read(dxf_of(c.segs)), 0);
  EXPECT_TRUE(messages.empty()) << messages.front();
  // The count and the table size are kept separately and have to agree. Both are asserted before
  // the loop, which would otherwise index past a short table.
  ASSERT_EQ(st.line_count, static_cast<int>(c.lines.size()));
  ASSERT_EQ(st.line_table.size(), c.lines.size());
  for (size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_TRUE(c.lines[i] == st.line_table[i]) << "segment " << i << " is " << describe(st.line_table[i]);
  EXPECT_EQ(grid_x(), c.grid_x);
  EXPECT_EQ(grid_y(), c.grid_y);
}

const ReadCase kReadCases[] = {
    {"rectangle_split_by_one_line",
     {{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}, {40, 0, 40, 50}},
     {{0, 0, 100, 0}, {100, 0, 100, 50}, {0, 50, 100, 50}, {0, 0, 0, 50}, {40, 0, 40, 50}},
     {0, 40, 100},
     {0, 50}},
    {"touching_pieces_join",
     {{0, 0, 0, 50}, {0, 50, 0, 100}, {0, 0, 10, 0}},
     {{0, 0, 0, 100}, {0, 0, 10, 0}},
     {0},
     {0}},
    {"pieces_with_a_gap_stay_apart",
     {{0, 0, 0, 40}, {0, 60, 0, 100}, {0, 0, 10, 0}},
     {{0, 0, 0, 40}, {0, 60, 0, 100}, {0, 0, 10, 0}},
     {0},
     {0}},
    {"overlapping_pieces_in_reverse_join",
     {{0, 0, 0, 60}, {0, 100, 0, 40}, {0, 0, 10, 0}},
     {{0, 0, 0, 100}, {0, 0, 10, 0}},
     {0},
     {0}},
    // One pass in table order: the third piece joins the first, but the
    // second is not looked at again.
    {"merge_is_one_pass_in_table_order",
     {{5, 0, 5, 10}, {5, 20, 5, 30}, {5, 10, 5, 20}, {0, 0, 10, 0}},
     {{5, 0, 5, 20}, {5, 20, 5, 30}, {0, 0, 10, 0}},
     {5},
     {0}},
    {"horizontal_pieces_join_along_x",
     {{0, 7, 30, 7}, {30, 7, 60, 7}, {0, 0, 0, 7}},
     {{0, 7, 60, 7}, {0, 0, 0, 7}},
     {0},
     {7}},
    {"line_end_on_no_grid_line",
     {{0, 0, 0, 50}, {100, 0, 100, 50}, {0, 0, 150, 0}},
     {{0, 0, 0, 50}, {100, 0, 100, 50}, {0, 0, 150, 0}},
     {0, 100},
     {0}},
    // 99.996 and 100.0 snap to the same line and join; 99.99 snaps to 99.9.
    {"snapping_joins_near_coordinates",
     {{99.996, 0, 99.996, 10}, {100.0, 10, 100.0, 20}, {99.99, 0, 99.99, 20}, {0, 0, 120, 0}},
     {{100, 0, 100, 20}, {99.9f, 0, 99.9f, 20}, {0, 0, 120, 0}},
     {99.9f, 100},
     {0}},
    {"negative_coordinates_snap_towards_zero",
     {{-12.34, -5.55, -12.34, 3}, {-12.34, -5.55, 4, -5.55}, {-0.004, 0, -0.004, 2}},
     {{-12.3f, -5.5f, -12.3f, 3}, {-12.3f, -5.5f, 4, -5.5f}, {0, 0, 0, 2}},
     {-12.3f, 0},
     {-5.5f}},
    {"point_like_line_is_both_directions", {{7, 7, 7, 7}}, {{7, 7, 7, 7}}, {7}, {7}},
    {"point_on_a_line_joins_it", {{0, 0, 0, 10}, {0, 5, 0, 5}, {0, 0, 4, 0}}, {{0, 0, 0, 10}, {0, 0, 4, 0}}, {0}, {0}},
    // -1.1 snaps to exactly -1: a segment there is a segment like any other.
    {"segment_at_minus_one_is_kept",
     {{-1.1, 0, -1.1, 10}, {5, 0, 5, 10}, {-1.1, 0, 5, 0}, {-1.1, 10, 5, 10}},
     {{-1, 0, -1, 10}, {5, 0, 5, 10}, {-1, 0, 5, 0}, {-1, 10, 5, 10}},
     {-1, 5},
     {0, 10}},
};

INSTANTIATE_TEST_SUITE_P(Drawings, DxfReadCase, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// A slanted line is no failure: the reading returns 0 and the other lines stay.
TEST_F(DxfReader, SlantedLineIsReportedWithItsEndPointsAndDropped) {
  ASSERT_EQ(read(dxf_of({{0, 0, 0, 10}, {0.1, 0, 10.5, 20}, {0, 0, 10, 0}})), 0);
  // The coordinates are the 32-bit values read, in the general form; two
  // blanks stand between them, none before the first.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "斜めのラインがあります0.100000001490116  0  10.5  20");
  // The dropped line leaves no gap, so the third LINE of the file is entry 1 of the table.
  ASSERT_EQ(st.line_count, 2);
  EXPECT_TRUE((Line4{0, 0, 0, 10} == st.line_table[0]));
  EXPECT_TRUE((Line4{0, 0, 10, 0} == st.line_table[1]));
}

// The 26 letters are cut after T, the twentieth, and the result still ends in a NUL. A shorter
// name stays as it is.
TEST_F(DxfReader, LayerKeepsItsFirstTwentyBytes) {
  ASSERT_EQ(read(dxf_of({{0, 0, 0, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, {0, 0, 5, 0, "WALL"}})), 0);
  EXPECT_STREQ(st.line_table[0].layer, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(st.line_table[1].layer, "WALL");
}

TEST_F(DxfReader, CrLfFileReadsLikeLf) {
  // The two lines meet at the origin, so a stray CR left in a number or a marker would show as a
  // failed reading or a missing line.
  const std::string text = dxf_of({{0, 0, 0, 10}, {0, 0, 5, 0}});
  ASSERT_EQ(read(to_crlf(text)), 0);
  EXPECT_EQ(grid_x(), std::vector<float>({0}));
  EXPECT_EQ(grid_y(), std::vector<float>({0}));
  EXPECT_EQ(st.line_count, 2);
}

// ---- the section search by line pairs ----

struct SearchCase {
  const char* name;
  std::string head;  // what stands before the entities
  bool found;
};

class DxfSectionSearch : public DxfReader, public ::testing::WithParamInterface<SearchCase> {};

// Lines are taken two at a time and the marker counts only as the second of a pair, at its very
// start. With 97 letters before it, the first piece of 98 bytes takes the E as well, and the
// second begins with NTITIES.
TEST_P(DxfSectionSearch, FindsEntitiesOnlyAsTheValueLineOfAPair) {
  const SearchCase& c = GetParam();
  // What follows the head is complete and the same in each case, so the head alone decides the
  // result.
  const std::string text = c.head + test::line_entities({{0, 0, 0, 10}, {0, 0, 5, 0}}) + "  0\nENDSEC\n  0\nEOF\n";
  if (c.found) {
    EXPECT_EQ(read(text), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(st.line_count, 2);
  } else {
    EXPECT_EQ(read(text), kDxfFailed);
    // The message stands bare here, without the text about lines and sections that a broken frame
    // adds to it.
    EXPECT_EQ(messages, std::vector<std::string>({kDxfInvalidMessage}));
  }
}

const SearchCase kSearchCases[] = {
    {"after_a_header_section",
     "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n", true},
    {"with_text_after_the_name", "  0\nSECTION\n  2\nENTITIESXYZ\n", true},
    {"as_a_group_code_line", "ENTITIES\n  0\n", false},
    {"indented", "  0\nSECTION\n  2\n  ENTITIES\n", false},
    // A line of more than 98 bytes is read in pieces: the marker after 98
    // bytes is the second read of the pair.
    {"after_a_98_byte_piece", std::string(98, 'a') + "ENTITIES\n", true},
    {"after_a_97_byte_piece", std::string(97, 'a') + "ENTITIES\n", false},
};

INSTANTIATE_TEST_SUITE_P(Files, DxfSectionSearch, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& i) { return std::string(i.param.name); });

// ---- the token scan ----

TEST_F(DxfReader, ValuesWithBlanks) {
  // A layer name with a blank on a line of its own is kept whole; the words
  // of another value with blanks (the text's) stand where a group code is
  // expected and are passed over.
  const std::string text =
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nMy Layer\n 10\n0\n 20\n0\n 11\n0\n 21\n10\n"
      "  0\nTEXT\n  1\nA wall  section\n 10\n3\n  0\nLINE\n  8\nB\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(read(text), 0);
  // The text itself is passed over, and said so.
  EXPECT_EQ(messages, std::vector<std::string>({"読み込めない図形を無視しました：TEXT 1"}));
  // Two lines show that the scan found its way back to the group codes after the words of the
  // text.
  ASSERT_EQ(st.line_count, 2);
  EXPECT_STREQ(st.line_table[0].layer, "My Layer");
  EXPECT_TRUE((Line4{0, 0, 0, 10} == st.line_table[0]));
  EXPECT_TRUE((Line4{0, 0, 5, 0} == st.line_table[1]));
}

// LINE starts an entity only as the value of group 0. Were the layer name taken for one, the
// circle's centre would be read as the start of a segment.
TEST_F(DxfReader, LineValueOfAnotherGroupCodeStartsNoLine) {
  // A circle on a layer named LINE.
  const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n  8\nLINE\n 10\n50\n 20\n50\n 40\n3\n" +
                           test::line_entities({{0, 0, 0, 10}, {0, 0, 5, 0}}) + "  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(read(text), 0);
  // The circle is passed over, and said so.
  EXPECT_EQ(messages, std::vector<std::string>({"読み込めない図形を無視しました：CIRCLE 1"}));
  ASSERT_EQ(st.line_count, 2);
  EXPECT_TRUE((Line4{0, 0, 0, 10} == st.line_table[0]));
}

// The second LINE stands in a BLOCKS section, after the entities have ended, and is counted all
// the same.
TEST_F(DxfReader, ScanGoesOnAfterTheEndOfTheSection) {
  const std::string text = dxf_of({{0, 0, 0, 10}}) + "  0\nSECTION\n  2\nBLOCKS\n" +
                           test::line_entities({{0, 0, 5, 0}}) + "  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(read(text), 0);
  EXPECT_EQ(st.line_count, 2);
}

// ---- failures ----

struct FailCase {
  const char* name;
  std::string text;
  // The whole message, not just its beginning, since the list is compared for equality.
  const char* message;
};

class DxfFailure : public DxfReader, public ::testing::WithParamInterface<FailCase> {};

// A failed reading has to leave the state as the last good one made it. So the test reads a good
// drawing first, reads the bad text into the same state, and compares.
TEST_P(DxfFailure, ShowsOneMessageAndKeepsThePreviousDrawing) {
  const FailCase& c = GetParam();
  // Three lines that cannot merge, giving the values 0 and 3 in x and 0 in y. This reading must
  // show nothing, because the list checked below is expected to hold the failure's message alone.
  ASSERT_EQ(read(dxf_of({{0, 0, 0, 10}, {3, 0, 3, 10}, {0, 0, 3, 0}})), 0);
  // These are copies, not references; the second reading could otherwise change both sides of the
  // comparison.
  const std::vector<DXFLINE> lines = st.line_table;
  const auto gx = st.grid_x;
  const auto gy = st.grid_y;
  const int nx = st.input.nx, ny = st.input.ny;

  EXPECT_EQ(read(c.text), kDxfFailed);
  EXPECT_EQ(messages, std::vector<std::string>({c.message}));
  ASSERT_EQ(st.line_table.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(st.line_table[i].x1, lines[i].x1);
    EXPECT_EQ(st.line_table[i].y2, lines[i].y2);
  }
  EXPECT_EQ(st.line_count, 3);
  // Compares the whole list, including the entries beyond nx.
  EXPECT_EQ(st.grid_x, gx);
  EXPECT_EQ(st.grid_y, gy);
  EXPECT_EQ(st.input.nx, nx);
  EXPECT_EQ(st.input.ny, ny);
}

std::string head() {
  return "  0\nSECTION\n  2\nENTITIES\n";
}

// n vertical segments at x = 0 .. n - 1 and one horizontal along them.
std::vector<Seg> comb(int n) {
  std::vector<Seg> s;
  // No two of these merge, so a comb of n makes n + 1 segments with n distinct x values. comb(499)
  // therefore just fits both limits, and comb(501) breaks them.
  for (int i = 0; i < n; ++i) s.push_back({static_cast<double>(i), 0, static_cast<double>(i), 10});
  s.push_back({0, 0, static_cast<double>(n - 1), 0});
  return s;
}

// Several cases with a bad coordinate also lack ENDSEC and EOF, yet expect the bare message: the
// fault in the entity is told before the unfinished frame. Where the bad value is an x, as with
// inf, 1e39 and 3e8, both ends carry it, so the line cannot be passed over as a slanted one.
std::vector<FailCase> fail_cases() {
  std::vector<FailCase> c = {
      {"empty_file", "", kDxfInvalidMessage},
      {"no_entities_section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n", kDxfInvalidMessage},
      {"ends_after_an_odd_line", "  0\nSECTION\n  2\nHEADER\n  0\n", kDxfInvalidMessage},
      // A file cut inside an entity is told where it ends.
      {"ends_inside_a_line", head() + "  0\nLINE\n  8\nA\n 10\n1\n 20\n",
       "不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、11 "
       "行目でファイルが終わっています。"},
      {"ends_after_a_group_code", head() + "  0\nLINE\n  8\nA\n 10\n1\n 20\n2\n 11\n",
       "不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、13 "
       "行目でファイルが終わっています。"},
      {"line_cut_short_by_the_next_entity",
       head() + "  0\nLINE\n  8\nA\n 10\n1\n 20\n2\n  0\nLINE\n  8\nA\n 10\n1\n 20\n2\n 11\n1\n 21\n5\n",
       kDxfInvalidMessage},
      {"coordinate_not_a_number", head() + "  0\nLINE\n  8\nA\n 10\nabc\n 20\n0\n 11\n0\n 21\n1\n", kDxfInvalidMessage},
      {"coordinate_with_trailing_text", head() + "  0\nLINE\n  8\nA\n 10\n1.5mm\n 20\n0\n 11\n0\n 21\n1\n",
       kDxfInvalidMessage},
      {"coordinate_nan", head() + "  0\nLINE\n  8\nA\n 10\nnan\n 20\n0\n 11\nnan\n 21\n1\n", kDxfInvalidMessage},
      {"coordinate_infinite", head() + "  0\nLINE\n  8\nA\n 10\ninf\n 20\n0\n 11\ninf\n 21\n1\n", kDxfInvalidMessage},
      {"coordinate_beyond_float", head() + "  0\nLINE\n  8\nA\n 10\n1e39\n 20\n0\n 11\n1e39\n 21\n1\n",
       kDxfInvalidMessage},
      {"coordinate_beyond_snapping",
       head() + "  0\nLINE\n  8\nA\n 10\n3e8\n 20\n0\n 11\n3e8\n 21\n1\n  0\nENDSEC\n  0\nEOF\n", kDxfInvalidMessage},
      // The 501st segment brings the 501st x value: the coordinate limit is
      // checked before the segment is counted.
      {"new_x_of_the_501st_segment_reported_first", dxf_of(comb(501)), kDxfTooManyNodesMessage},
  };
  // 251 horizontal segments with their own end points: 502 distinct x values
  // although no vertical segment lies there.
  std::vector<Seg> h;
  // The first 250 segments use up the x values 0 to 499. The last one starts at x = 500 and so
  // brings the 501st. Ends that give no grid line therefore count towards the limit too.
  for (int i = 0; i < 251; ++i)
    h.push_back(
        {static_cast<double>(2 * i), static_cast<double>(i), static_cast<double>(2 * i + 1), static_cast<double>(i)});
  c.push_back({"too_many_x_values_from_line_ends", dxf_of(h), kDxfTooManyNodesMessage});
  // 501 horizontal lines at distinct y.
  std::vector<Seg> v;
  // The x values are just 0 and 10, so it is y that passes the limit.
  for (int i = 0; i < 501; ++i) v.push_back({0, static_cast<double>(i), 10, static_cast<double>(i)});
  c.push_back({"too_many_y_values", dxf_of(v), kDxfTooManyNodesMessage});
  // 500 segments but only 250 distinct x: the segment limit alone.
  std::vector<Seg> g;
  // Besides the 250 x values there are six in y: 0, 10, 20, 30, 40 and 50. Both stay far below the
  // coordinate limit, and the gaps of 10 between the rows keep the pieces from merging.
  for (int i = 0; i < 501; ++i)
    g.push_back({static_cast<double>(i % 250), static_cast<double>(20 * (i / 250)), static_cast<double>(i % 250),
                 static_cast<double>(20 * (i / 250) + 10)});
  c.push_back({"too_many_lines_with_few_coordinates", dxf_of(g), kDxfTooManyLinesMessage});
  return c;
}

INSTANTIATE_TEST_SUITE_P(Files, DxfFailure, ::testing::ValuesIn(fail_cases()),
                         [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// The counterpart of the failing cases: 499 verticals and the line along them make exactly 500
// segments, which must still read without a message.
TEST_F(DxfReader, FiveHundredSegmentsAreTheMost) {
  ASSERT_EQ(read(dxf_of(comb(499))), 0);
  EXPECT_EQ(st.line_count, 500);
  EXPECT_EQ(st.input.nx, 499);
  EXPECT_EQ(st.input.ny, 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DxfReader, FiveHundredDistinctCoordinatesAreTheMost) {
  // 500 distinct x values, all on vertical segments, in 500 segments.
  std::vector<Seg> s;
  for (int i = 0; i < 499; ++i) s.push_back({static_cast<double>(i), 0, static_cast<double>(i), 10});
  // A point counts as vertical and horizontal at once. It brings the 500th x value, and it
  // supplies the grid line y = 0, without needing a further segment.
  s.push_back({499, 0, 499, 0});
  ASSERT_EQ(read(dxf_of(s)), 0);
  EXPECT_EQ(st.input.nx, 500);
  EXPECT_EQ(st.grid_x[499], 499.0f);
}

// ---- any bytes: a result or a message ----

// What every successful reading guarantees.
void expect_sound_drawing(const ModelState& st) {
  // An ASSERT in this helper ends the helper, not the test that called it, so a caller's loop runs
  // on after a failure.
  ASSERT_LE(st.line_count, kDxfLineLimit);
  ASSERT_EQ(st.line_count, static_cast<int>(st.line_table.size()));
  ASSERT_GE(st.input.nx, 0);
  ASSERT_LE(st.input.nx, kGridCapacity);
  ASSERT_GE(st.input.ny, 0);
  ASSERT_LE(st.input.ny, kGridCapacity);
  // Strictly ascending, so this rules out duplicates as well as wrong order. Lists of no or one
  // entry pass without a comparison.
  for (int i = 1; i < st.input.nx; ++i) ASSERT_LT(st.grid_x[i - 1], st.grid_x[i]);
  for (int i = 1; i < st.input.ny; ++i) ASSERT_LT(st.grid_y[i - 1], st.grid_y[i]);
  for (const DXFLINE& l : st.line_table) {
    // Slanted lines never reach the table. A point satisfies both halves.
    ASSERT_TRUE(l.x1 == l.x2 || l.y1 == l.y2);
    // Merging compares ranges, so the ends are kept with the smaller first. A NaN would also fail
    // here, as it compares false with anything.
    ASSERT_LE(l.x1, l.x2);
    ASSERT_LE(l.y1, l.y2);
    ASSERT_TRUE(std::isfinite(l.x1) && std::isfinite(l.y2));
  }
}

// A cut may fall anywhere, so the test does not say which prefixes must read. It asks that a
// reading either gives a sound drawing or fails with exactly one message.
TEST_F(DxfReader, EveryTruncationGivesAResultOrAMessage) {
  const std::string full = test::layout_dxf_file(test::t_junction_layout());
  for (size_t n = 0; n <= full.size(); ++n) {
    // A new state for each prefix, so that nothing from a longer or shorter one can hide a fault.
    ModelState s;
    int shown = 0;
    s.cb.message = [&](const std::string&) { ++shown; };
    const int r = read_dxf(s, full.substr(0, n));
    SCOPED_TRACE("first " + std::to_string(n) + " bytes");
    if (r == 0) {
      expect_sound_drawing(s);
    } else {
      ASSERT_EQ(r, kDxfFailed);
      ASSERT_EQ(shown, 1);
    }
  }
}

// Three kinds of input take turns, 200 rounds each: raw bytes, which mostly test the section
// search, words after a proper head, which reach the token scan, and a valid file with some
// damage.
TEST_F(DxfReader, RandomBytesAndDamagedFilesGiveAResultOrAMessage) {
  const std::string valid = test::layout_dxf_file(test::plain_wall_layout());
  const std::vector<std::string> words = {"0", "8",    "10", "20",  "11",  "21", "LINE", "ENTITIES", "SECTION", "\n",
                                          " ", "\r\n", "-",  "1e9", "nan", ".",  "5",    "\t",       "EOF",     "x"};
  // The seed is fixed, so a failing round can be run again with the same bytes.
  std::mt19937 rng(20240611u);
  for (int round = 0; round < 600; ++round) {
    std::string bytes;
    switch (round % 3) {
      case 0: {  // raw random bytes
        const size_t len = rng() % 400;
        // NUL bytes occur as well. The string keeps its length regardless, so they reach the
        // reader.
        for (size_t i = 0; i < len; ++i) bytes.push_back(static_cast<char>(rng() & 0xFF));
        break;
      }
      case 1: {  // the header of a drawing, then random words
        // With the head in place the section is found, and the random words get as far as the
        // scan.
        bytes = head();
        const size_t len = rng() % 200;
        for (size_t i = 0; i < len; ++i) bytes += words[rng() % words.size()] + ((rng() & 1) ? "\n" : " ");
        break;
      }
      default: {  // a valid file with bytes changed, removed or doubled
        bytes = valid;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // Removing bytes can empty the text, and the remainder by its size below needs at least
        // one byte.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
          const size_t at = rng() % bytes.size();
          switch (rng() % 3) {
            case 0:
              bytes[at] = static_cast<char>(rng() & 0xFF);
              break;
            case 1:
              // Up to 20 bytes; erase stops at the end of the text by itself.
              bytes.erase(at, 1 + rng() % 20);
              break;
            default:
              // Puts a copy of up to 40 bytes in front of the original, which can double a group
              // or split a number.
              bytes.insert(at, bytes.substr(at, 1 + rng() % 40));
              break;
          }
        }
        break;
      }
    }
    ModelState s;
    int failures_shown = 0;  // messages other than a slanted line or a note
    int notes_shown = 0;     // what a successful reading adds at its end
    // Sorts the messages by how they begin. Slanted lines are counted as neither kind, because one
    // may be reported before the reading succeeds or fails.
    s.cb.message = [&](const std::string& m) {
      if (m.rfind(kDxfIgnoredNote, 0) == 0 || m.rfind(kDxfUnitsNote, 0) == 0 || m.rfind(kDxfExtentNote, 0) == 0)
        ++notes_shown;
      else if (m.rfind(kDxfSlantedMessage, 0) != 0)
        ++failures_shown;
    };
    SCOPED_TRACE("round " + std::to_string(round));
    const int r = read_dxf(s, bytes);
    if (r == 0) {
      expect_sound_drawing(s);
      ASSERT_EQ(failures_shown, 0);
    } else {
      ASSERT_EQ(r, kDxfFailed);
      ASSERT_EQ(failures_shown, 1);
      // The notes belong to the end of a successful reading, so a failed one must not show them.
      ASSERT_EQ(notes_shown, 0);
    }
  }
}

// ---- the building blocks ----

// The snapped value is a whole number of tenths, multiplied back by 0.1 in
// 32-bit floats (so 129 tenths is 12.900001f, one step above 12.9f).
struct SnapCase {
  const char* name;
  float in;
  // Held as a whole number, so that the expected float comes from the same multiplication as the
  // snapped one and can be compared exactly.
  int tenths;
};

class SnapCoord : public ::testing::TestWithParam<SnapCase> {};

// The cut is not to the nearest tenth: 99.99 lies closer to 100 but gives 999 tenths, and only a
// value as near as 99.996 is lifted to 1000. Negative values move towards zero.
TEST_P(SnapCoord, CutsToATenth) {
  EXPECT_EQ(snap_coord(GetParam().in), static_cast<float>(GetParam().tenths) * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SnapCoord,
    ::testing::Values(SnapCase{"just_below_a_tenth_goes_up", 99.996f, 1000},
                      SnapCase{"further_below_goes_down", 99.99f, 999}, SnapCase{"thirteen_up", 12.996f, 130},
                      SnapCase{"thirteen_down", 12.99f, 129}, SnapCase{"negative_towards_zero", -12.34f, -123},
                      SnapCase{"minus_one_one", -1.1f, -10},
                      SnapCase{"minus_one_itself_to_minus_point_nine", -1.0f, -9},
                      SnapCase{"small_negative_to_zero", -0.004f, 0}, SnapCase{"whole_number", 1110.0f, 11100}),
    [](const ::testing::TestParamInfo<SnapCase>& i) { return std::string(i.param.name); });

TEST(SnapCoordValue, WholeTenthsComeOutExact) {
  // The values the drawings use most are exact floats after snapping.
  EXPECT_EQ(snap_coord(100.0f), 100.0f);
  EXPECT_EQ(snap_coord(99.996f), 100.0f);
  EXPECT_EQ(snap_coord(112.5f), 112.5f);
  // Snapping is not stable when repeated: -1.1 gives -1.0, but -1.0 itself gives -0.9. Passing a
  // value through twice can therefore move it by another tenth.
  EXPECT_EQ(snap_coord(-1.1f), -1.0f);
  EXPECT_EQ(snap_coord(12.99f), 12.900001f);
}

// The value is counted in tenths, which have to fit a 32-bit integer. 1e8 makes 1e9 tenths and
// fits; 2.2e8 makes 2.2e9 and is beyond 2147483647.
TEST(SnapRange, RefusesWhatDoesNotCutToAnInteger) {
  EXPECT_TRUE(snap_in_range(1e8f));
  EXPECT_TRUE(snap_in_range(-1e8f));
  EXPECT_FALSE(snap_in_range(2.2e8f));
  EXPECT_FALSE(snap_in_range(-2.2e8f));
  EXPECT_FALSE(snap_in_range(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(snap_in_range(std::numeric_limits<float>::infinity()));
}

TEST(AddCoord, KeepsDistinctValuesUpToTheLimit) {
  ModelState st;
  std::vector<std::string> shown;
  st.cb.message = [&](const std::string& m) { shown.push_back(m); };
  // The list starts out full of zeros, yet the first value added is 0 and has to count as new. So
  // only the first count entries may be searched, not the whole list.
  std::array<float, kGridCapacity> list{};
  int count = 0;
  for (int i = 0; i < kDxfCoordLimit; ++i) ASSERT_EQ(add_coord(list, static_cast<float>(i), count, st.cb), 0);
  // A full list still accepts a value it holds, so the search has to come before the check of the
  // limit.
  EXPECT_EQ(add_coord(list, 7.0f, count, st.cb), 0);  // already there
  EXPECT_EQ(count, kDxfCoordLimit);
  EXPECT_TRUE(shown.empty());
  // A new value on a full list is refused with a message, and the count stays where it was.
  EXPECT_EQ(add_coord(list, 1000.0f, count, st.cb), -1);
  EXPECT_EQ(count, kDxfCoordLimit);
  EXPECT_EQ(shown, std::vector<std::string>({kDxfTooManyNodesMessage}));
}

TEST(SortCoords, SortsAscending) {
  std::vector<float> v = {5, -1, 3, 3.5f, 0, -7};
  // Takes a pointer and a count rather than a container, so the used part of a longer list can be
  // sorted alone.
  sort_coords(v.data(), static_cast<int>(v.size()));
  EXPECT_EQ(v, std::vector<float>({-7, -1, 0, 3, 3.5f, 5}));
}

// ---- diagnostic output ----

TEST(DxfDiagnostics, MemoLinesAndDebugLines) {
  ModelState st;
  // One vertical and one horizontal line, so the output further down has a single grid line in
  // each direction.
  ASSERT_EQ(read_dxf(st, dxf_of({{1.5, 0, 1.5, 20, "A"}, {0, 0, 12.5, 0, "壁"}})), 0);
  // The layer "壁" is written as UTF-8 bytes here; as Shift-JIS bytes they do
  // not convert, so the bytes beyond ASCII show as '?'.
  EXPECT_EQ(dxf_memo_lines(st), std::vector<std::string>({"0  A  1.5  0  1.5  20", "1  ???  0  0  12.5  0"}));

  // From here on the entry holds the name as Shift-JIS bytes, the form dxf_memo_lines converts.
  // The three UTF-8 bytes gave three question marks above; the two bytes written now come out as
  // the character.
  st.line_table[1].layer[0] = '\0';
  std::string sjis_name = utf8_to_sjis("壁");
  // Bounded by the size of the field, so a longer name would be cut and still end in a NUL.
  std::snprintf(st.line_table[1].layer, sizeof st.line_table[1].layer, "%s", sjis_name.c_str());
  EXPECT_EQ(dxf_memo_lines(st)[1], "1  壁  0  0  12.5  0");

  test::TempDir dir;
  const std::string path = dir.file("debug.out");
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  write_dxf_debug(st, f);
  // Closing flushes what is buffered, so it has to come before the file is read back.
  std::fclose(f);
  // The segments come first, in columns of seven characters with two decimals. The x grid lines
  // follow, then the y grid lines, each with an index that starts again at 0, and with five
  // decimals.
  EXPECT_EQ(test::read_bytes(path),
            "   1.50   0.00   1.50  20.00\n"
            "   0.00   0.00  12.50   0.00\n"
            "    0    1.50000\n"
            "    0    0.00000\n");
}

}  // namespace
}  // namespace qz1
