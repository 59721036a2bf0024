// Values that convert but have no place in a wall cross-section: every road
// that takes them from a field refuses them with a message that names the
// field, and the state stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "model/temperature_limits.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

using test::build_model;
using test::set_test_materials;

// Closes the messages about lengths in both tables. Messages about material values, temperatures
// and contour intervals end with other advice, so they do not use it.
const std::string kMm = "長さはメートルで入力してください（ミリメートルで入力していませんか）。";

// What a row of the table runs after its preparation.
enum class Step { Check, Average, Settings };

// Texts for the three settings fields, read only by Step::Settings. The defaults let rows for the
// other steps pass {}.
struct SettingsTexts {
  const char* t_in = "20";
  const char* t_out = "0";
  const char* step = "2";
};

// One row of the table. prepare is a plain function pointer, so the lambdas in the table cannot
// capture anything and work only on the state and form passed in. name becomes part of the test
// name, which googletest restricts to letters, digits and underscores and requires to be unique.
// focus is compared only when a message is expected.
struct PlausibilityCase {
  const char* name;
  Step step;
  void (*prepare)(ModelState&, MainFormState&);
  SettingsTexts settings;
  std::string message;  // "" when the values are accepted
  Focus focus;
};
// googletest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const PlausibilityCase& c, std::ostream* os) {
  *os << c.name;
}

// The 2 x 1 plain wall: columns 0.3 and 0.2 m of materials 1 and 2, a row of
// 0.1 m, indoor air below, outdoor air above. Checked unless a row of the
// table tests the check itself; pitch 2, section 1, type 1 in the fields.
void build(ModelState& st, MainFormState& form) {
  set_test_materials(st);
  // Each string is one row from the top, with a Z at either end, so two widths need four
  // characters and one height needs three strings.
  build_model(st, form, {0.3, 0.2}, {0.1}, {"ZXXZ", "Z12Z", "ZVVZ"});
  form.Edit3 = "2";
  form.Edit4 = "1";
  form.Edit5 = "1";
}

// Six columns of 9 km: each one within its limit, the model not.
void six_wide_columns(ModelState& st, MainFormState& form) {
  // The sum is 6 x 9000 = 54000 m against a limit of 50000 m. This replaces the wall that SetUp
  // built but keeps its materials. The signature matches prepare, so the table names the function
  // directly.
  build_model(st, form, {9000, 9000, 9000, 9000, 9000, 9000}, {0.1}, {"ZXXXXXXZ", "Z111111Z", "ZVVVVVVZ"});
}

class Plausibility : public ::testing::TestWithParam<PlausibilityCase> {
 protected:
  // googletest makes a new fixture for each row, so a material or field that one row spoils never
  // reaches the next.
  void SetUp() override { build(st, form); }
  ModelState st;
  MainFormState form;
};

TEST_P(Plausibility, RefusesWithTheFieldNamedAndKeepsTheState) {
  const PlausibilityCase& c = GetParam();
  // The check runs on the good values before prepare spoils one. The refusal in an Average row
  // therefore comes from the averaging step itself, even for a conductivity that changed after the
  // check had passed.
  if (c.step != Step::Check) model_check(st, form);
  // A marker that differs from the 2 in Edit3 and from the pitches in the table, so that any write
  // to the pitch before the refusal would show.
  st.input.pitch = 7.0f;
  c.prepare(st, form);
  // Wrapped in a lambda so that accepted and refused rows run the same step, one under
  // EXPECT_NO_THROW and the other inside the try block.
  auto run = [&] {
    switch (c.step) {
      case Step::Check:
        model_check(st, form);
        break;
      case Step::Average:
        average_transmittance_step(st, form);
        break;
      case Step::Settings:
        read_temperature_settings(c.settings.t_in, c.settings.t_out, c.settings.step);
        break;
    }
  };
  // For accepted rows the absence of an exception is the whole test; the checks on message, focus
  // and state below apply to refusals only.
  if (c.message.empty()) {
    EXPECT_NO_THROW(run());
    return;
  }
  // Only UserError is caught. Any other exception type leaves the test body, and googletest
  // reports it as a failure.
  try {
    run();
    ADD_FAILURE() << "accepted";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
    EXPECT_EQ(e.focus().control, c.focus.control);
    EXPECT_EQ(e.focus().col, c.focus.col);
    EXPECT_EQ(e.focus().row, c.focus.row);
  }
  if (c.step == Step::Check) {
    EXPECT_TRUE(form.grids_editable) << "the model stays open for changes";
  }
  if (c.step == Step::Average) {
    EXPECT_FLOAT_EQ(st.input.pitch, 7.0f) << "the pitch stays as it was";
    EXPECT_FALSE(form.BitBtn5_visible);
  }
}

