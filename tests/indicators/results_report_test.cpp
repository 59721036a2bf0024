/*
 * Checks the Shift-JIS text report of a finished calculation: its exact bytes, its column
 * positions and the cases in which it must not be written. Except for the test without a
 * calculation, the tests fill a ModelState through report_state instead of running the solver,
 * then compare raw report bytes, read the report as UTF-8 lines or look at what a saved file
 * holds. The line tests find a heading by its full text and count down from there, so the wording
 * of the headings and the order of the lines below them are part of what is checked.
 */
#include "indicators/results_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/errors.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/sjis.h"

namespace qz1 {
namespace {

// A finished calculation set up by hand, so that every value of the report is
// known: a 3 x 1 model (materials 3, R and 1 in the row), a mesh of cnx
// columns and 4 rows, one node without a number and one without a temperature.
void report_state(ModelState& st, int cnx) {
  test::set_test_materials(st);
  st.mat_rows[1].name = "コンクリート";
  st.mat_rows[1].value = "1.6";
  st.mat_rows[3].name = "モルタル";
  st.mat_rows[3].value = "1.5";
  st.mat_rows[kSymR].name = "中空層（密閉）";
  st.mat_rows[kSymR].value = "0.09";
  st.mat_rows[5].value = "not a number";  // not used by the model
  create_model(st, 3, 1);
  const char* rows[3] = {"ZVVVZ", "Z3R1Z", "ZXXXZ"};  // bottom-up
  // Digits keep their value and letters go on from 10, so 'R' becomes 27. The row index comes
  // second in the model array, and row 0 is the V row.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i)
      st.input.model[i][j] = static_cast<int8_t>(rows[j][i] <= '9' ? rows[j][i] - '0' : rows[j][i] - 'A' + 10);

  st.mesh.cnx = cnx;
  st.mesh.cny = 4;
  alloc_float_1D(st.mesh.cnx, st.mesh.xxl, "xxl");
  alloc_float_1D(st.mesh.cny, st.mesh.yyl, "yyl");
  // The widths cycle through seven values from 0.0125 to 0.0875, so neighbouring columns differ
  // and a shifted column would show. The two border columns are given no width here.
  for (int k = 1; k < cnx - 1; ++k) st.mesh.xxl[k] = 0.0125f * static_cast<float>(k % 7 + 1);
  st.mesh.yyl[1] = 0.05f;
  st.mesh.yyl[2] = 0.125f;
  alloc_char_2D(st.mesh.cnx, st.mesh.cny, st.mesh.cmodel, "cmodel");
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  st.mesh.ml.fill(-1);
  int nnode = 0;
  // Nodes are numbered along x first, then row by row, with one position fewer than cells in each
  // direction. For cnx = 12 that is 11 x 3 positions less the one skipped at (5, 1), so 32 nodes.
  for (int l = 0; l < st.mesh.cny; ++l)
    for (int k = 0; k < st.mesh.cnx; ++k) {
      // The side columns are tested first, so the four corners become Z. Inside, the columns are
      // split in thirds: for cnx = 12, columns 1 to 3 are material 3, 4 to 7 are R and 8 to 10 are
      // material 1.
      int8_t c;
      if (k == 0 || k == cnx - 1)
        c = -kSymZ;
      else if (l == 0)
        c = -kSymV;
      else if (l == st.mesh.cny - 1)
        c = -kSymX;
      else
        c = static_cast<int8_t>(k < cnx / 3 ? 3 : k < 2 * cnx / 3 ? kSymR : 1);
      st.mesh.cmodel[k][l] = c;
      if (k <= cnx - 2 && l <= st.mesh.cny - 2 && !(k == 5 && l == 1)) st.mesh.ml[k][l] = nnode++;
    }
  st.mesh.nnode = nnode;
  alloc_float_1D(nnode, st.solution.tem, "tem");
  // A sawtooth that reaches below zero in the larger meshes: node 30 gets 21 - 22.5 - 1.875 =
  // -3.375, and node 31 jumps back to 19.0625.
  for (int n = 0; n < nnode; ++n)
    st.solution.tem[n] = 21.0f - 0.75f * static_cast<float>(n % 31) - 0.0625f * static_cast<float>(n);
  // Column 7 must hold a node, so cnx has to be at least 9; with 9 it is the last node column.
  st.solution.tem[st.mesh.ml[7][2]] = ModelInput::t_none;
  // Row 4 repeats the one entry set in each column, so it equals that column's sum.
  st.indicators.balance[0][0] = 12.3456f;
  st.indicators.balance[2][1] = -12.3449f;
  st.indicators.balance[4][0] = 12.3456f;
  st.indicators.balance[4][1] = -12.3449f;
  st.input.t_in = 22.5f;  // the W and Y lines keep their own 20 and 0
  st.input.t_out = -3.0f;
  st.calc_alloc = true;
}

// Text after the last line break is dropped. The lines are UTF-8, where a Japanese character takes
// three bytes, so sizes and offsets count as columns only on lines of plain digits and signs.
std::vector<std::string> report_lines(const ModelState& st) {
  std::string text = sjis_to_utf8(from_crlf(results_report_bytes(st)));
  std::vector<std::string> lines;
  size_t b = 0;
  for (size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) lines.push_back(text.substr(b, e - b));
  return lines;
}

// The whole line must match, trailing blanks included. A miss records a failure but does not stop
// the test; the returned size then makes a caller's ASSERT_LT on the index stop it.
size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  ADD_FAILURE() << "no line " << line;
  return lines.size();
}

TEST(ResultsReport, MatchesTheGoldenFileByteForByte) {
  ModelState st;
  report_state(st, 21);
  EXPECT_TRUE(test::matches_golden(results_report_bytes(st), QZ1_TEST_DATA_DIR "/report/calculation.out"));
}

struct WrapCase {
  const char* name;
  int cnx;
  std::vector<int> values_per_line;
};

class ResultsReportWrap : public ::testing::TestWithParam<WrapCase> {};

// Widths go ten to a line; a last short line only when the count is not a
// multiple of ten.
TEST_P(ResultsReportWrap, MeshWidthsTenToALine) {
  const WrapCase& c = GetParam();
  ModelState st;
  report_state(st, c.cnx);
  std::vector<std::string> lines = report_lines(st);
  size_t x = index_of(lines, "格子寸法（X方向）");
  size_t y = index_of(lines, "格子寸法（Y方向）");
  // The lines between the two headings hold the widths, border columns included: 21 columns need
  // three lines, so the second heading stands four lines below the first.
  ASSERT_EQ(y - x - 1, c.values_per_line.size());
  for (size_t i = 0; i < c.values_per_line.size(); ++i)
    EXPECT_EQ(lines[x + 1 + i].size(), 10u * static_cast<size_t>(c.values_per_line[i])) << "line " << i;
  // Four heights: one short line, then the next heading.
  EXPECT_EQ(lines[y + 1].size(), 40u);
  EXPECT_EQ(lines[y + 2], "計算モデル ");
}

INSTANTIATE_TEST_SUITE_P(ResultsReport, ResultsReportWrap,
                         ::testing::Values(WrapCase{"Twenty", 20, {10, 10}}, WrapCase{"TwentyOne", 21, {10, 10, 1}},
                                           WrapCase{"Nine", 9, {9}}, WrapCase{"Ten", 10, {10}}),
                         [](const ::testing::TestParamInfo<WrapCase>& i) { return std::string(i.param.name); });

TEST(ResultsReport, ListsEachUsedMaterialOnceInIndexOrder) {
  ModelState st;
  report_state(st, 12);
  std::vector<std::string> lines = report_lines(st);
  size_t h = index_of(lines, "物性値 ");
  // The model row reads 3, R, 1, so the order 1, 3, R below comes from the index and not from the
  // position. Row 5 has a value that is no number, and the report must still be written because
  // the model does not use it.
  ASSERT_LT(h + 5, lines.size());
  EXPECT_EQ(lines[h + 2].substr(0, 1), "1");
  EXPECT_EQ(lines[h + 3].substr(0, 1), "3");
  EXPECT_EQ(lines[h + 4].substr(0, 1), "R");
  EXPECT_EQ(lines[h + 5], "") << "exactly three materials";
  EXPECT_NE(lines[h + 4].find("中空層（密閉）   0.09000"), std::string::npos) << lines[h + 4];
}

TEST(ResultsReport, MissingNodesKeepTheTemperatureGridAligned) {
  ModelState st;
  report_state(st, 12);
  std::vector<std::string> lines = report_lines(st);
  size_t h = index_of(lines, "部材温度[℃]");
  ASSERT_LT(h + 3, lines.size());
  // Rows from the top: node row 2 first; every row has cnx - 1 = 11 fields.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(lines[h + 1 + r].size(), 55u) << r;
  // Fields are five characters wide, so node column 7 starts at character 35. A missing value
  // keeps its full width, or the columns to its right would shift.
  EXPECT_EQ(lines[h + 1].substr(7 * 5, 5), "   . ") << "the node without temperature";
  EXPECT_EQ(lines[h + 2].substr(5 * 5, 5), "   . ") << "the position without node";
  EXPECT_EQ(lines[h + 4], "");
}

TEST(ResultsReport, SecondSurfacesPrintTheirFixedAirTemperatures) {
  ModelState st;
  report_state(st, 12);
  std::vector<std::string> lines = report_lines(st);
  size_t h = index_of(lines, "熱流の計算結果");
  const std::string expected[4] = {"室内側熱伝達抵抗１ =      22.5", "室内側熱伝達抵抗２ =      20.0",
                                   "外気側熱伝達抵抗１ =      -3.0", "外気側熱伝達抵抗２ =       0.0"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lines[h + 2 + static_cast<size_t>(i)].substr(0, expected[i].size()), expected[i]);
}

TEST(ResultsReport, BadValueTextOfAListedMaterialWritesNothing) {
  test::TempDir dir;
  const std::string path = dir.file("result.out");
  test::write_bytes(path, "previous report");
  ModelState st;
  report_state(st, 12);
  // Unlike row 5, R is listed in the report, so its text has to be converted. The old file
  // survives only if that happens before the file is opened for writing.
  st.mat_rows[kSymR].value = "0,09";
  EXPECT_THROW(save_results_report(st, path), ConversionError);
  EXPECT_EQ(test::read_bytes(path), "previous report");
}

TEST(ResultsReport, NameWithoutShiftJisFormIsRefusedBeforeWriting) {
  test::TempDir dir;
  const std::string path = dir.file("result.out");
  ModelState st;
  report_state(st, 12);
  st.mat_rows[3].name = "モルタル\xF0\x9F\x98\x80";  // an emoji
  EXPECT_THROW(save_results_report(st, path), UserError);
  EXPECT_TRUE(test::read_bytes(path).empty());
}

TEST(ResultsReport, WithoutACalculationThereIsNothingToWrite) {
  ModelState st;
  test::set_test_materials(st);
  create_model(st, 1, 1);
  EXPECT_THROW(results_report_bytes(st), UserError);
}

TEST(ResultsReport, SavedFileHoldsTheReport) {
  test::TempDir dir;
  const std::string path = dir.file("result.out");
  ModelState st;
  report_state(st, 12);
  save_results_report(st, path);
  EXPECT_EQ(test::read_bytes(path), results_report_bytes(st));
}

}  // namespace
}  // namespace qz1
