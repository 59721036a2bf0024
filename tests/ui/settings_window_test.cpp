// The temperature and contour settings window.
#include "ui/settings_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "model/temperature_limits.h"
#include "ui/main_window.h"
#include "ui/results/results_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

class SettingsWindow : public UiTest {
 protected:
  TForm_set_tem& set() { return *Form_set_tem; }
  // Types the indoor temperature, the outdoor temperature and the contour interval, then applies
  // them. A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
  // otherwise the test would go on with a half-filled form.
  void enter(const char* t_in, const char* t_out, const char* step) {
    ASSERT_TRUE(type(set().Edit1, t_in));
    ASSERT_TRUE(type(set().Edit2, t_out));
    ASSERT_TRUE(type(set().Edit3, step));
    click(set().Button1);
  }
};

TEST_F(SettingsWindow, ShowsTheStartValues) {
  EXPECT_EQ(set().Edit1->text(), "20");
  EXPECT_EQ(set().Edit2->text(), "0");
  EXPECT_EQ(set().Edit3->text(), "2.000");
  EXPECT_EQ(set().windowTitle(), "温度とコンターの設定");
  EXPECT_EQ(set().font().pixelSize(), 15);
}

// The first texts are what is typed, the want_ values what must be stored. The range is the two
// temperatures in ascending order: 22 indoors and -5.5 outdoors give -5.5 to 22, while 0 indoors
// and 20 outdoors give 0 to 20.
struct UpdateCase {
  const char* name;
  const char* t_in;
  const char* t_out;
  const char* step;
  float want_in, want_out;
  double want_step;
  float want_low, want_high;
};
// gtest finds this by argument-dependent lookup and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const UpdateCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsUpdate : public SettingsWindow, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(SettingsUpdate, StoresTemperaturesIntervalAndRange) {
  const UpdateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter(c.t_in, c.t_out, c.step));
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(st().input.t_in, c.want_in);
  EXPECT_FLOAT_EQ(st().input.t_out, c.want_out);
  // One press writes to two places: the temperatures go to the model state, the interval and range
  // to the results window.
  EXPECT_DOUBLE_EQ(Form_output->contour_step, c.want_step);
  EXPECT_FLOAT_EQ(Form_output->tem_low, c.want_low);
  EXPECT_FLOAT_EQ(Form_output->tem_high, c.want_high);
  // The second indoor and outdoor temperatures never change.
  EXPECT_FLOAT_EQ(st().input.t_in2, 20.0f);
  EXPECT_FLOAT_EQ(st().input.t_out2, 0.0f);
}

