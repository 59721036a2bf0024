/*
 * Checks the step that turns a checked model and three form fields into the mean transmittance KA
 * and its companions, and the later derivation of K, βl and β from a total heat gain. Most tests
 * build a small model, run model_check so that the section values exist, fill the fields, run the
 * step and compare the state with figures worked out by hand. Others skip the form and give the
 * formulas their sections or lengths directly. The refusal tests put recognisable values into the
 * state first and then look at which of them survived.
 */
#include "indicators/average_transmittance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "solver/heat_balance.h"
#include "support/fixtures.h"
#include "text/convert.h"

namespace qz1 {
namespace {

using test::build_corner;
using test::build_model;
using test::build_t_junction;
using test::set_test_materials;

// U-values of the T-junction and corner fixtures with the test materials:
// wall of material 1: 1 / (0.11 + 0.2/1.6 + 0.04) = 1 / 0.275;
// wall of material 3: 1 / (0.11 + 0.2/1.5 + 0.04) = 1 / 0.283333.
const double kU1 = 1.0 / 0.275;
// 0.15 is the sum of the two surface resistances, 0.11 + 0.04. This gives 3.529412, against
// 3.636364 for kU1.
const double kU3 = 1.0 / (0.15 + 0.2 / 1.5);

// Changes the text of the material row, not the number in mat_table. The number follows when the
// rows are next read, which is how the tests below see whether a step has read them.
void set_value(ModelState& st, char symbol, const std::string& text) {
  st.mat_rows[static_cast<size_t>(symbol_index(symbol))].value = text;
}

template <class Fn>
UserError catch_user_error(Fn fn) {
  // Hands the error back so that the caller can check its text and its focus together. An
  // exception of an unrelated type passes through and fails the test.
  try {
    fn();
  } catch (const UserError& e) {
    return e;
  }
  // FAIL cannot be used here, since it returns without a value; ADD_FAILURE records the fault and
  // goes on, so an error with empty text has to be returned.
  ADD_FAILURE() << "no UserError thrown";
  return UserError("");
}

// The texts go in unconverted, in the order Edit3, Edit4, Edit5, so that the step's own trimming
// and conversion are tested too.
void set_fields(MainFormState& form, const char* pitch, const char* rep, const char* type) {
  form.Edit3 = pitch;
  form.Edit4 = rep;
  form.Edit5 = type;
}

class AverageTransmittance : public ::testing::Test {
 protected:
  // Runs before each test on a new state, so a value changed by one test does not reach the next.
  void SetUp() override { set_test_materials(st); }

  // Two columns of 0.5 m, one row of 1 m: surfaces 0.25 each side, material 1
  // λ 0.5 (U = 1 / (0.25 + 2 + 0.25) = 0.4), material 2 λ 6/7
  // (U = 1 / (0.5 + 7/6) = 0.6).
  void build_ka_example() {
    set_value(st, 'V', "0.25");
    set_value(st, 'X', "0.25");
    set_value(st, '1', "0.5");
    // 6/7 as a decimal: 1 m of it has the resistance 7/6, and with the two surfaces 0.5 + 1.166667
    // = 1.666667, hence U = 0.6.
    set_value(st, '2', "0.857142857");
    // Each string holds the two columns and one border cell on either side, which is why the
    // columns of the wall have the indexes 1 and 2.
    build_model(st, form, {0.5, 0.5}, {1.0}, {"ZXXZ", "Z12Z", "ZVVZ"});
    // Must follow the material values and the cells, because the section values in st.checked are
    // worked out from them; the step needs those and the wall type.
    model_check(st, form);
  }

