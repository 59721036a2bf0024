// Values that convert but fit no wall, typed into the windows: each one is
// refused with a message that names the field, the faulty place gets the
// focus, and the model state and the window stay as they were.
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "model/model_check.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Ending shared by the messages about lengths. Messages are compared as whole texts, so one
// wording has to fit the pitch, single dimensions, model totals and the question alike.
const std::string kMm = "長さはメートルで入力してください（ミリメートルで入力していませんか）。";

using Spoiler = std::function<void(UiTest&, TForm_QZ1&)>;

// The member pointer is resolved only when the lambda runs, because the case table is built before
// SetUp has created a window. The lambda keeps the bare text pointer, so callers pass string
// literals. A failed ASSERT_TRUE leaves only the lambda, so the caller has to wrap the call in
// ASSERT_NO_FATAL_FAILURE.
Spoiler cell(TextGridView* TForm_QZ1::*grid, int col, int row, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.set_cell(w.*grid, col, row, text)); };
}

Spoiler field(QLineEdit* TForm_QZ1::*edit, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.type(w.*edit, text)); };
}

// The row is the 0-based index into value_fields. Form_mat is read inside the lambda, when the
// material window exists, and the main window argument is not needed.
Spoiler material_value(int row, const char* text) {
  return [=](UiTest& t, TForm_QZ1&) { ASSERT_TRUE(t.type(Form_mat->value_fields[static_cast<size_t>(row)], text)); };
}

// Check clicks BitBtn2 on a wall that was only entered. Average clicks BitBtn3 on a wall that has
// already passed the check.
enum class Step { Check, Average };

// The defaults of -1 skip the grid cell comparison, and an empty focus name skips the focus
// comparison.
struct LimitCase {
  const char* name;
  Step step;
  Spoiler spoil;        // applied to the plain wall before the step
  std::string message;  // the exact text shown
  const char* focus;    // objectName of the control that gets the focus ("" none)
  int col = -1;         // the selected grid cell, for a grid
  int row = -1;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class Limits : public UiTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, RefusedWithTheFieldNamed) {
  const LimitCase& c = GetParam();
  TForm_QZ1& w = main_window();
  if (c.step == Step::Check) {
    ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  } else {
    // Pitch and section get valid texts first, so the value typed by the spoiler is the only one
    // that can be refused.
    ASSERT_NO_FATAL_FAILURE(check_plain_wall());
    ASSERT_TRUE(type(w.Edit3, "2"));
    ASSERT_TRUE(type(w.Edit4, "1"));
  }
  // Copies, because st() returns the live state that the click could change.
  const float pitch = st().input.pitch;
  const float ka = st().checked.ka;
  ASSERT_NO_FATAL_FAILURE(c.spoil(*this, w));
  // Taken after the spoiler, since typing may itself alter the window. The later comparison then
  // covers the click alone.
  const MainWindowView before = read_main_window(w);

  click(c.step == Step::Check ? w.BitBtn2 : w.BitBtn3);

  // Comparing the whole list also fails when a second message follows the expected one.
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  if (*c.focus) {
    ASSERT_NE(w.focusWidget(), nullptr);
    EXPECT_EQ(w.focusWidget()->objectName().toStdString(), c.focus);
  }
  if (c.col >= 0) {
    auto* grid = qobject_cast<TextGridView*>(w.focusWidget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->current_col(), c.col);
    EXPECT_EQ(grid->current_row(), c.row);
  }
  EXPECT_EQ(read_main_window(w), before);
  EXPECT_FLOAT_EQ(st().input.pitch, pitch);
  EXPECT_FLOAT_EQ(st().checked.ka, ka);
}

// Full-width ９１０００ reads as 91000, above 50000, yet the message quotes it as typed. The kSymX case
// spoils a material after the check has passed, so the average step has to look at the material
// values again. The last argument turns each name into the test's suffix, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, Limits,
    ::testing::Values(
        LimitCase{"Pitch1e30", Step::Average, field(&TForm_QZ1::Edit3, "1e30"),
                  "熱橋ピッチ「1e30」が上限の50000 mを超えています。" + kMm, "Edit3"},
        LimitCase{"PitchBeyond50Km", Step::Average, field(&TForm_QZ1::Edit3, "９１０００"),
                  "熱橋ピッチ「９１０００」が上限の50000 mを超えています。" + kMm, "Edit3"},
        LimitCase{"Width1e30", Step::Check, cell(&TForm_QZ1::StringGrid1, 2, 1, "1e30"),
                  "X方向寸法 2列目「1e30」が上限の10000 mを超えています。" + kMm, "StringGrid1", 2, 1},
        LimitCase{"HeightBeyond10Km", Step::Check, cell(&TForm_QZ1::StringGrid2, 1, 1, "20000"),
                  "Y方向寸法 1行目「20000」が上限の10000 mを超えています。" + kMm, "StringGrid2", 1, 1},
        LimitCase{"ConductivityAbove1e4", Step::Check, material_value(1, "1e30"),
                  "記号1（material1）の熱伝導率「1e30」が上限の10000 W/(mK)を超えています。物性値を確認してください。",
                  ""},
        LimitCase{"SurfaceResistanceAbove100", Step::Average, material_value(kSymX, "400"),
                  "記号X（material33）の熱抵抗「400」が上限の100 ㎡K/Wを超えています。物性値を確認してください。", ""}),
    [](const auto& row) { return std::string(row.param.name); });

