/*
 * Turns a model name into a path and runs the batch command, expecting exit status 0 and parsing
 * its stdout.
 */
#include "cli/example_runs.h"

#include <gtest/gtest.h>

#include "cli/batch_runner.h"

namespace qz1::test {

std::string example(const char* name) {
  return std::string(QZ1_EXAMPLES_DIR) + "/" + name;
}

JsonValue run_json(std::vector<std::string> args) {
  args.push_back("--json");
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return parse_json(r.out);
}

}  // namespace qz1::test
