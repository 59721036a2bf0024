// The indicator panels: texts, patterns, line breaks, the font rule, the
// lines that depend on what has been computed, and the two mesh queries.
#include <gtest/gtest.h>

#include "render/panels.h"
#include "results_fixtures.h"

namespace qz1::ui::test {
namespace {

// Fixed metrics with the canvas's font -12: text height 12, so lh = 13,
// d = 12 and g = 8; every character 6 pixels wide.
constexpr int kLh = 13;
// One indent to the right: entries under a heading start at x + 12, and nested wall parts at x +
// 24.
constexpr int kD = 12;
// Extra vertical gap in the bridge panel. Its last three headings are each one line plus this gap
// apart, 13 + 8 = 21 pixels.
constexpr int kG = 8;

// Six inner columns (indices 1..6, border 0 and 7) and two inner rows.
void panel_model(ModelState& st) {
  build_grid_model(st, std::vector<float>(6, 0.1f), {0.1f, 0.1f}, {"ZXXXXXXZ", "Z111111Z", "Z111111Z", "ZVVVVVVZ"});
  st.input.pitch = 0.91f;
  st.checked.wall_len = 0.91f;
  st.input.rep_section = 1;
  st.checked.wall_type = 1;
  st.checked.model_len = 0.455f;
  st.input.model_type = 2;
  st.checked.ka = 0.93614f;
  // Column sections at indices 2, 3, 4 and 6, one row section at index 1.
  st.checked.sc_x[2].u = 0.5f;
  st.checked.sc_x[3].u = 0.8287f;
  st.checked.sc_x[4].u = 1.9149f;
  // Set to 0 on purpose, while index 5 is left untouched: index 6 must get an entry and index 5
  // none, which is why the columns are numbered 1 to 4.
  st.checked.sc_x[6].u = 0.0f;
  st.checked.sc_y[1].u = 0.82866f;
}

QPoint at(const TextRec& t) {
  return QPoint(t.x, t.y);
}

TEST(ResultsPanels, SectionPanelWritesItsLinesAndLeavesThePositionTwoLinesBelowKA) {
  ModelState st;
  panel_model(st);
  RecordingCanvas c(800, 400, true);
  const int x = 100, y = 50;
  drawSectionPanel(c, st, x, y, 300, 240);

  EXPECT_EQ(at(c.text_starting("※熱橋ピッチ： ")), QPoint(x, y));
  // The value continues on the label's line. The label has 8 characters with its trailing space,
  // and full-width ones also count 6 pixels, so the value starts at 100 + 48 = 148.
  EXPECT_EQ(at(c.text_starting("0.9100 [m]")), QPoint(x + 8 * 6, y));
  EXPECT_EQ(at(c.text_starting("モデルの壁長＝ 0.9100 [m]")), QPoint(x + kD, y + kLh));
  EXPECT_EQ(c.text_starting(" <代表断面： ").text, " <代表断面： 1 >");
  EXPECT_EQ(at(c.text_starting("(0.455 x 2)")), QPoint(x + kD, y + 2 * kLh));
  // Two lines below the model length, so one line stays empty between the two blocks.
  EXPECT_EQ(at(c.text_starting("※熱貫流率 [W/(㎡K)]")), QPoint(x, y + 4 * kLh));

  // Entries: numbers 1..4 for the columns, 5 for the row; the break follows
  // column index 4, so number 4 (index 6) starts the next line.
  const int entries_y = y + 5 * kLh;
  // The number and its value are separate texts. An exact match is needed here, since a search by
  // prefix could also hit longer texts that begin with 1.
  EXPECT_EQ(at(c.texts_equal("1")[0]), QPoint(x + kD, entries_y));
  EXPECT_EQ(c.texts_equal(": 0.500   ").size(), 1u);
  EXPECT_EQ(c.texts_equal(": 1.915   ").size(), 1u);
  EXPECT_EQ(at(c.texts_equal("4")[0]), QPoint(x + kD, entries_y + kLh));
  EXPECT_EQ(c.texts_equal(": 0.000   ").size(), 1u) << "a U-value of 0 is a section too";
  // The row section follows number 4 on the same line; the change from columns to rows does not
  // break the line.
  EXPECT_EQ(c.texts_equal("5")[0].y, entries_y + kLh);
  // Column index 3 holds 0.8287 as well. With three decimals it reads 0.829, so a count of one
  // also proves that columns do not use four.
  EXPECT_EQ(c.texts_equal(": 0.8287   ").size(), 1u) << "row sections show four decimals";

  const TextRec ka = c.text_starting("※平均熱貫流率 KA： ");
  EXPECT_EQ(at(ka), QPoint(x, entries_y + 2 * kLh));
  EXPECT_EQ(c.text_starting("0.9361 [W/(㎡K)]").y, ka.y);
  // The pen must return to the left edge, not stay behind the KA value: with y = 50, KA is at 141
  // and the pen ends at (100, 167).
  EXPECT_EQ(c.pen_pos(), QPoint(x, ka.y + 2 * kLh));
}

TEST(ResultsPanels, WallPartsOfATJunctionTakeTwoIndents) {
  ModelState st;
  panel_model(st);
  st.checked.wall_type = 2;
  st.checked.tl_s[0] = 0.9f;
  st.checked.tl_s[1] = 0.075f;
  st.checked.tl_s[2] = 0.075f;
  st.checked.tl_s[3] = 0.9f;
  RecordingCanvas c(800, 400, true);
  drawSectionPanel(c, st, 0, 0, 300, 240);
  // Wall type 2 lists tl_s, numbered from 1, where type 1 writes the product of length and count.
  // The parts start on the third line, y = 26, at x = 24.
  EXPECT_EQ(at(c.text_starting("1: 0.9000   ")), QPoint(2 * kD, 2 * kLh));
  EXPECT_EQ(c.texts_equal("2: 0.0750   ").size(), 1u);
  EXPECT_EQ(c.texts_equal("4: 0.9000   ").size(), 1u);
  // The product line must be gone altogether, not just moved.
  for (const TextRec& t : c.texts) EXPECT_EQ(t.text.find(" x "), std::string::npos);
}

struct FontRuleCase {
  const char* name;
  int h;
  int panel_height;  // font height the panel writes with
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const FontRuleCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsPanelFontRule : public ::testing::TestWithParam<FontRuleCase> {};

TEST_P(ResultsPanelFontRule, SmallBoxesGetASmallerFontThatIsSetBack) {
  const FontRuleCase& k = GetParam();
  ModelState st;
  panel_model(st);
  // Both panels follow the same rule. Each turn gets its own canvas, so a font left behind by one
  // panel cannot affect the other.
  for (int bridge = 0; bridge < 2; ++bridge) {
    RecordingCanvas c(800, 400, true);
    ASSERT_EQ(c.font_height(), -12);
    if (bridge)
      drawBridgePanel(c, st, 0, 0, 300, k.h);
    else
      drawSectionPanel(c, st, 0, 0, 300, k.h);
    // Without this check a panel that drew nothing would pass the loop below.
    ASSERT_FALSE(c.texts.empty());
    for (const TextRec& t : c.texts) EXPECT_EQ(t.font_height, k.panel_height) << (bridge ? "bridge" : "section");
    EXPECT_EQ(c.font_height(), -12);
  }
}

// 100 / 12 = 8 < 10: height 10; 240 / 12 = 20: unchanged; 120 / 12 = 10: unchanged.
INSTANTIATE_TEST_SUITE_P(Heights, ResultsPanelFontRule,
                         ::testing::Values(FontRuleCase{"Small", 100, 10}, FontRuleCase{"Large", 240, -12},
                                           FontRuleCase{"Limit", 120, -12}),
                         [](const auto& i) { return std::string(i.param.name); });

struct BetaCase {
  const char* name;
  float beta;
  const char* shown;
};
void PrintTo(const BetaCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsBridgePanel : public ::testing::TestWithParam<BetaCase> {};

TEST_P(ResultsBridgePanel, LinesAndTheBetaText) {
  const BetaCase& k = GetParam();
  ModelState st;
  st.input.t_in = 20.0f;
  st.input.t_out = -2.5f;
  st.indicators.beta = k.beta;
  st.indicators.beta_l = 1.0374f;
  st.indicators.k_eff = 0.97128f;
  RecordingCanvas c(800, 400, true);
  const int x = 10, y = 20;
  drawBridgePanel(c, st, x, y, 300, 240);
  EXPECT_EQ(at(c.text_starting("※温度条件 [℃]")), QPoint(x, y));
  const TextRec indoor = c.text_starting("室内: ");
  EXPECT_EQ(indoor.text, "室内: 20.00");
  EXPECT_EQ(at(indoor), QPoint(x + kD, y + kLh));
  // The outdoor text is placed from the end of the indoor one: 9 characters make 54 pixels, plus
  // one indent, so x = 10 + 12 + 54 + 12 = 88.
  EXPECT_EQ(at(c.text_starting("室外: ")), QPoint(x + kD + 9 * 6 + kD, y + kLh));
  EXPECT_EQ(c.text_starting("室外: ").text, "室外: -2.50");
  const TextRec beta = c.text_starting("※基準熱橋係数 β： ");
  EXPECT_EQ(at(beta), QPoint(x, y + 2 * kLh + kG));
  EXPECT_EQ(c.texts_equal(k.shown).size(), 1u);
  // The coefficient, or the sentence that replaces it, stays on the label's line, so the lines
  // below keep their places in all cases.
  EXPECT_EQ(c.texts_equal(k.shown)[0].y, beta.y);
  EXPECT_EQ(at(c.text_starting("※熱橋係数 βl： ")), QPoint(x, y + 3 * kLh + 2 * kG));
  EXPECT_EQ(c.texts_equal("1.037").size(), 1u);
  const TextRec k_line = c.text_starting("※実質熱貫流率 K： ");
  EXPECT_EQ(at(k_line), QPoint(x, y + 4 * kLh + 3 * kG));
  EXPECT_EQ(c.texts_equal("0.971 [W/(㎡K)]").size(), 1u);
  EXPECT_EQ(c.pen_pos(), QPoint(x, k_line.y + 2 * kLh));
}

// The choice depends on the sign of the raw value, not on the rounded text: 0.0004 is positive and
// prints as 0.000, while 0 and -1 give the sentence.
INSTANTIATE_TEST_SUITE_P(Betas, ResultsBridgePanel,
                         ::testing::Values(BetaCase{"Defined", 1.0344f, "1.034"},
                                           BetaCase{"TooSmallToShow", 0.0004f, "0.000"},
                                           BetaCase{"Zero", 0.0f, "モデルが１ｍより長いため定義できません。"},
                                           BetaCase{"NotDefined", -1.0f, "モデルが１ｍより長いため定義できません。"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsPanels, ModelViewBeforeTheAverageShowsOnlyWhatExists) {
  ModelState st;
  panel_model(st);
  // Zero stands for not yet computed or entered. The wall length is still written, as 0.0000, but
  // the representative section and the pitch are left out.
  st.checked.wall_len = 0;
  st.input.rep_section = 0;
  st.input.pitch = 0;
  st.input.model_type = 0;
  RecordingCanvas c(800, 400, true);
  // A height of 100 is the one that makes the other two panels switch to font height 10.
  drawModelViewPanel(c, st, 5, 7, 300, 100);
  EXPECT_EQ(at(c.text_starting("※熱貫流率 [W/㎡K]")), QPoint(5, 7));
  EXPECT_EQ(at(c.texts_equal("1")[0]), QPoint(5 + kD, 7 + kLh));
  const TextRec len = c.text_starting("※モデルの壁長＝ ");
  EXPECT_EQ(len.text, "※モデルの壁長＝ 0.0000 [m]");
  EXPECT_EQ(len.x, 5);
  const TextRec entry = c.text_starting("(");
  EXPECT_EQ(entry.text, "(0.455 x 0)");
  // Characters are counted, not UTF-8 bytes: the length line has 19, so the entry starts at 5 + 19
  // * 6 + 12 = 131.
  EXPECT_EQ(at(entry), QPoint(5 + code_points(len.text) * 6 + kD, len.y)) << "one indent on the same line";
  for (const TextRec& t : c.texts) {
    EXPECT_EQ(t.text.find("代表断面"), std::string::npos);
    EXPECT_EQ(t.text.find("熱橋ピッチ"), std::string::npos);
    EXPECT_EQ(t.font_height, -12) << "the model view keeps the font even in a small box";
  }
}

TEST(ResultsPanels, ModelViewAfterTheAverageOfACorner) {
  ModelState st;
  panel_model(st);
  st.checked.wall_type = 3;
  st.checked.tl_s[0] = 1.0f;
  st.checked.tl_s[1] = 0.1038f;
  st.checked.tl_s[2] = 0.1038f;
  st.checked.tl_s[3] = 1.0f;
  // The four parts add up to 2.2076, so the expected 2.2075 shows that the line prints this field
  // and not a sum of the parts.
  st.checked.wall_len = 2.2075f;
  st.input.rep_section = 3;
  st.input.pitch = 3.0f;
  RecordingCanvas c(800, 400, true);
  drawModelViewPanel(c, st, 0, 0, 300, 400);
  const TextRec len = c.text_starting("※モデルの壁長＝ ");
  EXPECT_EQ(len.text, "※モデルの壁長＝ 2.2075 [m]");
  EXPECT_EQ(at(c.text_starting("1: 1.0000   ")), QPoint(2 * kD, len.y + kLh));
  const TextRec rep = c.text_starting("※代表断面： ");
  EXPECT_EQ(rep.text, "※代表断面： 3");
  // Wall parts begin one line below the length, and the representative section comes three lines
  // below it.
  EXPECT_EQ(at(rep), QPoint(0, len.y + 3 * kLh));
  const TextRec pitch = c.text_starting("※熱橋ピッチ： ");
  EXPECT_EQ(at(pitch), QPoint(0, rep.y + 2 * kLh));
  EXPECT_EQ(c.texts_equal("3.0000 [m]").size(), 1u);
}

// ---- mesh queries ----

struct MeshQueryCase {
  const char* name;
  std::vector<std::string> rows;  // model with its unit mesh
  int materials;
  float indoor;
  float outdoor;
};
void PrintTo(const MeshQueryCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsMeshQueries : public ::testing::TestWithParam<MeshQueryCase> {};

TEST_P(ResultsMeshQueries, CountAndResistances) {
  const MeshQueryCase& k = GetParam();
  ModelState st;
  // The four values differ, so each expected resistance tells which symbol it was taken from.
  st.input.mat_table[31].value = 0.11f;  // V
  st.input.mat_table[32].value = 0.13f;  // W
  st.input.mat_table[33].value = 0.04f;  // X
  st.input.mat_table[34].value = 0.05f;  // Y
  // The border cells on both sides are not part of the model: ZXXZ gives two columns, and three
  // rows of text give one inner row.
  const int n = static_cast<int>(k.rows[0].size()) - 2;
  build_grid_model(st, std::vector<float>(static_cast<size_t>(n), 0.1f), std::vector<float>(k.rows.size() - 2, 0.1f),
                   k.rows);
  build_unit_mesh(st, [](int, int) { return 0.0f; });
  EXPECT_EQ(countMaterials(st), k.materials);
  EXPECT_FLOAT_EQ(surfaceResistance(st, true), k.indoor);
  EXPECT_FLOAT_EQ(surfaceResistance(st, false), k.outdoor);
}

// V wins over W when both occur, and W is also the fallback when neither does. Materials are
// counted by distinct symbol, with 0 and R included: Z03Z and Z1RZ give 2 each, Z11Z gives 1.
INSTANTIATE_TEST_SUITE_P(
    Meshes, ResultsMeshQueries,
    ::testing::Values(MeshQueryCase{"VBeforeW", {"ZXXZ", "Z12Z", "ZVWZ"}, 2, 0.11f, 0.04f},
                      MeshQueryCase{"WWithoutV", {"ZYYZ", "Z1RZ", "ZWWZ"}, 2, 0.13f, 0.05f},
                      MeshQueryCase{"NeitherIndoorCell", {"ZXXZ", "Z11Z", "ZZZZ"}, 1, 0.13f, 0.04f},
                      MeshQueryCase{"MaterialZeroCounts", {"ZXXZ", "Z03Z", "ZVVZ"}, 2, 0.11f, 0.04f}),
    [](const auto& i) { return std::string(i.param.name); });

// With no mesh there is nothing to search, so the count is 0 and the resistances fall back to the
// entries of W and Y. The V and X entries are left unset, so picking them by mistake would not
// give these values.
TEST(ResultsPanels, QueriesBeforeTheFirstCalculation) {
  ModelState st;
  st.input.mat_table[32].value = 0.13f;
  st.input.mat_table[34].value = 0.05f;
  EXPECT_EQ(countMaterials(st), 0);
  EXPECT_FLOAT_EQ(surfaceResistance(st, true), 0.13f);
  EXPECT_FLOAT_EQ(surfaceResistance(st, false), 0.05f);
}

}  // namespace
}  // namespace qz1::ui::test