class ModelSize : public UiTest {};

// Six columns of 9 km: each within its limit, together wider than 50 km. After
// the widths are put right the same model checks.
TEST_F(ModelSize, ModelWiderThan50KmIsRefusedUntilTheWidthsAreRight) {
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit1, "6"));
  ASSERT_TRUE(type(w.Edit2, "1"));
  click(w.BitBtn1);
  for (int c = 1; c <= 6; ++c) ASSERT_TRUE(set_cell(w.StringGrid1, c, 1, "9000"));
  ASSERT_TRUE(set_cell(w.StringGrid2, 1, 1, "0.2"));
  // Six columns and one layer need 8 by 3 symbols, as the model has a border cell on every side: X
  // above, V below, Z at the left and right.
  const char* rows[] = {"ZXXXXXXZ", "Z111111Z", "ZVVVVVVZ"};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(set_cell(w.StringGrid3, i + 1, j + 1, std::string(1, rows[j][i])));

  click(w.BitBtn2);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"モデルの幅（X方向寸法の合計）54000.0 mが上限の50000 mを超えています。" + kMm});
  ASSERT_NE(w.focusWidget(), nullptr);
  EXPECT_EQ(w.focusWidget()->objectName().toStdString(), "StringGrid1");
  // The check button is still the one offered and the grids still open, so the widths can be
  // corrected in place.
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn2");
  EXPECT_TRUE(read_main_window(w).grids_editable);

  // Messages accumulate in the dialog service, so the old one must go before an empty list can
  // mean success.
  dialogs.clear_messages();
  for (int c = 1; c <= 6; ++c) ASSERT_TRUE(set_cell(w.StringGrid1, c, 1, "0.9"));
  click(w.BitBtn2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
  // 6 × 0.9 = 5.4; the tolerance allows for rounding in the float sum.
  EXPECT_NEAR(st().checked.model_len, 5.4f, 1e-5f);
}

// Lengths that look typed in millimetres: the average transmittance asks
// first, naming each length and the likely cause. いいえ leaves everything
// as it was; はい calculates with the lengths as typed.
TEST_F(ModelSize, MillimetresAskBeforeTheAverageTransmittance) {
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit1, "2"));
  ASSERT_TRUE(type(w.Edit2, "1"));
  click(w.BitBtn1);
  // 455 + 455 = 910 wide and 150 high stay below the hard limits of 10000 and 50000, so the check
  // passes silently and only the average step asks.
  for (int c = 1; c <= 2; ++c) ASSERT_TRUE(set_cell(w.StringGrid1, c, 1, "455"));
  ASSERT_TRUE(set_cell(w.StringGrid2, 1, 1, "150"));
  const char* rows[] = {"ZXXZ", "Z11Z", "ZVVZ"};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(set_cell(w.StringGrid3, i + 1, j + 1, std::string(1, rows[j][i])));
  click(w.BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(type(w.Edit3, "９１０"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  // isVisibleTo asks whether the field would show if the main window did, so the answer does not
  // depend on the window being on screen.
  if (w.Edit5->isVisibleTo(&w)) {
    ASSERT_TRUE(type(w.Edit5, "1"));
  }
  const MainWindowView before = read_main_window(w);
  const float ka_before = st().checked.ka;

  // Column 2 is 455 too, but only the first column over 10 m is listed. The pitch is quoted as
  // typed, the other lengths as numbers with one decimal.
  const std::string question =
      "熱橋ピッチ「９１０」が50 mを超えています。\n"
      "モデルの幅（X方向寸法の合計）910.0 mが50 mを超えています。\n"
      "モデルの高さ（Y方向寸法の合計）150.0 mが50 mを超えています。\n"
      "X方向寸法 1列目 455.0 mが10 mを超えています。\n"
      "Y方向寸法 1行目 150.0 mが10 mを超えています。\n" +
      kMm + "\nこのまま計算を続けますか？";
  // The reply is scripted before the click because the question comes up while the click is being
  // handled.
  dialogs.answer_question(Reply::No);
  click(w.BitBtn3);
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].text, question);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w), before);
  EXPECT_EQ(st().checked.ka, ka_before) << "no average transmittance";

  dialogs.answer_question(Reply::Yes);
  click(w.BitBtn3);
  // Questions accumulate as well: the second click asks again, so the earlier いいえ is not
  // remembered.
  ASSERT_EQ(dialogs.questions().size(), 2u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(st().input.pitch, 910.0f);
  EXPECT_GT(st().checked.ka, 0.0f);
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn4 BitBtn5");
}

