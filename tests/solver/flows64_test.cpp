// The heat flows of a calculation against the 1-D solution of a layered wall,
// where the surface drop is far below what a float temperature can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "indicators/psi.h"
#include "model/symbols.h"
#include "solver/calc_driver.h"
#include "support/fixtures.h"
#include "text/format.h"

namespace qz1 {
namespace {

struct FlowCase {
  const char* name;
  double rs;  // the indoor and the outdoor surface resistance, m²K/W
  double t_in, t_out;
};

class WallFlows : public ::testing::TestWithParam<FlowCase> {};

// Insulation between two thin boards, two columns 0.5 m wide: K must be the
// wall's U-value and ψ zero, whatever the resistances and the temperatures.
TEST_P(WallFlows, KIsTheWallsUAndPsiIsZero) {
  const FlowCase& c = GetParam();
  ModelState st;
  MainFormState form;
  test::set_test_materials(st);
  const std::vector<double> d = {0.012, 0.1, 0.012};
  const std::vector<char> sym = {'5', '8', '5'};
  test::build_layered_wall(st, form, d, sym);
  const std::string rs = strprintf("%.9g", c.rs);
  for (int k : {kSymV, kSymW, kSymX, kSymY}) st.mat_rows[static_cast<size_t>(k)].value = rs;
  st.input.t_in = static_cast<float>(c.t_in);
  st.input.t_out = static_cast<float>(c.t_out);
  test::check_and_calculate(st, form, "1");
  ASSERT_TRUE(st.solution.converged) << st.solution.failure_reason;

  // U = 1 / (Rsi + Σ d/λ + Rse), in 64 bits from the typed values.
  double r = 2.0 * c.rs;
  for (size_t k = 0; k < d.size(); ++k) r += d[k] / test::test_lambda(sym[k] - '0');
  const double u = 1.0 / r;
  EXPECT_NEAR(st.indicators.k_eff64 / u, 1.0, 1e-5) << "K " << st.indicators.k_eff64 << " against U " << u;
  EXPECT_NEAR(st.indicators.k_eff / u, 1.0, 1e-5);
  // The gain is the flow of the stored temperature difference.
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
  EXPECT_NEAR(st.indicators.balance64[4][0] / (u * std::fabs(dt)), 1.0, 1e-5);
  EXPECT_LE(std::fabs(st.indicators.balance64[4][0] + st.indicators.balance64[4][1]),
            1e-4 * st.indicators.balance64[4][0]);
  EXPECT_TRUE(st.solution.verification.passed());

  const PsiResult psi = compute_psi(st);
  ASSERT_TRUE(psi.available) << psi.reason;
  for (int k = 0; k < kLengthConventionCount; ++k)
    EXPECT_NEAR(psi.conventions[static_cast<size_t>(k)].psi, 0.0, 1e-6)
        << convention_key(static_cast<LengthConvention>(k));
}

INSTANTIATE_TEST_SUITE_P(Resistances, WallFlows,
                         ::testing::Values(FlowCase{"rs_1e6", 1e-6, 20, 0}, FlowCase{"rs_1e5", 1e-5, 20, 0},
                                           FlowCase{"rs_1e3", 1e-3, 20, 0}, FlowCase{"rs_013", 0.13, 20, 0},
                                           FlowCase{"rs_1", 1.0, 20, 0},
                                           FlowCase{"rs_1e6_hot_small_difference", 1e-6, 100, 99.999},
                                           FlowCase{"rs_013_hot_small_difference", 0.13, 100, 99.999},
                                           FlowCase{"rs_1e5_cold_small_difference", 1e-5, -99.999, -100},
                                           FlowCase{"rs_1e6_widest", 1e-6, 100, -100},
                                           FlowCase{"rs_1_widest", 1.0, -100, 100},
                                           FlowCase{"rs_1e5_indoor_colder", 1e-5, 0, 30},
                                           FlowCase{"rs_1e4_small_near_zero", 1e-4, 0.001, 0}),
                         [](const ::testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
