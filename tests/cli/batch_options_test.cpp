// The command line of qz1-batch: help, and command lines it must refuse
// before reading anything.
#include <gtest/gtest.h>

#include <ostream>

#include "cli/batch_runner.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

TEST(BatchHelp, ListsUsageAndEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    BatchOutput r = run_batch({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
    EXPECT_NE(r.out.find("Usage: qz1-batch MODEL.qz1 [options]"), std::string::npos) << flag;
    for (const char* opt : {"--materials", "--t-in", "--t-out", "--pitch", "--rep-section", "--model-type", "--report",
                            "--json", "--probe"})
      EXPECT_NE(r.out.find(opt), std::string::npos) << flag << " does not mention " << opt;
  }
}

TEST(BatchHelp, WinsOverAMissingModelFile) {
  BatchOutput r = run_batch({"--json", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage:"), std::string::npos);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "MODEL" stands for an existing model file
  const char* expected;           // part of the message on stderr
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchUsage, RefusedWithStatus2AndAMessage) {
  TempDir dir;
  const std::string model = dir.file("wall.qz1");
  write_file(model, model_file_bytes(layered_wall({0.1}, "1")));
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "MODEL" ? model : a);
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BatchUsage,
    ::testing::Values(
        UsageCase{"no_model_file", {}, "no model file given"},
        UsageCase{"two_model_files", {"MODEL", "MODEL"}, "more than one model file"},
        UsageCase{"unknown_option", {"MODEL", "--frobnicate"}, "unknown option '--frobnicate'"},
        UsageCase{"value_missing", {"MODEL", "--t-in"}, "--t-in needs a value"},
        UsageCase{
            "temperature_not_a_number", {"MODEL", "--t-in", "warm"}, "'warm' は有効な浮動小数点数ではありません。"},
        UsageCase{"temperature_nan", {"MODEL", "--t-out=nan"}, "'nan' は有効な浮動小数点数ではありません。"},
        UsageCase{"equal_temperatures", {"MODEL", "--t-in", "5", "--t-out", "5"}, "temperatures are equal"},
        UsageCase{"equal_to_default_indoor", {"MODEL", "--t-out", "20"}, "temperatures are equal"},
        UsageCase{"probe_without_comma", {"MODEL", "--probe", "0.5"}, "is not a point X,Y"},
        UsageCase{"probe_three_numbers", {"MODEL", "--probe", "1,2,3"}, "is not a point X,Y"},
        UsageCase{"probe_not_numbers", {"MODEL", "--probe", "a,b"}, "'a' は有効な浮動小数点数ではありません。"},
        UsageCase{"report_empty_name", {"MODEL", "--report="}, "--report needs a file name"}),
    [](const ::testing::TestParamInfo<UsageCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