// A refused pitch leaves the last good step as it was: the calculation that
// follows uses the pitch of that step, and the panel never shows the refused
// value.
TEST_F(ModelSize, RefusedPitchLeavesTheLastAverageStepInPlace) {
  ASSERT_NO_FATAL_FAILURE(average_plain_wall());
  TForm_QZ1& w = main_window();
  const float ka = st().checked.ka;
  ASSERT_TRUE(type(w.Edit3, "1e30"));
  // SB_cal_AU repeats the average step after it has been completed once, here with the refused
  // pitch in the field.
  click(w.SB_cal_AU);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FLOAT_EQ(st().input.pitch, 2.0f);
  EXPECT_FLOAT_EQ(st().checked.ka, ka);
  dialogs.clear_messages();
  // click returns only once the calculation has come back, so the solution can be read directly
  // below.
  click(w.BitBtn5);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(st().input.pitch, 2.0f);
  EXPECT_TRUE(st().solution.converged);
}

// ---- the settings window ----

struct SettingsCase {
  const char* name;
  const char* t_in;
  const char* t_out;
  const char* step;
  const char* message;
  const char* focus;
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsLimits : public UiTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsLimits, RefusedWithTheFieldNamedAndNothingStored) {
  const SettingsCase& c = GetParam();
  TForm_set_tem& set = *Form_set_tem;
  trigger(main_window().set_tem);
  ASSERT_TRUE(type(set.Edit1, c.t_in));
  ASSERT_TRUE(type(set.Edit2, c.t_out));
  ASSERT_TRUE(type(set.Edit3, c.step));
  click(set.Button1);
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  ASSERT_NE(set.focusWidget(), nullptr);
  EXPECT_EQ(set.focusWidget()->objectName().toStdString(), c.focus);
  // These are the values in force before the click. The interval cases type acceptable
  // temperatures such as 25 and -10, so finding 20 and 0 here shows that nothing is stored until
  // all three fields pass.
  EXPECT_FLOAT_EQ(st().input.t_in, 20.0f);
  EXPECT_FLOAT_EQ(st().input.t_out, 0.0f);
  EXPECT_DOUBLE_EQ(Form_output->contour_step, 2.0);
  EXPECT_FLOAT_EQ(Form_output->tem_low, 0.0f);
  EXPECT_FLOAT_EQ(Form_output->tem_high, 20.0f);
}

// Lines are counted with both ends: 20 / 0.001 + 1 = 20001, and (25 + 10) / 0.1 + 1 = 351. The
// second count shows that the newly typed temperatures are used, as the stored 20 and 0 would give
// 201. The suggested 0.2 fits both: 101 and 176 lines, within 200.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLimits,
    ::testing::Values(
        SettingsCase{"Indoor1e30", "1e30", "0", "2", "室内温度は-100～100℃の範囲で入力してください。", "Edit1"},
        SettingsCase{"OutdoorMinus1e30", "20", "-1e30", "2", "外気温度は-100～100℃の範囲で入力してください。", "Edit2"},
        SettingsCase{"IntervalZero", "20", "0", "0", "コンター線の間隔「0」には0より大きい値を入力してください。",
                     "Edit3"},
        SettingsCase{"IntervalNegative", "20", "0", "－1",
                     "コンター線の間隔「－1」には0より大きい値を入力してください。", "Edit3"},
        SettingsCase{"IntervalTooFine", "20", "0", "0.001",
                     "コンター線の間隔「0.001」では室内温度と外気温度の間に線が20001本引かれます（上限200本）。"
                     "0.2以上の値を入力してください。",
                     "Edit3"},
        SettingsCase{"IntervalTooFineForTheNewTemperatures", "25", "-10", "0.1",
                     "コンター線の間隔「0.1」では室内温度と外気温度の間に線が351本引かれます（上限200本）。"
                     "0.2以上の値を入力してください。",
                     "Edit3"},
        SettingsCase{"Interval1e30", "20", "0", "1e30",
                     "コンター線の間隔「1e30」が上限の200℃を超えています。200℃以下の値を入力してください。", "Edit3"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::ui::test
