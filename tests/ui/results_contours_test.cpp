// Contour lines: crossing points, direction codes, visit marks, lines and
// their labels on small fields with known temperatures, closed lines, the
// coldest-surface marker, the level series, the section lines, and the
// picture of the line-at-a-time drawing against following every line afresh
// from each of its crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "render/contours.h"
#include "results_fixtures.h"
#include "solver/min_surface.h"
#include "text/format.h"

namespace qz1::ui::test {
namespace {

// A wall of 4 × 4 inner cells of 0.125 m, indoor air below, outdoor air
// above, cut edges left and right. In a 400 × 400 box the scale is 800 and the
// origin (0, 0): node (i, j) sits at pixel (100·i, 400 − 100·j).
void square_wall(ModelState& st, const std::function<float(int, int)>& t, int wall_type = 1) {
  build_grid_model(st, std::vector<float>(4, 0.125f), std::vector<float>(4, 0.125f),
                   {"ZXXXXZ", "Z1111Z", "Z1111Z", "Z1111Z", "Z1111Z", "ZVVVVZ"});
  build_unit_mesh(st, t);
  st.checked.wall_type = wall_type;
}

const Box kBox{0, 0, 400, 400};

std::vector<LineRec> red_lines(const RecordingCanvas& c) {
  std::vector<LineRec> out;
  for (const LineRec& l : c.lines)
    if (l.colour == kRed) out.push_back(l);
  return out;
}

// ---- crossing points ----

TEST(ResultsContours, CrossingPointInterpolatesAlongTheEdge) {
  ModelState st;
  square_wall(st, [](int i, int j) { return static_cast<float>(4 + i) + 0.0f * j; });
  const MeshOffsets mo = meshOffset(st);
  for (int i = 0; i < st.mesh.cnx; ++i) EXPECT_EQ(mo.x[static_cast<size_t>(i)], node_x(st, i)) << i;
  for (int j = 0; j < st.mesh.cny; ++j) EXPECT_EQ(mo.y[static_cast<size_t>(j)], node_y(st, j)) << j;
  EXPECT_EQ(mo.height, 0.5f);

  // Node (1, 2) holds 5, node (2, 2) holds 6: level 5.25 lies a quarter along.
  auto p = crossingPoint(st, mo, 1, 2, 2, 2, 5.25f);
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->x, 0.125f + 0.25f * 0.125f);
  EXPECT_FLOAT_EQ(p->y, 0.5f - 0.25f) << "y is measured from the top";
  // Taken from the other end, the same point.
  p = crossingPoint(st, mo, 2, 2, 1, 2, 5.25f);
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->x, 0.125f + 0.25f * 0.125f);
  // Along y: nodes (1, 1) and (1, 2) are both 5: no point.
  EXPECT_FALSE(crossingPoint(st, mo, 1, 1, 1, 2, 5.0f));
  // A node without temperature (the mesh's last column has none).
  EXPECT_FALSE(crossingPoint(st, mo, 4, 2, 5, 2, 5.0f));
}

