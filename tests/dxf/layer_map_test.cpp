// Materials from layers: the mapping file, and the regions of a drawing
// painted by the closed outlines that hold them.
#include "dxf/layer_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf/drawing_convert.h"
#include "dxf_writer.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/symbols.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

// ---- the mapping file -------------------------------------------------------

TEST(LayerMapFile, ReadsEntriesCommentsAndSides) {
  // The byte order mark stands directly before the comment sign; left in place, the first line
  // would no longer begin with "#" and would count as an entry without "=". The other lines mix
  // CRLF ends, tabs, leading blanks and a trailing "; board", none of which may end up in a name
  // or a symbol.
  const LayerMap m = parse_layer_map(
      "\xEF\xBB\xBF# wall detail\r\n"
      "コンクリート = 1\r\n"
      "  断熱材\t=  D   ; board\r\n"
      "\r\n"
      "寸法 = -\r\n"
      "@indoor = bottom\r\n"
      "@OUTDOOR = 上\r\n");
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(m.entries[0].name, "コンクリート");
  EXPECT_EQ(m.entries[0].symbol, 1);
  EXPECT_EQ(m.entries[0].line, 2);
  EXPECT_EQ(m.entries[1].name, "断熱材");
  // Digits stand for themselves and letters go on from A = 10, so D is 10 + 3 = 13.
  EXPECT_EQ(m.entries[1].symbol, 13);
  // A "-" makes the layer known without giving it a material: -1 lies outside the symbol numbers,
  // and the layer is not reported as unmapped.
  EXPECT_EQ(m.entries[2].symbol, -1);
  EXPECT_EQ(m.indoor, DrawingSide::Bottom);
  // The directive is written in capitals and the side as 上, so this also checks that directive
  // names ignore case and that both languages give the same side.
  EXPECT_EQ(m.outdoor, DrawingSide::Top);
}

TEST(LayerMapFile, ShiftJisFileMatchesLayersInEitherEncoding) {
  // The whole text is Shift-JIS here, yet the entry's name is expected in UTF-8 below: the names
  // are brought to one encoding on reading, and find does the same with the layer name it is
  // given.
  const LayerMap m = parse_layer_map(utf8_to_sjis("壁 = 1\nInsulation = D\n"));
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_EQ(m.entries[0].name, "壁");
  ASSERT_NE(m.find("壁"), nullptr);                // a UTF-8 drawing
  ASSERT_NE(m.find(utf8_to_sjis("壁")), nullptr);  // a Shift-JIS drawing
  // The address is compared, because find points into the map's own entries; the pointer is good
  // only while the map lives and its entries stay unchanged.
  EXPECT_EQ(m.find("INSULATION"), &m.entries[1]);  // CAD layer names ignore case
  // A layer name that is longer than an entry must not match it; matching by a shared beginning is
  // meant for names that were cut, not for ones that go on.
  EXPECT_EQ(m.find("Insulation2"), nullptr);
}

TEST(LayerMapFile, LongNamesMatchTheTwentyBytesADrawingKeeps) {
  // The entry has 26 letters and the name looked up ends at T, the 20th; without the allowance for
  // cut names, a layer with a long name would never find its entry.
  const LayerMap m = parse_layer_map("ABCDEFGHIJKLMNOPQRSTUVWXYZ = 2\n");
  EXPECT_NE(m.find("ABCDEFGHIJKLMNOPQRST"), nullptr);
}

// One faulty map and a piece of the message it must give. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct BadMapCase {
  const char* name;
  const char* text;
  const char* message_part;
};

class LayerMapFileErrors : public ::testing::TestWithParam<BadMapCase> {};

