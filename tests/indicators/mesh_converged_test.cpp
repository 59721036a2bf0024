// The error bars against references computed far finer: the mesh-converged
// figures of a study stopped early must hold the figures that meshes up to
// 32 times finer converge to.
#include "indicators/mesh_converged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "indicators/psi.h"
#include "model/model_check.h"
#include "solver/calc_driver.h"
#include "solver/grid_convergence.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

struct Model {
  ModelState st;
  MainFormState form;
};

void calculate(Model& m, const char* pitch, int refine = 1) {
  model_check(m.st, m.form);
  m.form.Edit3 = pitch;
  m.form.Edit4 = "1";
  m.form.Edit5 = "1";
  average_transmittance_step(m.st, m.form);
  m.st.refine = refine;
  runQZ2D(m.st);
  ASSERT_TRUE(m.st.solution.converged) << m.st.solution.failure_reason;
}

using Builder = void (*)(Model&);

void t_junction(Model& m) {
  test::build_t_junction(m.st, m.form);
}
void corner(Model& m) {
  test::build_corner(m.st, m.form);
}
// A concrete slab through an insulated wall, on into the outdoor air: a
// balcony, turned so that the wall lies along x.
void balcony(Model& m) {
  test::build_model(m.st, m.form, {1.0, 0.5, 0.2, 0.5, 1.0}, {0.6, 0.2, 0.5},
                    {"ZXXXXXZ", "ZXX1XXZ", "Z88188Z", "ZVV1VVZ", "ZVVZVVZ"});
}

struct Reference {
  double k_eff, l2d, psi;
};

// The figures of r = 8, 16, 32 and their Richardson extrapolation with the
// order they show: the reference.
Reference reference(Builder build, const char* pitch) {
  std::vector<double> k, l2d, psi;
  for (int r : {8, 16, 32}) {
    Model m;
    test::set_test_materials(m.st);
    build(m);
    calculate(m, pitch, r);
    k.push_back(m.st.indicators.k_eff64);
    const PsiResult p = compute_psi(m.st);
    l2d.push_back(p.l2d);
    psi.push_back(p.at(LengthConvention::method).psi);
  }
  auto limit = [](const std::vector<double>& v) { return grid_convergence(v).value; };
  return Reference{limit(k), limit(l2d), limit(psi)};
}

struct BarCase {
  const char* name;
  Builder build;
  const char* pitch;
};

class ErrorBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(ErrorBars, HoldTheFineMeshReference) {
  Model m;
  test::set_test_materials(m.st);
  GetParam().build(m);
  ASSERT_NO_FATAL_FAILURE(calculate(m, GetParam().pitch));
  const double k1 = m.st.indicators.k_eff64;
  ErrorBarOptions o;
  o.budget_nodes = 4 * 4 * 4 * static_cast<int64_t>(m.st.mesh.nnode);  // up to r = 4 at most
  const MeshConverged bars = run_error_bars(m.st, o);
  ASSERT_TRUE(bars.run);
  ASSERT_GE(bars.steps.size(), 3u) << bars.stop_reason;
  EXPECT_EQ(m.st.indicators.k_eff64, k1) << "the study leaves the calculation as it was";
  EXPECT_EQ(m.st.refine, 1);

  const Reference ref = reference(GetParam().build, GetParam().pitch);
  const auto holds = [](const ErrorBar& b, double truth, const char* what) {
    ASSERT_TRUE(b.defined) << what;
    EXPECT_LE(std::fabs(b.estimate.value - truth), b.estimate.uncertainty)
        << what << ": " << b.estimate.value << " ± " << b.estimate.uncertainty << " misses " << truth << " ("
        << gci_status_key(b.estimate.status) << ")";
  };
  holds(bars.k_eff, ref.k_eff, "K");
  holds(bars.l2d, ref.l2d, "L2D");
  const PsiErrorBar& psi = bars.psi[static_cast<size_t>(LengthConvention::method)];
  holds(psi.bar, ref.psi, "ψ");
  // The declared ψ is the bar's upper end rounded up to 0.01.
  EXPECT_GE(psi.declared, psi.bar.estimate.value + psi.bar.estimate.uncertainty - 1e-12);
  EXPECT_LT(psi.declared, psi.bar.estimate.value + psi.bar.estimate.uncertainty + 0.01);
  EXPECT_NEAR(psi.declared * 100.0, std::round(psi.declared * 100.0), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Junctions, ErrorBars,
                         ::testing::Values(BarCase{"t_junction", t_junction, "4.0"}, BarCase{"corner", corner, "2.2"},
                                           BarCase{"balcony", balcony, "4.0"}),
                         [](const ::testing::TestParamInfo<BarCase>& i) { return std::string(i.param.name); });

// Two aluminium cells that touch only at a corner, each in insulation: the
// heat between them passes one node, whose share of the flow vanishes as the
// mesh is refined, so the flow keeps falling with an order that drifts down
// (about 1.2, 1.0, 0.7 over the last steps). The study never calls it
// converged, and its bar is the spread of the steps.
TEST(ErrorBars, APointContactIsNotCalledConverged) {
  Model m;
  test::set_test_materials(m.st);
  test::build_model(m.st, m.form, {0.05, 0.05}, {0.05, 0.05}, {"ZXXZ", "ZECZ", "ZCEZ", "ZVVZ"});
  ASSERT_NO_FATAL_FAILURE(calculate(m, "0.1"));
  ErrorBarOptions o;
  o.budget_nodes = 300000;
  const MeshConverged bars = run_error_bars(m.st, o);
  ASSERT_GE(bars.steps.size(), 4u) << bars.stop_reason;
  EXPECT_EQ(gci_status_key(bars.k_eff.estimate.status), std::string("not_converged"))
      << "order " << bars.k_eff.estimate.observed_order;
  EXPECT_FALSE(bars.target_met);
  EXPECT_GE(bars.k_eff.estimate.uncertainty, bars.k_eff.steps.front() - bars.k_eff.steps.back());
}

TEST(ErrorBars, DeclaredPsiRoundsTheUpperEndUp) {
  GciEstimate e;
  e.value = 0.812;
  e.uncertainty = 0.003;
  EXPECT_DOUBLE_EQ(declared_psi(e), 0.82);
  e.value = 0.80;
  e.uncertainty = 0.0;
  EXPECT_DOUBLE_EQ(declared_psi(e), 0.80);
  e.value = -0.0132;
  e.uncertainty = 0.001;
  EXPECT_DOUBLE_EQ(declared_psi(e), -0.01);
}

TEST(ErrorBars, NoStudyWithoutAConvergedCalculation) {
  ModelState st;
  EXPECT_FALSE(run_error_bars(st, ErrorBarOptions{}).run);
}

}  // namespace
}  // namespace qz1