struct EdgeLevelCase {
  const char* name;
  float ta, tb;  // the two nodes of the one x-edge that can cross
  float level;
  bool line;
  int px;  // pixel x of the crossing on the lower face
};
void PrintTo(const EdgeLevelCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsCrossingRule : public ::testing::TestWithParam<EdgeLevelCase> {};

// A node exactly at the level counts as at or above it.
TEST_P(ResultsCrossingRule, ALineNeedsOneEndBelowAndOneAtOrAbove) {
  const EdgeLevelCase& k = GetParam();
  ModelState st;
  // Left half ta, right half tb, the step between nodes 1 and 2 of every row.
  square_wall(st, [&](int i, int) { return i <= 1 ? k.ta : k.tb; });
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, k.level, kRed, true, 1);
  const std::vector<LineRec> lines = red_lines(c);
  EXPECT_EQ(!lines.empty(), k.line);
  for (const LineRec& l : lines) {
    EXPECT_EQ(l.from.x(), k.px);
    EXPECT_EQ(l.to.x(), k.px);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ResultsCrossingRule,
                         ::testing::Values(EdgeLevelCase{"UpperEndAtTheLevel", 4.0f, 5.0f, 5.0f, true, 200},
                                           EdgeLevelCase{"LowerEndAtTheLevel", 5.0f, 6.0f, 5.0f, false, 0},
                                           EdgeLevelCase{"BothAtTheLevel", 5.0f, 5.0f, 5.0f, false, 0},
                                           EdgeLevelCase{"Between", 4.0f, 6.0f, 5.0f, true, 150},
                                           EdgeLevelCase{"Falling", 6.0f, 4.0f, 5.5f, true, 125}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- direction codes ----

TEST(ResultsContours, DirectionCodesFitTogether) {
  for (int code : {1, 2, 3, 4, -1, -2, -3, -4}) {
    SCOPED_TRACE(code);
    const int i = 5, j = 5;
    EXPECT_EQ(oppositeCode(oppositeCode(code)), code);
    EXPECT_EQ(nextCode(nextCode(nextCode(nextCode(code)))), code);
    EXPECT_EQ(code > 0, nextCode(code) > 0) << "the turning sense stays";
    // The edge of a code runs from the node in the direction of the first
    // step of the next code.
    const NodeStep s = firstStep(nextCode(code));
    const MeshEdge e = edgeOfCode(i, j, code);
    const MeshEdge expected =
        s.di != 0 ? MeshEdge{std::min(i, i + s.di), j, true} : MeshEdge{i, std::min(j, j + s.dj), false};
    EXPECT_EQ(e, expected);
    // The cell of the code has the node, the first step's node and the
    // edge's other end as corners: cell (ci, cj) has corners ci-1..ci, cj-1..cj.
    const MeshCell cell = cellOfCode(i, j, code);
    const NodeStep f = firstStep(code);
    for (auto [ni, nj] : {std::pair{i, j}, std::pair{i + f.di, j + f.dj}, std::pair{i + s.di, j + s.dj}}) {
      EXPECT_TRUE(ni == cell.i || ni == cell.i - 1) << ni;
      EXPECT_TRUE(nj == cell.j || nj == cell.j - 1) << nj;
    }
    // Leaving the cell of the code through the edge from the node to its
    // first step's node N, the walk goes on with the opposite of the next
    // code: its edge is that same edge, and its cell is the one beyond it.
    const int d = oppositeCode(nextCode(code));
    const MeshEdge crossed =
        f.di != 0 ? MeshEdge{std::min(i, i + f.di), j, true} : MeshEdge{i, std::min(j, j + f.dj), false};
    EXPECT_EQ(edgeOfCode(i, j, d), crossed);
    const MeshCell beyond = cellOfCode(i, j, d);
    EXPECT_FALSE(beyond.i == cell.i && beyond.j == cell.j);
    for (auto [ni, nj] : {std::pair{i, j}, std::pair{i + f.di, j + f.dj}}) {
      EXPECT_TRUE(ni == beyond.i || ni == beyond.i - 1) << ni;
      EXPECT_TRUE(nj == beyond.j || nj == beyond.j - 1) << nj;
    }
  }
  EXPECT_FALSE(validCode(0));
  EXPECT_FALSE(validCode(5));
  EXPECT_EQ(nextCode(7), 0);
}

TEST(ResultsContours, CellConductsUnlessItIsABoundaryCell) {
  ModelState st;
  square_wall(st, [](int, int) { return 0.0f; });
  EXPECT_TRUE(cellConducts(st, 0, 0, 1)) << "cell (1, 1) is material 1";
  EXPECT_FALSE(cellConducts(st, 0, 0, 3)) << "cell (0, 0) is the cut edge";
  EXPECT_FALSE(cellConducts(st, 1, 4, 1)) << "cell (2, 5) is outdoor air";
  EXPECT_FALSE(cellConducts(st, 5, 5, 1)) << "outside the mesh";
}

// ---- visit marks ----

TEST(ResultsVisitMarks, ExistenceKindsAndMarking) {
  ModelState st;
  square_wall(st, [](int, int) { return 1.0f; });
  VisitMarks marks(st.mesh.cnx, st.mesh.cny);
  marks.open_first_scan();
  EXPECT_EQ(marks.at(2, 2), 0);
  EXPECT_EQ(marks.at(5, 2), 1) << "no x-edge right of the last column";
  EXPECT_EQ(marks.at(2, 5), 10) << "no y-edge above the last row";
  // Edges that do not exist.
  EXPECT_TRUE(edgeClosed(marks, 2, 0, 2, EdgeKind::Both));
  EXPECT_TRUE(edgeClosed(marks, 0, 2, -2, EdgeKind::Both));
  EXPECT_TRUE(edgeClosed(marks, 0, 2, 3, EdgeKind::X));
  EXPECT_TRUE(edgeClosed(marks, 0, 2, -1, EdgeKind::Y));
  EXPECT_TRUE(edgeClosed(marks, 2, 2, 9, EdgeKind::Both));
  EXPECT_FALSE(edgeClosed(marks, 2, 2, 2, EdgeKind::Both));

  // Code 1 at (2, 2) is the x-edge owned by (2, 2); code 3 at (3, 2) the same.
  markEdge(marks, 2, 2, 1);
  EXPECT_EQ(marks.at(2, 2), 1);
  markEdge(marks, 3, 2, 3);
  EXPECT_EQ(marks.at(2, 2), 1) << "a closed edge is not marked twice";
  EXPECT_TRUE(edgeClosed(marks, 3, 2, -1, EdgeKind::X));
  EXPECT_FALSE(edgeClosed(marks, 3, 2, -1, EdgeKind::Y)) << "the y-kind does not report x-edges";
  // Code 2 at (2, 3) is the y-edge owned by (2, 2).
  markEdge(marks, 2, 3, 2);
  EXPECT_EQ(marks.at(2, 2), 11);
  EXPECT_TRUE(edgeClosed(marks, 2, 2, -4, EdgeKind::Y));
  EXPECT_FALSE(edgeClosed(marks, 2, 2, 4, EdgeKind::X)) << "the x-kind does not report y-edges";
  markEdge(marks, 0, 2, -2);  // no edge: nothing happens
  EXPECT_EQ(marks.at(0, 1), 0);
}

TEST(ResultsVisitMarks, SecondScanOpensOnlyYEdgesToNodesWithTemperature) {
  ModelState st;
  square_wall(st, [](int, int) { return 1.0f; });
  VisitMarks marks(st.mesh.cnx, st.mesh.cny);
  marks.open_second_scan(st);
  EXPECT_EQ(marks.at(2, 2), 1);
  EXPECT_EQ(marks.at(2, 3), 1);
  EXPECT_EQ(marks.at(2, 4), 11) << "node (2, 5) has no temperature";
  EXPECT_EQ(marks.at(5, 1), 11) << "the last column has no nodes";
}

// ---- lines and labels ----

TEST(ResultsContours, PlainWallLineRunsAcrossWithItsLabelRightOfItsRightEnd) {
  ModelState st;
  // 20 on the indoor face (j = 0) falling by 5 per row to 0 outdoors.
  square_wall(st, [](int, int j) { return 20.0f - 5.0f * j; });
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, 12.5f, kRed, true, 1);
  // Halfway between rows 1 and 2: 0.1875 m from the bottom, pixel y 250.
  std::set<std::pair<int, int>> segs;
  for (const LineRec& l : red_lines(c)) {
    EXPECT_EQ(l.from.y(), 250);
    EXPECT_EQ(l.to.y(), 250);
    EXPECT_EQ(l.width, 1);
    segs.insert({std::min(l.from.x(), l.to.x()), std::max(l.from.x(), l.to.x())});
  }
  const std::set<std::pair<int, int>> expected = {{0, 100}, {100, 200}, {200, 300}, {300, 400}};
  EXPECT_EQ(segs, expected);
  // Label B: at (400 + 2, 250 - 12 / 2); nothing at the left end.
  const std::vector<TextRec> labels = c.texts_equal("12.5");
  ASSERT_FALSE(labels.empty());
  for (const TextRec& t : labels) EXPECT_EQ(QPoint(t.x, t.y), QPoint(402, 244));
}

TEST(ResultsContours, LineEndingAtTheLowerFaceIsLabelledBelowItsEnd) {
  ModelState st;
  // Warmer to the right and downwards: level 10.625 runs from the lower face
  // (between nodes (2, 0) = 10 and (3, 0) = 12.5, a quarter along) up to the
  // upper face.
  square_wall(st, [](int i, int j) { return 5.0f + 2.5f * i - 1.0f * j; });
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, 10.625f, kRed, true, 1);
  ASSERT_FALSE(red_lines(c).empty());
  const std::vector<TextRec> labels = c.texts_equal(format_pattern(10.625f, "#0.0"));
  ASSERT_FALSE(labels.empty());
  // Label A: (225 - width of "8", 400 + 2); the upper end gets none.
  for (const TextRec& t : labels) EXPECT_EQ(QPoint(t.x, t.y), QPoint(219, 402));
}

TEST(ResultsContours, LabelsCanBeSwitchedOff) {
  ModelState st;
  square_wall(st, [](int, int j) { return 20.0f - 5.0f * j; });
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, 12.5f, kRed, false, 3);
  EXPECT_TRUE(c.texts_equal("12.5").empty());
  ASSERT_FALSE(red_lines(c).empty());
  EXPECT_EQ(red_lines(c)[0].width, 3);
}

