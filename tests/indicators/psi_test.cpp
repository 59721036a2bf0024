#include "indicators/psi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

using test::build_corner;
using test::build_layered_wall;
using test::build_model;
using test::build_t_junction;
using test::set_test_materials;

// One-dimensional U-values with the test materials (V 0.11, X 0.04):
// 0.2 m of material 1 (λ 1.6) and of material 3 (λ 1.5).
const double kU1 = 1.0 / (0.11 + 0.2 / 1.6 + 0.04);
const double kU3 = 1.0 / (0.11 + 0.2 / 1.5 + 0.04);

struct Calculated {
  ModelState st;
  MainFormState form;
};

// The road of the main window: check, average transmittance, calculation.
void calculate(Calculated& c, const char* pitch, const char* model_type = "1", const char* rep = "1") {
  model_check(c.st, c.form);
  c.form.Edit3 = pitch;
  c.form.Edit4 = rep;
  c.form.Edit5 = model_type;
  average_transmittance_step(c.st, c.form);
  runQZ2D(c.st);
  ASSERT_TRUE(c.st.solution.converged);
}

double psi_of(const PsiResult& r, LengthConvention c) {
  return r.at(c).psi;
}

std::vector<double> lengths_of(const PsiResult& r, LengthConvention c) {
  std::vector<double> out;
  for (const PsiElement& e : r.at(c).elements) out.push_back(e.length);
  return out;
}

void expect_lengths(const PsiResult& r, LengthConvention c, std::vector<double> expected) {
  SCOPED_TRACE(convention_key(c));
  const std::vector<double> got = lengths_of(r, c);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-6) << "element " << k;
}

constexpr LengthConvention kAll[] = {LengthConvention::method, LengthConvention::internal, LengthConvention::external,
                                     LengthConvention::overall_internal};

// A homogeneous layered wall is one-dimensional: its coupling coefficient is
// U times its length, and ψ vanishes in every convention.
TEST(Psi, HomogeneousPlainWallHasNoLinearTransmittanceInAnyConvention) {
  Calculated c;
  set_test_materials(c.st);
  build_layered_wall(c.st, c.form, {0.0125, 0.1, 0.15}, {'7', '9', '1'}, 3, 0.3);
  calculate(c, "1.0");
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  const double u = 1.0 / (0.11 + 0.0125 / 0.22 + 0.1 / 0.036 + 0.15 / 1.6 + 0.04);
  EXPECT_NEAR(r.l2d, u * 0.9, 1e-4 * u * 0.9);
  for (LengthConvention conv : kAll) {
    SCOPED_TRACE(convention_key(conv));
    expect_lengths(r, conv, {0.9});
    EXPECT_NEAR(r.at(conv).elements[0].u, u, 1e-6);
    EXPECT_NEAR(psi_of(r, conv), 0.0, 1e-4 * r.l2d);
  }
}

// KA charges the model's wall parts, K the calculated heat flow, both over one
// pitch: (K − KA)·pitch is the model's ψ times the number of models in the
// pitch, for a plain wall of any model type and a junction of model type 1.
struct MethodCase {
  const char* name;
  int kind;  // 0 plain wall with a stud, 1 T-junction, 2 corner
  const char* pitch;
  const char* model_type;
};

class PsiMethod : public ::testing::TestWithParam<MethodCase> {};

