// The multigrid solver for large meshes, against a banded direct solve of the
// same conserving system in 64 bits, against the one-dimensional U-value of a
// layered wall, and the choice of the solver.
#include "solver/hypre_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/model_check.h"
#include "solver/balance_correction.h"
#include "solver/calc_driver.h"
#include "support/fixtures.h"

namespace qz1 {

inline void PrintTo(SolveStatus s, std::ostream* os) { *os << solve_status_name(s); }

namespace {

struct Model {
  ModelState st;
  MainFormState form;
};

void prepare(Model& m, const char* pitch) {
  model_check(m.st, m.form);
  m.form.Edit3 = pitch;
  m.form.Edit4 = "1";
  m.form.Edit5 = "1";
  average_transmittance_step(m.st, m.form);
}

// The node system of a checked model, assembled as the calculation does.
NodeSystem assemble(ModelState& st) {
  MeshPlan plan = plan_mesh(st, {});
  EXPECT_FALSE(plan.overflow());
  install_mesh(st, plan);
  st.bnd_value[0] = st.bnd_value[1] = 1.0f;
  st.bnd_value[2] = st.bnd_value[3] = 0.0f;
  for (int i = 0; i < kSymbolCount; ++i)
    st.mat_table[static_cast<size_t>(i)].value = std::stof(st.mat_rows[static_cast<size_t>(i)].value);
  Array2D<float> rm;
  alloc_float_2D(st.cnx, st.cny, rm, "rm");
  fill_calculation_cells(st, rm);
  Array2D<int32_t> mf;
  NodeSystem sys;
  alloc_int_2D(st.cnx, st.cny, mf, "mf");
  alloc_float_2D(st.cnx, st.cny, sys.ft, "ft");
  alloc_int_2D(st.cnx, st.cny, st.ml, "ml");
  number_nodes(st, mf);
  alloc_node_system(st.nnode, sys);
  assemble_system(st, rm, mf, sys);
  return sys;
}

// The conserving system (diagonal qs + Σ couplings) solved by a banded
// Cholesky factorisation in 64 bits: an independent direct solve.
std::vector<double> banded_direct_solve(int n, const NodeSystem& sys) {
  int bw = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < sys.nzu[i]; ++k) bw = std::max(bw, sys.iu[k][i] - i);
  const size_t w = static_cast<size_t>(bw) + 1;
  // band[i][d] = A(i, i + d), d = 0..bw
  std::vector<double> band(static_cast<size_t>(n) * w, 0.0);
  auto at = [&](int i, int d) -> double& { return band[static_cast<size_t>(i) * w + static_cast<size_t>(d)]; };
  for (int i = 0; i < n; ++i) at(i, 0) += sys.qs[i];
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double a = sys.au[k][i];
      at(i, j - i) = a;
      at(i, 0) -= a;
      at(j, 0) -= a;
    }
  // A = Lᵀ·L stored in the band of the upper triangle (row i holds L(i, i+d)ᵀ).
  for (int i = 0; i < n; ++i) {
    for (int d = 0; d <= bw && i + d < n; ++d) {
      double s = at(i, d);
      for (int k = std::max(0, i + d - bw); k < i; ++k) {
        if (i - k > bw) continue;
        s -= at(k, i - k) * at(k, i + d - k);
      }
      at(i, d) = d == 0 ? std::sqrt(s) : s / at(i, 0);
    }
  }
  std::vector<double> y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {  // Lᵀ·y = b
    double s = sys.b[i];
    for (int k = std::max(0, i - bw); k < i; ++k) s -= at(k, i - k) * y[static_cast<size_t>(k)];
    y[static_cast<size_t>(i)] = s / at(i, 0);
  }
  for (int i = n - 1; i >= 0; --i) {  // L·x = y
    double s = y[static_cast<size_t>(i)];
    for (int d = 1; d <= bw && i + d < n; ++d) s -= at(i, d) * y[static_cast<size_t>(i + d)];
    y[static_cast<size_t>(i)] = s / at(i, 0);
  }
  return y;
}

void build_named(const std::string& name, Model& m) {
  test::set_test_materials(m.st);
  if (name == "t_junction") {
    test::build_t_junction(m.st, m.form);
    prepare(m, "3.2");
  } else if (name == "corner") {
    test::build_corner(m.st, m.form);
    prepare(m, "3.0");
  } else {
    // Steel (λ 50) 2 mm thick through 100 mm of insulation: the strongly
    // anisotropic case that drives the ICCG's float residual astray.
    m.st.mat_rows[4].value = "50";
    test::build_model(m.st, m.form, {0.3, 0.002, 0.3}, {0.02, 0.1, 0.15},
                      {"ZXXXZ", "Z333Z", "Z949Z", "Z111Z", "ZVVVZ"});
    prepare(m, "0.602");
  }
}

struct DirectCase {
  const char* model;
  int refine;
};

class HypreAgainstDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(HypreAgainstDirect, SolutionMatchesTheDirectSolveToTheFloatStorage) {
  ASSERT_TRUE(hypre_available());
  Model m;
  build_named(GetParam().model, m);
  m.st.refine = GetParam().refine;
  NodeSystem sys = assemble(m.st);
  const int n = m.st.nnode;
  const std::vector<double> exact = banded_direct_solve(n, sys);
  HypreSolver h(n, sys);
  ASSERT_TRUE(h.ok());
  Array1D<float> x;
  alloc_float_1D(n, x, "x");
  const SolveResult res = h.solve(sys.b, x, kHypreConvergedRatio);
  ASSERT_EQ(res.status, SolveStatus::Converged);
  EXPECT_LT(res.iterations, 60);
  double worst = 0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(x[i] - exact[static_cast<size_t>(i)]));
  // Float storage rounds a value of at most 1 by 6e-8; the solve adds less.
  EXPECT_LT(worst, 2e-7);
  // The conserving system closes the balance without a correction.
  EXPECT_LT(balance_gap(n, sys, x).relative(), kBalanceTolerance);
  de_alloc_node_system(sys);
}

INSTANTIATE_TEST_SUITE_P(Models, HypreAgainstDirect,
                         ::testing::Values(DirectCase{"t_junction", 1}, DirectCase{"t_junction", 3},
                                           DirectCase{"corner", 2}, DirectCase{"steel_stud", 1},
                                           DirectCase{"steel_stud", 4}),
                         [](const auto& info) {
                           return std::string(info.param.model) + "_r" + std::to_string(info.param.refine);
                         });

TEST(HypreSolve, ZeroRightHandSideGivesZeroAndIsNotConverged) {
  ASSERT_TRUE(hypre_available());
  Model m;
  build_named("t_junction", m);
  NodeSystem sys = assemble(m.st);
  const int n = m.st.nnode;
  HypreSolver h(n, sys);
  Array1D<float> zero, x;
  alloc_float_1D(n, zero, "b");
  alloc_float_1D(n, x, "x");
  for (int i = 0; i < n; ++i) x[i] = 5.0f;
  const SolveResult res = h.solve(zero, x, kHypreConvergedRatio);
  EXPECT_EQ(res.status, SolveStatus::ZeroRhs);
  EXPECT_EQ(res.iterations, 0);
  for (int i = 0; i < n; ++i) ASSERT_EQ(x[i], 0.0f);
  de_alloc_node_system(sys);
}

// A correction solve stops where the stored sum base + d no longer changes:
// it ends no later than the tight ratio and gives the same stored sum.
TEST(HypreSolve, StorageStopEndsACorrectionWithoutChangingTheStoredSum) {
  ASSERT_TRUE(hypre_available());
  Model m;
  build_named("steel_stud", m);
  m.st.refine = 2;
  NodeSystem sys = assemble(m.st);
  const int n = m.st.nnode;
  HypreSolver h(n, sys);
  Array1D<float> base, tight, stopped;
  alloc_float_1D(n, base, "base");
  alloc_float_1D(n, tight, "tight");
  alloc_float_1D(n, stopped, "stopped");
  // A rough base solution: the solve stopped at a residual ratio of 1e-6.
  ASSERT_EQ(h.solve(sys.b, base, 1e-12).status, SolveStatus::Converged);
  std::vector<double> r(static_cast<size_t>(n));
  conserving_residual(n, sys, base.data(), r.data());
  Array1D<float> rhs;
  alloc_float_1D(n, rhs, "rhs");
  for (int i = 0; i < n; ++i) rhs[i] = static_cast<float>(r[static_cast<size_t>(i)]);
  const SolveResult full = h.solve_conserving(rhs, tight, 1e-30);
  const SolveResult early = h.solve_conserving(rhs, stopped, 1e-30, &base);
  ASSERT_EQ(early.status, SolveStatus::Converged);
  EXPECT_LE(early.iterations, full.iterations);
  int differing = 0;
  for (int i = 0; i < n; ++i)
    differing += static_cast<float>(static_cast<double>(base[i]) + tight[i]) !=
                 static_cast<float>(static_cast<double>(base[i]) + stopped[i]);
  // At most the odd node whose sum sits on a rounding boundary.
  EXPECT_LE(differing, n / 1000 + 1);
  de_alloc_node_system(sys);
}

TEST(HypreSolve, ReportsProgressWithinItsRange) {
  ASSERT_TRUE(hypre_available());
  Model m;
  build_named("steel_stud", m);
  m.st.refine = 3;
  NodeSystem sys = assemble(m.st);
  const int n = m.st.nnode;
  HypreSolver h(n, sys);
  Array1D<float> x;
  alloc_float_1D(n, x, "x");
  std::vector<int> seen;
  const SolveResult res = h.solve(sys.b, x, kHypreConvergedRatio, [&seen](int p) { seen.push_back(p); });
  ASSERT_EQ(res.status, SolveStatus::Converged);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(static_cast<int>(seen.size()), res.iterations - 1);
  for (int p : seen) EXPECT_TRUE(p >= 0 && p <= 100) << p;
  EXPECT_GT(seen.back(), seen.front());
  de_alloc_node_system(sys);
}