TEST_P(LayerMapFileErrors, NameTheLineAndTheFault) {
  const BadMapCase& c = GetParam();
  // FAIL leaves the test at once if the map is accepted. An exception of an unrelated type is not
  // caught here and fails the test by itself.
  try {
    parse_layer_map(c.text);
    FAIL() << "accepted";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMapFileErrors,
    ::testing::Values(BadMapCase{"NoEquals", "a = 1\nconcrete 1\n", "2 行目：「=」がありません"},
                      BadMapCase{"NoName", " = 1\n", "1 行目：画層名がありません"},
                      BadMapCase{"NoSymbol", "wall =\n", "画層「wall」の記号がありません"},
                      BadMapCase{"LowerCaseSymbol", "wall = a\n", "記号「a」は材料の記号ではありません"},
                      BadMapCase{"TwoCharacters", "wall = 12\n", "記号「12」は材料の記号ではありません"},
                      BadMapCase{"Duplicate", "Wall = 1\n# x\nWALL = 2\n", "3 行目：画層「WALL」は 1 行目にもあります"},
                      BadMapCase{"UnknownDirective", "@inside = bottom\nw = 1\n", "「@inside」は使えません"},
                      BadMapCase{"BadSide", "@indoor = north\nw = 1\n", "「north」は辺として使えません"},
                      BadMapCase{"SameSideTwice", "w = 1\n@outdoor = 上\n@indoor = top\n",
                                 "3 行目：室内側と室外側が同じ辺（上）です"},
                      BadMapCase{"OnlyComments", "# nothing\n\n", "対応が1行もありません"},
                      BadMapCase{"NotText", "\xFF\xFE\xFD = 1\n", "UTF-8でもシフトJISでもありません"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LayerMapFile, MissingFileNamesThePath) {
  try {
    read_layer_map_file("/nonexistent/map.txt");
    FAIL() << "accepted";
  } catch (const UserError& e) {
    // The message must carry the path as it was given, so that the user can see which file was
    // looked for.
    EXPECT_NE(std::string(e.what()).find("画層の対応表「/nonexistent/map.txt」を読み込めません"), std::string::npos);
  }
}

// ---- painting by outlines ---------------------------------------------------

DXFLINE seg(const char* layer, float x1, float y1, float x2, float y2) {
  DXFLINE l;
  // At most sizeof − 1 bytes are copied, so a longer name is cut by bytes, even inside a
  // character. The last byte is not written here; a new DXFLINE must already hold the closing
  // zero.
  std::strncpy(l.layer, layer, sizeof l.layer - 1);
  // From the lower end, as the reader leaves its segments.
  l.x1 = std::min(x1, x2);
  // Ordering x and y separately keeps horizontal and vertical segments intact, but would turn a
  // falling diagonal into a rising one. Use this helper for axis-parallel segments.
  l.y1 = std::min(y1, y2);
  l.x2 = std::max(x1, x2);
  l.y2 = std::max(y1, y2);
  return l;
}

// Adds bottom, right, top and left, always four segments. two_long_names counts on that number
// when it lists one layer name per segment.
void rect(std::vector<DXFLINE>& out, const char* layer, float x1, float y1, float x2, float y2) {
  out.push_back(seg(layer, x1, y1, x2, y1));
  out.push_back(seg(layer, x2, y1, x2, y2));
  out.push_back(seg(layer, x2, y2, x1, y2));
  out.push_back(seg(layer, x1, y2, x1, y1));
}

// The drawing of the segments: grid lines where segments lie, its picture.
Drawing drawing_of(const std::vector<DXFLINE>& segments) {
  Drawing d;
  d.lines = segments;
  // A vertical segment gives a grid line in x and a horizontal one in y, at the very coordinate it
  // was given, so exact comparison of floats is enough. A slanted segment would give none.
  for (const DXFLINE& l : segments) {
    if (l.x1 == l.x2) d.grid_x.push_back(l.x1);
    if (l.y1 == l.y2) d.grid_y.push_back(l.y1);
  }
  for (auto* g : {&d.grid_x, &d.grid_y}) {
    // Neighbouring rectangles repeat their shared lines. Sorting must come first, as unique
    // removes only equal neighbours, and symbol_at needs the lines in rising order.
    std::sort(g->begin(), g->end());
    g->erase(std::unique(g->begin(), g->end()), g->end());
  }
  // The picture is built last because it needs both finished grids; lines added to a grid
  // afterwards would no longer agree with its columns and rows.
  d.cells = build_cell_picture(d.lines, d.grid_x, d.grid_y);
  return d;
}

// The symbol of the cell whose centre is nearest (x, y).
int symbol_at(const Drawing& d, const LayerPainting& p, float x, float y) {
  // Walks up the grid lines to the cell that holds the point. A point exactly on a line belongs to
  // the cell below or left of it, and a point outside the drawing ends in a border cell.
  int c = 0, r = 0;
  while (c + 1 < d.cells.cols() && d.grid_x[c + 1] < x) ++c;
  while (r + 1 < d.cells.rows() && d.grid_y[r + 1] < y) ++r;
  return p.symbol[static_cast<size_t>(c) * static_cast<size_t>(d.cells.rows()) + static_cast<size_t>(r)];
}

// A wall 300 wide: indoor air strip 0..10, concrete 10..110, insulation
// 110..160 with a steel stud 140..150 wide across it, board 160..170, outdoor
// air 170..180; cut edges 0..10 and 290..300 at the sides.
std::vector<DXFLINE> wall_segments() {
  std::vector<DXFLINE> s;
  rect(s, "AIR_IN", 10, 0, 290, 10);
  rect(s, "CONCRETE", 10, 10, 290, 110);
  rect(s, "INSULATION", 10, 110, 290, 160);
  // The stud's outline lies inside the insulation's and touches it along y = 110 and y = 160, so
  // its cell is held by two outlines and must take the inner one.
  rect(s, "STEEL", 140, 110, 150, 160);
  rect(s, "BOARD", 10, 160, 290, 170);
  rect(s, "AIR_OUT", 10, 170, 290, 180);
  rect(s, "EDGE", 0, 0, 10, 180);
  rect(s, "EDGE", 290, 0, 300, 180);
  return s;
}

// Names each layer that wall_segments uses; a layer left out here would appear in unmapped_layers
// and fail the test below.
const char* const kWallMap = "AIR_IN = V\nCONCRETE = 1\nINSULATION = D\nSTEEL = H\nBOARD = 9\nAIR_OUT = X\nEDGE = Z\n";

TEST(PaintByLayers, EveryRegionTakesItsInnermostOutline) {
  const std::vector<DXFLINE> s = wall_segments();
  const Drawing d = drawing_of(s);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map(kWallMap));
  EXPECT_TRUE(p.unmapped_layers.empty());
  EXPECT_TRUE(p.unpainted.empty());
  struct Probe {
    float x, y;
    char symbol;
  };
  // The insulation is probed at x = 100 and x = 200, because the stud crosses its whole thickness
  // and leaves two separate regions that must both get D.
  for (const Probe& q :
       {Probe{100, 5, 'V'}, Probe{100, 50, '1'}, Probe{100, 130, 'D'}, Probe{145, 130, 'H'}, Probe{200, 130, 'D'},
        Probe{100, 165, '9'}, Probe{100, 175, 'X'}, Probe{5, 90, 'Z'}, Probe{295, 5, 'Z'}}) {
    SCOPED_TRACE(std::string(1, q.symbol));
    // Digits come before letters in the character code, so one comparison tells them apart: '9'
    // gives 9, 'V' gives 21 + 10 = 31 and 'Z' gives 35.
    EXPECT_EQ(symbol_at(d, p, q.x, q.y), q.symbol <= '9' ? q.symbol - '0' : q.symbol - 'A' + 10);
  }
}

TEST(PaintByLayers, ShiftJisLayerNamesOfTheDrawingMatchAUtf8Map) {
  std::vector<DXFLINE> s;
  const std::string wall = utf8_to_sjis("壁");
  // The segments keep the Shift-JIS bytes of the name, while the map below is read from UTF-8
  // text; the match has to work across the two encodings.
  rect(s, wall.c_str(), 0, 0, 100, 100);
  const Drawing d = drawing_of(s);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map("壁 = 2\n"));
  EXPECT_EQ(symbol_at(d, p, 50, 50), 2);
}

TEST(PaintByLayers, SideRuleFillsTheOuterRingThatNoOutlineHolds) {
  // Only the wall layers are drawn as outlines; the air and edge strips are
  // bounded by the outer frame on a layer that gives no material.
  std::vector<DXFLINE> s;
  rect(s, "FRAME", 0, 0, 300, 180);
  rect(s, "CONCRETE", 10, 10, 290, 170);
  const Drawing d = drawing_of(s);
  // FRAME is mapped to "-", so the ring between the frame and the concrete has an outline around
  // it but no material from it, which leaves it to the side rule. Only the indoor side is given;
  // the outdoor side is then the opposite one, the top.
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map("FRAME = -\nCONCRETE = 1\n@indoor = bottom\n"));
  EXPECT_TRUE(p.unpainted.empty());
  EXPECT_EQ(symbol_at(d, p, 100, 5), kSymV);
  EXPECT_EQ(symbol_at(d, p, 100, 175), kSymX);
  EXPECT_EQ(symbol_at(d, p, 5, 100), kSymZ);
  EXPECT_EQ(symbol_at(d, p, 295, 100), kSymZ);
  EXPECT_EQ(symbol_at(d, p, 5, 5), kSymZ);  // a corner belongs to two sides
  EXPECT_EQ(symbol_at(d, p, 100, 100), 1);

  // Indoor on the left: the outdoor side is the right by default.
  const LayerPainting q = paint_by_layers(d, s, parse_layer_map("FRAME = -\nCONCRETE = 1\n@indoor = left\n"));
  EXPECT_EQ(symbol_at(d, q, 5, 100), kSymV);
  EXPECT_EQ(symbol_at(d, q, 295, 100), kSymX);
  EXPECT_EQ(symbol_at(d, q, 100, 5), kSymZ);
}