  ModelState st;
  MainFormState form;
};

// ---- the whole step ----

TEST_F(AverageTransmittance, KaExampleThroughMaterials) {
  build_ka_example();
  // Every figure below rests on these two U-values, so the test stops here if they are off and
  // does not report a string of later errors.
  ASSERT_NEAR(st.checked.sc_x[1].u, 0.4, 1e-6);
  ASSERT_NEAR(st.checked.sc_x[2].u, 0.6, 1e-6);
  set_fields(form, "2.0", "1", "1");
  average_transmittance_step(st, form);

  EXPECT_FLOAT_EQ(st.input.pitch, 2.0f);
  EXPECT_EQ(st.input.model_type, 1);
  EXPECT_EQ(st.input.rep_section, 1);
  EXPECT_FLOAT_EQ(st.checked.wall_len, 1.0f);
  EXPECT_FLOAT_EQ(st.checked.rest_len, 1.0f);
  EXPECT_EQ(st.checked.rest_1m, 0.0f);
  EXPECT_NEAR(st.checked.u_rep, 0.4, 1e-6);
  // KA = (Σ u·w + u_rep · rest_len) / pitch = (0.5 + 0.4) / 2
  EXPECT_NEAR(st.checked.ka, 0.45, 1e-6);
  // wall_len ≤ 1: UA_1m = 0.5 + 0.4 · 0
  EXPECT_NEAR(st.checked.ua_1m, 0.5, 1e-6);

  // A completed step moves the form on: one button gives way to another and the next calculation
  // is enabled. FieldCheck tests the opposite after a refusal.
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_TRUE(form.BitBtn5_visible);
  EXPECT_TRUE(form.SB_cal_tbc_enabled);
}

TEST_F(AverageTransmittance, FieldsAreTrimmed) {
  build_ka_example();
  // The blanks stand on both sides, in front and behind. Section 2 is chosen so that u_rep is 0.6
  // and differs from the example above.
  set_fields(form, " 2.0 ", " 2", "1 ");
  average_transmittance_step(st, form);
  EXPECT_NEAR(st.checked.u_rep, 0.6, 1e-6);
  EXPECT_NEAR(st.checked.ka, (0.5 + 0.6) / 2.0, 1e-6);
}

TEST_F(AverageTransmittance, PitchEqualToWallLengthIsAccepted) {
  build_ka_example();
  // The shortest pitch that passes the check: 1 − 1 leaves no rest length, so KA is the plain sum
  // 0.4 · 0.5 + 0.6 · 0.5 = 0.5.
  set_fields(form, "1", "2", "1");
  average_transmittance_step(st, form);
  EXPECT_EQ(st.checked.rest_len, 0.0f);
  EXPECT_NEAR(st.checked.ka, 0.5, 1e-6);  // u_rep does not enter
}

TEST_F(AverageTransmittance, ChangedMaterialValuesTakeEffect) {
  build_ka_example();
  set_fields(form, "2.0", "1", "1");
  average_transmittance_step(st, form);
  // Material 1 now λ 0.25: U = 1 / (0.5 + 4) = 0.2222.
  set_value(st, '1', "0.25");
  // model_check is not run again in between: the step itself reads the material rows and renews
  // the section values. Otherwise KA would stay at 0.45.
  average_transmittance_step(st, form);
  const double u1 = 1.0 / 4.5;
  EXPECT_NEAR(st.checked.sc_x[1].u, u1, 1e-6);
  EXPECT_FLOAT_EQ(st.input.mat_table[1].value, 0.25f);
  // Material 1 enters twice, in its own 0.5 m and as the representative section over the rest
  // length of 1 m; 0.3 is the share of material 2. (0.111111 + 0.3 + 0.222222) / 2 = 0.316667.
  EXPECT_NEAR(st.checked.ka, (u1 * 0.5 + 0.3 + u1 * 1.0) / 2.0, 1e-6);
}

TEST_F(AverageTransmittance, TJunctionByHand) {
  build_t_junction(st, form);
  model_check(st, form);
  set_fields(form, "4", "1", "1");
  average_transmittance_step(st, form);
  // tl_s = (1.5, 0.1, 0.1, 1.5), model_len 3.2; Sx0 = 1.5·U1, Sx2 = 1.5·U3.
  // A = Sx0/1.5 · (1.5 + 0.1) + Sx2/1.5 · (0.1 + 1.5) = 1.6 (U1 + U3) = 11.46524
  // rest_len = 4 − 3.2 = 0.8; KA = (11.46524 + 0.8 · U1) / 4 = 3.593583
  const double a = 1.6 * (kU1 + kU3);
  EXPECT_NEAR(st.checked.wall_len, 3.2, 1e-6);
  EXPECT_NEAR(st.checked.rest_len, 0.8, 1e-6);
  EXPECT_NEAR(st.checked.u_rep, kU1, 1e-5);
  EXPECT_NEAR(st.checked.ka, (a + 0.8 * kU1) / 4.0, 1e-5);
  EXPECT_NEAR(st.checked.ka, 3.593583, 1e-5);
  EXPECT_EQ(st.checked.ua_1m, 0.0f);  // the model is longer than 1 m
  EXPECT_EQ(st.checked.rest_1m, 0.0f);

  // Section 3 is the first column right of the junction (material 3).
  form.Edit4 = "3";
  average_transmittance_step(st, form);
  EXPECT_NEAR(st.checked.u_rep, kU3, 1e-5);
  // Only the share of the rest length changes: 0.8 · 3.529412 = 2.823529, so KA becomes (11.465241
  // + 2.823529) / 4 = 3.572193.
  EXPECT_NEAR(st.checked.ka, (a + 0.8 * kU3) / 4.0, 1e-5);
}

TEST_F(AverageTransmittance, CornerByHand) {
  build_corner(st, form);
  model_check(st, form);
  // The second field is a section number and not an array index: number 3 belongs here to the row
  // with index 1.
  set_fields(form, "3", "3", "1");
  average_transmittance_step(st, form);
  // tl_s = (1.0, 0.1, 0.1, 1.0), model_len 2.2. Column sections 3, 4 (wall
  // part 2) give Sx2 = 0.5·U1 + 0.5·U1 = U1; row sections 1, 2 (wall part 2) give
  // Sy2 = 0.5·U3 + 0.5·U3 = U3.
  // A = Sx2/1.0 · (0.1 + 1.0) + Sy2/1.0 · (1.0 + 0.1) = 1.1 (U1 + U3) = 7.882353
  // Section 3 is row 1 (U3); rest_len = 3 − 2.2 = 0.8;
  // KA = (7.882353 + 0.8 · U3) / 3 = 3.568627
  const double a = 1.1 * (kU1 + kU3);
  EXPECT_NEAR(st.checked.wall_len, 2.2, 1e-6);
  EXPECT_NEAR(st.checked.u_rep, kU3, 1e-5);
  EXPECT_NEAR(st.checked.ka, (a + 0.8 * kU3) / 3.0, 1e-5);
  EXPECT_NEAR(st.checked.ka, 3.568627, 1e-5);
  EXPECT_EQ(st.checked.ua_1m, 0.0f);
}

// ---- the formulas on given sections ----

struct FormulaCase {
  // The floats are the input, in the precision of the model state; the doubles are the expected
  // results, worked out by hand.
  const char* name;
  float w1, w2;  // column widths
  float u1, u2;  // column U-values
  int n1, n2;    // column numbers
  int model_type;
  float pitch;
  int rep;
  double wall_len, rest_len, rest_1m, ka, ua_1m, u_rep;
};

class Formula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(Formula, PlainWall) {
  const FormulaCase& c = GetParam();
  ModelState st;
  // Two columns and one row. No model_check runs, so widths, wall type and section values are all
  // set by hand below, which lets a case use numbers that a real check might not give.
  create_model(st, 2, 1);
  st.input.xl[1] = c.w1;
  st.input.xl[2] = c.w2;
  st.checked.wall_type = 1;
  st.input.model_type = c.model_type;
  st.input.pitch = c.pitch;
  st.input.rep_section = c.rep;
  SectionValues sv = current_section_values(st);
  // -1 marks a section without a U-value. The border columns 0 and 3 have none, so they must add
  // nothing to the sums.
  const float u[4] = {-1.0f, c.u1, c.u2, -1.0f};
  const int number[4] = {0, c.n1, c.n2, 3};
  for (int i = 0; i < 4; ++i) {
    sv.sc_x[i].u = u[i];
    sv.sc_x[i].number = number[i];
  }
  // No row section has a U-value either, which leaves the plain wall to its two columns.
  for (int j = 0; j < 3; ++j) sv.sc_y[j].u = -1.0f;
  // Has to agree with the widths set above, because the wall length is taken from here: wall_len =
  // model_type · model_len.
  sv.model_len = c.w1 + c.w2;