// Rows on both sides of each rule. A value over its limit is quoted as typed but without
// surrounding blanks: " 30000 " appears as 30000. Widths of 300 and pitches of 910 pass here,
// since being implausible is not yet a refusal. Material rows expect an empty focus because the
// message identifies the symbol instead. The line count includes both ends: 20 / 0.001 + 1 = 20001
// is refused, while -100 to 99 at interval 1 gives exactly 200 and passes.
INSTANTIATE_TEST_SUITE_P(
    Table, Plausibility,
    ::testing::Values(
        // Widths and heights of one column or row: at most 10 km (beyond 10 m
        // the user is asked, see UnitMistakeWarning).
        PlausibilityCase{"width_1e30",
                         Step::Check,
                         [](ModelState&, MainFormState& f) { f.StringGrid1.cell(2, 1) = "1e30"; },
                         {},
                         "X方向寸法 2列目「1e30」が上限の10000 mを超えています。" + kMm,
                         Focus{"StringGrid1", 2, 1}},
        PlausibilityCase{"width_beyond_10_km",
                         Step::Check,
                         [](ModelState&, MainFormState& f) { f.StringGrid1.cell(1, 1) = " 30000 "; },
                         {},
                         "X方向寸法 1列目「30000」が上限の10000 mを超えています。" + kMm,
                         Focus{"StringGrid1", 1, 1}},
        PlausibilityCase{"height_just_above_10_km",
                         Step::Check,
                         [](ModelState&, MainFormState& f) { f.StringGrid2.cell(1, 1) = "10000.01"; },
                         {},
                         "Y方向寸法 1行目「10000.01」が上限の10000 mを超えています。" + kMm,
                         Focus{"StringGrid2", 1, 1}},
        PlausibilityCase{"width_in_millimetres_is_checked",
                         Step::Check,
                         [](ModelState&, MainFormState& f) { f.StringGrid1.cell(1, 1) = "300"; },
                         {},
                         "",
                         {}},
        // The model: at most 50 km wide and high.
        PlausibilityCase{"model_wider_than_50_km",
                         Step::Check,
                         six_wide_columns,
                         {},
                         "モデルの幅（X方向寸法の合計）54000.0 mが上限の50000 mを超えています。" + kMm,
                         Focus{"StringGrid1"}},
        // The pitch: at most 50 km.
        PlausibilityCase{"pitch_1e30",
                         Step::Average,
                         [](ModelState&, MainFormState& f) { f.Edit3 = "1e30"; },
                         {},
                         "熱橋ピッチ「1e30」が上限の50000 mを超えています。" + kMm,
                         Focus{"Edit3"}},
        PlausibilityCase{"pitch_beyond_50_km",
                         Step::Average,
                         [](ModelState&, MainFormState& f) { f.Edit3 = "91000"; },
                         {},
                         "熱橋ピッチ「91000」が上限の50000 mを超えています。" + kMm,
                         Focus{"Edit3"}},
        PlausibilityCase{"pitch_in_millimetres_is_calculated",
                         Step::Average,
                         [](ModelState&, MainFormState& f) { f.Edit3 = "910"; },
                         {},
                         "",
                         {}},
        // Material values: conductivities up to 1e4 W/(mK), resistances up to 100 m²K/W.
        PlausibilityCase{
            "conductivity_above_1e4",
            Step::Average,
            [](ModelState& s, MainFormState&) { s.mat_rows[1].value = "20000"; },
            {},
            "記号1（material1）の熱伝導率「20000」が上限の10000 W/(mK)を超えています。物性値を確認してください。",
            {}},
        PlausibilityCase{
            "surface_resistance_above_100",
            Step::Check,
            [](ModelState& s, MainFormState&) { s.mat_rows[kSymV].value = "110"; },
            {},
            "記号V（material31）の熱抵抗「110」が上限の100 ㎡K/Wを超えています。物性値を確認してください。",
            {}},
        PlausibilityCase{"air_layer_resistance_above_100",
                         Step::Check,
                         [](ModelState& s, MainFormState&) {
                           // With an empty name the message drops the bracketed part and reads 記号R
                           // alone, unlike 記号V（material31） above.
                           s.mat_rows[kSymR].name = "";
                           s.mat_rows[kSymR].value = "1e30";
                         },
                         {},
                         "記号Rの熱抵抗「1e30」が上限の100 ㎡K/Wを超えています。物性値を確認してください。",
                         {}},
        PlausibilityCase{"cut_edge_conductance_above_1e4",
                         Step::Check,
                         [](ModelState& s, MainFormState&) { s.mat_rows[kSymZ].value = "1e5"; },
                         {},
                         "記号Z（material35）の値「1e5」が上限の10000 W/(mK)を超えています。物性値を確認してください。",
                         {}},
        PlausibilityCase{"values_at_their_limits",
                         Step::Check,
                         [](ModelState& s, MainFormState&) {
                           // Both limits are inclusive: exactly 10000 and exactly 100 are
                           // accepted, whereas the rows above go beyond them.
                           s.mat_rows[1].value = "10000";
                           s.mat_rows[kSymV].value = "100";
                         },
                         {},
                         "",
                         {}},
        // Temperatures within -100..100 °C; a contour interval that draws
        // lines, at most 200 of them.
        PlausibilityCase{"indoor_1e30",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"1e30", "0", "2"},
                         "室内温度は-100～100℃の範囲で入力してください。",
                         Focus{"Edit1"}},
        PlausibilityCase{"outdoor_minus_1e30",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"20", "-1e30", "2"},
                         "外気温度は-100～100℃の範囲で入力してください。",
                         Focus{"Edit2"}},
        PlausibilityCase{"interval_0",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"20", "0", "0"},
                         "コンター線の間隔「0」には0より大きい値を入力してください。",
                         Focus{"Edit3"}},
        PlausibilityCase{"interval_negative",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"20", "0", "-1"},
                         "コンター線の間隔「-1」には0より大きい値を入力してください。",
                         Focus{"Edit3"}},
        PlausibilityCase{"interval_0_001",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"20", "0", "0.001"},
                         "コンター線の間隔「0.001」では室内温度と外気温度の間に線が20001本引かれます（上限200本）。"
                         "0.2以上の値を入力してください。",
                         Focus{"Edit3"}},
        PlausibilityCase{"interval_for_the_widest_range",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"100", "-100", "0.5"},
                         "コンター線の間隔「0.5」では室内温度と外気温度の間に線が401本引かれます（上限200本）。"
                         "2以上の値を入力してください。",
                         Focus{"Edit3"}},
        PlausibilityCase{"interval_above_200",
                         Step::Settings,
                         [](ModelState&, MainFormState&) {},
                         {"20", "0", "1e30"},
                         "コンター線の間隔「1e30」が上限の200℃を超えています。200℃以下の値を入力してください。",
                         Focus{"Edit3"}},
        PlausibilityCase{
            "interval_of_200_lines", Step::Settings, [](ModelState&, MainFormState&) {}, {"-100", "99", "1"}, "", {}}),
    [](const ::testing::TestParamInfo<PlausibilityCase>& i) { return std::string(i.param.name); });