// The side rule on every side: a frame that gives no material around a
// concrete core, so that the outer strips are left to the rule.
struct SideRuleCase {
  const char* name;
  // Appended to the entries of the map as it stands, so each directive in it must end with a line
  // break.
  const char* sides;  // the side lines of the map
  // The symbols of the strips' middles and of two opposite corners.
  char bottom, top, left, right, lower_left, upper_right;
};

class SideRule : public ::testing::TestWithParam<SideRuleCase> {};

TEST_P(SideRule, GivesTheIndoorSideVTheOutdoorSideXAndTheRestZ) {
  const SideRuleCase& c = GetParam();
  std::vector<DXFLINE> s;
  rect(s, "FRAME", 0, 0, 300, 180);
  rect(s, "CONCRETE", 10, 10, 290, 170);
  const Drawing d = drawing_of(s);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map(std::string("FRAME = -\nCONCRETE = 1\n") + c.sides));
  EXPECT_TRUE(p.unpainted.empty());
  struct Probe {
    const char* where;
    float x, y;
    char symbol;
  };
  // The core is probed along with the strips to show that the side rule leaves a cell alone that
  // an outline has already painted.
  for (const Probe& q :
       {Probe{"bottom", 100, 5, c.bottom}, Probe{"top", 100, 175, c.top}, Probe{"left", 5, 100, c.left},
        Probe{"right", 295, 100, c.right}, Probe{"lower left", 5, 5, c.lower_left},
        Probe{"upper right", 295, 175, c.upper_right}, Probe{"core", 150, 90, '1'}}) {
    SCOPED_TRACE(q.where);
    EXPECT_EQ(symbol_at(d, p, q.x, q.y), symbol_index(q.symbol));
  }
}

