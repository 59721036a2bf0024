#include "solver/verify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "solver/calc_driver.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"
#include "text/format.h"

namespace qz1 {
namespace {

// Three nodes in a chain between indoor air (node 0, surface conductance 2)
// and outdoor air (node 2, surface conductance 2), coupled by 1 W/K each:
// resistances 1/2 + 1 + 1 + 1/2 = 3, flow 1/3, θ = 5/6, 1/2, 1/6.
struct Chain {
  NodeSystem sys;
  Chain() {
    alloc_node_system(3, sys);
    sys.qs[0] = 2.0f;
    sys.qs[2] = 2.0f;
    sys.b[0] = 2.0f;
    sys.nzu[0] = 1;
    sys.iu[0][0] = 1;
    sys.au[0][0] = -1.0f;
    sys.nzu[1] = 1;
    sys.iu[0][1] = 2;
    sys.au[0][1] = -1.0f;
    sys.ad[0] = 3.0f;
    sys.ad[1] = 2.0f;
    sys.ad[2] = 3.0f;
  }
  Verification check(std::vector<float> x) const {
    Array1D<float> v;
    v.vec() = std::move(x);
    return verify_solution(3, sys, v);
  }
};

struct VerifyCase {
  const char* name;
  std::vector<float> x;
  bool finite, balance, bounds;
  const char* message_part;  // in the failure message; nullptr when it passes
};

class VerifySolution : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifySolution, JudgesBalanceRangeAndNumbers) {
  const VerifyCase& c = GetParam();
  Chain chain;
  const Verification v = chain.check(c.x);
  EXPECT_EQ(v.finite, c.finite);
  if (c.finite) {
    EXPECT_EQ(v.balance_ok(), c.balance) << "gap " << v.gap << " gain " << v.gain << " loss " << v.loss;
    EXPECT_EQ(v.bounds_ok(), c.bounds) << v.x_min << " .. " << v.x_max;
  }
  const std::string m = verification_failure_message(v);
  if (c.message_part) {
    EXPECT_FALSE(v.passed());
    EXPECT_NE(m.find(c.message_part), std::string::npos) << m;
  } else {
    EXPECT_TRUE(v.passed());
    EXPECT_EQ(m, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chain, VerifySolution,
    ::testing::Values(
        VerifyCase{"exact", {5.0f / 6, 0.5f, 1.0f / 6}, true, true, true, nullptr},
        // A few 1e-6 off everywhere: rounding of the solve, not a wrong result.
        VerifyCase{"within_rounding", {5.0f / 6 + 2e-6f, 0.5f + 2e-6f, 1.0f / 6 + 2e-6f}, true, true, true, nullptr},
        // Every node warmer than the indoor air: no heat enters, so a gap
        // measured against the gain alone would be 0/0 and pass.
        VerifyCase{"no_heat_enters", {1.5f, 1.3f, 1.1f}, true, false, false, "範囲を外れています"},
        VerifyCase{"open_balance_in_range", {0.9f, 0.5f, 1.0f / 6}, true, false, true, "熱収支が閉じていません"},
        VerifyCase{"node_below_the_outdoor_air", {5.0f / 6, 0.5f, -0.01f}, true, false, false, "範囲を外れています"},
        VerifyCase{"not_a_number",
                   {5.0f / 6, std::numeric_limits<float>::quiet_NaN(), 1.0f / 6},
                   false,
                   false,
                   false,
                   "数値でない温度"}),
    [](const ::testing::TestParamInfo<VerifyCase>& row) { return std::string(row.param.name); });

TEST(VerifySolutionFigures, GainLossResidualAndRange) {
  Chain chain;
  const Verification v = chain.check({5.0f / 6, 0.5f, 1.0f / 6});
  EXPECT_NEAR(v.gain, 1.0 / 3, 1e-7);
  EXPECT_NEAR(v.loss, -1.0 / 3, 1e-7);
  EXPECT_LT(v.gap, 1e-6);
  EXPECT_LT(v.residual, 1e-6);
  EXPECT_NEAR(v.x_min, 1.0 / 6, 1e-7);
  EXPECT_NEAR(v.x_max, 5.0 / 6, 1e-7);
  // The residual of a wrong solution is that of the conserving system: the
  // middle node off by 0.1 leaves 0.1 in each of its two couplings.
  const Verification w = chain.check({5.0f / 6, 0.6f, 1.0f / 6});
  EXPECT_NEAR(w.residual, std::sqrt(0.1 * 0.1 + 0.2 * 0.2 + 0.1 * 0.1) / 2.0, 1e-6);
}

// A result whose estimated error is too large fails even where the balance
// and the range are fine, and the message says so.
TEST(VerifySolutionFigures, LargeErrorEstimateFails) {
  Chain chain;
  Verification v = chain.check({5.0f / 6, 0.5f, 1.0f / 6});
  v.error_estimate = 3e-2;
  EXPECT_FALSE(v.passed());
  EXPECT_NE(verification_failure_message(v).find("誤差が大きすぎます"), std::string::npos);
  v.error_estimate = 1e-5;
  EXPECT_TRUE(v.passed());
}

// Single columns a fraction of a millimetre wide, from the top: outdoor air,
// a thick layer of a very conductive material, thin concrete layers, indoor
// air. The couplings across the column exceed those along it by 10^5 and
// more; the 32-bit iteration reported such models as converged with every
// node near 30 °C at 20/0 °C, or with the field off by a few percent. The
// result must be the one-dimensional one.
struct StripCase {
  const char* name;
  double width;
  std::vector<double> heights;  // grid order (top first), inner rows
  std::vector<char> layers;     // symbols of the inner rows, top first
  std::vector<std::pair<char, const char*>> values;
  float t_in, t_out;
};

// A calculation through the whole road with the test materials: model check,
// average transmittance (pitch 1 m, section 1, model type 1), calculation.
class CalculationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_test_materials(st);
    st.cb.log = [this](const std::string& l) { log.push_back(l); };
    st.cb.message = [](const std::string&) {};
    st.cb.now_text = [] { return std::string("12:00:00"); };
  }
  void check_and_calculate() {
    model_check(st, form);
    form.Edit3 = "1";
    form.Edit4 = "1";
    form.Edit5 = "1";
    average_transmittance_step(st, form);
    runQZ2D(st);
  }
  ModelState st;
  MainFormState form;
  std::vector<std::string> log;
};

class ThinStrip : public CalculationRun, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ThinStrip, GivesTheOneDimensionalTemperatures) {
  const StripCase& c = GetParam();
  for (const auto& [sym, text] : c.values) st.mat_rows[static_cast<size_t>(symbol_index(sym))].value = text;
  st.input.t_in = st.input.t_in2 = c.t_in;
  st.input.t_out = st.input.t_out2 = c.t_out;
  std::vector<std::string> rows = {"ZXZ"};
  for (char s : c.layers) rows.push_back(std::string("Z") + s + "Z");
  rows.push_back("ZVZ");
  test::build_model(st, form, {c.width}, c.heights, rows);
  check_and_calculate();
  ASSERT_TRUE(st.solution.converged) << st.solution.failure_reason;
  EXPECT_EQ(st.solution.failure_reason, "");
  EXPECT_TRUE(st.solution.verification.passed());

