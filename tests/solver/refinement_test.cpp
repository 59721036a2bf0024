// Mesh refinement against closed-form solutions: the refined mesh keeps the
// model's geometry, a layered wall keeps its exact one-dimensional flow, the
// centre of a square with one hot side converges to its exact 1/4 at second
// order, and the automatic study stops where it should.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "solver/calc_driver.h"
#include "solver/min_surface.h"
#include "solver/refinement_study.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

using test::build_layered_wall;
using test::build_model;
using test::set_test_materials;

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

double sum(const Array1D<float>& v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s;
}

TEST(Refinement, CutsEveryPieceIntoEqualPartsAndKeepsTheGeometry) {
  Model a;
  set_test_materials(a.st);
  build_layered_wall(a.st, a.form, {0.02, 0.1, 0.15}, {'3', '9', '1'}, 3, 0.3);
  prepare(a, "1.0");
  runQZ2D(a.st);
  ASSERT_TRUE(a.st.solution.converged);
  const int cnx = a.st.mesh.cnx, cny = a.st.mesh.cny;
  const std::vector<float> xxl = a.st.mesh.xxl.vec(), yyl = a.st.mesh.yyl.vec();

  a.st.refine = 3;
  runQZ2D(a.st);
  ASSERT_TRUE(a.st.solution.converged);
  EXPECT_EQ(a.st.mesh.cnx, 3 * cnx);
  EXPECT_EQ(a.st.mesh.cny, 3 * cny);
  for (int k = 0; k < cnx; ++k)
    for (int q = 0; q < 3; ++q) EXPECT_FLOAT_EQ(a.st.mesh.xxl[3 * k + q], xxl[static_cast<size_t>(k)] / 3.0f);
  double height = 0;
  for (float v : yyl) height += v;
  EXPECT_NEAR(sum(a.st.mesh.yyl, a.st.mesh.cny), height, 1e-5);
  for (int i = 0; i < a.st.input.nx; ++i) EXPECT_EQ(a.st.mesh.nxl[i] % 3, 0);
}

// A layered wall conducts one-dimensionally: the discrete flow is exact on any
// mesh, so every refinement gives U·ΔT·length.
TEST(Refinement, LayeredWallKeepsItsExactFlowAtEveryFactor) {
  Model a;
  set_test_materials(a.st);
  build_layered_wall(a.st, a.form, {0.0125, 0.1, 0.15}, {'7', '9', '1'}, 2, 0.5);
  prepare(a, "1.0");
  const double u = 1.0 / (0.11 + 0.0125 / 0.22 + 0.1 / 0.036 + 0.15 / 1.6 + 0.04);
  for (int r : {1, 2, 4}) {
    SCOPED_TRACE(r);
    a.st.refine = r;
    runQZ2D(a.st);
    ASSERT_TRUE(a.st.solution.converged);
    EXPECT_NEAR(a.st.indicators.balance[4][0], u * 20.0 * 1.0, 1e-4 * u * 20.0);
    EXPECT_LE(balance_error(a.st), kBalanceCriterion);
  }
}

// A rectangle of λ = 1, 1.0 m wide and 0.5 m high, with its top side at the
// indoor temperature and the other three at the outdoor one (surface
// resistances of 1e-5 m²K/W fix them). The dimensionless temperature is the
// Fourier series
//   θ(x, y) = Σ over odd n of 4/(nπ) · sin(nπx/W) · sinh(nπy/W) / sinh(nπH/W),
// at the centre (0.5, 0.25) 0.4451151002929 (400 terms). The centre is a node:
// the grid line between the two columns and the two rows. The rectangle is no
// wall type the indicators know, so the field is calculated from the section
// values directly; the coefficients that cannot be derived are refused after
// the solve.
constexpr double kCentreTheta = 0.4451151002928966;

double centre_error(int r) {
  Model a;
  set_test_materials(a.st);
  a.st.mat_rows[1].value = "1.0";
  a.st.mat_rows[kSymV].value = "0.00001";
  a.st.mat_rows[kSymX].value = "0.00001";
  build_model(a.st, a.form, {0.5, 0.5}, {0.25, 0.25}, {"XVVX", "X11X", "X11X", "XXXX"});
  EXPECT_THROW(model_check(a.st, a.form), UserError);  // not a wall type of the method
  section_values(a.st);
  a.st.refine = r;
  try {
    runQZ2D(a.st);
  } catch (const UserError&) {
  }
  EXPECT_TRUE(a.st.solution.converged);
  // The node at x = 0.5, y = 0.25 m from the rectangle's lower-left corner.
  int ic = -1, jc = -1;
  const double x0 = a.st.input.xl[0], y0 = a.st.input.yl[0];
  for (int i = 0; i < a.st.mesh.cnx; ++i)
    if (std::fabs(node_x(a.st, i) - (x0 + 0.5)) < 1e-6) ic = i;
  for (int j = 0; j < a.st.mesh.cny; ++j)
    if (std::fabs(node_y(a.st, j) - (y0 + 0.25)) < 1e-6) jc = j;
  EXPECT_GE(ic, 0);
  EXPECT_GE(jc, 0);
  const double t = nodeTemperature(a.st, ic, jc);
  return std::fabs((t - a.st.input.t_out) / (a.st.input.t_in - a.st.input.t_out) - kCentreTheta);
}