TEST(ResultsContours, ClosedLineInsideTheWallEnds) {
  ModelState st;
  // A cold spot in the middle of a 6 × 6 block: level 2.5 closes around the
  // nine nodes within distance² 2 of node (3, 3).
  build_grid_model(st, std::vector<float>(6, 0.125f), std::vector<float>(6, 0.125f),
                   {"ZXXXXXXZ", "Z111111Z", "Z111111Z", "Z111111Z", "Z111111Z", "Z111111Z", "Z111111Z", "ZVVVVVVZ"});
  build_unit_mesh(st, [](int i, int j) { return static_cast<float>((i - 3) * (i - 3) + (j - 3) * (j - 3)); });
  st.checked.wall_type = 0;
  RecordingCanvas c(800, 800, true);
  drawContourLevel(c, st, {0, 0, 600, 600}, 2.5f, kRed, true, 1);
  // The distinct segments form one closed ring through the 12 crossings.
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> segs;
  for (const LineRec& l : red_lines(c)) {
    auto a = std::pair{l.from.x(), l.from.y()};
    auto b = std::pair{l.to.x(), l.to.y()};
    if (b < a) std::swap(a, b);
    if (a != b) segs.insert({a, b});
  }
  EXPECT_EQ(segs.size(), 12u);
  std::map<std::pair<int, int>, int> degree;
  for (const auto& [a, b] : segs) {
    ++degree[a];
    ++degree[b];
  }
  EXPECT_EQ(degree.size(), 12u);
  for (const auto& [p, d] : degree) EXPECT_EQ(d, 2) << p.first << "," << p.second;
  EXPECT_TRUE(c.texts_equal("2.5").empty()) << "a closed line has no end to label";
}