  // Closed form: R = Rsi + Σ d/λ + Rse in series; the indoor surface stands at
  // t_in − ΔT·Rsi/R, and every interface follows along the resistances.
  const double rsi = st.input.mat_table[kSymV].value;  // surfaces carry their resistance
  const double rse = st.input.mat_table[kSymX].value;
  double r = rsi + rse;
  for (size_t i = 0; i < c.layers.size(); ++i) r += c.heights[i] / st.input.mat_table[symbol_index(c.layers[i])].value;
  const double dt = static_cast<double>(c.t_in) - c.t_out;
  const double q = dt / r;  // W/m²
  // Every node of the indoor surface row, then of the outdoor one.
  const double t_si = c.t_in - q * rsi;
  const double t_se = c.t_out + q * rse;
  const int top = st.mesh.cny - 2;
  for (int k = 0; k <= st.mesh.cnx - 2; ++k) {
    EXPECT_NEAR(nodeTemperature(st, k, 0), t_si, 1e-3 * std::fabs(dt)) << "indoor surface node " << k;
    EXPECT_NEAR(nodeTemperature(st, k, top), t_se, 1e-3 * std::fabs(dt)) << "outdoor surface node " << k;
  }
  const double flow = q * c.width;  // W per metre of wall
  EXPECT_NEAR(std::fabs(st.indicators.balance[4][0]), std::fabs(flow), 1e-3 * std::fabs(flow));
  EXPECT_NEAR(std::fabs(st.indicators.balance[4][1]), std::fabs(flow), 1e-3 * std::fabs(flow));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ThinStrip,
    ::testing::Values(
        StripCase{"aluminium_half_mm",
                  0.0005,
                  {0.3, 0.002, 0.0005},
                  {'J', '1', '1'},
                  {{'J', "200"}, {'1', "1.6"}},
                  20.0f,
                  0.0f},
        StripCase{
            "steel_half_mm", 0.0005, {0.3, 0.002, 0.0005}, {'H', '1', '1'}, {{'H', "53"}, {'1', "1.6"}}, 20.0f, 0.0f},
        StripCase{"aluminium_two_mm",
                  0.002,
                  {0.3, 0.002, 0.0005},
                  {'J', '1', '1'},
                  {{'J', "200"}, {'1', "1.6"}},
                  20.0f,
                  0.0f},
        StripCase{"copper_tenth_mm_summer",
                  0.0001,
                  {0.5, 0.002, 0.0005},
                  {'J', '1', '1'},
                  {{'J', "400"}, {'1', "1.6"}},
                  0.0f,
                  35.0f},
        StripCase{"tall_metre_layers",
                  0.0005,
                  {3.0, 0.01, 0.002, 1.0},
                  {'J', '1', '1', '8'},
                  {{'J', "200"}, {'1', "1.6"}, {'8', "0.04"}},
                  20.0f,
                  -10.0f}),
    [](const ::testing::TestParamInfo<StripCase>& row) { return std::string(row.param.name); });