// ---- lengths that look typed in millimetres -------------------------------------

struct UnitWarningCase {
  // The lengths are numbers that go into the grids, but the pitch stays text because
  // unit_mistake_warning takes it as typed, including blanks or words.
  const char* name;
  std::vector<double> widths, heights;
  const char* pitch;
  std::string warning;  // "" when every length is plausible
};
void PrintTo(const UnitWarningCase& c, std::ostream* os) {
  *os << c.name;
}

// No shared wall here, since the number of columns and rows differs from row to row of the table;
// the test body builds each one.
class UnitMistakeWarning : public ::testing::TestWithParam<UnitWarningCase> {};

TEST_P(UnitMistakeWarning, NamesEveryImplausibleLengthAndTheLikelyCause) {
  const UnitWarningCase& c = GetParam();
  ModelState st;
  MainFormState form;
  set_test_materials(st);
  std::vector<std::string> rows = {"Z", "Z", "Z"};
  // One string per height plus the top and bottom border. Three widths and two heights give four
  // strings of five characters: ZXXXZ, Z111Z, Z111Z, ZVVVZ.
  rows.resize(c.heights.size() + 2, "Z");
  const std::string inner(c.widths.size(), '1');
  rows.front() = "Z" + std::string(c.widths.size(), 'X') + "Z";
  // Skips the first and last string, which hold the X and V borders. Writing j + 1 < size avoids a
  // subtraction on an unsigned size.
  for (size_t j = 1; j + 1 < rows.size(); ++j) rows[j] = "Z" + inner + "Z";
  rows.back() = "Z" + std::string(c.widths.size(), 'V') + "Z";
  build_model(st, form, c.widths, c.heights, rows);
  // The lengths in this table must all pass the check, because a refusal would throw and end the
  // test before the warning is asked for.
  model_check(st, form);
  EXPECT_EQ(unit_mistake_warning(st, c.pitch), c.warning);
  // The expected flag is derived from the warning text: it is true when a column, a row or the
  // whole model is named. A warning about the pitch alone leaves it false, as the function sees
  // only the state.
  EXPECT_EQ(lengths_look_like_millimetres(st),
            c.warning.find("方向寸法") != std::string::npos || c.warning.find("モデルの") != std::string::npos);
}

