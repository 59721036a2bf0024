// The multigrid solver's MPI layer keeps its session files in a folder of the
// process's own under TMPDIR (singletons that shared Open MPI's default
// folder failed at start-up now and then when they ran in parallel: one
// removed the folder another was creating its files in). The folder must go
// with the process, or every calculation would leave one behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"

namespace qz1::test {
namespace {

TEST(MpiSession, EachProcessHasItsOwnFolderAndLeavesNothing) {
  TempDir tmp;
  ASSERT_EQ(setenv("TMPDIR", tmp.path().c_str(), 1), 0);
  unsetenv("OMPI_MCA_orte_tmpdir_base");
  // A refined mesh takes the multigrid solver, and so MPI.
  const BatchOutput r = run_batch({example("plain_wall.qz1"), "--refine", "2", "--json"});
  unsetenv("TMPDIR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"used\": \"hypre\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "left behind in " << tmp.path();
}

}  // namespace
}  // namespace qz1::test