// A material value no float system can carry next to ordinary ones (an air
// layer of almost no resistance: an equivalent conductivity of some 1e14
// W/(mK), where the values of the material table stop at 1e4): the
// calculation fails with the cause in its log, and the results of the
// previous calculation stay as they were.
using VerifiedCalculation = CalculationRun;

TEST_F(VerifiedCalculation, ResultThatFailsIsAFailedCalculation) {
  test::build_model(st, form, {0.3, 0.1, 0.3}, {0.1, 0.05, 0.1}, {"ZXXXZ", "Z111Z", "Z8R8Z", "Z111Z", "ZVVVZ"});
  check_and_calculate();
  ASSERT_TRUE(st.solution.converged);
  const float k_eff = st.indicators.k_eff, gain = st.indicators.balance[4][0], loss = st.indicators.balance[4][1];

  st.mat_rows[kSymR].value = "1e-16";
  log.clear();
  check_and_calculate();
  EXPECT_FALSE(st.solution.converged);
  EXPECT_FALSE(st.solution.verification.passed());
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "計算失敗！");
  EXPECT_EQ(log[2], st.solution.failure_reason);
  EXPECT_NE(st.solution.failure_reason.find("材料の値と寸法を確認してください"), std::string::npos);
  EXPECT_EQ(st.indicators.k_eff, k_eff);
  EXPECT_EQ(st.indicators.balance[4][0], gain);
  EXPECT_EQ(st.indicators.balance[4][1], loss);

  // The next calculation that passes clears the cause.
  st.mat_rows[kSymR].value = "0.09";
  check_and_calculate();
  EXPECT_TRUE(st.solution.converged);
  EXPECT_EQ(st.solution.failure_reason, "");
}

}  // namespace
}  // namespace qz1
