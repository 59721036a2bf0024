// The DXF reader beyond LINE: polylines, blocks placed by INSERT, the
// entities it passes over, binary files, and the refusals that leave the
// previous drawing alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dxf/dxf_read.h"
#include "dxf/dxf_writer.h"
#include "dxf/kept_drawing.h"

namespace qz1 {
namespace {

using test::Block;
using test::Insert;
using test::Poly;
using test::Seg;

// A segment with its layer, as the table holds it.
struct Line5 {
  // Both ends are given with the smaller coordinate first, as the reader stores them: a side drawn
  // from (300, 150) to (200, 150) is expected as 200, 150, 300, 150.
  float x1, y1, x2, y2;
  std::string layer;
};

// Compares the floats exactly, with no tolerance, so a transformed coordinate must land on the
// very value expected. The layer is compared as text because the left side is a std::string.
bool same(const Line5& a, const DXFLINE& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.layer == b.layer;
}

// Used for failure messages. std::to_string prints six decimals, so two lines that same() tells
// apart by less than that can look alike here.
std::string describe(const DXFLINE& l) {
  return std::string(l.layer) + " (" + std::to_string(l.x1) + "," + std::to_string(l.y1) + ")-(" +
         std::to_string(l.x2) + "," + std::to_string(l.y2) + ")";
}

// gtest builds a new fixture for each test, so a drawing read in one test cannot reach the next.
// Within one test, st and messages carry over from one read to the following one.
class DxfEntities : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds this, so it may be called only while the fixture lives. Messages are
    // appended and not cleared between reads, which lets a test check the wording, the number and
    // the order of all of them together.
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
  }
  // Reads with the default options and hands back the reader's result: 0 when st took the drawing,
  // kDxfFailed when the file was refused.
  int read(const std::string& text) { return read_dxf(st, text); }
  // The state's array is longer than the grid in use; nx says how many entries count. Comparing
  // only those keeps the unused tail out of the expectation.
  std::vector<float> grid_x() const { return std::vector<float>(st.grid_x.begin(), st.grid_x.begin() + st.input.nx); }
  std::vector<float> grid_y() const { return std::vector<float>(st.grid_y.begin(), st.grid_y.begin() + st.input.ny); }
  // Order matters: want[i] is held against table entry i. The count is kept twice, in line_count
  // and in the table's own size, and both must agree before the loop may index the table. A failed
  // ASSERT leaves this helper only; the calling test goes on.
  void expect_lines(const std::vector<Line5>& want) {
    ASSERT_EQ(st.line_count, static_cast<int>(want.size()));
    ASSERT_EQ(st.line_table.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE(same(want[i], st.line_table[i])) << "segment " << i << " is " << describe(st.line_table[i]);
  }

  ModelState st;
  std::vector<std::string> messages;
};

// ---- one drawing written in every way ----

// A rectangle 100 × 50 at (200, 100) on layer FRAME, split at x = 240 by a
// line on layer WALL.
const std::vector<Line5> kRectLines = {
    {200, 100, 300, 100, "FRAME"}, {300, 100, 300, 150, "FRAME"}, {200, 150, 300, 150, "FRAME"},
    {200, 100, 200, 150, "FRAME"}, {240, 100, 240, 150, "WALL"},
};

// The corners run from (x0, y0) along the bottom, up the right side and back along the top; the
// left side comes from the closed flag. This order gives the sides in the order of kRectLines:
// bottom, right, top, left.
Poly frame_poly(double x0, double y0, double w, double h, const std::string& layer) {
  return Poly{{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true, layer};
}

struct SameDrawingCase {
  // Becomes the last part of the test's name, so it must be unique in its suite and hold only
  // letters, digits and underscores.
  const char* name;
  std::string file;
};

// Each file must come out as kRectLines in the same order, so every case gives the frame first and
// the wall last. A new case has to keep that order, even if its geometry is right.
std::vector<SameDrawingCase> same_drawing_cases() {
  using test::drawing_file;
  // Serves the last case, where the wall is a plain LINE after the mirrored polyline. The
  // extrusion groups stand before it and belong to the polyline, so x = 240 is not mirrored.
  const std::string wall_line = test::line_entities({{240, 100, 240, 150, "WALL"}});
  std::vector<SameDrawingCase> c;
  // The third and fourth sides are drawn right to left and top to bottom on purpose: the reader
  // has to turn their ends round to match the table.
  c.push_back({"lines", test::dxf_of({{200, 100, 300, 100, "FRAME"},
                                      {300, 100, 300, 150, "FRAME"},
                                      {300, 150, 200, 150, "FRAME"},
                                      {200, 150, 200, 100, "FRAME"},
                                      {240, 100, 240, 150, "WALL"}})});
  // Four vertices give three sides; the closed flag adds the fourth, from (200, 150) back to (200,
  // 100). The wall is an open polyline of two vertices, so it gives one line.
  c.push_back(
      {"closed_lwpolyline", drawing_file(test::lwpolyline_entity(frame_poly(200, 100, 100, 50, "FRAME")) +
                                         test::lwpolyline_entity(Poly{{{240, 100}, {240, 150}}, false, "WALL"}))});
  c.push_back(
      {"polyline_with_vertices", drawing_file(test::polyline_entity(frame_poly(200, 100, 100, 50, "FRAME")) +
                                              test::polyline_entity(Poly{{{240, 100}, {240, 150}}, false, "WALL"}))});
  // The frame on layer 0 in the block takes the INSERT's layer; the wall
  // keeps its own.
  const std::string block_at_origin =
      test::lwpolyline_entity(frame_poly(0, 0, 100, 50, "0")) + test::line_entities({{40, 0, 40, 50, "WALL"}});
  // A pure shift by (200, 100): the block's corner (100, 50) lands on (300, 150), and its wall at
  // x = 40 on x = 240.
  c.push_back({"insert_moved", drawing_file(test::insert_entity(Insert{"R", 200, 100, 1, 1, 0, "FRAME"}),
                                            test::blocks_section({Block{"R", 0, 0, block_at_origin}}))});
  // Half size about the base point (5, 5), scaled by 2.
  const std::string half =
      test::polyline_entity(frame_poly(5, 5, 50, 25, "0")) + test::line_entities({{25, 5, 25, 30, "WALL"}});
  // The base point is taken off before scaling and the insertion point added after. For the corner
  // (55, 30): minus (5, 5) is (50, 25), doubled is (100, 50), moved is (300, 150). The wall at x =
  // 25 goes to 20, 40 and then 240.
  c.push_back({"insert_scaled_about_its_base_point",
               drawing_file(test::insert_entity(Insert{"HALF", 200, 100, 2, 2, 0, "FRAME"}),
                            test::blocks_section({Block{"HALF", 5, 5, half}}))});
  // Drawn turned by -90°: (x, y) becomes (-y, x) when inserted at 90°.
  const std::string turned = test::lwpolyline_entity(Poly{{{0, 0}, {0, -100}, {50, -100}, {50, 0}}, true, "0"}) +
                             test::line_entities({{0, -40, 50, -40, "WALL"}});
  // The corner (50, -100) turns into (100, 50) and moves to (300, 150); the wall at y = -40
  // becomes the vertical at x = 240. The turn must be exact, since a small remainder would make a
  // side slanted or miss the exact comparison.
  c.push_back({"insert_rotated_90", drawing_file(test::insert_entity(Insert{"TURNED", 200, 100, 1, 1, 90, "FRAME"}),
                                                 test::blocks_section({Block{"TURNED", 0, 0, turned}}))});
  // Two levels: the outer block places R on layer 0, so R's layer-0 frame
  // goes up to the outer INSERT's layer.
  c.push_back({"nested_insert",
               drawing_file(test::insert_entity(Insert{"OUTER", 100, 100, 1, 1, 0, "FRAME"}),
                            test::blocks_section({Block{"R", 0, 0, block_at_origin},
                                                  Block{"OUTER", 0, 0, test::insert_entity(Insert{"R", 100, 0})}}))});
  // The block defined after the entities that place it.
  c.push_back(
      {"blocks_after_entities", test::drawing_file(test::insert_entity(Insert{"R", 200, 100, 1, 1, 0, "FRAME"})) +
                                    test::blocks_section({Block{"R", 0, 0, block_at_origin}})});
  // A polyline seen from below (extrusion -Z) has its x mirrored.
  c.push_back(
      {"lwpolyline_seen_from_below",
       drawing_file(test::lwpolyline_entity(Poly{{{-200, 100}, {-300, 100}, {-300, 150}, {-200, 150}}, true, "FRAME"}) +
                    test::group(210, "0") + test::group(220, "0") + test::group(230, "-1") + wall_line)});
  return c;
}

// DxfEntities is already a gtest fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SameDrawing : public DxfEntities, public ::testing::WithParamInterface<SameDrawingCase> {};

TEST_P(SameDrawing, GivesTheSameSegmentsAndGrid) {
  ASSERT_EQ(read(GetParam().file), 0);
  // gtest evaluates the streamed part only on failure, that is when messages is not empty, so
  // front() is never called on an empty vector.
  EXPECT_TRUE(messages.empty()) << messages.front();
  std::vector<Line5> want = kRectLines;
  expect_lines(want);
  // x = 240 is a grid line because the wall is a vertical line there. The wall adds no y, as its
  // ends lie on the top and bottom sides.
  EXPECT_EQ(grid_x(), std::vector<float>({200, 240, 300}));
  EXPECT_EQ(grid_y(), std::vector<float>({100, 150}));
}

INSTANTIATE_TEST_SUITE_P(Files, SameDrawing, ::testing::ValuesIn(same_drawing_cases()),
                         [](const ::testing::TestParamInfo<SameDrawingCase>& i) { return std::string(i.param.name); });

// ---- polylines ----

struct OpenClosedCase {
  const char* name;
  // Chooses the way the same vertices are written: true for one LWPOLYLINE entity, false for a
  // POLYLINE followed by its vertices.
  bool lw;
  bool closed;
};

class OpenOrClosed : public DxfEntities, public ::testing::WithParamInterface<OpenClosedCase> {};

TEST_P(OpenOrClosed, OnlyAClosedPolylineGetsItsLastSide) {
  const OpenClosedCase& c = GetParam();
  // Left open, the vertices draw three sides of a rectangle with the left one missing; closing it
  // adds just that side.
  const Poly u = {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, c.closed, "A"};
  ASSERT_EQ(read(test::drawing_file(c.lw ? test::lwpolyline_entity(u) : test::polyline_entity(u))), 0);
  EXPECT_TRUE(messages.empty());
  std::vector<Line5> want = {{0, 0, 100, 0, "A"}, {100, 0, 100, 50, "A"}, {0, 50, 100, 50, "A"}};
  if (c.closed) want.push_back({0, 0, 0, 50, "A"});
  expect_lines(want);
  // x = 0 becomes a grid line only through a vertical line. In the open shape it is merely the end
  // of two horizontals, so 100 stands alone.
  EXPECT_EQ(grid_x(), c.closed ? std::vector<float>({0, 100}) : std::vector<float>({100}));
  EXPECT_EQ(grid_y(), std::vector<float>({0, 50}));
}

INSTANTIATE_TEST_SUITE_P(Polylines, OpenOrClosed,
                         ::testing::Values(OpenClosedCase{"lwpolyline_open", true, false},
                                           OpenClosedCase{"lwpolyline_closed", true, true},
                                           OpenClosedCase{"polyline_open", false, false},
                                           OpenClosedCase{"polyline_closed", false, true}),
                         [](const ::testing::TestParamInfo<OpenClosedCase>& i) { return std::string(i.param.name); });

TEST_F(DxfEntities, SlantedPieceOfAPolylineIsReportedAndDropped) {
  // The middle piece, from (10, 0) to (20, 10), is slanted. Dropping it must not lose the vertex
  // (20, 10), where the vertical piece after it starts.
  ASSERT_EQ(read(test::drawing_file(test::lwpolyline_entity(Poly{{{0, 0}, {10, 0}, {20, 10}, {20, 30}}, false, "A"}))),
            0);
  EXPECT_EQ(messages, std::vector<std::string>({"斜めのラインがあります10  0  20  10"}));
  expect_lines({{0, 0, 10, 0, "A"}, {20, 10, 20, 30, "A"}});
}

TEST_F(DxfEntities, RepeatedVertexMakesNoSegment) {
  // The piece between the two equal vertices has no length. It must be neither stored nor reported
  // as slanted, and the next piece still starts at (10, 0).
  ASSERT_EQ(read(test::drawing_file(test::lwpolyline_entity(Poly{{{0, 0}, {10, 0}, {10, 0}, {10, 5}}, false, "A"}))),
            0);
  EXPECT_TRUE(messages.empty());
  expect_lines({{0, 0, 10, 0, "A"}, {10, 0, 10, 5, "A"}});
}

TEST_F(DxfEntities, BulgeOnTheLastVertexOfAnOpenPolylineDrawsNoArc) {
  // The bulge belongs to the piece that starts at its vertex; after the last
  // vertex of an open polyline there is none.
  ASSERT_EQ(read(test::drawing_file(test::lwpolyline_entity(Poly{{{0, 0}, {10, 0}, {10, 5, 0.5}}, false, "A"}))), 0);
  EXPECT_TRUE(messages.empty());
  // Two pieces join the three vertices. Had the bulge counted, the read would have been refused as
  // in the bulge cases of refusal_cases.
  EXPECT_EQ(st.line_count, 2);
}

TEST_F(DxfEntities, PolylineMeshIsPassedOverLikeAnyUnreadEntity) {
  // Flag 16: a polygon mesh, a surface and not lines.
  const std::string mesh = test::group(0, "POLYLINE") + test::group(8, "A") + test::group(70, "16") +
                           test::group(0, "VERTEX") + test::group(10, "0") + test::group(20, "0") +
                           test::group(0, "VERTEX") + test::group(10, "5") + test::group(20, "0") +
                           test::group(0, "SEQEND");
  // The mesh's vertices would make a horizontal line from (0, 0) to (5, 0) if they were read as a
  // polyline; the count of 1 below shows that the LINE alone was kept.
  ASSERT_EQ(read(test::drawing_file(mesh + test::line_entities({{0, 0, 0, 10}}))), 0);
  // The mesh counts as one POLYLINE; the VERTEX and SEQEND entities that belong to it are not
  // counted on their own.
  EXPECT_EQ(messages, std::vector<std::string>({"読み込めない図形を無視しました：POLYLINE 1"}));
  EXPECT_EQ(st.line_count, 1);
}

// ---- blocks ----

TEST_F(DxfEntities, BlockPlacedTwiceGivesTwoCopies) {
  // On layer 0, so each copy takes the layer of its INSERT: P for the first, and 0 for the second,
  // which names no layer.
  const std::string block = test::line_entities({{0, 0, 0, 10, "0"}});
  const std::string text = test::drawing_file(test::insert_entity(Insert{"POST", 5, 0, 1, 1, 0, "P"}) +
                                                  test::insert_entity(Insert{"POST", 25, 40, 1, 3, 180}) +
                                                  test::line_entities({{5, 0, 25, 0, "BASE"}}),
                                              test::blocks_section({Block{"POST", 0, 0, block}}));
  ASSERT_EQ(read(text), 0);
  EXPECT_TRUE(messages.empty());
  // Stretched 3 times along y and turned by 180°: from (25, 40) down to 10.
  expect_lines({{5, 0, 5, 10, "P"}, {25, 10, 25, 40, "0"}, {5, 0, 25, 0, "BASE"}});
  // The half turn must leave both ends of the second post at exactly x = 25, or it would be a
  // slanted line and give no grid line.
  EXPECT_EQ(grid_x(), std::vector<float>({5, 25}));
}

TEST_F(DxfEntities, BlockNotPlacedIsNotDrawn) {
  // The unplaced block also holds a CIRCLE: were unplaced blocks searched, it would show up as a
  // message about an ignored entity.
  const std::string text = test::drawing_file(
      test::line_entities({{0, 0, 0, 10}}),
      test::blocks_section(
          {Block{"UNUSED", 0, 0, test::line_entities({{50, 0, 50, 10}}) + test::other_entity("CIRCLE")}}));
  ASSERT_EQ(read(text), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(st.line_count, 1);
}

// A chain of blocks B1 .. Bn, each placing the next, the last holding a line;
// the drawing places B1.
std::string chain(int n) {
  std::vector<Block> blocks;
  for (int i = 1; i <= n; ++i) {
    // Each block but the last places its successor 1 to the right. B1 itself is placed at 0, so a
    // chain of n blocks moves the line by n - 1.
    const std::string body =
        i < n ? test::insert_entity(Insert{"B" + std::to_string(i + 1), 1, 0}) : test::line_entities({{0, 0, 0, 10}});
    blocks.push_back(Block{"B" + std::to_string(i), 0, 0, body});
  }
  return test::drawing_file(test::insert_entity(Insert{"B1"}), test::blocks_section(blocks));
}

TEST_F(DxfEntities, SixteenLevelsOfBlocksAreRead) {
  // The deepest nesting that is accepted; the case seventeen_levels among the refusals holds the
  // other side of the limit.
  ASSERT_EQ(read(chain(16)), 0);
  EXPECT_TRUE(messages.empty());
  // Every level but the outermost moves the line by 1.
  expect_lines({{15, 0, 15, 10, "0"}});
}

TEST_F(DxfEntities, InfoKeepsTheSegmentsOfEveryLayerBeforeMerging) {
  // The WALL piece continues the FRAME piece on the same line: the table
  // folds it into the frame; the info keeps both with their layers.
  DxfReadInfo info;
  const std::string text = test::drawing_file(test::lwpolyline_entity(Poly{{{0, 0}, {0, 10}}, false, "FRAME"}) +
                                              test::line_entities({{0, 10, 0, 20, "WALL"}}));
  // The info is filled by the same call that fills the table, so both results come from one
  // reading of one text.
  ASSERT_EQ(read_dxf(st, text, DxfReadOptions{}, &info), 0);
  expect_lines({{0, 0, 0, 20, "FRAME"}});
  ASSERT_EQ(info.segments.size(), 2u);
  EXPECT_TRUE(same({0, 0, 0, 10, "FRAME"}, info.segments[0]));
  EXPECT_TRUE(same({0, 10, 0, 20, "WALL"}, info.segments[1]));
}

// ---- entities passed over ----

TEST_F(DxfEntities, UnreadEntitiesAreCountedInOneMessage) {
  std::string ents;
  for (int i = 0; i < 3; ++i) ents += test::other_entity("ARC");
  for (int i = 0; i < 2; ++i) ents += test::other_entity("TEXT");
  ents += test::other_entity("MTEXT") + test::other_entity("HATCH") + test::line_entities({{0, 0, 0, 10}});
  // MARK is placed twice and holds one CIRCLE and one SPLINE. What is passed over counts once per
  // placement, hence the 2 for each in the message, and the INSERTs themselves are not counted.
  ents += test::insert_entity(Insert{"MARK", 0, 0}) + test::insert_entity(Insert{"MARK", 5, 0});
  // After the ENTITIES section, objects are no entities of the drawing.
  const std::string objects = test::group(0, "SECTION") + test::group(2, "OBJECTS") + test::group(0, "DICTIONARY") +
                              test::group(5, "C") + test::group(0, "ENDSEC");
  std::string text = test::drawing_file(
      ents, test::blocks_section({Block{"MARK", 0, 0, test::other_entity("CIRCLE") + test::other_entity("SPLINE")}}));
  // Puts the section between the last ENDSEC and the end of the file. The search text needs the
  // code 0 written with two blanks before it; if it were not found, insert would throw
  // std::out_of_range.
  text.insert(text.rfind("  0\nEOF"), objects);
  ASSERT_EQ(read(text), 0);
  // One message for the whole file, with the kinds in alphabetical order and not in the order met:
  // HATCH comes after MTEXT in the file. DICTIONARY is absent because its section is not ENTITIES.
  EXPECT_EQ(messages, std::vector<std::string>(
                          {"読み込めない図形を無視しました：ARC 3、CIRCLE 2、HATCH 1、MTEXT 1、SPLINE 2、TEXT 2"}));
  EXPECT_EQ(st.line_count, 1);
}

TEST_F(DxfEntities, UnreadEntitiesAreReportedAfterTheSlantedLines) {
  // POINT stands before the slanted line in the file, so the order of the messages cannot come
  // from the order of the entities: the counts are told once the reading is done.
  const std::string text =
      test::drawing_file(test::other_entity("POINT") + test::line_entities({{0, 0, 0, 10}, {0, 0, 5, 5}}));
  ASSERT_EQ(read(text), 0);
  EXPECT_EQ(messages,
            std::vector<std::string>({"斜めのラインがあります0  0  5  5", "読み込めない図形を無視しました：POINT 1"}));
}

// ---- refusals ----

struct RefusalCase {
  const char* name;
  std::string text;
  std::string message;
};

// Each case is a file that must be refused as a whole, even when it holds good lines as well.
class DxfRefusal : public DxfEntities, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DxfRefusal, ShowsOneMessageAndKeepsEverything) {
  const RefusalCase& c = GetParam();
  // Gives the state a drawing to lose. This read must be silent, since its messages would stay in
  // the list that is checked after the second read.
  ASSERT_EQ(read(test::dxf_of({{0, 0, 0, 10, "OLD"}, {3, 0, 3, 10}, {0, 0, 3, 0}})), 0);
  // Taken between the two reads, so it holds the old drawing as the refused read finds it.
  const test::KeptDrawing kept = test::KeptDrawing::of(st);
  ASSERT_EQ(kept.line_count, 3);
  DxfReadInfo info;
  // A mark that no reading would give as a width: if it is still there afterwards, the refused
  // read did not write the width into the info.
  info.width_mm = -1;

  EXPECT_EQ(read_dxf(st, c.text, DxfReadOptions{}, &info), kDxfFailed);
  // Exactly one message: a refusal must not be joined by notes on slanted lines or ignored
  // entities.
  EXPECT_EQ(messages, std::vector<std::string>({c.message}));
  kept.expect_in(st);
  EXPECT_EQ(info.width_mm, -1);
}

// Some messages are spelled out to fix their wording; others use the reader's own constant or
// function, so a change of that text alone does not break them.
std::vector<RefusalCase> refusal_cases() {
  using test::blocks_section;
  using test::drawing_file;
  using test::insert_entity;
  const std::string line = test::line_entities({{0, 0, 0, 10}});
  const std::string one_line_block = line;
  std::vector<RefusalCase> c;
  c.push_back({"bulge_in_lwpolyline",
               drawing_file(test::lwpolyline_entity(Poly{{{0, 0, 0.4142}, {10, 0}, {10, 5}}, false, "壁"})),
               "LWPOLYLINE（画層「壁」）に円弧（ふくらみ）があります。円弧は読み込めません。直線で描いてください。"});
  // The bulge sits on the last vertex. As the polyline is closed, a piece starts there, from (10,
  // 5) back to (0, 0), so it counts, unlike on an open polyline. That piece is also slanted, yet
  // the bulge alone is told.
  c.push_back({"bulge_closing_a_polyline",
               drawing_file(line + test::polyline_entity(Poly{{{0, 0}, {10, 0}, {10, 5, -1}}, true, "FRAME"})),
               dxf_bulge_message("POLYLINE", "FRAME")});
  // The polyline is on layer 0 in the block, but the message names WALL, the layer it takes from
  // the INSERT, together with the block where it is found.
  c.push_back({"bulge_in_a_block",
               drawing_file(insert_entity(Insert{"ARCH", 0, 0, 1, 1, 0, "WALL"}),
                            blocks_section({Block{"ARCH", 0, 0,
                                                  test::lwpolyline_entity(Poly{{{0, 0, 1}, {10, 0}}, false, "0"})}})),
               "LWPOLYLINE（画層「WALL」、ブロック「ARCH」）に円弧（ふくらみ）があります。円弧は読み込めません。"
               "直線で描いてください。"});
  c.push_back({"rotation_45",
               drawing_file(insert_entity(Insert{"SQ", 0, 0, 1, 1, 45}), blocks_section({Block{"SQ", 0, 0, line}})),
               "ブロック「SQ」が45°回転して挿入されています。90°の倍数でない回転は読み込めません。"});
  c.push_back({"block_inserting_itself",
               drawing_file(insert_entity(Insert{"SELF"}),
                            blocks_section({Block{"SELF", 0, 0, line + insert_entity(Insert{"SELF", 5, 0})}})),
               "ブロック「SELF」が自分自身を挿入しています（循環する挿入）。このファイルは読み込めません。"});
  // The drawing places A, A places B, and B places A again. The message names the block met a
  // second time, so A and not B.
  c.push_back({"blocks_inserting_each_other",
               drawing_file(insert_entity(Insert{"A"}), blocks_section({Block{"A", 0, 0, insert_entity(Insert{"B"})},
                                                                        Block{"B", 0, 0, insert_entity(Insert{"A"})}})),
               "ブロック「A」が自分自身を挿入しています（循環する挿入）。このファイルは読み込めません。"});
  // Names B17, the block whose placing goes past sixteen levels, and not B1, where the chain
  // begins.
  c.push_back({"seventeen_levels", chain(17),
               "ブロック「B17」の挿入が16段を越えて入れ子になっています。このファイルは読み込めません。"});
  // The good line before the INSERT does not save the file: a missing block refuses all of it and
  // is not skipped with a note.
  c.push_back({"block_not_defined", drawing_file(line + insert_entity(Insert{"GONE"})),
               "ブロック「GONE」が見つかりません。挿入（INSERT）されたブロックの定義がありません。"});
  c.push_back({"external_reference",
               drawing_file(insert_entity(Insert{"XREF"}), blocks_section({Block{"XREF", 0, 0, "", 4}})),
               "ブロック「XREF」は外部参照です。外部参照は読み込めません。図面に取り込んでください。"});
  // The extra groups come straight after the INSERT and so belong to it: three columns, 10 apart.
  c.push_back({"array_insert",
               drawing_file(insert_entity(Insert{"SQ"}) + test::group(70, "3") + test::group(44, "10"),
                            blocks_section({Block{"SQ", 0, 0, line}})),
               "ブロック「SQ」が配列で挿入されています。配列の挿入は読み込めません。"});
  // One zero factor is enough; the other stays 1.
  c.push_back({"zero_scale",
               drawing_file(insert_entity(Insert{"SQ", 0, 0, 0, 1}), blocks_section({Block{"SQ", 0, 0, line}})),
               "ブロック「SQ」の挿入の尺度が0です。このファイルは読み込めません。"});
  // The extrusion points along x, so the polyline stands upright on the drawing plane. The
  // opposite direction, -Z, is accepted and mirrored in same_drawing_cases.
  c.push_back({"tilted_extrusion",
               drawing_file(test::lwpolyline_entity(Poly{{{0, 0}, {10, 0}}, false, "A"}) + test::group(210, "1") +
                            test::group(230, "0")),
               "LWPOLYLINE（画層「A」）が図面の平面にありません。XY平面に描かれた図形だけが読み込めます。"});
  // Ten levels of blocks, each placing the next ten times: 10^10 INSERTs of
  // an empty block, refused once the count passes what any drawing needs.
  std::vector<Block> levels = {Block{"L10", 0, 0, ""}};
  // Builds L9 down to L0, each placing the block one number higher. The nesting is eleven deep, L0
  // to L10, which is under the limit of sixteen, and L10 draws nothing, so neither the depth nor
  // the number of lines can stop it: the INSERTs themselves have to be counted.
  for (int i = 9; i >= 0; --i) {
    std::string body;
    for (int k = 0; k < 10; ++k) body += insert_entity(Insert{"L" + std::to_string(i + 1), static_cast<double>(k), 0});
    levels.push_back(Block{"L" + std::to_string(i), 0, 0, body});
  }
  c.push_back({"blocks_multiplying_without_end", drawing_file(insert_entity(Insert{"L0"}), blocks_section(levels)),
               kDxfTooManyBlockPiecesMessage});
  // Damaged entities.
  // Cut off at the end of the file: told where it ends.
  c.push_back({"lwpolyline_cut_off", "  0\nSECTION\n  2\nENTITIES\n" + test::lwpolyline_entity(Poly{{{0, 0}, {5, 0}}}),
               "不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、22 "
               "行目でファイルが終わっています。"});
  c.push_back({"polyline_without_seqend_at_the_end",
               "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\nA\n 70\n0\n  0\nVERTEX\n 10\n0\n 20\n0\n",
               "不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、16 "
               "行目でファイルが終わっています。"});
  // A second x arrives before the first vertex has its y. The reader must not pair the lone y with
  // either x.
  c.push_back({"vertex_without_y",
               drawing_file(test::group(0, "LWPOLYLINE") + test::group(8, "A") + test::group(10, "0") +
                            test::group(10, "5") + test::group(20, "0")),
               kDxfInvalidMessage});
  // Group 90 announces three vertices and two follow, so the entity has lost data although each
  // vertex is well formed.
  c.push_back({"vertex_count_wrong",
               drawing_file(test::group(0, "LWPOLYLINE") + test::group(8, "A") + test::group(90, "3") +
                            test::group(10, "0") + test::group(20, "0") + test::group(10, "5") + test::group(20, "0")),
               kDxfInvalidMessage});
  c.push_back({"bulge_not_a_number",
               drawing_file(test::group(0, "LWPOLYLINE") + test::group(8, "A") + test::group(10, "0") +
                            test::group(20, "0") + test::group(42, "x") + test::group(10, "5") + test::group(20, "0")),
               kDxfInvalidMessage});
  // A comma is no decimal point here. The number must be refused whole and not read as 1 with the
  // rest dropped.
  c.push_back({"insert_point_not_a_number",
               drawing_file(test::group(0, "INSERT") + test::group(2, "SQ") + test::group(10, "1,5"),
                            blocks_section({Block{"SQ", 0, 0, line}})),
               kDxfInvalidMessage});
  // The LINE has a start and no end point. Inside a placed block this refuses the file just as it
  // would in the ENTITIES section.
  c.push_back({"block_line_without_its_end",
               drawing_file(insert_entity(Insert{"SQ"}),
                            blocks_section({Block{
                                "SQ", 0, 0, test::group(0, "LINE") + test::group(10, "0") + test::group(20, "0")}})),
               kDxfInvalidMessage});
  // The literal contains a NUL, so its length is given: 18 letters and blanks, then CR, LF, 0x1A
  // and NUL make 22. Without the length the string would end before the NUL.
  c.push_back({"binary_file", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "  0\nSECTION\n  2\nENTITIES\n",
               kDxfBinaryMessage});
  return c;
}

// ---- layer names with blanks ----

TEST_F(DxfEntities, LayerNamesWithBlanksAreKeptWholeInALineStructuredFile) {
  const std::string text = test::drawing_file(
      test::line_entities({{0, 0, 100, 0, "A WALL"}, {0, 0, 0, 50, "A WALL"}}) +
          test::lwpolyline_entity(Poly{{{0, 50}, {100, 50}, {100, 0}}, false, "B  INSULATION  XPS"}) +
          test::insert_entity(Insert{"MY BLOCK", 200, 0}),
      test::blocks_section({Block{"MY BLOCK", 0, 0, test::line_entities({{0, 0, 0, 50, "C DIV"}})}}));
  // The conditional is needed because the read can fail without a message, and front() on an empty
  // vector is undefined.
  ASSERT_EQ(read(text), 0) << (messages.empty() ? "" : messages.front());
  std::vector<std::string> layers;
  // Copied into std::string so that std::find compares the text of the names.
  for (const DXFLINE& l : st.line_table) layers.push_back(l.layer);
  EXPECT_NE(std::find(layers.begin(), layers.end(), "A WALL"), layers.end());
  // The double blanks must survive: a reader that splits at blanks and joins again would leave
  // single ones.
  EXPECT_NE(std::find(layers.begin(), layers.end(), "B  INSULATION  XPS"), layers.end());
  EXPECT_NE(std::find(layers.begin(), layers.end(), "C DIV"), layers.end())
      << "the block's name with a blank was found";
}

TEST_F(DxfEntities, GroupsRunTogetherOnOneLineReadAsBefore) {
  // Codes and values separated by blanks only: the layer is one token, the
  // rest of the line still holds the coordinates.
  ASSERT_EQ(read("0\nSECTION\n2\nENTITIES\n0 LINE 8 WALL 10 0 20 0 11 100 21 0\n0\nENDSEC\n0\nEOF\n"), 0);
  ASSERT_EQ(st.line_count, 1);
  // The layer must stop at the first blank here, though in a file with one value per line it runs
  // to the line's end. If it took the rest of this line, the coordinates would be lost, which the
  // check of x2 would show.
  EXPECT_EQ(std::string(st.line_table[0].layer), "WALL");
  EXPECT_EQ(st.line_table[0].x2, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Files, DxfRefusal, ::testing::ValuesIn(refusal_cases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