// The whole calculation on the hypre road: a layered wall's flow is its
// one-dimensional U·ΔT, the balance closes without a correction and the
// result passes the verification.
TEST(HypreCalculation, LayeredWallGivesItsOneDimensionalFlow) {
  Model a;
  test::set_test_materials(a.st);
  test::build_layered_wall(a.st, a.form, {0.0125, 0.1, 0.15}, {'7', '9', '1'}, 2, 0.5);
  prepare(a, "1.0");
  a.st.solver = SolverChoice::Hypre;
  runQZ2D(a.st);
  ASSERT_TRUE(a.st.converged);
  EXPECT_EQ(a.st.solver_used, SolverKind::Hypre);
  const double u = 1.0 / (0.11 + 0.0125 / 0.22 + 0.1 / 0.036 + 0.15 / 1.6 + 0.04);
  EXPECT_NEAR(a.st.balance[4][0], u * 20.0, 1e-5 * u * 20.0);
  EXPECT_EQ(a.st.corrections, 0);
  EXPECT_TRUE(a.st.verification.passed());
  EXPECT_LT(a.st.verification.gap, 1e-6);
}

struct ChoiceCase {
  const char* name;
  SolverChoice choice;
  int refine;
  SolverKind expected;
};

class SolverChoiceRoad : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SolverChoiceRoad, CalculationUsesTheChosenSolver) {
  const ChoiceCase& c = GetParam();
  Model m;
  build_named("t_junction", m);
  m.st.solver = c.choice;
  m.st.refine = c.refine;
  runQZ2D(m.st);
  ASSERT_TRUE(m.st.converged);
  EXPECT_EQ(m.st.solver_used, c.expected);
  EXPECT_TRUE(m.st.verification.passed());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SolverChoiceRoad,
    ::testing::Values(ChoiceCase{"auto_small", SolverChoice::Auto, 1, SolverKind::Iccg},
                      ChoiceCase{"auto_refined", SolverChoice::Auto, 2, SolverKind::Hypre},
                      ChoiceCase{"iccg_refined", SolverChoice::Iccg, 2, SolverKind::Iccg},
                      ChoiceCase{"hypre_small", SolverChoice::Hypre, 1, SolverKind::Hypre}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolverChoiceRule, AutoCrossesOverAtTheMeasuredNodeCount) {
  EXPECT_EQ(solver_for(SolverChoice::Auto, kAutoCrossoverNodes - 1, 1, true), SolverKind::Iccg);
  EXPECT_EQ(solver_for(SolverChoice::Auto, kAutoCrossoverNodes, 1, true), SolverKind::Hypre);
  EXPECT_EQ(solver_for(SolverChoice::Auto, 100, 2, true), SolverKind::Hypre);
  EXPECT_EQ(solver_for(SolverChoice::Hypre, 10 * kAutoCrossoverNodes, 4, false), SolverKind::Iccg);
  for (const char* name : {"auto", "iccg", "hypre"}) {
    SolverChoice c{};
    ASSERT_TRUE(parse_solver_choice(name, c)) << name;
    EXPECT_STREQ(solver_choice_name(c), name);
  }
  SolverChoice c = SolverChoice::Hypre;
  for (const char* bad : {"", "AUTO", "amg", "iccg "}) EXPECT_FALSE(parse_solver_choice(bad, c)) << bad;
  EXPECT_EQ(c, SolverChoice::Hypre);
}

// Below the crossover, auto is the ICCG road to the last bit: the same
// temperatures, coefficients and balance as the explicit choice.
TEST(SolverChoiceRule, AutoOnASmallMeshIsTheIccgRoadBitForBit) {
  Model a, b;
  build_named("steel_stud", a);
  build_named("steel_stud", b);
  b.st.solver = SolverChoice::Iccg;
  runQZ2D(a.st);
  runQZ2D(b.st, CalcOptions{false});
  ASSERT_TRUE(a.st.converged && b.st.converged);
  ASSERT_EQ(a.st.nnode, b.st.nnode);
  for (int i = 0; i < a.st.nnode; ++i) ASSERT_EQ(a.st.tem[i], b.st.tem[i]) << i;
  EXPECT_EQ(a.st.k_eff, b.st.k_eff);
  EXPECT_EQ(a.st.iterations, b.st.iterations);
  EXPECT_EQ(a.st.corrections, b.st.corrections);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(a.st.balance[c][0], b.st.balance[c][0]);
}

}  // namespace
}  // namespace qz1
