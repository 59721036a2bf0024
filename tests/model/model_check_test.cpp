#include "model/model_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "materials/material_table.h"
#include "model/errors.h"
#include "model/workflow.h"
#include "support/fixtures.h"
#include "text/convert.h"

namespace qz1 {
namespace {

using test::build_corner;
using test::build_layered_wall;
using test::build_model;
using test::build_t_junction;
using test::set_test_materials;

// Surface resistances and conductivities of the test material table.
constexpr double kRsiV = 0.11;
constexpr double kRseX = 0.04;
constexpr double kRaRT = 0.09;
constexpr double kRaSU = 0.18;

int sym(char c) {
  return symbol_index(c);
}

void set_value(ModelState& st, char symbol, const std::string& text) {
  st.mat_rows[static_cast<size_t>(sym(symbol))].value = text;
}

// Runs fn and returns the UserError it throws; fails the test if it throws
// nothing.
template <class Fn>
UserError catch_user_error(Fn fn) {
  try {
    fn();
  } catch (const UserError& e) {
    return e;
  }
  ADD_FAILURE() << "no UserError thrown";
  return UserError("");
}

class ModelCheck : public ::testing::Test {
 protected:
  void SetUp() override { set_test_materials(st); }

  // The 2 x 1 model: columns 0.3 and 0.2 m of materials 1 and 2, one row of
  // 0.1 m, indoor air below, outdoor air above, cut edges left and right.
  void build_two_by_one() { build_model(st, form, {0.3, 0.2}, {0.1}, {"ZXXZ", "Z12Z", "ZVVZ"}); }

