// The validation's closed forms against independent results (symmetry,
// superposition, the temperature series' own derivative) and the verdict on
// its figures: a wrong reference, a refused model and the step limits.
#include "indicators/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qz1 {
namespace {

// ---- the rectangle series ------------------------------------------------------

struct SquareCentre {
  const char* name;
  double side, t_hot, t_cold;
};
// GoogleTest finds this overload by the parameter's type and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const SquareCentre& c, std::ostream* os) {
  *os << c.name;
}

class RectangleSquareCentre : public ::testing::TestWithParam<SquareCentre> {};

// Four squares, each with a different side hot, add up to a square whose
// sides are all hot; by symmetry each contributes the same at the centre, so
// there the temperature is a quarter of the way from cold to hot.
TEST_P(RectangleSquareCentre, IsAQuarterOfTheWayToTheHotSide) {
  // For small_15_minus5 the centre is at -5 + 20 / 4 = 0, for cold_top at 7 - 10 / 4 = 4.5. The
  // tolerance grows with the temperature difference but does not drop below 1e-12.
  const SquareCentre& c = GetParam();
  const double h = c.side / 2;
  EXPECT_NEAR(rectangle_temperature(c.side, c.side, h, h, c.t_hot, c.t_cold), c.t_cold + (c.t_hot - c.t_cold) / 4,
              1e-12 * std::max(1.0, std::fabs(c.t_hot - c.t_cold)));
}

INSTANTIATE_TEST_SUITE_P(Squares, RectangleSquareCentre,
                         ::testing::Values(SquareCentre{"unit_20_0", 1.0, 20.0, 0.0},
                                           SquareCentre{"two_metres_20_0", 2.0, 20.0, 0.0},
                                           SquareCentre{"small_15_minus5", 0.3, 15.0, -5.0},
                                           SquareCentre{"cold_top", 5.0, -3.0, 7.0}),
                         [](const auto& row) { return std::string(row.param.name); });

// A rectangle of width a and height b with a point (x, y) counted from its lower left corner; the
// side y = b is the hot one. The flow tests use only a and b and leave the point at zero.
struct RectanglePoint {
  const char* name;
  double a, b, x, y;
};
void PrintTo(const RectanglePoint& c, std::ostream* os) {
  *os << c.name;
}

class RectangleSuperposition : public ::testing::TestWithParam<RectanglePoint> {};