  const IndicatorValues v = average_values(st, sv);
  EXPECT_NEAR(v.wall_len, c.wall_len, 1e-6);
  EXPECT_NEAR(v.rest_len, c.rest_len, 1e-6);
  EXPECT_NEAR(v.rest_1m, c.rest_1m, 1e-6);
  EXPECT_NEAR(v.ka, c.ka, 1e-6);
  EXPECT_NEAR(v.ua_1m, c.ua_1m, 1e-6);
  EXPECT_NEAR(v.u_rep, c.u_rep, 1e-6);
  // The sum over one model, whatever the model type: in "model_type_two" it is still 0.5, and the
  // doubling comes in later.
  EXPECT_NEAR(v.sx[0], c.u1 * c.w1 + c.u2 * c.w2, 1e-6);
}

// In each row rest_len = pitch − wall_len, and rest_1m = 1 − wall_len but not below 0. In
// "short_wall" the wall is 0.6 long, so 0.4 is missing from the pitch and from the metre alike:
// 0.3 + 0.4 · 0.4 = 0.46 for both KA and UA_1m.
INSTANTIATE_TEST_SUITE_P(
    Indicators, Formula,
    ::testing::Values(
        // (0.5 + 0.4 · 1) / 2 = 0.45; UA_1m = 0.5
        FormulaCase{"ka_example", 0.5f, 0.5f, 0.4f, 0.6f, 1, 2, 1, 2.0f, 1, 1.0, 1.0, 0.0, 0.45, 0.5, 0.4},
        // rest_len 0: u_rep does not enter KA
        FormulaCase{"pitch_equals_wall_length", 0.5f, 0.5f, 0.4f, 0.6f, 1, 2, 1, 1.0f, 2, 1.0, 0.0, 0.0, 0.5, 0.5, 0.6},
        // A = 2 · 0.5; (1 + 0.4 · 1) / 3; wall_len 2 > 1: UA_1m stays 0
        FormulaCase{"model_type_two", 0.5f, 0.5f, 0.4f, 0.6f, 1, 2, 2, 3.0f, 1, 2.0, 1.0, 0.0, 1.4 / 3.0, 0.0, 0.4},
        // A = 0.12 + 0.18 = 0.3; rest 0.4 in the pitch and in the metre
        FormulaCase{"short_wall", 0.3f, 0.3f, 0.4f, 0.6f, 1, 2, 1, 1.0f, 1, 0.6, 0.4, 0.4, 0.46, 0.46, 0.4},
        // wall_len just above 1 m: UA_1m stays 0
        FormulaCase{"just_over_one_metre", 0.5f, 0.50001f, 0.4f, 0.6f, 1, 2, 1, 2.0f, 1, 1.00001, 0.99999, 0.0,
                    (0.2 + 0.6 * 0.50001 + 0.4 * 0.99999) / 2.0, 0.0, 0.4},
        // two sections with the same number: the last one is the representative
        FormulaCase{"last_match_wins", 0.5f, 0.5f, 0.4f, 0.6f, 1, 1, 1, 2.0f, 1, 1.0, 1.0, 0.0, 0.55, 0.5, 0.6}),
    [](const ::testing::TestParamInfo<FormulaCase>& i) { return std::string(i.param.name); });

// ---- field checks ----

struct FieldCase {
  const char* name;
  const char* pitch;
  const char* rep;
  const char* type;
  // Compared whole with the error's text, unlike the parts of messages used in other tests; focus
  // is the name of the field the user is sent to.
  const char* message;
  const char* focus;
  // Expected values afterwards: what was read before the stop stays, except
  // for the refusals that leave the step's state as it was (9, 7, 77).
  float exp_pitch;
  int exp_model_type;
  int exp_rep;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second copy of the test base class.
class FieldCheck : public AverageTransmittance, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldCheck, StopsWithMessageAndFocus) {
  const FieldCase& c = GetParam();
  build_ka_example();
  // 9, 7 and 77 appear in no row's fields, so the state shows afterwards exactly which fields were
  // stored before the stop.
  st.input.pitch = 9.0f;
  st.input.model_type = 7;
  st.input.rep_section = 77;
  st.checked.ka = 123.0f;
  st.checked.u_rep = 5.0f;
  set_fields(form, c.pitch, c.rep, c.type);

