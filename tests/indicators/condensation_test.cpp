#include "indicators/condensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"
#include "solver/indoor_surface.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

// Values worked by hand from psat = 610.5·exp(17.269·θ/(237.3 + θ)) (over
// ice below 0 °C: 610.5·exp(21.875·θ/(265.5 + θ))) and checked against
// published psychrometric tables.
struct AirCase {
  const char* name;
  double theta;
  double rh;
  double dew;    // dew point, to 0.1 K
  double mould;  // surface temperature of 80 % surface humidity, to 0.1 K
};

class AirFigures : public ::testing::TestWithParam<AirCase> {};

// Both figures start from the vapour pressure. At 20 °C and 60 % it is 0.6 · 2337 = 1402 Pa, which
// saturates at 12.0 °C; for 80 % at the surface it is divided by 0.8, and 1753 Pa saturates at
// 15.4 °C. At 100 % the dew point is the air temperature itself, and at 0 °C and 80 % the
// threshold is.
TEST_P(AirFigures, DewPointAndMouldThresholdToATenthOfAKelvin) {
  const AirCase& c = GetParam();
  EXPECT_NEAR(dew_point(c.theta, c.rh), c.dew, 0.05);
  EXPECT_NEAR(mould_threshold(c.theta, c.rh), c.mould, 0.05);
  EXPECT_LT(dew_point(c.theta, c.rh), mould_threshold(c.theta, c.rh));
}

