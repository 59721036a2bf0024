#include "solver/balance_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/iccg.h"

namespace qz1 {
namespace {

// A wall through its thickness as a chain of nodes: node 0 faces indoor air
// (boundary value 1) through qs_in, node n-1 faces outdoor air (0) through
// qs_out, and neighbours are coupled by the conductances c. Each diagonal
// carries an extra `rest` times itself, as the rounding of a float diagonal
// does, only larger; the conduction part then no longer conserves heat.
struct Chain {
  int n;
  std::vector<double> c;  // n - 1 couplings
  double qs_in, qs_out;
  NodeSystem sys;
  Array1D<float> x;

  Chain(std::vector<double> couplings, double in, double out, const std::vector<double>& rests)
      : n(static_cast<int>(couplings.size()) + 1), c(std::move(couplings)), qs_in(in), qs_out(out) {
    alloc_node_system(n, sys);
    alloc_float_1D(n, x, "tem");
    sys.qs[0] = static_cast<float>(qs_in);
    sys.qs[n - 1] = static_cast<float>(qs_out);
    sys.b[0] = sys.qs[0];
    for (int i = 0; i < n; ++i) {
      double d = sys.qs[i];
      if (i > 0) d += static_cast<float>(c[i - 1]);
      if (i + 1 < n) {
        sys.nzu[i] = 1;
        sys.iu[0][i] = i + 1;
        sys.au[0][i] = static_cast<float>(-c[i]);
        d += static_cast<float>(c[i]);
      }
      sys.ad[i] = static_cast<float>(d * (1.0 + rests[static_cast<size_t>(i) % rests.size()]));
    }
  }

  void solve() { ASSERT_TRUE(IccgSolver(n, sys).solve(sys.b, x, kIccgConvergedRatio).converged()); }

  // The flow through the chain and its node values when heat is conserved:
  // resistances in series.
  double flow() const {
    double r = 1.0 / qs_in + 1.0 / qs_out;
    for (double ci : c) r += 1.0 / ci;
    return 1.0 / r;
  }
  std::vector<double> exact() const {
    std::vector<double> t(static_cast<size_t>(n));
    t[0] = 1.0 - flow() / qs_in;
    for (int i = 1; i < n; ++i) t[i] = t[i - 1] - flow() / c[i - 1];
    return t;
  }
};

// Metal sheets between insulation: high and low conductances alternate.
std::vector<double> sandwich(int layers, double metal) {
  std::vector<double> c;
  for (int i = 0; i < layers; ++i) c.push_back(i % 2 ? 0.4 : metal);
  return c;
}

struct RestCase {
  const char* name;
  std::vector<double> rests;  // relative rests of the diagonals, repeated along the chain
  double metal = 40.0;        // conductance of the metal sheets
};

class Correction : public ::testing::TestWithParam<RestCase> {};

TEST_P(Correction, ClosesTheBalanceAtTheConservedSolution) {
  Chain ch(sandwich(31, GetParam().metal), 8.0, 25.0, GetParam().rests);
  ch.solve();
  const double before = balance_gap(ch.n, ch.sys, ch.x).relative();
  ASSERT_GT(before, 1e-4) << "the rests must open the balance for this case to test anything";

  IccgSolver iccg(ch.n, ch.sys);
  const BalanceCorrection out = correct_balance(ch.n, ch.sys, ch.x, iccg);
  EXPECT_GE(out.corrections, 1);
  EXPECT_LE(out.corrections, kMaxCorrections);
  EXPECT_GT(out.iterations, 0);
  EXPECT_DOUBLE_EQ(out.gap_before, before);
  EXPECT_LE(out.gap_after, kBalanceTolerance);

  // The gap it reports is the gap of what it returns.
  const BalanceGap after = balance_gap(ch.n, ch.sys, ch.x);
  EXPECT_DOUBLE_EQ(after.relative(), out.gap_after);
  EXPECT_NEAR(after.gain, ch.flow(), 1e-5 * ch.flow());
  const std::vector<double> t = ch.exact();
  for (int i = 0; i < ch.n; ++i) EXPECT_NEAR(ch.x[i], t[static_cast<size_t>(i)], 1e-5) << "node " << i;
}

INSTANTIATE_TEST_SUITE_P(DiagonalRests, Correction,
                         ::testing::Values(RestCase{"all_larger", {1e-7}},             // every node leaks a little heat
                                           RestCase{"all_smaller", {-1e-7}},           // every node creates a little
                                           RestCase{"alternating", {3e-7, -1e-7}},     // partly cancelling
                                           RestCase{"metal_nodes_only", {0.0, 2e-7}},  // only some diagonals
                                           // The rests take up more heat than flows through the
                                           // chain: the float system alone is far from the wall.
                                           RestCase{"far_from_conserving", {2e-6}, 4000.0}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST(Correction, LeavesAClosedBalanceUntouched) {
  // Powers of two keep every sum exact: the conduction part conserves heat.
  Chain ch({4.0, 0.5, 8.0, 0.25}, 8.0, 16.0, {0.0});
  ch.solve();
  const std::vector<float> solved(ch.x.data(), ch.x.data() + ch.n);
  ASSERT_LE(balance_gap(ch.n, ch.sys, ch.x).relative(), kBalanceTolerance);

  IccgSolver iccg(ch.n, ch.sys);
  const BalanceCorrection out = correct_balance(ch.n, ch.sys, ch.x, iccg);
  EXPECT_EQ(out.corrections, 0);
  EXPECT_EQ(out.iterations, 0);
  for (int i = 0; i < ch.n; ++i) EXPECT_EQ(ch.x[i], solved[static_cast<size_t>(i)]) << "node " << i;
}

TEST(Correction, GapCountsEveryFaceAndTheEnteringFlows) {
  // Three nodes: indoor face at node 0 (qs 2), outdoor face at node 2 (qs 4),
  // and a face with boundary value 0 at node 1 (qs 1), as a cut edge with a
  // value would have.
  NodeSystem sys;
  Array1D<float> x;
  alloc_float_1D(3, sys.b, "b");
  alloc_float_1D(3, sys.qs, "qs");
  alloc_float_1D(3, x, "tem");
  sys.qs[0] = 2.0f;
  sys.qs[1] = 1.0f;
  sys.qs[2] = 4.0f;
  sys.b[0] = 2.0f;
  x[0] = 0.75f;
  x[1] = 0.5f;
  x[2] = 0.125f;
  const BalanceGap g = balance_gap(3, sys, x);
  EXPECT_DOUBLE_EQ(g.gain, 0.5);             // 2 · (1 − 0.75)
  EXPECT_DOUBLE_EQ(g.loss, -1.0);            // 1 · 0.5 and 4 · 0.125 leave
  EXPECT_DOUBLE_EQ(g.net, 0.5 - 0.5 - 0.5);  // gain + loss
  // Against the larger of the two flows.
  EXPECT_DOUBLE_EQ(g.relative(), 0.5);

  EXPECT_EQ((BalanceGap{0.0, 0.0, 0.0}.relative()), 0.0);
  // No heat entering cannot hide a balance that is open: every node warmer
  // than the indoor air gives a gain of 0 and a loss.
  EXPECT_DOUBLE_EQ((BalanceGap{-0.5, 0.0, -0.5}.relative()), 1.0);
}

}  // namespace
}  // namespace qz1