// ---- coldest-surface marker ----

// The square wall with indoor air also in its lowest inner row, so that every
// surface search finds the indoor face: node row 1 is that face, node row 4
// the outdoor face. The coldest indoor-face node is (2, 1) at 13 °C, the
// coldest outdoor-face node (3, 4).
void marker_wall(ModelState& st, int wall_type) {
  build_grid_model(st, std::vector<float>(4, 0.125f), std::vector<float>(4, 0.125f),
                   {"ZXXXXZ", "Z1111Z", "Z1111Z", "Z1111Z", "ZVVVVZ", "ZVVVVZ"});
  build_unit_mesh(st, [](int i, int j) {
    return 20.0f - 4.0f * j - (j == 1 && i == 2 ? 3.0f : 0.0f) - (j == 4 && i == 3 ? 0.5f : 0.0f);
  });
  st.checked.wall_type = wall_type;
}

struct MarkerCase {
  const char* name;
  int wall_type;
  const char* glyph;  // nullptr: no marker
  QPoint node;        // the coldest node it points at
};
void PrintTo(const MarkerCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ResultsMarker, GlyphAndPlaceByWallType) {
  const MarkerCase& k = GetParam();
  ModelState st;
  marker_wall(st, k.wall_type);
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, 30.0f, kRed, true, 1);  // no line at 30
  EXPECT_TRUE(red_lines(c).empty());
  const std::vector<TextRec> up = c.texts_equal("▲");
  const std::vector<TextRec> down = c.texts_equal("▼");
  if (!k.glyph) {
    EXPECT_TRUE(up.empty());
    EXPECT_TRUE(down.empty());
    return;
  }
  const bool upward = std::string(k.glyph) == "▲";
  const std::vector<TextRec>& marks = upward ? up : down;
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE((upward ? down : up).empty());
  // Node (i, j) sits at pixel (100·i, 400 − 100·j). "■" is 6 wide and "0" 12
  // high with the fixed metrics: w/2 = 3, h = 13; "▲" 3 pixels below the
  // node, "▼" h above it.
  const int px = 100 * k.node.x();
  const int py = 400 - 100 * k.node.y();
  EXPECT_EQ(QPoint(marks[0].x, marks[0].y), QPoint(px - 3, upward ? py + 3 : py - 13));
  EXPECT_EQ(marks[0].brush, BrushStyle::Solid);
  EXPECT_EQ(marks[0].font_colour, kBlack);
  // The temperature follows at the current position.
  const TextRec& t = c.texts.back();
  EXPECT_EQ(t.text, k.node.y() == 1 ? "13.00" : "3.50");
  EXPECT_EQ(QPoint(t.x, t.y), QPoint(marks[0].x + 6, marks[0].y));
}