INSTANTIATE_TEST_SUITE_P(Cases, AirFigures,
                         ::testing::Values(AirCase{"room_20_50", 20.0, 50.0, 9.3, 12.6},
                                           AirCase{"room_20_60", 20.0, 60.0, 12.0, 15.4},
                                           AirCase{"warm_humid_25_70", 25.0, 70.0, 19.1, 22.8},
                                           AirCase{"cold_0_80", 0.0, 80.0, -2.7, 0.0},
                                           AirCase{"saturated_20_100", 20.0, 100.0, 20.0, 23.7}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AirFigures, SaturationPressureAndItsInverse) {
  EXPECT_NEAR(saturation_pressure(20.0), 2337.0, 1.0);  // the tables' 2337 Pa
  // At 0 °C the exponent is 0, so the factor 610.5 comes out alone and the tolerance can be tight.
  EXPECT_NEAR(saturation_pressure(0.0), 610.5, 1e-9);
  // The round trip includes temperatures below zero, so the inverse has to match the same formula
  // there too.
  for (double t : {-20.0, -5.0, 0.0, 7.5, 20.0, 35.0})
    EXPECT_NEAR(saturation_temperature(saturation_pressure(t)), t, 1e-9);
}

// ---- below 0 °C: over ice ----

// The saturation pressure written out again, branch by branch, and its
// inverse found by bisection: an independent way to the dew point and the
// mould threshold.
double reference_psat(double t) {
  return t < 0.0 ? 610.5 * std::exp(21.875 * t / (265.5 + t)) : 610.5 * std::exp(17.269 * t / (237.3 + t));
}
double reference_saturation_temperature(double p) {
  double lo = -100.0;
  double hi = 80.0;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (reference_psat(mid) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct IceCase {
  const char* name;
  double theta;
  double rh;
  double published;  // the dew point to 0.01 K where a table gives it, else NaN
};
void PrintTo(const IceCase& c, std::ostream* os) {
  *os << c.name;
}

class DewPointOverIce : public ::testing::TestWithParam<IceCase> {};

TEST_P(DewPointOverIce, MatchesTheBisectionOfTheSaturationPressure) {
  const IceCase& c = GetParam();
  const double p = reference_psat(c.theta);
  EXPECT_NEAR(dew_point(c.theta, c.rh), reference_saturation_temperature(c.rh / 100.0 * p), 1e-9);
  EXPECT_NEAR(mould_threshold(c.theta, c.rh), reference_saturation_temperature(c.rh / 80.0 * p), 1e-9);
  if (!std::isnan(c.published)) {
    EXPECT_NEAR(dew_point(c.theta, c.rh), c.published, 0.005);
  }
}

const double kNone = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, DewPointOverIce,
                         ::testing::Values(
                             // Over water this would be −20.23 °C.
                             IceCase{"freezing_0_20", 0.0, 20.0, -18.20},
                             // Above 0 °C nothing changes.
                             IceCase{"room_20_60", 20.0, 60.0, 12.00},
                             IceCase{"saturated_below_zero_minus5_100", -5.0, 100.0, -5.00},
                             IceCase{"frost_minus10_80", -10.0, 80.0, kNone},
                             // Warm dry air: a dew point below 0 °C from air above it.
                             IceCase{"dry_room_20_10", 20.0, 10.0, kNone},
                             // The mould threshold on the ice branch too.
                             IceCase{"cool_5_50", 5.0, 50.0, kNone}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DewPointOverIce, BranchesMeetAtZeroAndSaturatedAirIsItsOwnDewPoint) {
  // Continuous and rising through 0 °C.
  EXPECT_NEAR(saturation_pressure(-1e-9), 610.5, 1e-6);
  EXPECT_NEAR(saturation_pressure(1e-9), 610.5, 1e-6);
  double last = saturation_pressure(-30.0);
  for (double t = -29.9; t <= 30.0; t += 0.1) {
    const double p = saturation_pressure(t);
    EXPECT_GT(p, last) << t;
    last = p;
  }
  EXPECT_NEAR(saturation_temperature(610.5 * (1.0 - 1e-12)), 0.0, 1e-9);
  EXPECT_NEAR(saturation_temperature(610.5 * (1.0 + 1e-12)), 0.0, 1e-9);
  // Over ice the tables give 259.9 Pa at −10 °C and 103.2 Pa at −20 °C (over
  // water 286.5 and 125.4).
  EXPECT_NEAR(saturation_pressure(-10.0), 259.9, 1.0);
  EXPECT_NEAR(saturation_pressure(-20.0), 103.2, 1.0);
  for (double t : {-25.0, -5.0, -0.01, 0.0, 0.01, 20.0}) EXPECT_NEAR(dew_point(t, 100.0), t, 1e-9) << t;
}

struct InputCase {
  const char* name;
  double rh;
  double rsi;
  const char* message;  // nullptr: accepted
  const char* focus;
};

class CondensationInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(CondensationInput, OutOfRangeValuesGetTheirMessage) {
  const InputCase& c = GetParam();
  if (!c.message) {
    EXPECT_NO_THROW(check_condensation_input(c.rh, c.rsi));
    return;
  }
  try {
    check_condensation_input(c.rh, c.rsi);
    ADD_FAILURE() << "accepted";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), c.message);
    EXPECT_EQ(e.focus().control, c.focus);
  }
}

// Every ordered comparison with NaN is false, so a check that only asks whether a value is too
// small or too large would let it through. The NaN rows demand a refusal.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, CondensationInput,
                         ::testing::Values(InputCase{"defaults", 60.0, 0.25, nullptr, ""},
                                           InputCase{"saturated", 100.0, 0.13, nullptr, ""},
                                           InputCase{"rh_zero", 0.0, 0.25, kRelativeHumidityMessage, "rh"},
                                           InputCase{"rh_negative", -5.0, 0.25, kRelativeHumidityMessage, "rh"},
                                           InputCase{"rh_above_100", 100.01, 0.25, kRelativeHumidityMessage, "rh"},
                                           InputCase{"rh_nan", kNaN, 0.25, kRelativeHumidityMessage, "rh"},
                                           InputCase{"rsi_zero", 60.0, 0.0, kCheckRsiMessage, "rsi"},
                                           InputCase{"rsi_negative", 60.0, -0.1, kCheckRsiMessage, "rsi"},
                                           InputCase{"rsi_huge", 60.0, 10.5, kCheckRsiMessage, "rsi"},
                                           InputCase{"rsi_nan", 60.0, kNaN, kCheckRsiMessage, "rsi"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The T-junction example: the floor slab draws the indoor surface down to
// 12.53 °C at the model's own indoor resistance of 0.11 and to about 10.3 °C
// at 0.25. At 20 °C and 60 % the dew point is 12.0 °C and the mould threshold
// 15.4 °C, so the verdict turns from mould risk into condensation.
class TJunctionExample : public ::testing::Test {
 protected:
  void SetUp() override {
    open_model_file(st, form, std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1");
    model_check(st, form);
    average_transmittance_step(st, form);
    runQZ2D(st);
    ASSERT_TRUE(st.solution.converged);
  }
  ModelState st;
  MainFormState form;
};

TEST_F(TJunctionExample, VerdictFlipsWithTheCheckResistanceAndTheModelStaysAsItWas) {
  const std::vector<float> tem(st.solution.tem.vec());
  const float k_eff = st.indicators.k_eff;
  const float v_value = st.input.mat_table[kSymV].value;

  int reported = 0;
  st.cb.log = [&reported](const std::string&) { ++reported; };
  st.cb.message = [&reported](const std::string&) { ++reported; };
  const SurfaceCheck own = run_surface_check(st, 0.11);
  const SurfaceCheck iso = run_surface_check(st, 0.25);
  EXPECT_EQ(reported, 0) << "the check repeats the calculation's log or messages";
  ASSERT_TRUE(own.converged && own.point.found);
  ASSERT_TRUE(iso.converged && iso.point.found);

  // At the model's own resistance the check repeats the calculation.
  const SurfacePoint main = coldest_surface_point(st);
  ASSERT_TRUE(main.found);
  EXPECT_NEAR(own.point.temperature, main.temperature, 1e-3);
  EXPECT_NEAR(main.temperature, 12.53, 0.005);
  EXPECT_NEAR(iso.point.temperature, 10.29, 0.05);
  EXPECT_NEAR(iso.point.f_rsi, (iso.point.temperature - 0.0) / 20.0, 1e-12);

  const CondensationResult at_own = evaluate_condensation(st, 60.0, own);
  const CondensationResult at_iso = evaluate_condensation(st, 60.0, iso);
  EXPECT_EQ(at_own.verdict, Verdict::mould_risk);
  EXPECT_EQ(at_iso.verdict, Verdict::condensation);
  EXPECT_NEAR(at_iso.margin_dew, iso.point.temperature - dew_point(20.0, 60.0), 1e-12);
  EXPECT_LT(at_iso.margin_dew, 0.0);
  EXPECT_NEAR(at_iso.f_rsi_min, mould_threshold(20.0, 60.0) / 20.0, 1e-12);
  EXPECT_NEAR(at_iso.model_point.f_rsi, main.f_rsi, 0.0);

  // A drier room passes at the same resistance.
  EXPECT_EQ(evaluate_condensation(st, 40.0, iso).verdict, Verdict::no_condensation);

  // The calculation the windows show is untouched.
  EXPECT_EQ(st.solution.tem.vec(), tem);
  EXPECT_EQ(st.indicators.k_eff, k_eff);
  EXPECT_EQ(st.input.mat_table[kSymV].value, v_value);
}

TEST_F(TJunctionExample, NoVerdictWithoutTheCheck) {
  // A default SurfaceCheck stands for a check that was not run. The dew point and the model's own
  // coldest point are still given; only the verdict is withheld.
  const CondensationResult r = evaluate_condensation(st, 60.0, SurfaceCheck{});
  ASSERT_TRUE(r.available);
  EXPECT_EQ(r.verdict, Verdict::not_checked);
  EXPECT_NEAR(r.dew_point, 12.0, 0.05);
  EXPECT_TRUE(r.model_point.found);
}

TEST_F(TJunctionExample, CheckRefusedWithEqualTemperaturesOrBadResistance) {
  st.input.t_out = st.input.t_in;
  try {
    run_surface_check(st, 0.25);
    ADD_FAILURE() << "accepted equal temperatures";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), kCheckEqualTemperaturesMessage);
  }
  EXPECT_FALSE(evaluate_condensation(st, 60.0, SurfaceCheck{}).available);
  st.input.t_out = 0.0f;
  EXPECT_THROW(run_surface_check(st, 0.0), UserError);
  st.solution.converged = false;
  EXPECT_THROW(run_surface_check(st, 0.25), UserError);
}

// A floor slab through the outer wall into a balcony in outdoor air: the
// surface point, the check's and the temperature factor are those of the
// indoor surface, never of the balcony's cold outdoor faces.
TEST(CondensationPoint, BalconySlabTakesTheIndoorSurface) {
  ModelState st;
  MainFormState form;
  test::set_test_materials(st);
  test::build_balcony_corner(st, form);
  test::check_and_calculate(st, form, "3.0");
  ASSERT_TRUE(st.solution.converged);

  const IndoorSurfacePoint indoor = findIndoorSurfacePoint(st);
  ASSERT_TRUE(indoor.found);
  const SurfacePoint p = coldest_surface_point(st);
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.x, indoor.x);
  EXPECT_EQ(p.y, indoor.y);
  EXPECT_EQ(p.temperature, indoor.temperature);
  EXPECT_EQ(p.f_rsi, st.solution.theta[static_cast<size_t>(st.mesh.ml[indoor.i][indoor.j])]);
  EXPECT_GE(p.x, 0.8 - 1e-6) << "inside the room, right of the wall's inner face";
  // The marker search by wall type goes out onto the balcony.
  EXPECT_LT(findMinSurfaceTemperature(st).temperature, p.temperature - 1.0);

  const SurfaceCheck check = run_surface_check(st, 0.25);
  ASSERT_TRUE(check.converged && check.point.found);
  EXPECT_GE(check.point.x, 0.8 - 1e-6);
  EXPECT_LT(check.point.temperature, p.temperature) << "a larger resistance, a colder surface";
  const CondensationResult r = evaluate_condensation(st, 60.0, check);
  EXPECT_EQ(r.model_point.temperature, p.temperature);
  EXPECT_EQ(r.margin_dew, check.point.temperature - r.dew_point);
}

}  // namespace
}  // namespace qz1
