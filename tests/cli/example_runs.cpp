/*
 * Finds the repository's example models, copies them into a test's folder and runs the batch
 * command on them for parsed JSON.
 */
#include "cli/example_runs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/batch_runner.h"
#include "cli/model_files.h"

namespace qz1::test {

std::string example(const char* name) {
  return std::string(QZ1_EXAMPLES_DIR) + "/" + name;
}

std::string copy_example(const TempDir& dir, const char* example_name, const std::string& as) {
  const std::string path = dir.file(as);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  write_file(path, read_bytes(example(example_name)));
  return path;
}

JsonValue run_json(std::vector<std::string> args) {
  // Appended last, after the caller's options; a failed run is recorded but its output is still
  // parsed, which may throw.
  args.push_back("--json");
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return parse_json(r.out);
}

}  // namespace qz1::test