  ModelState st;
  MainFormState form;
};

// ---- section analysis ----

struct ScanCase {
  const char* name;
  const char* cells;  // column: bottom to top; row: left to right (borders included)
  int type;
  int start;
  int end;
};

std::string scan_name(const ::testing::TestParamInfo<ScanCase>& i) {
  return i.param.name;
}

// One inner column whose cells read `cells` from the bottom up, between two
// border columns of Z.
class ColumnScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ColumnScan, ClassifiesTheRun) {
  const ScanCase& c = GetParam();
  ModelState st;
  const int n = static_cast<int>(std::string(c.cells).size());
  create_model(st, 1, n - 2);
  for (int j = 0; j < n; ++j) {
    st.input.model[0][j] = static_cast<int8_t>(kSymZ);
    st.input.model[1][j] = static_cast<int8_t>(sym(c.cells[j]));
    st.input.model[2][j] = static_cast<int8_t>(kSymZ);
  }
  analyse_sections(st);
  EXPECT_EQ(st.checked.sc_x[1].type, c.type);
  EXPECT_EQ(st.checked.sc_x[1].start, c.start);
  EXPECT_EQ(st.checked.sc_x[1].end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Sections, ColumnScan,
                         ::testing::Values(ScanCase{"indoor_below_outdoor_above", "VV12X", 3, 2, 3},
                                           ScanCase{"outdoor_below_indoor_above", "XX12V", 4, 2, 3},
                                           ScanCase{"second_indoor_and_outdoor", "W12Y", 3, 1, 2},
                                           ScanCase{"same_air_at_both_ends_is_skipped", "VV12V", 5, 0, 0},
                                           ScanCase{"cut_below", "Z12X", 6, 1, 2},
                                           ScanCase{"cut_above", "V12Z", 7, 1, 2},
                                           ScanCase{"cut_at_both_ends_is_not_skipped", "Z12Z", 8, 1, 2},
                                           ScanCase{"air_in_the_middle_ends_the_run", "V1X2X", 3, 1, 1},
                                           ScanCase{"skipped_run_then_through_run", "V1V2X", 3, 3, 3},
                                           ScanCase{"two_skipped_runs", "V1V2V", 5, 0, 0},
                                           ScanCase{"indoor_at_both_ends_unclassified", "V1WX", 0, 1, 1},
                                           ScanCase{"air_layers_count_as_material", "VRTX", 3, 1, 2},
                                           ScanCase{"no_material", "VWX", 0, 0, 0}),
                         scan_name);

// One inner row whose cells read `cells` from left to right, between two
// border rows of Z. The row rules mirror the column rules: type 3 has outdoor
// air on its left.
class RowScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(RowScan, ClassifiesTheRun) {
  const ScanCase& c = GetParam();
  ModelState st;
  const int n = static_cast<int>(std::string(c.cells).size());
  create_model(st, n - 2, 1);
  for (int i = 0; i < n; ++i) {
    st.input.model[i][0] = static_cast<int8_t>(kSymZ);
    st.input.model[i][1] = static_cast<int8_t>(sym(c.cells[i]));
    st.input.model[i][2] = static_cast<int8_t>(kSymZ);
  }
  analyse_sections(st);
  EXPECT_EQ(st.checked.sc_y[1].type, c.type);
  EXPECT_EQ(st.checked.sc_y[1].start, c.start);
  EXPECT_EQ(st.checked.sc_y[1].end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Sections, RowScan,
                         ::testing::Values(ScanCase{"outdoor_left_indoor_right", "X12V", 3, 1, 2},
                                           ScanCase{"indoor_left_outdoor_right", "V12X", 4, 1, 2},
                                           ScanCase{"cut_right", "V12Z", 6, 1, 2},
                                           ScanCase{"cut_left", "Z12V", 7, 1, 2},
                                           ScanCase{"cut_at_both_ends", "Z12Z", 8, 1, 2},
                                           ScanCase{"same_air_at_both_ends_is_skipped", "V12V", 5, 0, 0}),
                         scan_name);

// ---- wall type ----

struct WallCase {
  const char* name;
  std::vector<int> column_types;  // sc_x types, border records included
  std::vector<int> row_types;     // sc_y types (empty: all 0)
  int wall_type;
  std::vector<int> column_numbers;  // expected numbers (empty: not checked)
  std::vector<int> row_numbers;
};

class WallType : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallType, FromColumnSections) {
  const WallCase& c = GetParam();
  ModelState st;
  const int nx = static_cast<int>(c.column_types.size());
  const int ny = c.row_types.empty() ? 3 : static_cast<int>(c.row_types.size());
  create_model(st, nx - 2, ny - 2);
  for (int i = 0; i < nx; ++i) st.checked.sc_x[i].type = c.column_types[static_cast<size_t>(i)];
  for (int j = 0; j < static_cast<int>(c.row_types.size()); ++j)
    st.checked.sc_y[j].type = c.row_types[static_cast<size_t>(j)];
  st.checked.wall_type = 99;
  EXPECT_EQ(determine_wall_type(st), c.wall_type);
  EXPECT_EQ(st.checked.wall_type, c.wall_type);
  for (int i = 0; i < static_cast<int>(c.column_numbers.size()); ++i)
    EXPECT_EQ(st.checked.sc_x[i].number, c.column_numbers[static_cast<size_t>(i)]) << "column " << i;
  for (int j = 0; j < static_cast<int>(c.row_numbers.size()); ++j)
    EXPECT_EQ(st.checked.sc_y[j].number, c.row_numbers[static_cast<size_t>(j)]) << "row " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallType,
    ::testing::Values(
        WallCase{"plain_indoor_below", {1, 3, 3, 2}, {}, 1, {0, 1, 2, 3}, {}},
        WallCase{"plain_outdoor_below", {1, 4, 4, 2}, {}, -1, {0, 1, 2, 3}, {}},
        WallCase{"plain_with_a_skipped_column", {1, 3, 5, 3, 2}, {}, 1, {0, 1, 2, 3, 4}, {}},
        WallCase{"plain_without_through_section", {1, 0, 2}, {}, 0, {}, {}},
        WallCase{"mixed_orientation", {1, 3, 4, 2}, {}, 0, {}, {}},
        WallCase{"left_edge_not_adiabatic", {0, 3, 3, 2}, {}, 0, {-1, -1, -1, -1}, {}},
        WallCase{"right_edge_not_adiabatic", {1, 3, 3, 0}, {}, 0, {}, {}},
        WallCase{"column_cut_above", {1, 3, 7, 3, 2}, {}, 0, {}, {}},
        WallCase{"column_cut_at_both_ends", {1, 8, 2}, {}, 0, {}, {}},
        WallCase{"t_junction", {1, 3, 6, 6, 3, 2}, {}, 2, {-1, 1, -1, -1, 2, -1}, {}},
        WallCase{"t_junction_outdoor_below", {1, 4, 4, 6, 4, 2}, {}, 2, {-1, 1, 2, -1, 3, -1}, {}},
        WallCase{"two_junctions", {1, 3, 6, 3, 6, 3, 2}, {}, 0, {}, {}},
        WallCase{"corner", {0, 0, 6, 3, 3, 2}, {0, 3, 4, 6, 0}, 3, {-1, -1, -1, 1, 2, -1}, {-1, 3, 4, -1, -1}},
        WallCase{"corner_after_skipped_column", {0, 5, 6, 3, 2}, {}, 3, {-1, -1, -1, 1, -1}, {}},
        WallCase{"corner_with_adiabatic_left_edge", {1, 0, 6, 3, 2}, {}, 0, {}, {}},
        WallCase{"t_junction_after_a_skipped_column", {1, 5, 3, 6, 3, 2}, {}, 2, {-1, -1, 1, -1, 2, -1}, {}},
        WallCase{"junction_facing_the_other_way_after_it", {1, 3, 6, 4, 2}, {}, 0, {}, {}},
        WallCase{"junction_without_a_wall_after_it", {1, 3, 6, 2}, {}, 0, {}, {}},
        WallCase{"cut_column_after_a_skipped_one_with_adiabatic_edges", {1, 5, 6, 3, 2}, {}, 0, {}, {}}),
    [](const ::testing::TestParamInfo<WallCase>& i) { return std::string(i.param.name); });

// ---- wall parts ----

struct PartsCase {
  const char* name;
  int wall_type;
  std::vector<int> column_types;  // sc_x types, border records included
  std::vector<int> row_types;     // sc_y types (empty: three rows of type 0)
  std::vector<int> column_parts;  // expected, 9 for a record the step leaves
  std::vector<int> row_parts;
  std::array<float, 4> tl_s;
  float model_len;
};

// Column i is i m wide, row j 10·(j + 1) m high, so that every length sum
// names the sections it took. Every part starts as 9.
class WallParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(WallParts, FollowTheSectionTypes) {
  const PartsCase& c = GetParam();
  ModelState st;
  const int nx = static_cast<int>(c.column_types.size());
  const int ny = c.row_types.empty() ? 3 : static_cast<int>(c.row_types.size());
  create_model(st, nx - 2, ny - 2);
  for (int i = 0; i < nx; ++i) {
    st.checked.sc_x[i].type = c.column_types[static_cast<size_t>(i)];
    st.checked.sc_x[i].part = 9;
    st.input.xl[i] = static_cast<float>(i);
  }
  for (int j = 0; j < ny; ++j) {
    if (!c.row_types.empty()) st.checked.sc_y[j].type = c.row_types[static_cast<size_t>(j)];
    st.checked.sc_y[j].part = 9;
    st.input.yl[j] = static_cast<float>(10 * (j + 1));
  }
  st.checked.wall_type = c.wall_type;
  wall_part_lengths(st);
  for (int i = 0; i < nx; ++i)
    EXPECT_EQ(st.checked.sc_x[i].part, c.column_parts[static_cast<size_t>(i)]) << "column " << i;
  for (int j = 0; j < static_cast<int>(c.row_parts.size()); ++j)
    EXPECT_EQ(st.checked.sc_y[j].part, c.row_parts[static_cast<size_t>(j)]) << "row " << j;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(st.checked.tl_s[k], c.tl_s[static_cast<size_t>(k)]) << "tl_s " << k;
  EXPECT_EQ(st.checked.model_len, c.model_len);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallParts,
    ::testing::Values(
        // One part, the inner columns 1 + 2 + 3.
        PartsCase{"plain", 1, {1, 3, 3, 3, 2}, {}, {9, 0, 0, 0, 9}, {}, {6, 0, 0, 0}, 6},
        PartsCase{"plain_outdoor_below", -1, {1, 4, 4, 2}, {}, {9, 0, 0, 9}, {}, {3, 0, 0, 0}, 3},
        // Junction 3 + 4 halved between the two walls 1 + 2 and 5.
        PartsCase{"t_junction", 2, {1, 3, 3, 6, 6, 3, 2}, {}, {9, 0, 0, 1, 1, 2, 9}, {}, {3, 3.5f, 3.5f, 5}, 15},
        // A skipped column inside a wall stays in that wall.
        PartsCase{"t_junction_with_a_skipped_column",
                  2,
                  {1, 3, 5, 3, 6, 3, 2},
                  {},
                  {9, 0, 0, 0, 1, 2, 9},
                  {},
                  {6, 2, 2, 5},
                  15},
        // Columns: 1 outside, 2 the zone, 3 + 4 the wall; rows from the top
        // down: row 3 the zone, rows 2..0 the wall (10 + 20 + 30).
        PartsCase{
            "corner", 3, {0, 0, 6, 3, 3, 2}, {1, 3, 3, 6, 0}, {9, 0, 1, 2, 2, 9}, {2, 2, 2, 1, 9}, {60, 20, 1, 7}, 88},
        // Once in the wall, a later cut column stays in it.
        PartsCase{"corner_with_a_cut_column_in_the_wall",
                  3,
                  {0, 6, 3, 6, 3, 2},
                  {1, 3, 6, 0},
                  {9, 1, 2, 2, 2, 9},
                  {2, 2, 1, 9},
                  {30, 15, 0.5f, 9},
                  54.5f},
        PartsCase{"not_computable", 0, {1, 3, 4, 2}, {}, {9, 9, 9, 9}, {9, 9, 9}, {0, 0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<PartsCase>& i) { return std::string(i.param.name); });

// ---- the whole check on small models ----

TEST_F(ModelCheck, TwoByOnePlainWall) {
  build_two_by_one();
  model_check(st, form);

  EXPECT_EQ(st.checked.wall_type, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(st.checked.sc_x[i].number, i);
  EXPECT_EQ(st.checked.sc_x[0].type, 1);  // left edge adiabatic beside column 1
  EXPECT_EQ(st.checked.sc_x[3].type, 2);  // right edge adiabatic beside column 2
  EXPECT_EQ(st.checked.sc_x[1].type, 3);
  EXPECT_EQ(st.checked.sc_x[2].type, 3);
  EXPECT_EQ(st.checked.sc_y[1].type, 8);  // Z 1 2 Z
  EXPECT_FLOAT_EQ(st.checked.tl_s[0], 0.3f + 0.2f);
  EXPECT_EQ(st.checked.model_len, st.checked.tl_s[0]);

  // Bottom-up order: row 0 is the indoor border row.
  EXPECT_EQ(st.input.model[1][0], kSymV);
  EXPECT_EQ(st.input.model[1][2], kSymX);
  EXPECT_EQ(st.input.rmodel[1][0], kSymX);
  EXPECT_FLOAT_EQ(st.input.yl[1], 0.1f);

  // Column U-values: Rsi + d/λ + Rse with λ 1.6 and 0.8.
  EXPECT_NEAR(st.checked.sc_x[1].u, 1.0 / (kRsiV + 0.1 / 1.6 + kRseX), 1e-5);
  EXPECT_NEAR(st.checked.sc_x[2].u, 1.0 / (kRsiV + 0.1 / 0.8 + kRseX), 1e-5);
  EXPECT_EQ(st.checked.sc_x[0].u, -1.0f);
  EXPECT_EQ(st.checked.sc_x[3].u, -1.0f);
  EXPECT_EQ(st.checked.sc_y[1].u, -1.0f);

  // Conductivity values: surfaces the reciprocal of their resistance.
  EXPECT_FLOAT_EQ(st.checked.ro[1][0], 1.0f / 0.11f);
  EXPECT_FLOAT_EQ(st.checked.ro[1][2], 1.0f / 0.04f);
  EXPECT_FLOAT_EQ(st.checked.ro[2][1], 0.8f);
  EXPECT_EQ(st.checked.ro[0][1], 0.0f);  // Z with value 0

  // The material table was taken over from the texts.
  EXPECT_EQ(st.input.mat_table[1].name, "material1");
  EXPECT_FLOAT_EQ(st.input.mat_table[1].value, 1.6f);

  // The main window after a successful check.
  EXPECT_TRUE(form.pitch_visible);
  EXPECT_TRUE(form.section_visible);
  EXPECT_TRUE(form.model_type_visible);
  EXPECT_FALSE(form.BitBtn2_visible);
  EXPECT_TRUE(form.BitBtn3_visible);
  EXPECT_TRUE(form.BitBtn4_visible);
  EXPECT_TRUE(form.SB_save_enabled);
  EXPECT_TRUE(form.SB_disp_enabled);
  EXPECT_TRUE(form.SB_cal_AU_enabled);
  EXPECT_TRUE(form.SB_modify_enabled);
  EXPECT_FALSE(form.SB_cal_tbc_enabled);
  EXPECT_FALSE(form.grids_editable);
  EXPECT_TRUE(form.grid_hints_shown);
}

TEST_F(ModelCheck, ColumnWithSkippedRunHasNoUValue) {
  // Columns 1 and 3 run V..X; column 2 reads V V 1 2 V from the bottom up, so
  // its run is skipped. The wall is still plain.
  build_model(st, form, {0.5, 0.5, 0.5}, {0.1, 0.1, 0.1}, {"ZXVXZ", "Z222Z", "Z111Z", "ZVVVZ", "ZVVVZ"});
  model_check(st, form);
  EXPECT_EQ(st.checked.wall_type, 1);
  EXPECT_EQ(st.checked.sc_x[1].type, 3);
  EXPECT_EQ(st.checked.sc_x[1].start, 2);
  EXPECT_EQ(st.checked.sc_x[1].end, 3);
  EXPECT_EQ(st.checked.sc_x[2].type, 5);
  EXPECT_EQ(st.checked.sc_x[2].start, 0);
  EXPECT_EQ(st.checked.sc_x[2].u, -1.0f);
  EXPECT_GT(st.checked.sc_x[1].u, 0.0f);
}

TEST_F(ModelCheck, SingleSkippedColumnIsNotComputable) {
  // V V 1 2 V: the only column has no through run, so no edge is marked and
  // the wall type is 0. The sections stay.
  build_model(st, form, {0.5}, {0.1, 0.1, 0.1}, {"ZVZ", "Z2Z", "Z1Z", "ZVZ", "ZVZ"});
  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_STREQ(e.what(), kWallTypeMessage);
  EXPECT_TRUE(e.focus().control.empty());
  EXPECT_EQ(st.checked.wall_type, 0);
  EXPECT_EQ(st.checked.sc_x[1].type, 5);
  EXPECT_EQ(st.checked.sc_x[0].type, 0);
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_TRUE(form.grids_editable);
}

TEST_F(ModelCheck, TJunctionByHand) {
  build_t_junction(st, form);
  model_check(st, form);

  // Columns from the bottom up: 1, 2 and 4, 5 read V V m X (type 3);
  // column 3 reads Z 2 1 X (cut below, type 6). Both edges are adiabatic
  // beside the end columns' runs: code 1 + 100 + 1000 + 10000 = 11101.
  EXPECT_EQ(st.checked.wall_type, 2);
  const int types[7] = {1, 3, 3, 6, 3, 3, 2};
  const int numbers[7] = {-1, 1, 2, -1, 3, 4, -1};
  const int parts[7] = {0, 0, 0, 1, 2, 2, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(st.checked.sc_x[i].type, types[i]) << i;
    EXPECT_EQ(st.checked.sc_x[i].number, numbers[i]) << i;
    EXPECT_EQ(st.checked.sc_x[i].part, parts[i]) << i;
  }
  // Row 1 (Z V V 2 V V Z) is skipped, row 2 (Z 1 1 1 3 3 Z) is cut at both ends.
  EXPECT_EQ(st.checked.sc_y[1].type, 5);
  EXPECT_EQ(st.checked.sc_y[2].type, 8);

  // tx = (1.0 + 0.5, 0.2, 0.5 + 1.0): tl_s = (1.5, 0.1, 0.1, 1.5), model_len 3.2.
  EXPECT_FLOAT_EQ(st.checked.tl_s[0], 1.5f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[1], 0.1f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[2], 0.1f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[3], 1.5f);
  EXPECT_FLOAT_EQ(st.checked.model_len, 3.2f);

  // U of the left wall: 1 / (0.11 + 0.2/1.6 + 0.04) = 1 / 0.275; right wall
  // 1 / (0.11 + 0.2/1.5 + 0.04) = 1 / 0.28333.
  EXPECT_NEAR(st.checked.sc_x[1].u, 1.0 / 0.275, 1e-5);
  EXPECT_NEAR(st.checked.sc_x[5].u, 1.0 / (0.15 + 0.2 / 1.5), 1e-5);
  EXPECT_EQ(st.checked.sc_x[3].u, -1.0f);
  EXPECT_FALSE(form.model_type_visible);  // only a plain wall shows it
}

TEST_F(ModelCheck, CornerByHand) {
  build_corner(st, form);
  model_check(st, form);

  // Columns bottom-up: 1 all X (no run, type 0), 2 Z 3 3 1 X (type 6),
  // 3 and 4 V V V 1 X (type 3); the right edge Z is beside column 4's run, the
  // left border (X) is not adiabatic: code 10 + 1000 + 10000 = 11010.
  EXPECT_EQ(st.checked.wall_type, 3);
  const int col_types[6] = {0, 0, 6, 3, 3, 2};
  const int col_numbers[6] = {-1, -1, -1, 1, 2, -1};
  const int col_parts[6] = {0, 0, 1, 2, 2, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(st.checked.sc_x[i].type, col_types[i]) << i;
    EXPECT_EQ(st.checked.sc_x[i].number, col_numbers[i]) << i;
    EXPECT_EQ(st.checked.sc_x[i].part, col_parts[i]) << i;
  }
  // Rows bottom-up: 1 and 2 read X X 3 V V Z (type 3, numbered on after the
  // columns), 3 reads X X 1 1 1 Z (cut right, type 6); the bottom edge Z is
  // beside row 1's run. Wall parts go from the top down: row 3 is in the
  // thickness zone (1), rows 2..0 in the general wall (2).
  const int row_types[5] = {1, 3, 3, 6, 0};
  const int row_numbers[5] = {-1, 3, 4, -1, -1};
  const int row_parts[5] = {2, 2, 2, 1, 0};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(st.checked.sc_y[j].type, row_types[j]) << j;
    EXPECT_EQ(st.checked.sc_y[j].number, row_numbers[j]) << j;
    EXPECT_EQ(st.checked.sc_y[j].part, row_parts[j]) << j;
  }
  // tx = (0.3, 0.2, 1.0), ty = (0, 0.2, 1.0):
  // tl_s = (ty2, ty1/2, tx1/2, tx2) = (1.0, 0.1, 0.1, 1.0), model_len 2.2.
  EXPECT_FLOAT_EQ(st.checked.tl_s[0], 1.0f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[1], 0.1f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[2], 0.1f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[3], 1.0f);
  EXPECT_FLOAT_EQ(st.checked.model_len, 2.2f);

  // Columns through wall B (λ 1.6), rows through wall A (λ 1.5, outdoor left).
  EXPECT_NEAR(st.checked.sc_x[3].u, 1.0 / 0.275, 1e-5);
  EXPECT_NEAR(st.checked.sc_y[1].u, 1.0 / (kRseX + 0.2 / 1.5 + kRsiV), 1e-5);
  EXPECT_EQ(st.checked.sc_y[3].u, -1.0f);
  EXPECT_FALSE(form.model_type_visible);
}

TEST_F(ModelCheck, LowerCaseSymbolsAreAcceptedAndUpperCased) {
  build_model(st, form, {0.3, 0.2}, {0.1}, {"zxxz", "zabz", "zvwz"});
  model_check(st, form);
  EXPECT_EQ(form.StringGrid3.cell(1, 1), "Z");
  EXPECT_EQ(form.StringGrid3.cell(2, 2), "A");
  EXPECT_EQ(form.StringGrid3.cell(3, 2), "B");
  EXPECT_EQ(form.StringGrid3.cell(3, 3), "W");
  EXPECT_EQ(st.input.rmodel[1][1], sym('A'));
  EXPECT_EQ(st.input.model[2][0], kSymW);
  EXPECT_EQ(st.checked.wall_type, 1);
}

TEST_F(ModelCheck, RecheckAfterBorderChangeRemovesEdgeMark) {
  build_two_by_one();
  model_check(st, form);
  ASSERT_EQ(st.checked.sc_x[0].type, 1);

  // Unlock, turn the left border cell beside the run from Z into V.
  modify_model(form);
  form.StringGrid3.cell(1, 2) = "V";
  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_STREQ(e.what(), kWallTypeMessage);
  EXPECT_EQ(st.checked.sc_x[0].type, 0);
  EXPECT_EQ(st.checked.sc_x[3].type, 2);
  EXPECT_EQ(st.checked.wall_type, 0);

  // Back to Z: the mark returns and the check passes.
  form.StringGrid3.cell(1, 2) = "Z";
  model_check(st, form);
  EXPECT_EQ(st.checked.sc_x[0].type, 1);
  EXPECT_EQ(st.checked.wall_type, 1);
}

TEST_F(ModelCheck, RecheckTakesNewWidths) {
  build_two_by_one();
  model_check(st, form);
  modify_model(form);
  form.StringGrid1.cell(1, 1) = "0.6";
  model_check(st, form);
  EXPECT_FLOAT_EQ(st.input.xl[1], 0.6f);
  EXPECT_FLOAT_EQ(st.checked.tl_s[0], 0.6f + 0.2f);
}

TEST_F(ModelCheck, DimensionGridsHoldTenValuesPerRow) {
  // 12 columns: widths 11 and 12 stand in the second data row of StringGrid1.
  std::vector<double> widths(12, 0.1);
  widths[10] = 0.25;
  widths[11] = 0.35;
  build_model(st, form, widths, {0.2},
              {"Z" + std::string(12, 'X') + "Z", "Z" + std::string(12, '1') + "Z", "Z" + std::string(12, 'V') + "Z"});
  EXPECT_EQ(form.StringGrid1.cell(1, 2), "0.25");
  model_check(st, form);
  EXPECT_FLOAT_EQ(st.input.xl[11], 0.25f);
  EXPECT_FLOAT_EQ(st.input.xl[12], 0.35f);
  EXPECT_EQ(st.checked.sc_x[13].type, 2);
}

// ---- drawing data ----

TEST_F(ModelCheck, DrawingDataOfTwoByOne) {
  build_two_by_one();
  model_check(st, form);
  // Before the margin: grid_x = 0, 0, 0.3, 0.5 and grid_y = 0, 0, 0.1; the
  // margin is 0.1 · max(0.5, 0.1) = 0.05.
  const double gx[5] = {0.0, 0.05, 0.35, 0.55, 0.6};
  const double gy[4] = {0.0, 0.05, 0.15, 0.2};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(st.grid_x[static_cast<size_t>(i)], gx[i], 1e-6) << i;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(st.grid_y[static_cast<size_t>(j)], gy[j], 1e-6) << j;

  // Vertical edges: 3 + 1 + 3 (between 1 and 2 only in the material row);
  // horizontal edges: 2 + 2.
  ASSERT_EQ(st.line_count, 11);
  ASSERT_EQ(static_cast<int>(st.line_table.size()), 11);
  const DXFLINE& first = st.line_table.front();  // Z|V in the bottom row
  EXPECT_NEAR(first.x1, 0.05, 1e-6);
  EXPECT_NEAR(first.x2, 0.05, 1e-6);
  EXPECT_NEAR(first.y1, 0.0, 1e-6);
  EXPECT_NEAR(first.y2, 0.05, 1e-6);
  const DXFLINE& material_edge = st.line_table[3];  // 1|2
  EXPECT_NEAR(material_edge.x1, 0.35, 1e-6);
  EXPECT_NEAR(material_edge.y1, 0.05, 1e-6);
  EXPECT_NEAR(material_edge.y2, 0.15, 1e-6);
  const DXFLINE& last = st.line_table.back();  // 2 below X
  EXPECT_NEAR(last.x1, 0.35, 1e-6);
  EXPECT_NEAR(last.x2, 0.55, 1e-6);
  EXPECT_NEAR(last.y1, 0.15, 1e-6);
  EXPECT_NEAR(last.y2, 0.15, 1e-6);
}

TEST_F(ModelCheck, DrawingDataKeepsTheFirstGridLine) {
  build_two_by_one();
  st.grid_x[0] = 1.0f;  // as a drawing may have left it
  model_check(st, form);
  // grid_x = 1, 1, 1.3, 1.5 before the margin 0.15.
  EXPECT_EQ(st.grid_x[0], 1.0f);
  EXPECT_NEAR(st.grid_x[1], 1.15, 1e-6);
  EXPECT_NEAR(st.grid_x[4], 1.8, 1e-6);
}

TEST_F(ModelCheck, DrawingDataStaysWithinTheGridCapacity) {
  // The largest model the input accepts needs nx + 1 = 500 coordinates.
  create_model(st, kMaxInnerCount, 1);
  make_drawing_data(st);
  EXPECT_EQ(st.line_count, 0);  // every cell still holds the same symbol

  // One column more would need 501: refused before anything is written.
  create_model(st, kMaxInnerCount + 1, 1);
  st.grid_x.fill(-1.0f);
  const UserError e = catch_user_error([&] { make_drawing_data(st); });
  EXPECT_EQ(std::string(e.what()), count_range_message());
  EXPECT_EQ(st.grid_x[1], -1.0f);
}

// ---- faulty grid cells ----

struct FaultCase {
  const char* name;
  int grid;  // 1, 2 or 3
  int col;
  int row;
  const char* text;
  const char* message;
  const char* focus_grid;
  int focus_col;
  int focus_row;
};

class FaultyCell : public ModelCheck, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyCell, StopsWithMessageAndFocus) {
  const FaultCase& c = GetParam();
  build_two_by_one();
  TextGrid& g = c.grid == 1 ? form.StringGrid1 : c.grid == 2 ? form.StringGrid2 : form.StringGrid3;
  g.cell(c.col, c.row) = c.text;

  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_STREQ(e.what(), c.message);
  EXPECT_EQ(e.focus().control, c.focus_grid);
  EXPECT_EQ(e.focus().col, c.focus_col);
  EXPECT_EQ(e.focus().row, c.focus_row);
  // The check stopped before the model was locked.
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_TRUE(form.grids_editable);
  EXPECT_FALSE(form.SB_cal_AU_enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FaultyCell,
    ::testing::Values(FaultCase{"empty_width", 1, 1, 1, "", kZeroDimensionMessage, "StringGrid1", 1, 1},
                      FaultCase{"zero_width", 1, 2, 1, "0", kZeroDimensionMessage, "StringGrid1", 2, 1},
                      FaultCase{"zero_width_with_decimals", 1, 2, 1, "0.000", kZeroDimensionMessage, "StringGrid1", 2,
                                1},
                      FaultCase{"negative_width", 1, 2, 1, "-0.2", kNegativeDimensionMessage, "StringGrid1", 2, 1},
                      FaultCase{"empty_height", 2, 1, 1, "", kZeroDimensionMessage, "StringGrid2", 1, 1},
                      FaultCase{"negative_height", 2, 1, 1, "-0.1", kNegativeDimensionMessage, "StringGrid2", 1, 1},
                      FaultCase{"undefined_symbol", 3, 2, 2, "#", kUndefinedSymbolMessage, "StringGrid3", 2, 2},
                      FaultCase{"symbol_zero", 3, 2, 2, "0", kUndefinedSymbolMessage, "StringGrid3", 2, 2},
                      FaultCase{"two_characters", 3, 3, 2, "12", kUndefinedSymbolMessage, "StringGrid3", 3, 2},
                      FaultCase{"empty_symbol", 3, 3, 2, "", kUndefinedSymbolMessage, "StringGrid3", 3, 2},
                      FaultCase{"blank_around_symbol", 3, 3, 2, " 2", kUndefinedSymbolMessage, "StringGrid3", 3, 2},
                      FaultCase{"material_in_top_border", 3, 2, 1, "1", kBorderSymbolMessage, "StringGrid3", 2, 1},
                      FaultCase{"material_in_bottom_border", 3, 3, 3, "2", kBorderSymbolMessage, "StringGrid3", 3, 3},
                      FaultCase{"air_layer_in_left_border", 3, 1, 2, "R", kBorderSymbolMessage, "StringGrid3", 1, 2},
                      FaultCase{"material_in_right_border", 3, 4, 2, "Q", kBorderSymbolMessage, "StringGrid3", 4, 2}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST_F(ModelCheck, BorderRowsAreCheckedBeforeBorderColumns) {
  build_two_by_one();
  form.StringGrid3.cell(1, 2) = "1";  // left border, the only inner row
  form.StringGrid3.cell(3, 3) = "2";  // bottom border, further down
  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_STREQ(e.what(), kBorderSymbolMessage);
  EXPECT_EQ(e.focus().col, 3);
  EXPECT_EQ(e.focus().row, 3);
}

TEST_F(ModelCheck, SymbolsUpToTheFaultAreStored) {
  build_two_by_one();
  form.StringGrid3.cell(2, 2) = "a";
  form.StringGrid3.cell(3, 2) = "?";
  EXPECT_THROW(model_check(st, form), UserError);
  EXPECT_EQ(form.StringGrid3.cell(2, 2), "A");  // upper-cased before the fault
  EXPECT_EQ(st.input.rmodel[1][1], sym('A'));
  EXPECT_EQ(st.input.rmodel[2][1], 0);
}

TEST_F(ModelCheck, WidthThatIsNoNumberKeepsEarlierWidths) {
  build_two_by_one();
  form.StringGrid1.cell(2, 1) = "0.2m";
  EXPECT_THROW(model_check(st, form), ConversionError);
  EXPECT_FLOAT_EQ(st.input.xl[1], 0.3f);
  EXPECT_EQ(st.input.xl[2], 0.0f);
  EXPECT_TRUE(form.grids_editable);
}

// The message names the model column or row of the cell as the grids count
// them (ten to a grid row) and shows the text as it was typed.
TEST_F(ModelCheck, TextThatIsNoNumberIsNamedByItsColumnOrRow) {
  struct Case {
    const char* name;
    bool x_grid;
    int col, row;  // grid cell
    const char* text;
    const char* message;
  };
  for (const Case& c :
       {Case{"second_column", true, 2, 1, "0.2m", "X方向寸法 2列目：'0.2m' は有効な浮動小数点数ではありません。"},
        Case{"twelfth_column", true, 2, 2, "abc", "X方向寸法 12列目：'abc' は有効な浮動小数点数ではありません。"},
        Case{"third_row_full_width", false, 3, 1, "０．１ｍ",
             "Y方向寸法 3行目：'０．１ｍ' は有効な浮動小数点数ではありません。"}}) {
    SCOPED_TRACE(c.name);
    build_model(st, form, std::vector<double>(12, 0.1), {0.1, 0.1, 0.1},
                {"ZXXXXXXXXXXXXZ", "Z111111111111Z", "Z222222222222Z", "Z111111111111Z", "ZVVVVVVVVVVVVZ"});
    (c.x_grid ? form.StringGrid1 : form.StringGrid2).cell(c.col, c.row) = c.text;
    try {
      model_check(st, form);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(ModelCheck, FullWidthDimensionsConvert) {
  build_two_by_one();
  form.StringGrid1.cell(1, 1) = "０．３";
  form.StringGrid2.cell(1, 1) = "０.１";
  model_check(st, form);
  EXPECT_FLOAT_EQ(st.input.xl[1], 0.3f);
  EXPECT_FLOAT_EQ(st.input.ryl[1], 0.1f);
  EXPECT_EQ(form.StringGrid1.cell(1, 1), "０．３") << "the cell keeps the text as typed";
}

TEST_F(ModelCheck, MaterialTextThatIsNoNumberChangesNothing) {
  build_two_by_one();
  set_value(st, '2', "abc");
  EXPECT_THROW(model_check(st, form), ConversionError);
  EXPECT_EQ(st.input.mat_table[1].value, 0.0f);
  EXPECT_TRUE(st.input.mat_table[1].name.empty());
  EXPECT_EQ(st.checked.ro[1][1], 0.0f);
  EXPECT_FALSE(form.BitBtn3_visible);
}

// ---- air layers ----

struct AirCase {
  const char* name;
  char symbol;
  std::vector<double> cells;  // widths (R, S) or heights (T, U) of the run's cells
  double lambda;
};

class AirLayer : public ModelCheck, public ::testing::WithParamInterface<AirCase> {};

TEST_P(AirLayer, RunGetsEquivalentConductivity) {
  const AirCase& c = GetParam();
  const int n = static_cast<int>(c.cells.size());
  if (c.symbol == 'R' || c.symbol == 'S') {
    // One row of n cells across a wall of n columns.
    build_model(
        st, form, c.cells, {0.1},
        {"Z" + std::string(n, 'X') + "Z", "Z" + std::string(n, c.symbol) + "Z", "Z" + std::string(n, 'V') + "Z"});
  } else {
    // One column of n cells stacked between V and X.
    std::vector<std::string> rows{"ZXZ"};
    for (int k = 0; k < n; ++k) rows.push_back(std::string("Z") + c.symbol + "Z");
    rows.push_back("ZVZ");
    build_model(st, form, {0.5}, c.cells, rows);
  }
  model_check(st, form);
  for (int k = 0; k < n; ++k) {
    const float ro = (c.symbol == 'R' || c.symbol == 'S') ? st.checked.ro[k + 1][1] : st.checked.ro[1][k + 1];
    EXPECT_NEAR(ro, c.lambda, 1e-6) << "cell " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AirLayer,
    ::testing::Values(AirCase{"R_thin", 'R', {0.015}, 0.1}, AirCase{"R_exactly_at_limit", 'R', {0.02}, 0.1},
                      AirCase{"R_two_cells_at_limit", 'R', {0.01, 0.01}, 0.1},
                      AirCase{"R_thick", 'R', {0.03}, 0.03 / (2 * kRaRT)},
                      AirCase{"R_two_cells_thick", 'R', {0.015, 0.015}, 0.03 / (2 * kRaRT)},
                      AirCase{"S_exactly_at_limit", 'S', {0.01}, 0.1}, AirCase{"S_thick", 'S', {0.02}, 0.02 / kRaSU},
                      AirCase{"T_thin", 'T', {0.015}, 0.1}, AirCase{"T_exactly_at_limit", 'T', {0.02}, 0.1},
                      AirCase{"T_thick", 'T', {0.03}, 0.03 / (2 * kRaRT)},
                      AirCase{"T_two_cells_thick", 'T', {0.015, 0.015}, 0.03 / (2 * kRaRT)},
                      AirCase{"U_exactly_at_limit", 'U', {0.01}, 0.1}, AirCase{"U_thick", 'U', {0.02}, 0.02 / kRaSU}),
    [](const ::testing::TestParamInfo<AirCase>& i) { return std::string(i.param.name); });

TEST_F(ModelCheck, AirLayerRunsEndAtOtherSymbols) {
  // Z R 1 R Z: two R runs of 0.01 and 0.03 m, each with its own thickness.
  build_model(st, form, {0.01, 0.1, 0.03}, {0.1}, {"ZXXXZ", "ZR1RZ", "ZVVVZ"});
  model_check(st, form);
  EXPECT_FLOAT_EQ(st.checked.ro[1][1], 0.1f);
  EXPECT_FLOAT_EQ(st.checked.ro[2][1], 1.6f);
  EXPECT_NEAR(st.checked.ro[3][1], 0.03 / (2 * kRaRT), 1e-6);
}

TEST_F(ModelCheck, AirLayersAlongTheOtherDirectionTakeTheTableValue) {
  // An R run measured along x does not sum heights: in a column of R cells
  // every cell is its own one-cell run of the column width.
  build_model(st, form, {0.05}, {0.01, 0.01}, {"ZXZ", "ZRZ", "ZTZ", "ZVZ"});
  model_check(st, form);
  EXPECT_NEAR(st.checked.ro[1][2], 0.05 / (2 * kRaRT), 1e-6);  // R: width 0.05 along x
  EXPECT_FLOAT_EQ(st.checked.ro[1][1], 0.1f);                  // T: height 0.01 along y
}

// ---- U-value of a layered wall ----

struct LayerCase {
  const char* name;
  std::vector<double> thickness;  // indoor side first
  std::vector<char> symbols;
  double layer_resistance;  // Σ d/λ worked out by hand
};

class LayeredWall : public ModelCheck, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayeredWall, UValueIsReciprocalOfResistanceSum) {
  const LayerCase& c = GetParam();
  build_layered_wall(st, form, c.thickness, c.symbols);
  model_check(st, form);
  const double u = 1.0 / (kRsiV + c.layer_resistance + kRseX);
  EXPECT_NEAR(st.checked.sc_x[1].u, u, u * 2e-6);
  EXPECT_NEAR(st.checked.sc_x[2].u, u, u * 2e-6);
  EXPECT_FLOAT_EQ(st.checked.model_len, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, LayeredWall,
    ::testing::Values(
        // plaster 0.012/0.62, insulation 0.1/0.038, concrete 0.15/1.5
        LayerCase{"three_solids", {0.012, 0.1, 0.15}, {'4', '8', '3'}, 0.012 / 0.62 + 0.1 / 0.038 + 0.15 / 1.5},
        // a T air layer of 0.03 m counts as twice its Ra: 2 · 0.09
        LayerCase{"with_T_air_layer", {0.012, 0.03, 0.15}, {'4', 'T', '3'}, 0.012 / 0.62 + 2 * kRaRT + 0.15 / 1.5},
        // a U air layer of 0.02 m counts as its Ra: 0.18
        LayerCase{"with_U_air_layer", {0.012, 0.02, 0.15}, {'4', 'U', '3'}, 0.012 / 0.62 + kRaSU + 0.15 / 1.5},
        // a thin T layer of 0.015 m conducts 0.1: 0.015 / 0.1
        LayerCase{"with_thin_T_layer", {0.012, 0.015, 0.15}, {'4', 'T', '3'}, 0.012 / 0.62 + 0.15 + 0.15 / 1.5}),
    [](const ::testing::TestParamInfo<LayerCase>& i) { return std::string(i.param.name); });

// ---- material values the formulas cannot use ----

struct MaterialFault {
  const char* name;
  char symbol;
  const char* value;
  double air_width;     // width of the R run in the middle column
  const char* message;  // empty: the check passes
};

// Columns: 1 | R | 1 between V below and X above.
class MaterialValue : public ModelCheck, public ::testing::WithParamInterface<MaterialFault> {
 protected:
  void build(double air_width) { build_model(st, form, {0.1, air_width, 0.1}, {0.1}, {"ZXXXZ", "Z1R1Z", "ZVVVZ"}); }
};

TEST_P(MaterialValue, RefusedBeforeAnythingChanges) {
  const MaterialFault& c = GetParam();
  build(c.air_width);
  model_check(st, form);
  const ModelState before = st;

  modify_model(form);
  set_value(st, c.symbol, c.value);
  if (std::string(c.message).empty()) {
    model_check(st, form);
    EXPECT_GT(st.checked.sc_x[2].u, 0.0f);
    return;
  }
  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_STREQ(e.what(), c.message);
  EXPECT_TRUE(e.focus().control.empty());
  // Section values as before the check: table, conductivities, U-values.
  for (int k = 0; k < kSymbolCount; ++k) EXPECT_EQ(st.input.mat_table[k].value, before.input.mat_table[k].value) << k;
  for (int i = 0; i < st.input.nx; ++i) {
    EXPECT_EQ(st.checked.sc_x[i].u, before.checked.sc_x[i].u) << i;
    for (int j = 0; j < st.input.ny; ++j) EXPECT_EQ(st.checked.ro[i][j], before.checked.ro[i][j]) << i << "," << j;
  }
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_TRUE(form.grids_editable);

  // section_values on its own refuses the same way.
  const UserError again = catch_user_error([&] { section_values(st); });
  EXPECT_STREQ(again.what(), c.message);
  EXPECT_EQ(st.checked.ro[1][1], before.checked.ro[1][1]);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MaterialValue,
    ::testing::Values(
        MaterialFault{"indoor_surface_zero", 'V', "0", 0.03,
                      "記号Vの表面熱伝達抵抗が0です。物性値を確認してください。"},
        MaterialFault{"outdoor_surface_zero", 'X', "0.0", 0.03,
                      "記号Xの表面熱伝達抵抗が0です。物性値を確認してください。"},
        MaterialFault{"unused_surface_zero", 'W', "0", 0.03, ""},
        MaterialFault{"thick_air_layer_zero", 'R', "0", 0.03,
                      "記号Rの空気層の熱抵抗が0です。物性値を確認してください。"},
        MaterialFault{"thin_air_layer_zero", 'R', "0", 0.015, ""},
        MaterialFault{"air_layer_zero_at_limit", 'R', "0", 0.02, ""},
        MaterialFault{"solid_zero_in_section", '1', "0", 0.03,
                      "断面内の記号1の熱伝導率が0のため、熱貫流率を計算できません。物性値を確認してください。"},
        // Negative values make temperatures beyond both air
        // temperatures; an unused row may hold one.
        MaterialFault{"solid_negative", '1', "-1", 0.03, "記号1の物性値が負の値です。物性値を確認してください。"},
        MaterialFault{"air_layer_negative", 'R', "-0.09", 0.015,
                      "記号Rの物性値が負の値です。物性値を確認してください。"},
        MaterialFault{"surface_negative", 'X', "-0.04", 0.03, "記号Xの物性値が負の値です。物性値を確認してください。"},
        MaterialFault{"cut_edge_negative", 'Z', "-1", 0.03, "記号Zの物性値が負の値です。物性値を確認してください。"},
        MaterialFault{"unused_negative", '2', "-1", 0.03, ""}),
    [](const ::testing::TestParamInfo<MaterialFault>& i) { return std::string(i.param.name); });

TEST_F(ModelCheck, SingleStagesUseTheTableAsItStands) {
  build_two_by_one();
  model_check(st, form);
  st.input.mat_table[static_cast<size_t>(sym('2'))].value = 0.4f;
  conductivity_values(st);
  EXPECT_FLOAT_EQ(st.checked.ro[2][1], 0.4f);
  section_u_values(st);
  EXPECT_NEAR(st.checked.sc_x[2].u, 1.0 / (kRsiV + 0.1 / 0.4 + kRseX), 1e-5);
  // The texts were not read: they still say 0.8.
  EXPECT_EQ(st.mat_rows[static_cast<size_t>(sym('2'))].value, "0.8");
}

TEST_F(ModelCheck, NoModelIsRefused) {
  const UserError e = catch_user_error([&] { model_check(st, form); });
  EXPECT_FALSE(std::string(e.what()).empty());
  EXPECT_THROW(section_values(st), UserError);
}

}  // namespace
}  // namespace qz1