TEST_P(PsiMethod, TimesModelTypeEqualsKMinusKaTimesPitch) {
  const MethodCase& m = GetParam();
  Calculated c;
  set_test_materials(c.st);
  if (m.kind == 0)
    build_model(c.st, c.form, {0.2, 0.05, 0.2}, {0.1, 0.1},
                {"ZXXXZ", "Z222Z", "Z9D9Z", "ZVVVZ"});  // a conductive stud through insulation
  else if (m.kind == 1)
    build_t_junction(c.st, c.form);
  else
    build_corner(c.st, c.form);
  calculate(c, m.pitch, m.model_type);
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  const double n = c.st.input.model_type;
  const double expected = (static_cast<double>(c.st.indicators.k_eff) - c.st.checked.ka) * c.st.input.pitch;
  EXPECT_NEAR(psi_of(r, LengthConvention::method) * n, expected, 2e-5 * r.l2d * n);
  if (m.kind == 0) {
    // The method's ψ is what the flow adds to the parallel paths; the
    // dimension conventions measure the stud against the undisturbed wall of
    // the representative section (column 1: 0.1 m of λ 0.036 and of λ 0.8).
    const double u_insulated = 1.0 / (0.11 + 0.1 / 0.036 + 0.1 / 0.8 + 0.04);
    EXPECT_GT(psi_of(r, LengthConvention::method), 0.0) << "a stud is a thermal bridge";
    for (LengthConvention conv :
         {LengthConvention::internal, LengthConvention::external, LengthConvention::overall_internal}) {
      SCOPED_TRACE(convention_key(conv));
      expect_lengths(r, conv, {0.45});
      EXPECT_NEAR(r.at(conv).elements[0].u, u_insulated, 1e-5);
      EXPECT_NEAR(psi_of(r, conv), r.l2d - u_insulated * 0.45, 1e-6);
      EXPECT_GT(psi_of(r, conv), psi_of(r, LengthConvention::method));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, PsiMethod,
                         ::testing::Values(MethodCase{"plain_wall_type_1", 0, "0.5", "1"},
                                           MethodCase{"plain_wall_type_3", 0, "1.5", "3"},
                                           MethodCase{"t_junction", 1, "4.0", "1"},
                                           MethodCase{"corner", 2, "3.0", "1"}),
                         [](const auto& row) { return std::string(row.param.name); });

// T-junction with the attached element standing in the indoor air (a floor or
// an inner wall): the internal dimensions stop at the element, the external
// and overall internal ones run through it.
TEST(Psi, TJunctionLengthsAndTheRelationBetweenConventions) {
  Calculated c;
  set_test_materials(c.st);
  build_t_junction(c.st, c.form);  // 1.0, 0.5 | 0.2 | 0.5, 1.0 m
  calculate(c, "4.0");
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  EXPECT_EQ(r.side, JunctionSide::outdoor);
  EXPECT_NEAR(r.zone[0], 0.2, 1e-6);
  expect_lengths(r, LengthConvention::method, {1.6, 1.6});
  expect_lengths(r, LengthConvention::internal, {1.5, 1.5});
  expect_lengths(r, LengthConvention::external, {1.6, 1.6});
  expect_lengths(r, LengthConvention::overall_internal, {1.6, 1.6});
  const PsiConvention& e = r.at(LengthConvention::external);
  EXPECT_NEAR(e.elements[0].u, kU1, 1e-5);
  EXPECT_NEAR(e.elements[1].u, kU3, 1e-5);
  // ψi − ψe = U_left · d/2 + U_right · d/2, with d the element's width.
  EXPECT_NEAR(psi_of(r, LengthConvention::internal) - psi_of(r, LengthConvention::external), (kU1 + kU3) * 0.1, 1e-5);
  EXPECT_NEAR(psi_of(r, LengthConvention::overall_internal), psi_of(r, LengthConvention::external), 1e-12);
}

// The same junction turned over: the element stands outdoors (a balcony slab
// through the wall). It is outside the envelope, so every convention runs
// the wall through it.
TEST(Psi, ElementStandingOutdoorsKeepsTheFullLengthInEveryConvention) {
  Calculated c;
  set_test_materials(c.st);
  build_model(c.st, c.form, {1.0, 0.5, 0.2, 0.5, 1.0}, {0.2, 0.5}, {"ZVVVVVZ", "Z11133Z", "ZXX2XXZ", "ZXXZXXZ"});
  calculate(c, "4.0");
  ASSERT_EQ(c.st.checked.wall_type, 2);
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  EXPECT_EQ(r.side, JunctionSide::indoor);
  for (LengthConvention conv : kAll) expect_lengths(r, conv, {1.6, 1.6});
}

// Corners: the walls are 0.2 m thick; the horizontal wall (material 1) and the
// vertical wall (material 3) run 1.0 m past the corner zone. Outside an
// external corner the walls' outdoor surfaces are longer than their indoor
// ones by the other wall's thickness; a re-entrant corner the other way round.
struct CornerCase {
  const char* name;
  std::vector<std::string> rows;
  JunctionSide side;
  double internal;  // length of each wall along its indoor surface
  double external;  // and along its outdoor surface
};

class PsiCorner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(PsiCorner, LengthsAndTheGeometricRelation) {
  const CornerCase& k = GetParam();
  Calculated c;
  set_test_materials(c.st);
  build_model(c.st, c.form, {0.3, 0.2, 0.5, 0.5}, {0.2, 0.5, 0.5}, k.rows);
  calculate(c, "3.0");
  ASSERT_EQ(c.st.checked.wall_type, 3);
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  EXPECT_EQ(r.side, k.side);
  expect_lengths(r, LengthConvention::method, {1.1, 1.1});
  expect_lengths(r, LengthConvention::internal, {k.internal, k.internal});
  expect_lengths(r, LengthConvention::external, {k.external, k.external});
  expect_lengths(r, LengthConvention::overall_internal, {k.internal, k.internal});
  const PsiConvention& m = r.at(LengthConvention::method);
  EXPECT_NEAR(m.elements[0].u, kU1, 1e-5);  // horizontal wall
  EXPECT_NEAR(m.elements[1].u, kU3, 1e-5);  // vertical wall
  // ψi − ψe = U1·d2 + U2·d1 at an external corner, its negative at a
  // re-entrant one.
  const double sign = k.side == JunctionSide::outdoor ? 1.0 : -1.0;
  EXPECT_NEAR(psi_of(r, LengthConvention::internal) - psi_of(r, LengthConvention::external),
              sign * (kU1 * 0.2 + kU3 * 0.2), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, PsiCorner,
    ::testing::Values(
        CornerCase{"external", {"ZXXXXZ", "XX111Z", "XX3VVZ", "XX3VVZ", "ZXZVVZ"}, JunctionSide::outdoor, 1.0, 1.2},
        CornerCase{"re_entrant", {"ZVVVVZ", "VV111Z", "VV3XXZ", "VV3XXZ", "ZVZXXZ"}, JunctionSide::indoor, 1.2, 1.0}),
    [](const auto& row) { return std::string(row.param.name); });

// The examples worked by hand from their heat balance (L2D = G / 20 K) and the
// wall's U-value of 0.8287 W/(m²K): the T-junction's walls are 0.975 m long to
// the middle of the 150 mm slab; the corner's walls are 0.2075 m thick and
// reach 1.0 m past the inner corner.
struct ExampleCase {
  const char* name;
  const char* file;
  double l2d;
  double psi[kLengthConventionCount];  // method, internal, external, overall internal
};

class PsiExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(PsiExample, MatchesTheHandCalculation) {
  const ExampleCase& e = GetParam();
  Calculated c;
  open_model_file(c.st, c.form, std::string(QZ1_EXAMPLES_DIR) + "/" + e.file);
  model_check(c.st, c.form);
  average_transmittance_step(c.st, c.form);
  runQZ2D(c.st);
  ASSERT_TRUE(c.st.solution.converged);
  const PsiResult r = compute_psi(c.st);
  ASSERT_TRUE(r.available) << r.reason;
  EXPECT_NEAR(r.l2d, e.l2d, 5e-4);
  for (LengthConvention conv : kAll) {
    SCOPED_TRACE(convention_key(conv));
    EXPECT_NEAR(psi_of(r, conv), e.psi[static_cast<int>(conv)], 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, PsiExample,
                         ::testing::Values(
                             // 2.3615 − 0.8287 × 1.95; internally 2.3615 − 0.8287 × 1.80
                             ExampleCase{"t_junction", "t_junction.qz1", 2.3615, {0.7455, 0.8698, 0.7455, 0.7455}},
                             // 1.69285 − 0.8287 × 2 × (1.0 + 0.10375 | 1.0 | 1.2075)
                             ExampleCase{"corner", "corner.qz1", 1.69285, {-0.1365, 0.0354, -0.3085, 0.0354}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Psi, NotAvailableWithoutAConvergedCalculation) {
  Calculated c;
  set_test_materials(c.st);
  build_t_junction(c.st, c.form);
  model_check(c.st, c.form);
  EXPECT_FALSE(compute_psi(c.st).available);
  calculate(c, "4.0");
  c.st.solution.converged = false;  // as after a calculation that failed
  const PsiResult r = compute_psi(c.st);
  EXPECT_FALSE(r.available);
  EXPECT_FALSE(r.reason.empty());
}

}  // namespace
}  // namespace qz1