// Where one side is given alone, the other role falls to the opposite side. In "adjacent_sides"
// the lower left corner touches the outdoor left side and the bottom, and still gets Z, because a
// corner takes no single side's symbol.
INSTANTIATE_TEST_SUITE_P(
    Sides, SideRule,
    ::testing::Values(SideRuleCase{"indoor_bottom", "@indoor = bottom\n", 'V', 'X', 'Z', 'Z', 'Z', 'Z'},
                      SideRuleCase{"outdoor_bottom_alone", "@outdoor = bottom\n", 'X', 'V', 'Z', 'Z', 'Z', 'Z'},
                      SideRuleCase{"indoor_right", "@indoor = 右\n", 'Z', 'Z', 'X', 'V', 'Z', 'Z'},
                      SideRuleCase{"outdoor_left_alone", "@outdoor = left\n", 'Z', 'Z', 'X', 'V', 'Z', 'Z'},
                      SideRuleCase{"adjacent_sides", "@indoor = top\n@outdoor = left\n", 'Z', 'V', 'X', 'Z', 'Z', 'Z'}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PaintByLayers, SideRuleGivesZToAStripThatLiesOnTwoSides) {
  // One row of cells: every cell lies on the bottom and the top side at once.
  std::vector<DXFLINE> s;
  rect(s, "FRAME", 0, 0, 300, 10);
  // These two cross lines cut the strip into the cells 0..10, 10..290 and 290..300 without adding
  // a grid line in y. The middle cell touches neither the left nor the right side, but lies on the
  // bottom and the top.
  s.push_back(seg("FRAME", 10, 0, 10, 10));
  s.push_back(seg("FRAME", 290, 0, 290, 10));
  const Drawing d = drawing_of(s);
  // The case rests on there being one row; with more rows the probes would test an ordinary strip.
  ASSERT_EQ(d.cells.rows(), 1);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map("FRAME = -\n@indoor = bottom\n"));
  for (float x : {5.0f, 150.0f, 295.0f}) EXPECT_EQ(symbol_at(d, p, x, 5), kSymZ) << x;
}

