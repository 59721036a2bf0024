// The solver choice through the batch command: --solver auto|iccg|hypre, the
// solver that ran in the JSON and text output, and the refusal of other
// names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"

namespace qz1::test {
namespace {

// One case: the choice and refinement factor passed on the command line, and the solver the JSON
// must then report as used. The factor is text because it goes straight into the arguments.
struct SolverRun {
  const char* name;
  const char* model;
  const char* choice;
  const char* refine;
  const char* used;
};

class BatchSolver : public ::testing::TestWithParam<SolverRun> {};

// Every road gives the indicators of the ICCG road within the ICCG's own
// float accuracy, and says which solver ran.
TEST_P(BatchSolver, RunsTheChosenSolverWithTheSameIndicators) {
  const SolverRun& c = GetParam();
  // The reference run uses the same model and factor, so the solver choice is the only difference
  // between the two.
  const JsonValue iccg = run_json({example(c.model), "--solver", "iccg", "--refine", c.refine});
  const JsonValue j = run_json({example(c.model), "--solver", c.choice, "--refine", c.refine});
  EXPECT_EQ(j["solver"]["choice"].string(), c.choice);
  EXPECT_EQ(j["solver"]["used"].string(), c.used);
  EXPECT_EQ(iccg["solver"]["used"].string(), "iccg");
  EXPECT_TRUE(j["converged"].boolean());
  // The tolerance is relative: a value of 0.5 may differ by 1e-5.
  for (const char* key : {"k_eff", "l2d"})
    EXPECT_NEAR(j[key].number(), iccg[key].number(), 2e-5 * std::fabs(iccg[key].number())) << key;
  // KA must match exactly, unlike the indicators above, because it does not come from the solved
  // temperature field.
  EXPECT_EQ(j["ka"].number(), iccg["ka"].number());
  // Equal node counts show that the solver choice left the mesh alone, so the comparison is
  // between like calculations.
  EXPECT_EQ(j["mesh"]["nnode"].number(), iccg["mesh"]["nnode"].number());
  EXPECT_TRUE(j["verification"]["passed"].boolean());
  EXPECT_LE(j["verification"]["balance_gap"].number(), 1e-4);
}

// The two auto cases pin both outcomes of the automatic choice: ICCG for the corner at factor 1,
// hypre for the junction at factor 2. The other two force hypre, once on an unrefined mesh and
// once at factor 3.
INSTANTIATE_TEST_SUITE_P(Roads, BatchSolver,
                         ::testing::Values(SolverRun{"auto_small_is_iccg", "corner.qz1", "auto", "1", "iccg"},
                                           SolverRun{"auto_refined_is_hypre", "t_junction.qz1", "auto", "2", "hypre"},
                                           SolverRun{"hypre_small", "plain_wall.qz1", "hypre", "1", "hypre"},
                                           SolverRun{"hypre_refined", "corner.qz1", "hypre", "3", "hypre"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The second run gives no --solver, so it also checks that the default on this small model ends up
// with ICCG. The hypre log line must be absent there, not merely joined by the ICCG one.
TEST(BatchSolver, TextOutputNamesTheSolver) {
  const BatchOutput a = run_batch({example("corner.qz1"), "--solver", "hypre"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("(BoomerAMG-preconditioned CG, hypre)"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("解法：BoomerAMG-CG（hypre、64ビット）"), std::string::npos) << "the log names the solver";
  const BatchOutput b = run_batch({example("corner.qz1")});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("iterations (ICCG)"), std::string::npos) << b.out;
  EXPECT_EQ(b.out.find("解法：BoomerAMG"), std::string::npos) << "the ICCG road's log is as it was";
}

// Names must match exactly, including case, so "HYPRE" is refused although "hypre" is valid.
// Status 2 with empty stdout marks a rejected command line, as opposed to the status 1 of a
// calculation that fails.
TEST(BatchSolver, UnknownSolverIsRefused) {
  for (const char* bad : {"amg", "", "HYPRE", "cholmod"}) {
    const BatchOutput r = run_batch({example("corner.qz1"), "--solver", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is not one of auto, iccg, hypre"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qz1::test
