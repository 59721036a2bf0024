// Mesh refinement through the batch command: --refine R and --refine
// auto[:TOL], the steps and criteria in the JSON, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"

namespace qz1::test {
namespace {

TEST(BatchRefine, DefaultIsTheSubdividedMeshWithTheBalanceCriterion) {
  const JsonValue j = run_json({example("t_junction.qz1")});
  const JsonValue& ref = j["refinement"];
  EXPECT_EQ(ref["mode"].string(), "fixed");
  EXPECT_EQ(ref["refine"].number(), 1);
  ASSERT_EQ(ref["steps"].size(), 1u);
  EXPECT_EQ(ref["steps"][0]["nnode"].number(), j["mesh"]["nnode"].number());
  EXPECT_DOUBLE_EQ(ref["steps"][0]["flow"].number(), j["heat_balance"]["total"]["gain"].number());
  const double gain = j["heat_balance"]["total"]["gain"].number();
  const double loss = j["heat_balance"]["total"]["loss"].number();
  // The JSON gives gain and loss as floats: their sum carries their rounding.
  EXPECT_NEAR(ref["balance_error"].number(), std::fabs(gain + loss) / gain, 2e-7);
  EXPECT_TRUE(ref["criteria"]["balance"].boolean());
  EXPECT_TRUE(ref["criteria"]["mesh"].is_null()) << "one mesh cannot show the mesh criterion";
}

TEST(BatchRefine, FixedFactorRefinesTheMeshAndTheIndicatorsFollowIt) {
  const JsonValue one = run_json({example("t_junction.qz1")});
  const JsonValue two = run_json({example("t_junction.qz1"), "--refine", "2"});
  EXPECT_EQ(two["refinement"]["refine"].number(), 2);
  EXPECT_EQ(two["mesh"]["cnx"].number(), 2 * one["mesh"]["cnx"].number());
  EXPECT_EQ(two["mesh"]["cny"].number(), 2 * one["mesh"]["cny"].number());
  // K, βl and ψ come from the refined calculation: the finer mesh takes the
  // junction's flow down by some 0.7 %.
  const double g1 = one["heat_balance"]["total"]["gain"].number();
  const double g2 = two["heat_balance"]["total"]["gain"].number();
  EXPECT_LT(g2, g1);
  EXPECT_GT(g2, 0.98 * g1);
  EXPECT_NEAR(two["l2d"].number(), g2 / 20.0, 1e-6);
  EXPECT_LT(two["k_eff"].number(), one["k_eff"].number());
  EXPECT_EQ(two["ka"].number(), one["ka"].number()) << "KA does not depend on the mesh";
}

TEST(BatchRefine, AutomaticStudyStopsAtTheToleranceAndRepeatsTheFixedSteps) {
  const JsonValue a = run_json({example("t_junction.qz1"), "--refine", "auto:0.003"});
  const JsonValue& ref = a["refinement"];
  EXPECT_EQ(ref["mode"].string(), "auto");
  EXPECT_DOUBLE_EQ(ref["tolerance"].number(), 0.003);
  EXPECT_TRUE(ref["reached_tolerance"].boolean()) << ref["stop_reason"].string();
  const JsonValue& steps = ref["steps"];
  ASSERT_GE(steps.size(), 3u);
  for (size_t k = 0; k < steps.size(); ++k) EXPECT_EQ(steps[k]["refine"].number(), 1 << k);
  EXPECT_LT(steps[steps.size() - 1]["change"].number(), 0.003);
  EXPECT_GE(steps[steps.size() - 2]["change"].number(), 0.003);
  EXPECT_EQ(ref["refine"].number(), steps[steps.size() - 1]["refine"].number());
  EXPECT_TRUE(ref["criteria"]["mesh"].boolean());
  // A step is the same calculation as the fixed factor.
  const JsonValue two = run_json({example("t_junction.qz1"), "--refine", "2"});
  EXPECT_DOUBLE_EQ(steps[1]["flow"].number(), two["heat_balance"]["total"]["gain"].number());
  // Three steps converging from one side give an extrapolation beyond the last.
  ASSERT_FALSE(ref["extrapolated_flow"].is_null());
  const double last = steps[steps.size() - 1]["flow"].number();
  EXPECT_LT(ref["extrapolated_flow"].number(), last);
  EXPECT_GT(ref["observed_order"].number(), 1.0);
  EXPECT_NEAR(ref["error_estimate"].number(), 1.25 * (last - ref["extrapolated_flow"].number()), 1e-5);
}

struct BadRefine {
  const char* name;
  const char* value;
  const char* message;
};

class BatchRefineOption : public ::testing::TestWithParam<BadRefine> {};

TEST_P(BatchRefineOption, IsRefusedWithItsMessage) {
  const BatchOutput r = run_batch({example("corner.qz1"), "--refine", GetParam().value});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchRefineOption,
                         ::testing::Values(BadRefine{"zero", "0", "must be 1 or more"},
                                           BadRefine{"negative", "-2", "must be 1 or more"},
                                           BadRefine{"text", "fine", "neither a whole number"},
                                           BadRefine{"fraction", "1.5", "neither a whole number"},
                                           BadRefine{"tolerance_zero", "auto:0", "between 0 and 1"},
                                           BadRefine{"tolerance_one", "auto:1", "between 0 and 1"},
                                           BadRefine{"tolerance_text", "auto:x", "must be a number"}),
                         [](const auto& row) { return std::string(row.param.name); });

// A factor whose mesh the node numbering cannot hold is refused with the
// calculation's message and status 1, nothing half done.
TEST(BatchRefine, FactorBeyondTheNodeNumberingIsRefusedClearly) {
  const BatchOutput r = run_batch({example("corner.qz1"), "--refine", "100000000"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("細分割係数"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qz1::test