INSTANTIATE_TEST_SUITE_P(WallTypes, ResultsMarker,
                         ::testing::Values(MarkerCase{"PlainIndoorBelow", 1, "▲", {2, 1}},
                                           MarkerCase{"PlainIndoorAbove", -1, "▼", {3, 4}},
                                           MarkerCase{"TJunction", 2, "▲", {2, 1}},
                                           MarkerCase{"Corner", 3, "▲", {2, 1}},
                                           MarkerCase{"NotComputable", 0, nullptr, {}}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- level series ----

// A plain wall whose temperature falls linearly from `bottom` (indoor face)
// to `top` (outdoor face).
void linear_wall(ModelState& st, float bottom, float top) {
  square_wall(st, [=](int, int j) { return bottom + (top - bottom) * j / 4.0f; });
}

// The labels written, as numbers, in order (each once).
std::vector<std::string> label_texts(const RecordingCanvas& c) {
  std::vector<std::string> out;
  for (const TextRec& t : c.texts) {
    if (t.text.empty() || t.text == "▲" || t.text == "▼") continue;
    if (t.text.find('.') == std::string::npos || t.text.size() - t.text.find('.') != 2) continue;  // "#0.0"
    if (out.empty() || out.back() != t.text) out.push_back(t.text);
  }
  return out;
}

struct SeriesCase {
  const char* name;
  float bottom, top;  // field
  double step, low, high;
  int k;
  std::vector<std::string> labels;
};
void PrintTo(const SeriesCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(ResultsSeries, LevelsAndLabels) {
  const SeriesCase& k = GetParam();
  ModelState st;
  linear_wall(st, k.bottom, k.top);
  RecordingCanvas c(500, 500, true);
  EXPECT_EQ(drawContours(c, st, kBox, k.step, k.low, k.high, k.k, 1), k.step);
  EXPECT_EQ(label_texts(c), k.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ResultsSeries,
    ::testing::Values(
        // Defaults with the coldest node at 1.05: levels 1, 3, … 19 with 1, 5,
        // 9, 13, 17 labelled; level 1 lies below the field and has no line.
        SeriesCase{"Defaults", 19.95f, 1.05f, 2.0, 0.0, 20.0, 1, {"5.0", "9.0", "13.0", "17.0"}},
        SeriesCase{"EveryLevel",
                   19.95f,
                   1.05f,
                   2.0,
                   0.0,
                   20.0,
                   0,
                   {"3.0", "5.0", "7.0", "9.0", "11.0", "13.0", "15.0", "17.0", "19.0"}},
        SeriesCase{"EveryThird", 19.95f, 1.05f, 2.0, 0.0, 20.0, 2, {"7.0", "13.0", "19.0"}},
        SeriesCase{"NoLabels", 19.95f, 1.05f, 2.0, 0.0, 20.0, -1, {}},
        // Below the coldest node 1.2 the series starts at trunc(2.1) = 2.
        SeriesCase{"StartAboveTheColdestNode", 19.0f, 1.2f, 4.0, 0.0, 20.0, 0, {"2.0", "6.0", "10.0", "14.0", "18.0"}},
        // trunc(-3.5 + 0.9) = -2, truncated toward zero.
        SeriesCase{"NegativeStart", 9.0f, -3.5f, 4.0, -10.0, 20.0, 0, {"-2.0", "2.0", "6.0"}},
        // A low end inside the field is the first level.
        SeriesCase{"LowInsideTheField", 19.0f, 1.0f, 5.0, 2.5, 20.0, 0, {"2.5", "7.5", "12.5", "17.5"}}),
    [](const auto& i) { return std::string(i.param.name); });

struct NoLineCase {
  const char* name;
  double step, low, high;
};
void PrintTo(const NoLineCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsSeriesWithoutLines : public ::testing::TestWithParam<NoLineCase> {};

TEST_P(ResultsSeriesWithoutLines, DrawOnlyTheBoundariesAndRestoreTheCanvas) {
  const NoLineCase& k = GetParam();
  ModelState st;
  linear_wall(st, 19.0f, 1.0f);
  RecordingCanvas c(500, 500, true);
  c.set_brush_colour(0x123456);
  EXPECT_EQ(drawContours(c, st, kBox, k.step, k.low, k.high, 1, 1), k.step);
  EXPECT_TRUE(red_lines(c).empty());
  int black = 0;
  for (const LineRec& l : c.lines) black += l.colour == kBlack;
  EXPECT_GT(black, 0) << "the material boundaries are drawn all the same";
  EXPECT_EQ(c.font_height(), -12);
  EXPECT_EQ(c.brush_style(), BrushStyle::Solid);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ResultsSeriesWithoutLines,
    ::testing::Values(NoLineCase{"Reversed", 2.0, 20.0, 0.0}, NoLineCase{"AboveTheField", 2.0, 25.0, 30.0},
                      NoLineCase{"BelowTheField", 2.0, -10.0, 0.5}, NoLineCase{"ZeroStep", 0.0, 0.0, 20.0},
                      NoLineCase{"NegativeStep", -1.0, 0.0, 20.0}, NoLineCase{"StepTooFineToDraw", 1e-9, 0.0, 20.0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsContours, SeriesWritesLabelsInASmallerFontAndLeavesTheCanvasAsDescribed) {
  ModelState st;
  linear_wall(st, 19.95f, 0.95f);
  RecordingCanvas c(500, 500, true);
  drawContours(c, st, kBox, 2.0, 0.0, 20.0, 0, 2);
  const std::vector<TextRec> first = c.texts_equal("1.0");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].font_height, -11) << "9 points shrink to trunc(9 / 1.1) = 8";
  EXPECT_EQ(first[0].brush, BrushStyle::Clear) << "the first level's labels have no background";
  const std::vector<TextRec> later = c.texts_equal("3.0");
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later[0].brush, BrushStyle::Solid) << "after the first marker the brush stays solid";
  EXPECT_EQ(later[0].brush_colour, kWhite);
  for (const LineRec& l : red_lines(c)) EXPECT_EQ(l.width, 2);
  EXPECT_EQ(c.font_height(), -12);
  EXPECT_EQ(c.brush_style(), BrushStyle::Solid);
  EXPECT_EQ(c.font_colour(), kBlack);
}

TEST(ResultsContours, NothingIsDrawnWithoutACalculation) {
  ModelState st;
  square_wall(st, [](int, int) { return 1.0f; });
  st.calc_alloc = false;
  RecordingCanvas c(500, 500, true);
  drawContourLevel(c, st, kBox, 0.5f, kRed, true, 1);
  EXPECT_TRUE(c.lines.empty());
  EXPECT_TRUE(c.texts.empty());
}

// ---- section lines ----

TEST(ResultsSectionLines, NumberedColumnsThenRows) {
  ModelState st;
  square_wall(st, [](int, int) { return 0.0f; });
  st.checked.sc_x[1].u = 0.8f;
  st.checked.sc_x[3].u = 0.8f;
  st.checked.sc_y[2].u = 0.5f;  // inner row 2 from the bottom
  RecordingCanvas c(600, 600, true);
  drawSectionLines(c, st, {50, 60, 400, 400}, kBlue);
  // s = 800, x0 = 50, y0 = 60; "8" is 12 high, "3" 6 wide.
  const std::vector<TextRec> one = c.texts_equal("1");
  const std::vector<TextRec> two = c.texts_equal("2");
  const std::vector<TextRec> three = c.texts_equal("3");
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);
  ASSERT_EQ(three.size(), 1u);
  // Column 1 is 0..0.125 m: its middle at pixel 100.
  EXPECT_EQ(QPoint(one[0].x, one[0].y), QPoint(100 - 3, 60 - 24));
  EXPECT_EQ(two[0].x, 50 + 250 - 3) << "column 3: 0.25..0.375 m";
  // Row 2 from the bottom spans 0.125..0.25 m from the bottom; its middle is
  // 0.3125 m from the top: pixel 60 + 250 = 310.
  EXPECT_EQ(QPoint(three[0].x, three[0].y), QPoint(50 - 12 - 6, 310 - 6));
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0].from, QPoint(100, 60 + 400 + 12));
  EXPECT_EQ(c.lines[0].to, QPoint(100, 60 - 12));
  EXPECT_EQ(c.lines[2].from, QPoint(50 - 12, 310));
  EXPECT_EQ(c.lines[2].to, QPoint(50 + 400 + 12, 310));
  for (const LineRec& l : c.lines) {
    EXPECT_EQ(l.style, PenStyle::Dot);
    EXPECT_EQ(l.colour, kBlue);
  }
  EXPECT_EQ(c.pen_style(), PenStyle::Solid);
  EXPECT_EQ(one[0].brush_colour, kWhite);
}

// ---- the picture against following every line from each crossing ----

// Every crossing met by the scans starts two traces; each follows its line
// cell by cell, closing edges beside the nodes it starts from, until the line
// leaves the wall, meets a closed edge, or comes back to its first edge.
class FollowEveryCrossing {
 public:
  FollowEveryCrossing(Canvas& c, const ContourField& f, const ContourPen& pen) : c_(c), f_(f), pen_(pen) {}

  void level() {
    const ModelState& st = f_.st();
    VisitMarks marks(st.mesh.cnx, st.mesh.cny);
    marks.open_first_scan();
    for (int j = 0; j <= st.mesh.cny - 2; ++j)
      for (int i = 0; i <= st.mesh.cnx - 2; ++i) start(marks, EdgeKind::X, i, j, i + 1, j, -1, 3, 1, -3);
    marks.open_second_scan(st);
    for (int i = 0; i <= st.mesh.cnx - 2; ++i)
      for (int j = 0; j <= st.mesh.cny - 2; ++j) start(marks, EdgeKind::Y, i, j, i, j + 1, -2, 2, -4, 4);
  }

  long long steps = 0;

 private:
  void start(VisitMarks& marks, EdgeKind kind, int ai, int aj, int bi, int bj, int b1, int b2, int a1, int a2) {
    const float ta = f_.temperature(ai, aj);
    const float tb = f_.temperature(bi, bj);
    if (!(ta > kNoTemperature) || !(tb > kNoTemperature)) return;
    int pi, pj, c1, c2;
    if (ta < pen_.level && pen_.level <= tb) {
      pi = bi, pj = bj, c1 = b1, c2 = b2;
    } else if (tb < pen_.level && pen_.level <= ta) {
      pi = ai, pj = aj, c1 = a1, c2 = a2;
    } else {
      return;
    }
    const auto p = crossingPoint(f_.st(), f_.offsets(), ai, aj, bi, bj, pen_.level);
    const QPoint px = f_.pixel(*p);
    const MeshEdge first = edgeOfCode(pi, pj, c1);
    c_.move_to(px.x(), px.y());
    trace(marks, kind, pi, pj, c1, first);
    c_.move_to(px.x(), px.y());
    trace(marks, kind, pi, pj, c2, first);
  }

  void label(int code, bool below, bool right) {
    if (!pen_.labels) return;
    const std::string text = format_pattern(pen_.level, "#0.0");
    const QPoint at = c_.pen_pos();
    if (below && (code == 3 || code == -3)) c_.text_out(at.x() - c_.text_width("8"), at.y() + 2, text);
    if (right && (code == 2 || code == -4)) c_.text_out(at.x() + 2, at.y() - c_.text_height("8") / 2, text);
  }

  void trace(VisitMarks& marks, EdgeKind kind, int i, int j, int code, const MeshEdge& first) {
    const ModelState& st = f_.st();
    for (bool entry = true;; entry = false) {
      ++steps;
      if (edgeClosed(marks, i, j, code, kind)) return;
      if (!entry && edgeOfCode(i, j, code) == first) return;
      if (!cellConducts(st, i, j, code)) return label(code, true, true);
      int qi = i, qj = j, c = code;
      bool crossed = false;
      for (int k = 0; k < 3 && !crossed; ++k) {
        const NodeStep s = firstStep(c);
        const int ni = qi + s.di, nj = qj + s.dj;
        c = nextCode(c);
        if (ni < 0 || nj < 0 || ni >= st.mesh.cnx || nj >= st.mesh.cny) return label(code, true, false);
        const float tn = f_.temperature(ni, nj);
        if (!(tn > kNoTemperature)) return label(code, false, true);
        if (tn < pen_.level) {
          const QPoint px = f_.pixel(*crossingPoint(st, f_.offsets(), qi, qj, ni, nj, pen_.level));
          c_.set_pen_colour(pen_.colour);
          c_.set_pen_width(pen_.width);
          c_.line_to(px.x(), px.y());
          markEdge(marks, i, j, c);
          i = qi;
          j = qj;
          code = oppositeCode(c);
          crossed = true;
        } else {
          qi = ni;
          qj = nj;
        }
      }
      if (!crossed) return;
    }
  }

  Canvas& c_;
  const ContourField& f_;
  const ContourPen& pen_;
};

QImage white_image(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Draws the levels on two images, once line by line and once following every
// crossing, with the series' font and brushes, and compares them.
void expect_same_picture(const ModelState& st, const Box& box, const std::vector<float>& levels, int width) {
  QImage ours = white_image(box.x + box.w + 60, box.y + box.h + 40);
  QImage every = ours.copy();
  {
    Canvas a(ours);
    Canvas b(every);
    const ContourField f(st, box);
    for (Canvas* c : {&a, &b}) {
      c->set_font_size(8);
      c->set_brush_colour(kWhite);
      c->set_brush_style(BrushStyle::Clear);
    }
    for (size_t n = 0; n < levels.size(); ++n) {
      ContourPen pen;
      pen.level = levels[n];
      pen.colour = kRed;
      pen.width = width;
      pen.labels = n % 2 == 0;
      drawContourLevel(a, f, pen);
      FollowEveryCrossing literal(b, f, pen);
      literal.level();
      // The coldest-surface marker as the level draws it.
      const MinSurfacePoint p = findMinSurfaceTemperature(st);
      b.set_font_colour(kBlack);
      b.set_brush_style(BrushStyle::Solid);
      if (p.found) {
        const FigurePlacement& pl = f.placement();
        const float px = pl.x0 + p.x * pl.s, py = pl.y0 + p.y * pl.s;
        const int w = b.text_width("■"), h = b.text_height("0") + 1;
        if (st.checked.wall_type < 0)
          b.text_out(static_cast<int>(px - w / 2), static_cast<int>(py - h), "▼");
        else
          b.text_out(static_cast<int>(px - w / 2), static_cast<int>(py + 3), "▲");
        b.write(format_pattern(p.temperature, "#0.00"));
      }
    }
  }
  int differ = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) differ += ours.pixel(x, y) != every.pixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(count_colour(ours, kRed), 0);
}

std::vector<float> series(float first, float step, float last) {
  std::vector<float> out;
  for (float l = first; l <= last; l += step) out.push_back(l);
  return out;
}

struct PictureCase {
  const char* name;
  const char* example;
};
void PrintTo(const PictureCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsSamePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ResultsSamePicture, Examples) {
  ModelState st;
  solve_example(st, GetParam().example);
  expect_same_picture(st, {10, 10, 500, 400}, series(1.0f, 1.0f, 19.0f), 1);
  expect_same_picture(st, {5, 5, 700, 600}, {0.5f, 10.0f, 17.25f}, 2);
}

INSTANTIATE_TEST_SUITE_P(Models, ResultsSamePicture,
                         ::testing::Values(PictureCase{"PlainWall", "plain_wall.qz1"},
                                           PictureCase{"TJunction", "t_junction.qz1"},
                                           PictureCase{"Corner", "corner.qz1"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsSamePicture, SaddlesRidgesAndClosedLines) {
  ModelState st;
  const int n = 24;
  std::vector<std::string> rows;
  rows.push_back("Z" + std::string(n, 'X') + "Z");
  for (int j = 0; j < n; ++j) {
    std::string r = "Z";
    for (int i = 0; i < n; ++i) r += (i >= 10 && i < 12 && j >= 10 && j < 12) ? 'X' : '1';
    rows.push_back(r + "Z");
  }
  rows.push_back("Z" + std::string(n, 'V') + "Z");
  build_grid_model(st, std::vector<float>(n, 0.05f), std::vector<float>(n, 0.04f), rows);
  // Hills and hollows with saddles between them, and an air hole in the middle.
  build_unit_mesh(
      st, [](int i, int j) { return 10.0f + 6.0f * std::sin(i * 0.7f) * std::cos(j * 0.55f) + 0.3f * i - 0.2f * j; });
  st.checked.wall_type = 1;
  expect_same_picture(st, {0, 0, 600, 500}, series(4.0f, 1.5f, 17.0f), 1);
  expect_same_picture(st, {0, 0, 600, 500}, {10.0f, 10.3f, 13.0f}, 2);
}

// Hills, hollows and air holes where lines of one level end close to each
// other and to labels: the lines must be laid down in the order of the last
// crossing each has in the scan, as following every crossing leaves them.
struct BumpField {
  const char* name;
  std::pair<int, int> holes[3];  // inner cell (column, row from the top)
  float bump[4][3];              // node x, node y, height
};
void PrintTo(const BumpField& row, std::ostream* os) {
  *os << row.name;
}

class ResultsSamePictureBumps : public ::testing::TestWithParam<BumpField> {};

TEST_P(ResultsSamePictureBumps, LinesInTheOrderOfTheirLastCrossing) {
  const BumpField& k = GetParam();
  const int n = 16;
  std::vector<std::string> rows;
  rows.push_back("Z" + std::string(n, 'X') + "Z");
  for (int j = 0; j < n; ++j) {
    std::string r = "Z";
    for (int i = 0; i < n; ++i) {
      bool hole = false;
      for (const auto& [hi, hj] : k.holes) hole = hole || (hi == i && hj == j);
      r += hole ? 'X' : '1';
    }
    rows.push_back(r + "Z");
  }
  rows.push_back("Z" + std::string(n, 'V') + "Z");
  ModelState st;
  build_grid_model(st, std::vector<float>(n, 0.05f), std::vector<float>(n, 0.05f), rows);
  build_unit_mesh(st, [&](int i, int j) {
    float t = 10;
    for (const auto& b : k.bump) t += b[2] * std::exp(-((i - b[0]) * (i - b[0]) + (j - b[1]) * (j - b[1])) / 12.0f);
    return t;
  });
  st.checked.wall_type = 1;
  expect_same_picture(st, {0, 0, 400, 400}, series(2.0f, 1.0f, 18.0f), 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, ResultsSamePictureBumps,
                         ::testing::Values(BumpField{"A",
                                                     {{3, 10}, {7, 11}, {6, 9}},
                                                     {{13.746912f, 12.480547f, -6.57676935f},
                                                      {13.5473442f, 5.4218235f, 7.86620378f},
                                                      {4.32852554f, 3.75420237f, 3.82082701f},
                                                      {0.182345375f, 3.52647233f, -0.718924999f}}},
                                           BumpField{"B",
                                                     {{8, 10}, {10, 8}, {4, 3}},
                                                     {{10.7917099f, 12.7669964f, 8.16144085f},
                                                      {14.1206379f, 10.9624033f, 4.82023621f},
                                                      {3.38645339f, 15.2696533f, -3.65467834f},
                                                      {10.2511282f, 4.27679062f, 6.59759426f}}},
                                           BumpField{"C",
                                                     {{1, 10}, {14, 7}, {7, 7}},
                                                     {{9.76350021f, 1.98662639f, 7.04119682f},
                                                      {13.14608f, 11.8209629f, 9.93792915f},
                                                      {15.5909052f, 0.208800241f, 7.14923763f},
                                                      {10.5576982f, 13.6865683f, -6.40091038f}}}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::ui::test