// Each side hot in turn (the rectangle turned so that the side is on top):
// the four solutions add up to the one with all sides hot, 1 everywhere.
TEST_P(RectangleSuperposition, TheFourSidesHotInTurnAddUpToOne) {
  const RectanglePoint& p = GetParam();
  const double top = rectangle_temperature(p.a, p.b, p.x, p.y, 1.0, 0.0);
  // Half a turn brings the bottom side to the top and takes the point to (a - x, b - y).
  const double bottom = rectangle_temperature(p.a, p.b, p.a - p.x, p.b - p.y, 1.0, 0.0);
  // The side x = 0 on top: width b along y, the height the distance from x = a.
  const double left = rectangle_temperature(p.b, p.a, p.y, p.a - p.x, 1.0, 0.0);
  // The side x = a is on top here, so the height is x itself. For tall_near_corner the four calls
  // see the point 2.9, 0.1, 0.05 and 0.35 from their hot side.
  const double right = rectangle_temperature(p.b, p.a, p.b - p.y, p.x, 1.0, 0.0);
  EXPECT_NEAR(top + bottom + left + right, 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Points, RectangleSuperposition,
                         ::testing::Values(RectanglePoint{"wide_centre", 2.0, 0.5, 1.0, 0.25},
                                           RectanglePoint{"wide_off_centre", 2.0, 0.5, 0.3, 0.4},
                                           RectanglePoint{"tall_near_corner", 0.4, 3.0, 0.05, 0.1},
                                           RectanglePoint{"tall_upper", 0.4, 3.0, 0.2, 2.5},
                                           RectanglePoint{"square_near_side", 1.0, 1.0, 0.02, 0.6}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RectangleTemperature, IsSymmetricAboutTheMiddleAndHoldsItsSides) {
  // The points 0.2 and 1.3 lie equally far from the middle at 0.75.
  EXPECT_NEAR(rectangle_temperature(1.5, 0.7, 0.2, 0.5, 20.0, 0.0),
              rectangle_temperature(1.5, 0.7, 1.3, 0.5, 20.0, 0.0), 1e-12);
  // The comparison is exact on purpose: a point on a side must get that side's temperature itself,
  // not a series sum that merely comes near it.
  EXPECT_EQ(rectangle_temperature(1.5, 0.7, 0.0, 0.3, 20.0, -4.0), -4.0);
  EXPECT_EQ(rectangle_temperature(1.5, 0.7, 1.5, 0.3, 20.0, -4.0), -4.0);
  EXPECT_EQ(rectangle_temperature(1.5, 0.7, 0.9, 0.0, 20.0, -4.0), -4.0);
  EXPECT_EQ(rectangle_temperature(1.5, 0.7, 0.9, 0.7, 20.0, -4.0), 20.0);
  // Just below the hot side the series still comes close to it.
  EXPECT_NEAR(rectangle_temperature(1.0, 1.0, 0.5, 1.0 - 1e-4, 20.0, 0.0), 20.0, 0.01);
}

TEST(RectangleTemperature, RefusesWhatItCannotCompute) {
  struct Bad {
    const char* name;
    double a, b, x, y;
  };
  // Not-a-number needs its own row because every ordered comparison with it is false, so a plain
  // range test would let it through. The last row is 1e-9 below the hot side and is refused, while
  // 1e-4 below is still computed in the test above.
  for (const Bad& c :
       {Bad{"zero_width", 0.0, 1.0, 0.0, 0.5}, Bad{"negative_height", 1.0, -1.0, 0.5, 0.0},
        Bad{"left_of_it", 1.0, 1.0, -0.1, 0.5}, Bad{"above_it", 1.0, 1.0, 0.5, 1.1},
        Bad{"not_a_number", 1.0, 1.0, std::nan(""), 0.5}, Bad{"too_close_to_the_hot_side", 1.0, 1.0, 0.5, 1.0 - 1e-9}})
    EXPECT_THROW(rectangle_temperature(c.a, c.b, c.x, c.y, 20.0, 0.0), std::invalid_argument) << c.name;
  EXPECT_THROW(rectangle_cold_side_flow(1.0, 1.0, 0.0, 20.0, 0.0), std::invalid_argument);
}

class RectangleColdSideFlow : public ::testing::TestWithParam<RectanglePoint> {};

// The flow's series against the temperature series: λ·∫ ∂T/∂y dx along the
// cold side, the derivative by a one-sided difference of second order at a
// small step and the integral by Simpson's rule.
TEST_P(RectangleColdSideFlow, IsTheIntegralOfTheTemperatureGradient) {
  const RectanglePoint& p = GetParam();
  const double lambda = 1.7, t_hot = 12.0, t_cold = -3.0;
  // The step follows the shorter side, so the difference is equally fine in relation to a wide or
  // a tall rectangle: 1e-4 for the square, 5e-5 for the wide one.
  const double h = 1e-4 * std::min(p.a, p.b);
  const int n = 2000;  // Simpson intervals
  double integral = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double x = p.a * i / n;
    const double t1 = rectangle_temperature(p.a, p.b, x, h, t_hot, t_cold);
    const double t2 = rectangle_temperature(p.a, p.b, x, 2 * h, t_hot, t_cold);
    // The cold side's own temperature is the first of the three points, so the formula needs no
    // point outside the rectangle. At both ends of the side all three are t_cold and the gradient
    // comes out as zero.
    const double dtdy = (-3.0 * t_cold + 4.0 * t1 - t2) / (2.0 * h);
    // Simpson's weights run 1, 4, 2, 4, ... 4, 1, which needs an even n. The common factor of a
    // third of the interval is applied after the loop.
    integral += (i == 0 || i == n ? 1.0 : (i % 2 ? 4.0 : 2.0)) * dtdy;
  }
  integral *= p.a / n / 3.0;
  const double q = rectangle_cold_side_flow(p.a, p.b, lambda, t_hot, t_cold);
  // The tolerance is a share of q, so q must be positive; it is, because t_hot lies above t_cold.
  EXPECT_NEAR(q, lambda * integral, 1e-6 * q);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RectangleColdSideFlow,
                         ::testing::Values(RectanglePoint{"square", 1.0, 1.0, 0, 0},
                                           RectanglePoint{"wide", 1.0, 0.5, 0, 0},
                                           RectanglePoint{"tall", 0.5, 1.5, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the layered wall -------------------------------------------------------------

TEST(LayeredWallClosedForm, OneFlowCrossesEveryLayerAndBothSurfaces) {
  const std::vector<WallLayer> layers = {{0.015, 0.21}, {0.12, 0.04}, {0.24, 0.8}};
  const double rsi = 0.13, rse = 0.04, t_in = 21.0, t_out = -7.0;
  // The resistances add up to 0.13 + 0.0714 + 3 + 0.3 + 0.04 = 3.5414, so U is about 0.2824 and
  // the flow over 28 K about 7.906.
  const double u = layered_wall_u(layers, rsi, rse);
  const double q = u * (t_in - t_out);
  const std::vector<double> t = layered_wall_temperatures(layers, rsi, rse, t_in, t_out);
  // Three layers have four faces, listed from the indoor surface to the outdoor one. The flow is
  // recomputed from each temperature step alone, so a wrong face temperature shows up in the step
  // on either side of it.
  ASSERT_EQ(t.size(), layers.size() + 1);
  EXPECT_NEAR((t_in - t.front()) / rsi, q, 1e-12 * q);
  for (size_t i = 0; i < layers.size(); ++i)
    EXPECT_NEAR((t[i] - t[i + 1]) * layers[i].lambda / layers[i].thickness, q, 1e-12 * q) << "layer " << i;
  EXPECT_NEAR((t.back() - t_out) / rse, q, 1e-12 * q);
}

TEST(LayeredWallClosedForm, ASingleLayerWithoutSurfacesConductsLambdaOverD) {
  EXPECT_DOUBLE_EQ(layered_wall_u({{0.25, 0.5}}, 0.0, 0.0), 2.0);
  const std::vector<double> t = layered_wall_temperatures({{0.25, 0.5}}, 0.0, 0.0, 20.0, 0.0);
  EXPECT_DOUBLE_EQ(t.front(), 20.0);
  // An absolute tolerance is used because EXPECT_DOUBLE_EQ allows only a few units in the last
  // place, which leaves no room for rounding next to zero.
  EXPECT_NEAR(t.back(), 0.0, 1e-12);
}

// ---- the verdict -----------------------------------------------------------------

struct Verdict {
  const char* name;
  GciStatus status;
  double value, uncertainty;
  bool passes;
};
void PrintTo(const Verdict& c, std::ostream* os) {
  *os << c.name;
}

class JudgeCheck : public ::testing::TestWithParam<Verdict> {};

// Reference 10, tolerance 0.1: the band value ± uncertainty must lie within
// 9.9 … 10.1.
TEST_P(JudgeCheck, PassesWhenTheBandLiesWithinTheTolerance) {
  const Verdict& v = GetParam();
  CheckResult c;
  // With these limits inside_below spans 9.91 to 9.99 and passes, while uncertainty_reaches_out
  // spans 9.99 to 10.11 and fails although its value alone is within. One step fails even on the
  // reference with a zero band.
  c.check.reference = 10.0;
  c.check.tolerance = 0.1;
  c.estimate.status = v.status;
  c.estimate.value = v.value;
  c.estimate.uncertainty = v.uncertainty;
  judge_check(c);
  EXPECT_EQ(c.passed, v.passes);
  // A reason is given exactly when the check fails, so a passed row must leave it empty.
  EXPECT_EQ(c.reason.empty(), v.passes) << c.reason;
  // The deviation is filled in for failed checks too, as long as there is a finite figure;
  // otherwise it is not-a-number rather than a misleading zero.
  if (v.status != GciStatus::none && std::isfinite(v.value))
    EXPECT_DOUBLE_EQ(c.deviation, v.value - 10.0);
  else
    EXPECT_TRUE(std::isnan(c.deviation));
}

INSTANTIATE_TEST_SUITE_P(
    Bands, JudgeCheck,
    ::testing::Values(Verdict{"on_the_reference", GciStatus::asymptotic, 10.0, 0.01, true},
                      Verdict{"inside_below", GciStatus::asymptotic, 9.95, 0.04, true},
                      Verdict{"deviation_beyond", GciStatus::asymptotic, 10.2, 0.0, false},
                      Verdict{"deviation_beyond_below", GciStatus::asymptotic, 9.85, 0.001, false},
                      Verdict{"uncertainty_reaches_out", GciStatus::asymptotic, 10.05, 0.06, false},
                      Verdict{"wide_bar_on_the_reference", GciStatus::not_converged, 10.0, 0.2, false},
                      Verdict{"spread_within", GciStatus::not_converged, 10.01, 0.02, true},
                      Verdict{"two_steps_within", GciStatus::two_steps, 10.03, 0.05, true},
                      Verdict{"one_step_only", GciStatus::single, 10.0, 0.0, false},
                      Verdict{"no_figure", GciStatus::none, 0.0, 0.0, false},
                      Verdict{"not_a_number", GciStatus::not_converged, std::nan(""), 0.0, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The result refers into the vector passed in. Callers that pass the temporary from
// validation_cases() must copy the case or use it up within the same expression, since the vector
// is gone after that. An unknown id throws, which GoogleTest reports as a failure of the test.
const ValidationCase& find_case(const std::vector<ValidationCase>& cases, const std::string& id) {
  for (const ValidationCase& c : cases)
    if (c.id == id) return c;
  throw std::runtime_error("no case " + id);
}

TEST(ValidationCase, AWrongReferenceFailsItsRowOnly) {
  const std::vector<ValidationCase> cases = validation_cases();
  for (const char* id : {"layered-wall", "iso-2"}) {
    ValidationCase vc = find_case(cases, id);
    const size_t wrong = vc.checks.size() / 2;
    // A correct figure lies within one tolerance of its reference, so moving the reference up by
    // three puts the deviation between -4 and -2 tolerances. That is out of bounds wherever the
    // figure lay before, and it is why the last check of the loop accepts -3 plus or minus one.
    vc.checks[wrong].reference += 3.0 * vc.checks[wrong].tolerance;
    const CaseResult r = run_validation_case(vc);
    EXPECT_FALSE(r.passed()) << id;
    ASSERT_EQ(r.checks.size(), vc.checks.size());
    for (size_t i = 0; i < r.checks.size(); ++i) {
      EXPECT_EQ(r.checks[i].passed, i != wrong) << id << " " << r.checks[i].check.name << ": " << r.checks[i].reason;
      EXPECT_TRUE(std::isfinite(r.checks[i].deviation)) << id << " " << r.checks[i].check.name;
    }
    EXPECT_NEAR(r.checks[wrong].deviation, -3.0 * vc.checks[wrong].tolerance, vc.checks[wrong].tolerance) << id;
  }
}

TEST(ValidationCase, ARefusedModelFailsEveryFigureWithTheReason) {
  ValidationCase vc = find_case(validation_cases(), "layered-wall");
  vc.model.materials.emplace_back('2', "abc");  // a conductivity that is no number
  const CaseResult r = run_validation_case(vc);
  EXPECT_FALSE(r.passed());
  EXPECT_NE(r.failure.find("refused"), std::string::npos) << r.failure;
  EXPECT_TRUE(r.steps.empty());
  // No mesh was calculated, so no row has a figure of its own; each one must fail and repeat the
  // case's failure text.
  for (const CheckResult& c : r.checks) {
    EXPECT_FALSE(c.passed) << c.check.name;
    EXPECT_EQ(c.reason, r.failure);
  }
}

TEST(ValidationCase, StopsAtTheLimitsItIsGiven) {
  const ValidationCase vc = find_case(validation_cases(), "rectangle");
  ValidationOptions two;
  two.max_refine = 2;
  CaseResult r = run_validation_case(vc, two);
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[1].refine, 2);
  EXPECT_NE(r.stop_reason.find("r = 2"), std::string::npos) << r.stop_reason;
  // An observed order of convergence takes three meshes, so stopping after two must show in the
  // status of every figure.
  for (const CheckResult& c : r.checks) EXPECT_EQ(c.estimate.status, GciStatus::two_steps) << c.check.name;

  ValidationOptions small_mesh;
  small_mesh.max_nodes = 3000;  // r = 1 has some 350 nodes, r = 2 some 1300
  r = run_validation_case(vc, small_mesh);
  ASSERT_EQ(r.steps.size(), 2u);
  // Doubling the refinement gives about four times the nodes. From some 1300 the next mesh would
  // have about 5200, beyond the 3000 allowed, so the study has to stop after two steps.
  EXPECT_GT(static_cast<int64_t>(r.steps.back().nodes) * 4, small_mesh.max_nodes);
  EXPECT_NE(r.stop_reason.find("3000 nodes"), std::string::npos) << r.stop_reason;
}

TEST(ValidationCase, ComparesTheCalculationWithTheClosedForms) {
  // The rectangle: every figure within its tolerance, and the converged
  // figures well inside the coarse mesh's error (the extrapolation helps).
  const CaseResult r = run_validation_case(find_case(validation_cases(), "rectangle"));
  EXPECT_TRUE(r.passed()) << r.stop_reason;
  for (const CheckResult& c : r.checks) {
    EXPECT_TRUE(c.passed) << c.check.name << ": " << c.reason;
    ASSERT_FALSE(c.values.empty());
    // The first value is that of the coarsest mesh. A tenth of the tolerance is added for figures
    // that the coarse mesh already hits almost exactly, where the extrapolation has nothing left
    // to gain.
    EXPECT_LT(std::fabs(c.deviation), std::fabs(c.values.front() - c.check.reference) + c.check.tolerance / 10)
        << c.check.name;
  }
  EXPECT_GE(r.steps.size(), 4u);
}

}  // namespace
}  // namespace qz1