TEST(Refinement, RectangleCentreConvergesToTheFourierSolutionAtSecondOrder) {
  const double e1 = centre_error(1);
  const double e2 = centre_error(2);
  const double e4 = centre_error(4);
  EXPECT_LT(e1, 5e-3);
  EXPECT_LT(e2, e1);
  EXPECT_LT(e4, e2);
  // Observed order log2(e1/e2) and log2(e2/e4) near 2.
  EXPECT_GT(std::log2(e1 / e2), 1.6) << e1 << " " << e2 << " " << e4;
  EXPECT_GT(std::log2(e2 / e4), 1.6) << e1 << " " << e2 << " " << e4;
}

TEST(Refinement, RichardsonRecoversTheLimitOfASecondOrderSequence) {
  // G(h) = 10 + 0.3·h² at h = 1, 1/2, 1/4.
  RefinementStudy s;
  extrapolate(s, 10.3, 10.075, 10.01875);
  ASSERT_TRUE(s.extrapolated);
  EXPECT_NEAR(s.observed_order, 2.0, 1e-9);
  EXPECT_NEAR(s.extrapolated_flow, 10.0, 1e-9);
  EXPECT_NEAR(s.error_estimate, 1.25 * 0.01875, 1e-9);
  // Changes that do not shrink, or change sign, give no extrapolation.
  extrapolate(s, 10.0, 10.1, 10.3);
  EXPECT_FALSE(s.extrapolated);
  extrapolate(s, 10.0, 10.1, 10.05);
  EXPECT_FALSE(s.extrapolated);
}

Model t_junction() {
  Model a;
  set_test_materials(a.st);
  test::build_t_junction(a.st, a.form);
  prepare(a, "4.0");
  return a;
}

TEST(RefinementStudy, StopsAtTheStepThatChangesTheFlowLessThanTheToleranceInTheAsymptoticRange) {
  Model a = t_junction();
  RefinementOptions o;
  o.tolerance = 0.01;
  std::vector<int> told;
  const RefinementStudy s = run_refinement_study(a.st, o, [&](int r, int) { told.push_back(r); });
  ASSERT_GE(s.steps.size(), 2u);
  EXPECT_TRUE(s.reached_tolerance) << s.stop_reason;
  EXPECT_LT(s.steps.back().change, 0.01);
  EXPECT_TRUE(flows_asymptotic(s)) << "stopped outside the asymptotic range";
  // No earlier step met both the doubling criterion and the order's.
  for (size_t k = 1; k + 1 < s.steps.size(); ++k) {
    RefinementStudy upto;
    upto.steps.assign(s.steps.begin(), s.steps.begin() + static_cast<long>(k) + 1);
    EXPECT_FALSE(s.steps[k].change < 0.01 && flows_asymptotic(upto)) << "stopped late at step " << k;
  }
  for (size_t k = 0; k < s.steps.size(); ++k) {
    EXPECT_EQ(s.steps[k].refine, 1 << k);
    EXPECT_EQ(told[k], 1 << k);
  }
  // The state holds the last step.
  EXPECT_EQ(a.st.refine, s.steps.back().refine);
  EXPECT_DOUBLE_EQ(a.st.indicators.balance64[4][0], s.steps.back().flow);
}

TEST(RefinementStudy, StopsAtTheRefinementLimitWithItsReason) {
  Model a = t_junction();
  RefinementOptions o;
  o.tolerance = 1e-12;  // never reached
  o.max_refine = 4;
  const RefinementStudy s = run_refinement_study(a.st, o);
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_FALSE(s.reached_tolerance);
  EXPECT_NE(s.stop_reason.find("largest refinement factor"), std::string::npos) << s.stop_reason;
  EXPECT_EQ(a.st.refine, 4);
  // The flow of the T-junction converges from one side: three steps give an
  // extrapolation whose estimate bounds the last change.
  if (s.extrapolated) {
    EXPECT_LE(s.error_estimate, std::fabs(s.steps[2].flow - s.steps[1].flow) * 2.0);
  }
}

TEST(RefinementStudy, StopsBeforeAMeshBeyondTheNodeLimit) {
  Model a = t_junction();
  RefinementOptions o;
  o.tolerance = 1e-12;
  o.max_nodes = 1;  // the first mesh already has more than a quarter of it
  const RefinementStudy s = run_refinement_study(a.st, o);
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_NE(s.stop_reason.find("nodes"), std::string::npos) << s.stop_reason;
}

TEST(Refinement, FactorBelowOneOrBeyondTheCountsIsRefusedBeforeAnythingChanges) {
  Model a = t_junction();
  runQZ2D(a.st);
  ASSERT_TRUE(a.st.solution.converged);
  const std::vector<float> tem = a.st.solution.tem.vec();
  for (int r : {0, -2, 1 << 30}) {
    SCOPED_TRACE(r);
    a.st.refine = r;
    try {
      runQZ2D(a.st);
      ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
      EXPECT_NE(std::string(e.what()).find("細分割係数"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.st.solution.tem.vec(), tem);
    EXPECT_TRUE(a.st.solution.converged);
  }
}

}  // namespace
}  // namespace qz1