// BlanksAround requires spaces around a number to be ignored. AtTheLimits requires -100 and 100
// themselves to be accepted.
INSTANTIATE_TEST_SUITE_P(Values, SettingsUpdate,
                         ::testing::Values(UpdateCase{"Winter", "22", "-5.5", "1.5", 22, -5.5f, 1.5, -5.5f, 22},
                                           UpdateCase{"IndoorColder", "0", "20", "2", 0, 20, 2.0, 0, 20},
                                           UpdateCase{"BlanksAround", " 18 ", " 3", "0.25 ", 18, 3, 0.25, 3, 18},
                                           UpdateCase{"AtTheLimits", "100", "-100", "2", 100, -100, 2.0, -100, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase {
  const char* name;
  const char* t_in;
  const char* t_out;
  const char* step;
  const char* message_part;  // the message, or the part that names the text
  const char* focus;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsRefused : public SettingsWindow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SettingsRefused, StoresNothing) {
  const RefusedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter(c.t_in, c.t_out, c.step));
  // One message is expected even when two fields are bad. In NearTheFloatLimits both temperatures
  // are out of range, yet only Edit1 is reported and gets the focus.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(c.message_part), std::string::npos) << messages()[0];
  // Asks the window for its own focus widget, which Qt keeps even while the window is hidden or
  // inactive, as it is here.
  EXPECT_EQ(set().focusWidget()->objectName().toStdString(), c.focus);
  // These are the start values, so a refusal has to be all or nothing: in IntervalNoNumber the
  // valid 25 and 5 must not be stored because the interval failed.
  EXPECT_FLOAT_EQ(st().input.t_in, 20.0f);
  EXPECT_FLOAT_EQ(st().input.t_out, 0.0f);
  EXPECT_DOUBLE_EQ(Form_output->contour_step, 2.0);
  EXPECT_FLOAT_EQ(Form_output->tem_low, 0.0f);
  EXPECT_FLOAT_EQ(Form_output->tem_high, 20.0f);
}

// The quoted parts check that the message repeats the rejected text, so an empty field is reported
// as ''. A decimal comma is refused too: 2,5 must not be read as 2.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRefused,
    ::testing::Values(RefusedCase{"EqualTemperatures", "10", "10", "2", kSameTemperaturesMessage, "Edit2"},
                      RefusedCase{"IndoorNoNumber", "warm", "0", "2", "'warm'", "Edit1"},
                      RefusedCase{"OutdoorNoNumber", "18", "", "2", "''", "Edit2"},
                      RefusedCase{"IntervalNoNumber", "25", "5", "2,5", "'2,5'", "Edit3"},
                      // Temperatures outside -100..100 deg C; values near
                      // the float limits once gave NAN coefficients.
                      RefusedCase{"IndoorAboveTheLimit", "100.5", "0", "2", kTemperatureRangeMessage, "Edit1"},
                      RefusedCase{"OutdoorBelowAbsoluteZero", "20", "-300", "2", kTemperatureRangeMessage, "Edit2"},
                      RefusedCase{"NearTheFloatLimits", "3e38", "-3e38", "2", kTemperatureRangeMessage, "Edit1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SettingsWindow, OpensFromTheMenuAndClosesWithItsButton) {
  // The window exists from the set-up on but starts hidden; the menu action only shows it.
  EXPECT_FALSE(set().isVisible());
  trigger(main_window().set_tem);
  EXPECT_TRUE(set().isVisible());
  click(set().Button3);
  EXPECT_FALSE(set().isVisible());
}

TEST_F(SettingsWindow, NewTemperaturesReachTheNextCalculation) {
  ASSERT_NO_FATAL_FAILURE(enter("25", "5", "2"));
  // This types into the main window alone, so the 25 and 5 can reach the solver only through the
  // model state.
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  // Every node lies between the two air temperatures.
  ASSERT_GT(st().solution.tem.size(), 0);
  for (int n = 0; n < st().solution.tem.size(); ++n) {
    // The 1e-3 margin leaves room for float rounding and the tolerance of the iterative solver.
    EXPECT_GE(st().solution.tem[n], 5.0f - 1e-3f);
    EXPECT_LE(st().solution.tem[n], 25.0f + 1e-3f);
  }
  EXPECT_GT(st().indicators.balance[0][0], 0.0f);
}

// A refused temperature never reaches the calculation: it runs with the
// temperatures stored before and gives finite coefficients.
TEST_F(SettingsWindow, RefusedTemperaturesDoNotReachTheCalculation) {
  ASSERT_NO_FATAL_FAILURE(enter("3e38", "-3e38", "2"));
  ASSERT_EQ(messages().size(), 1u);
  // The wall helpers assert that no message is present, so the expected refusal has to be cleared
  // first.
  dialogs.clear_messages();
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_FLOAT_EQ(st().input.t_in, 20.0f);
  EXPECT_FLOAT_EQ(st().input.t_out, 0.0f);
  // With an empty solution the loop below would pass without checking a single node.
  ASSERT_GT(st().solution.tem.size(), 0);
  for (int n = 0; n < st().solution.tem.size(); ++n) {
    // A NaN fails both comparisons, so non-finite temperatures are caught here as well.
    EXPECT_GE(st().solution.tem[n], 0.0f - 1e-3f);
    EXPECT_LE(st().solution.tem[n], 20.0f + 1e-3f);
  }
  EXPECT_TRUE(std::isfinite(st().indicators.k_eff));
  EXPECT_TRUE(std::isfinite(st().indicators.beta_l));
}

}  // namespace
}  // namespace qz1::ui::test