// The limits of 10 m and 50 m are inclusive: five columns of 10 m with a pitch of 50 give no
// warning. A pitch that is no number, or one as large as 1e30, gives none either, because the
// averaging step refuses it. Lines come in a fixed order: pitch, model width, model height,
// column, row. In the millimetre wall 12.5 + 100 + 150 = 262.5 and 50 + 20 = 70, and only the 150
// m column is named although 12.5 and 100 also exceed 10 m.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitMistakeWarning,
    ::testing::Values(
        UnitWarningCase{"metres", {0.3, 0.2}, {0.1, 0.5}, "2.9", ""},
        UnitWarningCase{"at_the_limits", {10, 10, 10, 10, 10}, {10}, "50", ""},
        UnitWarningCase{
            "pitch_in_millimetres", {0.3, 0.2}, {0.1}, " 2900 ", "熱橋ピッチ「2900」が50 mを超えています。\n" + kMm},
        UnitWarningCase{"pitch_that_is_no_number", {0.3, 0.2}, {0.1}, "wide", ""},
        UnitWarningCase{"pitch_the_step_refuses", {0.3, 0.2}, {0.1}, "1e30", ""},
        // A wall drawn in millimetres: the widest column and the tallest row
        // are named as the grids number them (rows from the top).
        UnitWarningCase{"model_in_millimetres",
                        {12.5, 100, 150},
                        {50, 20},
                        "2.9",
                        "モデルの幅（X方向寸法の合計）262.5 mが50 mを超えています。\n"
                        "モデルの高さ（Y方向寸法の合計）70.0 mが50 mを超えています。\n"
                        "X方向寸法 3列目 150.0 mが10 mを超えています。\n"
                        "Y方向寸法 1行目 50.0 mが10 mを超えています。\n" +
                            kMm},
        UnitWarningCase{
            "one_wide_column", {0.3, 12}, {0.1}, "20", "X方向寸法 2列目 12.0 mが10 mを超えています。\n" + kMm},
        UnitWarningCase{
            "many_columns_together",
            {9, 9, 9, 9, 9, 9},
            {0.1},
            "60",
            "熱橋ピッチ「60」が50 mを超えています。\nモデルの幅（X方向寸法の合計）54.0 mが50 mを超えています。\n" +
                kMm}),
    [](const ::testing::TestParamInfo<UnitWarningCase>& i) { return std::string(i.param.name); });

