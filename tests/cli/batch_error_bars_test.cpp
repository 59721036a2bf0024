// The error bars through the batch command: the JSON member, the text block,
// the CSV columns, the condensation check's bars, the options and their
// refusals, and --refine auto on a model that converges too slowly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

TEST(BatchErrorBars, EveryFigureHasItsBarInTheJson) {
  const JsonValue j = run_json({example("t_junction.qz1"), "--error-bars-budget", "60000"});
  const JsonValue& m = j["mesh_converged"];
  ASSERT_FALSE(m.is_null());
  const JsonValue& steps = m["steps"];
  ASSERT_GE(steps.size(), 3u);
  // The first step is the calculation reported above; each next one doubles r.
  EXPECT_DOUBLE_EQ(steps[0]["flow"].number(), j["heat_balance"]["total"]["gain"].number());
  EXPECT_EQ(steps[0]["nnode"].number(), j["mesh"]["nnode"].number());
  for (size_t k = 1; k < steps.size(); ++k) {
    EXPECT_EQ(steps[k]["refine"].number(), 2 * steps[k - 1]["refine"].number());
    EXPECT_LE(steps[k]["nnode"].number(), 60000);
  }
  EXPECT_DOUBLE_EQ(m["k_eff"]["steps"][0].number(), j["k_eff"].number());
  for (const char* f : {"k_eff", "beta_l", "l2d", "theta_si_min", "f_rsi"}) {
    SCOPED_TRACE(f);
    ASSERT_FALSE(m[f].is_null());
    EXPECT_GE(m[f]["uncertainty"].number(), 0.0);
    EXPECT_EQ(m[f]["steps"].size(), steps.size());
  }
  // β of a model longer than 1 m does not exist, and has no bar.
  EXPECT_TRUE(j["beta"].is_null());
  EXPECT_TRUE(m["beta"].is_null());
  // θsi,min and fRsi are one figure in two units.
  const double dt = j["t_in"].number() - j["t_out"].number();
  EXPECT_NEAR(m["theta_si_min"]["value"].number(), j["t_out"].number() + dt * m["f_rsi"]["value"].number(), 1e-9);
  EXPECT_NEAR(m["theta_si_min"]["uncertainty"].number(), dt * m["f_rsi"]["uncertainty"].number(), 1e-9);
  for (const char* c : {"method", "internal", "external", "overall_internal"}) {
    SCOPED_TRACE(c);
    const JsonValue& p = m["psi"][c];
    const double upper = p["value"].number() + p["uncertainty"].number();
    const double declared = p["declared"].number();
    EXPECT_GE(declared, upper - 1e-12);
    EXPECT_LT(declared, upper + 0.01);
    EXPECT_NEAR(declared * 100, std::round(declared * 100), 1e-9);
    // The converged ψ differs from the described mesh's by the same amount
    // as L2D: the flanking U-values do not depend on the mesh.
    EXPECT_NEAR(j["psi"][c]["psi"].number() - p["value"].number(), j["l2d"].number() - m["l2d"]["value"].number(),
                1e-9);
  }
}

TEST(BatchErrorBars, TextCsvAndTheirAbsence) {
  TempDir dir;
  const std::string csv = dir.file("t.csv");
  const BatchOutput on = run_batch({example("corner.qz1"), "--csv", csv});
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_NE(on.out.find("error bars (grid-convergence index"), std::string::npos);
  EXPECT_NE(on.out.find("ψ method"), std::string::npos);
  const BatchOutput off = run_batch({example("corner.qz1"), "--no-error-bars", "--csv", csv});
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.out.find("error bars (grid-convergence"), std::string::npos);
  const JsonValue j = run_json({example("corner.qz1"), "--no-error-bars"});
  EXPECT_TRUE(j["mesh_converged"].is_null());

  // The header names the columns; the first row has them, the second leaves
  // them empty.
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(read_bytes(csv))) rows.push_back(fields_of(line));
  ASSERT_EQ(rows.size(), 3u);
  auto column = [&](const std::string& name) {
    for (size_t k = 0; k < rows[0].size(); ++k)
      if (rows[0][k] == name) return k;
    ADD_FAILURE() << "no column " << name;
    return size_t{0};
  };
  for (const char* name : {"k_eff_converged", "psi_method_declared", "f_rsi_uncertainty", "error_bars_steps"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rows[1][column(name)].empty());
    EXPECT_TRUE(rows[2][column(name)].empty());
  }
}

TEST(BatchErrorBars, TheCondensationCheckHasItsOwnBars) {
  const JsonValue j = run_json({example("t_junction.qz1"), "--condensation", "--error-bars-budget", "60000"});
  const JsonValue& c = j["condensation"];
  const JsonValue& m = c["check"]["mesh_converged"];
  ASSERT_FALSE(m.is_null());
  // Its first step is the check's own calculation.
  EXPECT_DOUBLE_EQ(m["theta_si_min"]["steps"][0].number(), c["check"]["coldest_point"]["theta_si_min"].number());
  EXPECT_GE(m["steps"].size(), 3u);
  EXPECT_FALSE(c["verdict_mesh_converged"].is_null());
  EXPECT_FALSE(c["verdict_within_bar"].is_null());
}

struct BadBudget {
  const char* name;
  const char* value;
};

class BatchErrorBarsBudget : public ::testing::TestWithParam<BadBudget> {};

TEST_P(BatchErrorBarsBudget, IsRefusedWithItsName) {
  const BatchOutput r = run_batch({example("plain_wall.qz1"), "--error-bars-budget", GetParam().value});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--error-bars-budget"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().value), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Values, BatchErrorBarsBudget,
                         ::testing::Values(BadBudget{"text", "abc"}, BadBudget{"zero", "0"},
                                           BadBudget{"negative", "-5"}, BadBudget{"fraction", "1.5"},
                                           BadBudget{"trailing", "100x"}),
                         [](const ::testing::TestParamInfo<BadBudget>& i) { return std::string(i.param.name); });

// Two aluminium cells that touch only at a corner: the flow keeps falling as
// the mesh is refined, with an order that drifts down. --refine auto must not
// claim the mesh criterion where the orders disagree, and the bars call the
// flow not converged.
TEST(BatchErrorBars, APointContactIsNotCalledConverged) {
  TempDir dir;
  ModelFileContent c;
  c.widths = {0.05, 0.05};
  c.heights = {0.05, 0.05};
  c.rows = {"ZXXZ", "Z42Z", "Z24Z", "ZVVZ"};
  c.pitch = 0.1;
  const std::string path = dir.file("contact.qz1");
  write_file(path, model_file_bytes(c));
  const JsonValue j = run_json({path, "--error-bars-budget", "300000"});
  const JsonValue& m = j["mesh_converged"];
  EXPECT_EQ(m["k_eff"]["status"].string(), "not_converged") << m["stop_reason"].string();
  EXPECT_FALSE(m["target_met"].boolean());
}

}  // namespace
}  // namespace qz1::test