  const UserError e = catch_user_error([&] { average_transmittance_step(st, form); });
  EXPECT_STREQ(e.what(), c.message);
  EXPECT_EQ(e.focus().control, c.focus);
  EXPECT_FLOAT_EQ(st.input.pitch, c.exp_pitch);
  EXPECT_EQ(st.input.model_type, c.exp_model_type);
  EXPECT_EQ(st.input.rep_section, c.exp_rep);
  // The results must keep their earlier values in every row, also where a field was already
  // stored: a refused step must not leave half of a new result.
  EXPECT_EQ(st.checked.ka, 123.0f);
  EXPECT_EQ(st.checked.u_rep, 5.0f);
  EXPECT_TRUE(form.BitBtn3_visible);
  EXPECT_FALSE(form.SB_cal_tbc_enabled);
}

// The expected values show the order of the step. Pitch and model type are stored before the pitch
// is compared, so there the section is still 77. The section is stored before its range check, so
// it shows the refused number. A bad model type, or a section in range but without a U-value,
// leaves all three as they were. The range goes up to 4, as the border columns count, while 3 and
// 4 belong to no usable section.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldCheck,
    ::testing::Values(
        FieldCase{"pitch_shorter_than_model", "0.5", "1", "1", kPitchShorterMessage, "Edit3", 0.5f, 1, 77},
        FieldCase{"pitch_shorter_than_model_type_times_length", "1.5", "1", "2", kPitchShorterMessage, "Edit3", 1.5f, 2,
                  77},
        FieldCase{"rep_zero", "2", "0", "1", kRepSectionMessage, "Edit4", 2.0f, 1, 0},
        FieldCase{"rep_negative", "2", "-1", "1", kRepSectionMessage, "Edit4", 2.0f, 1, -1},
        FieldCase{"rep_above_nx", "2", "5", "1", kRepSectionMessage, "Edit4", 2.0f, 1, 5},
        FieldCase{"rep_nx_matches_no_section", "2", "4", "1", kRepSectionNoUMessage, "Edit4", 9.0f, 7, 77},
        FieldCase{"rep_border_column_has_no_u", "2", "3", "1", kRepSectionNoUMessage, "Edit4", 9.0f, 7, 77},
        FieldCase{"model_type_zero", "2", "1", "0", kModelTypeMessage, "Edit5", 9.0f, 7, 77},
        FieldCase{"model_type_negative", "2", "1", "-2", kModelTypeMessage, "Edit5", 9.0f, 7, 77}),
    [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string(i.param.name); });

TEST_F(AverageTransmittance, FieldThatIsNoNumberKeepsEarlierValues) {
  build_ka_example();
  st.input.model_type = 7;
  // "1.5" is a number but not a whole one. The pitch is converted and stored first, so 2.5 stays,
  // while the model type keeps its 7.
  set_fields(form, "2.5", "1", "1.5");
  EXPECT_THROW(average_transmittance_step(st, form), ConversionError);
  EXPECT_FLOAT_EQ(st.input.pitch, 2.5f);
  EXPECT_EQ(st.input.model_type, 7);

  // An empty field is an error as well and is not read as zero.
  set_fields(form, "", "1", "1");
  EXPECT_THROW(average_transmittance_step(st, form), ConversionError);
}

TEST_F(AverageTransmittance, TextThatIsNoNumberNamesItsField) {
  build_ka_example();
  struct Case {
    const char* pitch;
    const char* rep;
    const char* type;
    const char* message;
  };
  // The message puts the label of the field in front and quotes the text as typed, full-width
  // digits included. "１．５" fails for its decimal point, not for its width, as
  // FullWidthFieldsConvert shows.
  for (const Case& c : {Case{"abc", "1", "1", "熱橋ピッチ：'abc' は有効な浮動小数点数ではありません。"},
                        Case{"2", "1", "１．５", "モデルのタイプ：'１．５' は有効な整数ではありません。"},
                        Case{"2", "一", "1", "代表断面：'一' は有効な整数ではありません。"}}) {
    set_fields(form, c.pitch, c.rep, c.type);
    try {
      average_transmittance_step(st, form);
      // Records the fault without leaving the loop, so the remaining fields are still tried.
      ADD_FAILURE() << c.message;
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(AverageTransmittance, FullWidthFieldsConvert) {
  build_ka_example();
  // Digits and decimal point are full-width here, and the results must equal those of the
  // half-width example.
  set_fields(form, "２．０", "１", "１");
  average_transmittance_step(st, form);
  EXPECT_FLOAT_EQ(st.input.pitch, 2.0f);
  EXPECT_EQ(st.input.rep_section, 1);
  EXPECT_EQ(st.input.model_type, 1);
  EXPECT_NEAR(st.checked.ka, 0.45, 1e-6);
}

// ---- values the formulas cannot use ----

TEST_F(AverageTransmittance, ZeroPitchIsRefused) {
  build_ka_example();
  set_fields(form, "2.0", "1", "1");
  average_transmittance_step(st, form);
  const float ka = st.checked.ka;
  // Set in the state and not in the field, and the computation is called directly: the whole step
  // would read Edit3 again and overwrite the zero.
  st.input.pitch = 0.0f;
  const UserError e = catch_user_error([&] { indicator_computation(st); });
  EXPECT_STREQ(e.what(), kPitchNotPositiveMessage);
  EXPECT_EQ(e.focus().control, "Edit3");
  EXPECT_EQ(st.checked.ka, ka);
}

TEST_F(AverageTransmittance, UncomputableWallTypeIsRefused) {
  build_ka_example();
  set_fields(form, "2.0", "1", "1");
  average_transmittance_step(st, form);
  st.checked.wall_type = 0;  // as a failed re-check leaves it
  const UserError e = catch_user_error([&] { average_transmittance_step(st, form); });
  EXPECT_STREQ(e.what(), kWallTypeMessage);
  // The step was run successfully first, so 0.45 here is the kept result of that run.
  EXPECT_NEAR(st.checked.ka, 0.45, 1e-6);
}

TEST_F(AverageTransmittance, CornerWithoutGeneralPartIsRefused) {
  // The rows through wall A end at the cut edge on the left (type 7), so the
  // general part met by the rows has length 0: tl_s[0] = 0.
  build_model(st, form, {0.3, 0.2, 0.5, 0.5}, {0.2, 0.5, 0.5}, {"ZXXXXZ", "XX111Z", "ZZ3VVZ", "ZZ3VVZ", "ZZZVVZ"});
  model_check(st, form);
  ASSERT_EQ(st.checked.wall_type, 3);
  // These two checks pin down the situation under test. The corner formula divides a section sum
  // by the length of its general part, as in CornerByHand, so a length of 0 cannot be worked with.
  ASSERT_EQ(st.checked.tl_s[0], 0.0f);
  st.checked.ka = 123.0f;
  set_fields(form, "3", "1", "1");
  const UserError e = catch_user_error([&] { average_transmittance_step(st, form); });
  EXPECT_STREQ(e.what(), kZeroPartLengthMessage);
  // The fault lies in the model and not in one of the three fields, so there is no field to send
  // the user to.
  EXPECT_TRUE(e.focus().control.empty());
  EXPECT_EQ(st.checked.ka, 123.0f);
  // The typed 3 is not kept: the pitch is back at the 0 it had before the step.
  EXPECT_EQ(st.input.pitch, 0.0f);
}

TEST_F(AverageTransmittance, RefusalLeavesSectionValuesAsTheyWere) {
  build_ka_example();
  set_fields(form, "2.0", "1", "1");
  average_transmittance_step(st, form);
  // Taken after a completed step, so that the comparison below can be exact and needs no
  // tolerance.
  const float u1 = st.checked.sc_x[1].u;
  const float ro1 = st.checked.ro[1][1];

  // A new material value and a representative section without a U-value.
  set_value(st, '1', "0.25");
  // Section 4 passes the range check and is refused only when no section with a U-value is found.
  // That is late enough for the new material value to have been used, so the test shows that the
  // step takes everything back.
  form.Edit4 = "4";
  EXPECT_THROW(average_transmittance_step(st, form), UserError);
  // The row's text was set to 0.25, but the table must still hold the 0.5 of the last completed
  // step, in agreement with the kept U-values.
  EXPECT_FLOAT_EQ(st.input.mat_table[1].value, 0.5f);
  EXPECT_EQ(st.checked.sc_x[1].u, u1);
  EXPECT_EQ(st.checked.ro[1][1], ro1);
  EXPECT_NEAR(st.checked.ka, 0.45, 1e-6);
  EXPECT_EQ(st.input.rep_section, 1);
}

// ---- K, βl and β ----

struct DeriveCase {
  // Everything derive_bridge_coefficients needs is given as numbers, so no model has to be built;
  // gain is the total heat gain handed to it.
  const char* name;
  float t_in, t_out, gain;
  int model_type;
  float u_rep, rest_len, rest_1m, pitch, ka, ua_1m;
  double k_eff, beta_l, beta;
};

class Derive : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(Derive, FromTotalGain) {
  const DeriveCase& c = GetParam();
  ModelState st;
  st.input.t_in = c.t_in;
  st.input.t_out = c.t_out;
  st.input.model_type = c.model_type;
  st.checked.u_rep = c.u_rep;
  st.checked.rest_len = c.rest_len;
  st.checked.rest_1m = c.rest_1m;
  st.input.pitch = c.pitch;
  st.checked.ka = c.ka;
  st.checked.ua_1m = c.ua_1m;
  // Two values that no row produces by calculation, so that "ka_zero" can tell kept values from
  // newly computed ones.
  st.indicators.beta_l = 7.0f;
  st.indicators.beta = 8.0f;
  derive_bridge_coefficients(st, c.gain);
  EXPECT_NEAR(st.indicators.k_eff, c.k_eff, 1e-6);
  EXPECT_NEAR(st.indicators.beta_l, c.beta_l, 1e-6);
  EXPECT_NEAR(st.indicators.beta, c.beta, 1e-6);
}

// With G the gain and N the model type, K = (G/|ΔT| · N + u_rep · rest_len) / pitch and βl = K /
// KA; β compares the same gain over one metre with UA_1m and is −1 where UA_1m is 0. With KA = 0
// there is nothing to divide by, yet K is still renewed to 0.5.
INSTANTIATE_TEST_SUITE_P(Coefficients, Derive,
                         ::testing::Values(
                             // G/ΔT = 12/20 = 0.6; K = (0.6 + 0.4) / 2; βl = 0.5 / 0.45; β = 0.6 / 0.5
                             DeriveCase{"typical", 20, 0, 12, 1, 0.4f, 1.0f, 0.0f, 2.0f, 0.45f, 0.5f, 0.5, 0.5 / 0.45,
                                        1.2},
                             // G/ΔT · N = 6/20 · 2 = 0.6; K = (0.6 + 0.4) / 3; UA_1m 0: β = −1
                             DeriveCase{"model_type_two_longer_than_a_metre", 20, 0, 6, 2, 0.4f, 1.0f, 0.0f, 3.0f, 0.4f,
                                        0.0f, 1.0 / 3.0, (1.0 / 3.0) / 0.4, -1.0},
                             // ΔT = 25, G/ΔT = 0.4; K = 0.4 + 0.16; β = (0.4 + 0.16) / 0.46
                             DeriveCase{"short_wall_outdoor_below_zero", 20, -5, 10, 1, 0.4f, 0.4f, 0.4f, 1.0f, 0.46f,
                                        0.46f, 0.56, 0.56 / 0.46, 0.56 / 0.46},
                             // Indoor colder than outdoor: the gain enters from outdoors; |ΔT| = 20 gives
                             // the same K, βl and β as the typical row
                             DeriveCase{"indoor_colder_than_outdoor", 0, 20, 12, 1, 0.4f, 1.0f, 0.0f, 2.0f, 0.45f, 0.5f,
                                        0.5, 0.5 / 0.45, 1.2},
                             // KA 0: βl and β keep their values
                             DeriveCase{"ka_zero", 20, 0, 12, 1, 0.4f, 1.0f, 0.0f, 2.0f, 0.0f, 0.5f, 0.5, 7.0, 8.0}),
                         [](const ::testing::TestParamInfo<DeriveCase>& i) { return std::string(i.param.name); });

TEST(DeriveBridgeCoefficients, EqualTemperaturesAreRefused) {
  ModelState st;
  st.input.t_in = 10.0f;
  st.input.t_out = 10.0f;
  // Pitch and KA are given usable values, so the equal temperatures are the one thing left that
  // can cause the refusal.
  st.input.pitch = 2.0f;
  st.checked.ka = 0.45f;
  st.indicators.k_eff = 3.0f;
  const UserError e = catch_user_error([&] { derive_bridge_coefficients(st, 12.0f); });
  EXPECT_STREQ(e.what(), kEqualTemperaturesMessage);
  // The refusal has to come before anything is written, so the 3 set above must still be there,
  // exactly.
  EXPECT_EQ(st.indicators.k_eff, 3.0f);
}

}  // namespace
}  // namespace qz1