TEST(PaintByLayers, ListsUnmappedLayersAndUnpaintedRegions) {
  std::vector<DXFLINE> s;
  rect(s, "FRAME", 0, 0, 300, 180);
  rect(s, "CONCRETE", 10, 10, 290, 170);
  // The square lies wholly inside the concrete. Its lines split the grid into 5 × 5 cells, so the
  // outer ring consists of 25 − 9 = 16 cells that must still be reported as one region.
  rect(s, "HATCHLINES", 20, 20, 30, 30);
  const Drawing d = drawing_of(s);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map("FRAME = -\nCONCRETE = 1\n"));
  // Four segments lie on this layer, but its name is listed once.
  EXPECT_EQ(p.unmapped_layers, std::vector<std::string>{"HATCHLINES"});
  // Without a side rule the outer ring is one region without a material.
  ASSERT_EQ(p.unpainted.size(), 1u);
  // The region is reported by its lower left cell, which spans 0..10 both ways; its centre is the
  // (5.0, 5.0) in the text checked below.
  EXPECT_EQ(p.unpainted[0].col, 0);
  EXPECT_EQ(p.unpainted[0].row, 0);
  const std::string text = layer_painting_problems(p);
  EXPECT_NE(text.find("対応表にない画層があります：「HATCHLINES」"), std::string::npos) << text;
  EXPECT_NE(text.find("材料の決まらない範囲が 1 か所あります：(5.0, 5.0) mm"), std::string::npos) << text;
  // The unmapped layer's square lies in the concrete, which still holds it.
  EXPECT_EQ(symbol_at(d, p, 25, 25), 1);
}

struct RefusedDrawing {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing; each builds its
  // segments when the test runs.
  std::vector<DXFLINE> (*segments)();
  const char* map;
  const char* message_part;
};

class PaintByLayersRefuses : public ::testing::TestWithParam<RefusedDrawing> {};

TEST_P(PaintByLayersRefuses, WithAMessageNamingTheLayers) {
  const RefusedDrawing& c = GetParam();
  const std::vector<DXFLINE> s = c.segments();
  const Drawing d = drawing_of(s);
  try {
    paint_by_layers(d, s, parse_layer_map(c.map));
    FAIL() << "accepted";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  }
}

