#include "solver/grid_convergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qz1 {
namespace {

// Values f(h) = f∞ + c·h^p at h = 1, 1/2, 1/4, …: the series a mesh of order p
// gives in its asymptotic range.
std::vector<double> series(double limit, double c, double p, int steps) {
  std::vector<double> v;
  for (int k = 0; k < steps; ++k) v.push_back(limit + c * std::pow(0.5, p * k));
  return v;
}

struct GciCase {
  const char* name;
  std::vector<double> values;
  GciStatus status;
  double value;      // expected mesh-converged value
  double tolerance;  // on the value
  double truth;      // the true limit the bar must hold (NaN: none)
};

class GridConvergence : public ::testing::TestWithParam<GciCase> {};

TEST_P(GridConvergence, EstimatesTheLimitAndABarThatHoldsIt) {
  const GciCase& c = GetParam();
  const GciEstimate g = grid_convergence(c.values);
  EXPECT_EQ(gci_status_key(g.status), std::string(gci_status_key(c.status)));
  EXPECT_NEAR(g.value, c.value, c.tolerance);
  EXPECT_DOUBLE_EQ(g.finest, c.values.back());
  if (!std::isnan(c.truth)) {
    EXPECT_LE(std::fabs(g.value - c.truth), g.uncertainty) << "the bar misses the limit";
  }
}

const double kNone = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Series, GridConvergence,
    ::testing::Values(
        // Second order: Richardson gives the limit exactly.
        GciCase{"second_order", series(0.8, 0.1, 2.0, 3), GciStatus::asymptotic, 0.8, 1e-12, 0.8},
        GciCase{"second_order_from_below", series(0.8, -0.1, 2.0, 4), GciStatus::asymptotic, 0.8, 1e-12, 0.8},
        // First order at the bottom of the band, still estimated.
        GciCase{"first_order", series(1.0, 0.2, 1.0, 4), GciStatus::asymptotic, 1.0, 1e-12, 1.0},
        // Order 0.14 (two metal cells touching at a corner): no estimate,
        // the bar is the spread of the steps and does not claim the limit.
        GciCase{"point_contact", series(2.0, 0.5, 0.14, 4), GciStatus::not_converged, series(2.0, 0.5, 0.14, 4)[3],
                1e-12, kNone},
        // Oscillating steps: not monotonic.
        GciCase{"oscillating", {1.0, 1.1, 1.02, 1.08}, GciStatus::not_converged, 1.08, 1e-12, kNone},
        // Orders 2 then 1: inconsistent from one triple to the next.
        GciCase{"order_changes", {1.4, 1.2, 1.15, 1.125}, GciStatus::not_converged, 1.125, 1e-12, kNone},
        // Two steps: the fine value with the factor 3 at order 2, |e|.
        GciCase{"two_steps", {1.1, 1.025}, GciStatus::two_steps, 1.025, 1e-12, 1.0},
        GciCase{"single", {3.0}, GciStatus::single, 3.0, 0.0, kNone},
        // A series that no longer changes (a homogeneous wall).
        GciCase{"constant", {0.5, 0.5, 0.5}, GciStatus::asymptotic, 0.5, 0.0, 0.5}),
    [](const ::testing::TestParamInfo<GciCase>& i) { return std::string(i.param.name); });

TEST(GridConvergence, UncertaintyAndConsistency) {
  // 1.25·|e32|/(2^p − 1) for p = 2: e32 = 0.1·(1/16 − 1/4).
  const GciEstimate g = grid_convergence(series(0.8, 0.1, 2.0, 3));
  EXPECT_NEAR(g.uncertainty, 1.25 * 0.1 * (0.25 - 0.0625) / 3.0, 1e-14);
  EXPECT_NEAR(g.observed_order, 2.0, 1e-12);
  EXPECT_FALSE(g.consistent) << "three steps cannot check the order against a previous triple";
  EXPECT_TRUE(grid_convergence(series(0.8, 0.1, 2.0, 4)).consistent);
  EXPECT_TRUE(g.within(0.01));
  EXPECT_FALSE(grid_convergence({1.0, 1.1, 1.02, 1.08}).within(1.0)) << "an unconverged figure is never within";
  // ψ near zero: the absolute target.
  GciEstimate z = grid_convergence(series(0.0, 0.004, 2.0, 3));
  EXPECT_FALSE(z.within(0.01));
  EXPECT_TRUE(z.within(0.01, 0.002));
  // Differences within the noise count as none.
  EXPECT_EQ(grid_convergence({1.0, 1.0 + 1e-13, 1.0 - 1e-13}, 1e-12).status, GciStatus::asymptotic);
  EXPECT_EQ(grid_convergence({1.0, std::nan(""), 1.0}).status, GciStatus::not_converged);
}

}  // namespace
}  // namespace qz1
