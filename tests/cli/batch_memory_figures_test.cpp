// Memory: a condensation check refused for memory leaves the calculation's
// results, and the refusal of any mesh gives figures that are true.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "model/errors.h"
#include "model/model_state.h"
#include "solver/mesh.h"
#include "solver/mesh_budget.h"

namespace qz1::test {
namespace {

// ---- a check refused for memory --------------------------------------------------

// Under a memory limit that the calculation fits and its check, with the
// calculation's arrays still held, does not: the energy results stand, the
// check is reported failed with the reason (status 3).
TEST(CondensationCheck, RefusedForMemoryKeepsTheEnergyResults) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
#endif
  // The window of limits in which the calculation fits and its check does
  // not depends on the size of the process (its libraries, its threads): the
  // limit rises in steps until the run gets past the calculation.
  BatchOutput r;
  RunSetup setup;
  for (setup.memory_limit_kib = 200000; setup.memory_limit_kib <= 800000; setup.memory_limit_kib += 15000) {
    r = run_batch({example("t_junction.qz1"), "--refine", "16", "--no-error-bars", "--condensation", "--json"}, setup);
    if (r.status == 0 || r.status == 3) break;  // below: the calculation itself was refused
  }
  ASSERT_EQ(r.status, 3) << "at " << setup.memory_limit_kib << " KiB: " << r.err;
  EXPECT_NE(r.err.find("qz1-batch: error (condensation check): 計算失敗！ 計算メッシュが大きすぎるため計算できません"),
            std::string::npos)
      << r.err;
  const JsonValue j = parse_json(r.out);
  EXPECT_TRUE(j["converged"].boolean());
  EXPECT_GT(j["k_eff"].number(), 0.0);
  EXPECT_FALSE(j["condensation"]["check"]["converged"].boolean());
  EXPECT_NE(j["condensation"]["check"]["failure"].string().find("計算メッシュが大きすぎる"), std::string::npos);
  EXPECT_EQ(j["condensation"]["verdict"].string(), "not_checked");
}

// ---- the refusal's figures ------------------------------------------------------

struct MeshFigureCase {
  const char* name;
  int cnx, cny;
  uint64_t available;    // bytes (0: unknown)
  const char* expected;  // in the message
};
void PrintTo(const MeshFigureCase& c, std::ostream* os) {
  *os << c.name;
}

class MeshRefusalFigures : public ::testing::TestWithParam<MeshFigureCase> {};

// The estimate of any mesh the columns and rows can count, however many
// bytes it would take, is given in a unit that keeps it short and true.
TEST_P(MeshRefusalFigures, StateTheMemoryOfAnyMesh) {
  const MeshFigureCase& c = GetParam();
  const ModelState st;  // no columns or rows to name
  MeshPlan plan;
  plan.cnx = c.cnx;
  plan.cny = c.cny;
  try {
    require_mesh_fits(st, plan, c.available);
    FAIL() << "the mesh was accepted";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Figures, MeshRefusalFigures,
                         ::testing::Values(
                             // 1e18 cells: 3.3e19 bytes of cells alone, beyond 64 bits of bytes
                             // (33 a cell, 220 a node).
                             MeshFigureCase{"billion_squared", 1000000000, 1000000000, 0,
                                            "必要メモリ 約 253.0 EB、要素数の上限 2147483647"},
                             MeshFigureCase{"largest_count", 2147483647, 2147483647, 0, "必要メモリ 約 1.2 ZB"},
                             MeshFigureCase{"terabytes", 100000, 100000, 0, "必要メモリ 約 2.5 TB"},
                             MeshFigureCase{"gigabytes_over_memory", 30000, 30000, 1000000000,
                                            "必要メモリ 約 227.7 GB、使用可能なメモリ 約 1.0 GB"}),
                         [](const ::testing::TestParamInfo<MeshFigureCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