// The plain wall with every cell halved: its widths add up in 32-bit floats
// to 0.45500004 m, above the 0.455 m typed as the pitch. Equal up to that
// rounding is equal; a pitch shorter by more is refused.
TEST(PitchAgainstModelLength, EqualWithinTheRoundingOfTheSumsIsAccepted) {
  ModelState st;
  MainFormState form;
  set_test_materials(st);
  std::vector<double> halves;
  // The eleven widths add up to 0.455 m. Halving them keeps that total but gives 22 columns, so
  // the float sum takes more additions and gathers more rounding.
  for (double w : {0.05, 0.05, 0.05, 0.04, 0.015, 0.045, 0.015, 0.04, 0.05, 0.05, 0.05}) {
    halves.push_back(w / 2);
    halves.push_back(w / 2);
  }
  const std::string inner(halves.size(), '1');
  build_model(
      st, form, halves, {0.5},
      {"Z" + std::string(halves.size(), 'X') + "Z", "Z" + inner + "Z", "Z" + std::string(halves.size(), 'V') + "Z"});
  model_check(st, form);
  // Guards the premise: if the sum did not land above 0.455, the acceptance below would prove
  // nothing about the tolerance, so the test stops here.
  ASSERT_GT(st.checked.model_len, 0.455f) << "the float sum rounds up";
  form.Edit4 = "1";
  form.Edit5 = "1";
  form.Edit3 = "0.455";
  EXPECT_NO_THROW(average_transmittance_step(st, form));
  // Exactly zero, although 0.455 minus the rounded-up model length is slightly negative.
  EXPECT_EQ(st.checked.rest_len, 0.0f);
  // 0.0001 m below the model length, far more than the rounding of about 0.00000004 m. The same
  // checked model is used again; only the field changes.
  form.Edit3 = "0.4549";
  try {
    average_transmittance_step(st, form);
    ADD_FAILURE() << "a pitch 0.1 mm short was accepted";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), kPitchShorterMessage);
  }
}

// The settings read back what they accept, with the range ordered.
TEST(TemperatureSettings, ReadsTheThreeFieldsInFullWidthToo) {
  // Full-width digits, minus sign and decimal point are all understood. Indoors is the colder side
  // here, so tem_low must come from t_in and tem_high from t_out; t_in and t_out themselves are
  // not swapped.
  const TemperatureSettings s = read_temperature_settings("－５．５", "２２", "１．５");
  EXPECT_FLOAT_EQ(s.t_in, -5.5f);
  EXPECT_FLOAT_EQ(s.t_out, 22.0f);
  EXPECT_DOUBLE_EQ(s.contour_step, 1.5);
  EXPECT_FLOAT_EQ(s.tem_low, -5.5f);
  EXPECT_FLOAT_EQ(s.tem_high, 22.0f);
}

TEST(TemperatureSettings, TextThatIsNoNumberNamesTheFieldAndShowsTheTextAsTyped) {
  struct Case {
    const char* t_in;
    const char* t_out;
    const char* step;
    const char* message;
    const char* focus;
  };
  // Each row spoils one field and leaves the other two valid, so the message can only come from
  // that field. An empty text is refused rather than read as zero, and a comma does not count as a
  // decimal point.
  for (const Case& c :
       {Case{"２０度", "0", "2", "室内温度：'２０度' は有効な浮動小数点数ではありません。", "Edit1"},
        Case{"20", "", "2", "外気温度：'' は有効な浮動小数点数ではありません。", "Edit2"},
        Case{"20", "0", "2,5", "コンター線の間隔：'2,5' は有効な浮動小数点数ではありません。", "Edit3"}}) {
    try {
      read_temperature_settings(c.t_in, c.t_out, c.step);
      ADD_FAILURE() << c.message;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.focus().control, c.focus);
    }
  }
}

// The proposed interval is the smallest of 1, 2, 5 × 10^k that the range
// accepts, and it is always accepted.
TEST(ContourInterval, ProposalIsAcceptedAndTheNextSmallerIsNot) {
  // low and high bound the temperature range; proposal is the interval expected for it.
  struct Case {
    double low, high, proposal;
  };
  // The ranges reach each leading digit of the series. For 0 to 20, 0.2 draws 20 / 0.2 + 1 = 101
  // lines while 0.1 would draw 201, one over the limit. For 19.5 to 20, 0.005 draws 101 and 0.002
  // would draw 251.
  for (const Case& c :
       {Case{0, 20, 0.2}, Case{-100, 100, 2}, Case{0, 0.001, 0.00001}, Case{-5, 22, 0.2}, Case{19.5, 20, 0.005}}) {
    const double p = proposed_contour_step(c.low, c.high);
    EXPECT_DOUBLE_EQ(p, c.proposal) << c.low << ".." << c.high;
    EXPECT_EQ(contour_step_problem(p, c.low, c.high, "p"), "") << c.low << ".." << c.high;
    // Half the proposal is never below the next smaller step of the series: 2 and 1 halve to
    // exactly that step, and 5 halves to 2.5, above 2. Too many lines at p / 2 therefore rules out
    // the next smaller step as well.
    EXPECT_GT(contour_line_count(p / 2, c.low, c.high), kMaxContourLines) << c.low << ".." << c.high;
  }
}

}  // namespace
}  // namespace qz1
