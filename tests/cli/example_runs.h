// The example models through the batch command, for the tests of the
// indicators and options that the examples show.
#pragma once

#include <string>
#include <vector>

#include "cli/json_value.h"

namespace qz1::test {

// The path of an example model of the repository.
std::string example(const char* name);

// A copy of an example model at the path `as` below `dir` (folders made).
class TempDir;
std::string copy_example(const TempDir& dir, const char* example_name, const std::string& as);

// Runs the batch command with --json added; the run must succeed.
JsonValue run_json(std::vector<std::string> args);

}  // namespace qz1::test