// In "Overlapping" the two squares share 50..100 both ways while neither lies inside the other, so
// no outline is the innermost there. Two outlines around the same area leave the same question
// open. In "OpenOutline" the left side of B, x = 20 from y = 20 to 80, is missing; A is closed, so
// the message must name B.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintByLayersRefuses,
    ::testing::Values(RefusedDrawing{"Overlapping",
                                     [] {
                                       std::vector<DXFLINE> s;
                                       rect(s, "A", 0, 0, 100, 100);
                                       rect(s, "B", 50, 50, 150, 150);
                                       return s;
                                     },
                                     "A = 1\nB = 2\n", "画層「A」と画層「B」の輪郭が重なっています"},
                      RefusedDrawing{"SameOutlineOnTwoLayers",
                                     [] {
                                       std::vector<DXFLINE> s;
                                       rect(s, "A", 0, 0, 100, 100);
                                       rect(s, "B", 0, 0, 100, 100);
                                       return s;
                                     },
                                     "A = 1\nB = 2\n", "の輪郭が同じ範囲を囲んでいます"},
                      RefusedDrawing{"OpenOutline",
                                     [] {
                                       std::vector<DXFLINE> s;
                                       rect(s, "A", 0, 0, 100, 100);
                                       s.push_back(seg("B", 20, 20, 80, 20));
                                       s.push_back(seg("B", 80, 20, 80, 80));
                                       s.push_back(seg("B", 80, 80, 20, 80));
                                       return s;
                                     },
                                     "A = 1\nB = 2\n", "画層「B」の線が閉じた輪郭になっていません"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PaintByLayers, OutlinesThatShareAnEdgeStayClosedWhenGivenUnmerged) {
  // Concrete and insulation share the line y = 100; each layer keeps its own
  // piece of it.
  std::vector<DXFLINE> s;
  rect(s, "CONCRETE", 0, 0, 100, 100);
  rect(s, "INSULATION", 0, 100, 100, 150);
  // drawing_of copies the segments without joining equal ones, so y = 100 is there twice, once per
  // layer. If the two were merged onto one layer, the other outline would lose a side and be
  // refused as open.
  const Drawing d = drawing_of(s);
  const LayerPainting p = paint_by_layers(d, s, parse_layer_map("CONCRETE = 1\nINSULATION = D\n"));
  EXPECT_EQ(symbol_at(d, p, 50, 50), 1);
  EXPECT_EQ(symbol_at(d, p, 50, 120), 13);
}

// ---- layer names longer than a segment keeps ----

// Two layers whose UTF-8 names share their first 20 bytes (the 7th
// character reaches them), side by side.
const std::string kThick = "外壁_コンクリート_厚150";
// Both names begin with the same 3 + 3 + 1 + 18 + 1 = 26 bytes, which is past the 20 that a
// segment keeps, so their cut forms are equal.
const std::string kColumn = "外壁_コンクリート_鉄骨柱";

struct LongNames {
  std::vector<DXFLINE> segments;  // each keeps 20 bytes of its name
  // Entry i is the whole name of segment i, so both lists must have the same length and order.
  std::vector<std::string> layers;
};

LongNames two_long_names() {
  LongNames n;
  rect(n.segments, kThick.c_str(), 0, 0, 100, 100);
  rect(n.segments, kColumn.c_str(), 100, 0, 150, 100);
  // Four names for each rectangle, in the order in which rect was called.
  n.layers.assign(4, kThick);
  n.layers.insert(n.layers.end(), 4, kColumn);
  return n;
}

struct LongNameMap {
  const char* name;
  std::string map;
};

class PaintByWholeLayerNames : public ::testing::TestWithParam<LongNameMap> {};

TEST_P(PaintByWholeLayerNames, TellLayersApartWhateverTheOrderOfTheMap) {
  const LongNames n = two_long_names();
  // Segment 0 is the first on the thick wall and segment 4 the first on the column. If their cut
  // names differed, the test would pass without using the whole names at all.
  ASSERT_EQ(std::string(n.segments[0].layer), std::string(n.segments[4].layer)) << "the cut names are the same";
  const Drawing d = drawing_of(n.segments);
  // This overload takes the layer of each segment from the separate list and not from the name
  // kept in the segment.
  const LayerPainting p = paint_by_layers(d, n.segments, n.layers, parse_layer_map(GetParam().map));
  EXPECT_TRUE(p.unmapped_layers.empty());
  EXPECT_EQ(symbol_at(d, p, 50, 50), 1);
  EXPECT_EQ(symbol_at(d, p, 125, 50), 'H' - 'A' + 10);
}

// The entries appear in both orders, because a search by the cut name alone could be right by
// chance when the wanted entry comes first. The third map checks that whole names are also
// compared after conversion from Shift-JIS.
INSTANTIATE_TEST_SUITE_P(Maps, PaintByWholeLayerNames,
                         ::testing::Values(LongNameMap{"thick_first", kThick + " = 1\n" + kColumn + " = H\n"},
                                           LongNameMap{"column_first", kColumn + " = H\n" + kThick + " = 1\n"},
                                           LongNameMap{"shift_jis_map",
                                                       utf8_to_sjis(kColumn + " = H\n" + kThick + " = 1\n")}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PaintByWholeLayerNames, ListTheWholeNameOfAnUnmappedLayer) {
  const LongNames n = two_long_names();
  const Drawing d = drawing_of(n.segments);
  // The map knows one of the two layers. By its cut name the column would match the entry of the
  // thick wall and take material 1; by its whole name it stays unmapped.
  const LayerPainting p = paint_by_layers(d, n.segments, n.layers, parse_layer_map(kThick + " = 1\n"));
  EXPECT_EQ(p.unmapped_layers, std::vector<std::string>({kColumn}));
  EXPECT_EQ(symbol_at(d, p, 50, 50), 1);
}

TEST(PaintByWholeLayerNames, NeedOneNamePerSegment) {
  const LongNames n = two_long_names();
  const Drawing d = drawing_of(n.segments);
  // Three names are passed for eight segments. This is a mistake of the calling code, not of the
  // user's drawing or map, so the exception is not a UserError.
  EXPECT_THROW(paint_by_layers(d, n.segments, std::vector<std::string>(3, kThick), parse_layer_map(kThick + " = 1\n")),
               std::invalid_argument);
}

TEST(PaintByCutLayerNames, RefuseTwoEntriesTheCutNameCannotTellApart) {
  // Without the whole names only the 20 bytes of a segment are known: the
  // map's two entries cannot be told apart, and both are named.
  const LongNames n = two_long_names();
  const Drawing d = drawing_of(n.segments);
  for (const std::string& map : {kThick + " = 1\n" + kColumn + " = H\n", kColumn + " = H\n" + kThick + " = 1\n"}) {
    SCOPED_TRACE(map);
    try {
      paint_by_layers(d, n.segments, parse_layer_map(map));
      FAIL() << "accepted";
    } catch (const UserError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("「" + kThick + "」"), std::string::npos) << m;
      EXPECT_NE(m.find("「" + kColumn + "」"), std::string::npos) << m;
      EXPECT_NE(m.find("1 行目"), std::string::npos) << m;
      EXPECT_NE(m.find("2 行目"), std::string::npos) << m;
    }
  }
}

TEST(PaintByCutLayerNames, FindAnEntryThatAloneBeginsWithTheCutName) {
  // The second entry shares just the 7 bytes of 外壁_ with the first, so the 20-byte name fits one
  // entry and can be resolved.
  const LayerMap m = parse_layer_map(kThick + " = 1\n外壁_断熱 = D\n");
  // 20 bytes end inside a character, since リ ends at byte 19. The comparison therefore has to work
  // on bytes and must not need a valid UTF-8 name.
  ASSERT_NE(m.find(kThick.substr(0, 20)), nullptr);
  EXPECT_EQ(m.find(kThick.substr(0, 20))->symbol, 1);
  EXPECT_EQ(m.find_whole(kThick.substr(0, 20)), nullptr) << "a whole name is compared whole";
  EXPECT_EQ(m.find_whole(kThick), &m.entries[0]);
}

TEST(ConvertDrawing, GivesLayersThatShareTwentyBytesTheirOwnMaterials) {
  // A frame with no material around two regions on the two long layers.
  auto rect_entity = [](const std::string& layer, double x0, double y0, double x1, double y1) {
    return test::lwpolyline_entity(test::Poly{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer});
  };
  const std::string dxf =
      test::drawing_file(rect_entity("FRAME", 0, 0, 170, 120) + rect_entity(kThick, 10, 10, 110, 110) +
                         rect_entity(kColumn, 110, 10, 160, 110));
  // FRAME carries Z in these maps, so the strip 10 wide around the two regions gets its symbol
  // from an outline and no side rule is needed.
  for (const std::string& map : {"FRAME = Z\n" + kThick + " = 1\n" + kColumn + " = H\n",
                                 "FRAME = Z\n" + kColumn + " = H\n" + kThick + " = 1\n"}) {
    SCOPED_TRACE(map);
    // A new state and form for each map, so that nothing from the first conversion can make the
    // second one pass.
    ModelState st;
    MainFormState form;
    const DrawingConversion c = convert_drawing(st, form, dxf, parse_layer_map(map));
    // The drawing and the painting must come from the same conversion, as symbol_at takes its cell
    // index from the one and reads the symbol in the other.
    EXPECT_EQ(symbol_at(c.drawing, c.painting, 60, 60), 1);
    EXPECT_EQ(symbol_at(c.drawing, c.painting, 135, 60), 'H' - 'A' + 10);
  }
}

}  // namespace
}  // namespace qz1
