// The command line of qz1-batch: help, and command lines it must refuse
// before reading anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "cli/batch_runner.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// Checks how the command answers before any calculation: a request for help succeeds with the
// usage on stdout, and an unusable command line ends with status 2, an empty stdout and a message
// on stderr. The refusals come from one table of cases. For each case a test body builds a valid
// model and an empty folder, puts their paths in place of the placeholders and looks for the
// expected part of the message. A new refusal therefore needs only a new row in the table.
TEST(BatchHelp, ListsUsageAndEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    BatchOutput r = run_batch({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
    EXPECT_NE(r.out.find("Usage: qz1-batch MODEL.qz1 [options]"), std::string::npos) << flag;
    // The loop looks only for the options in this list, so an option added to the command is
    // covered once its name is added here.
    for (const char* opt : {"--materials", "--t-in", "--t-out", "--pitch", "--rep-section", "--model-type", "--report",
                            "--json", "--probe"})
      EXPECT_NE(r.out.find(opt), std::string::npos) << flag << " does not mention " << opt;
  }
}

// Without a model file "--json" alone would be a usage error. Help has to win although it comes
// last, so the command cannot stop at the first problem it meets.
TEST(BatchHelp, WinsOverAMissingModelFile) {
  BatchOutput r = run_batch({"--json", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage:"), std::string::npos);
}

// One row of the refusal table. The name ends up in the test's name, so it must be unique and made
// of letters, digits and underscores.
struct UsageCase {
  const char* name;
  // "MODEL" stands for an existing model file, "DIR" for an existing empty
  // folder.
  std::vector<std::string> args;
  // Searched for as a substring, so a row may quote only the part that tells its refusal from
  // others.
  const char* expected;  // part of the message on stderr
};

// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchUsage, RefusedWithStatus2AndAMessage) {
  TempDir dir;
  const std::string model = dir.file("wall.qz1");
  // The model is a valid wall of one layer, so a refusal can only be due to the other arguments.
  write_file(model, model_file_bytes(layered_wall({0.1}, "1")));
  std::vector<std::string> args;
  // MODEL must be the whole argument, while DIR is replaced as a prefix and the rest is kept:
  // "DIR/results.txt" becomes the path of results.txt in the folder "out". Everything else passes
  // unchanged, so a plain argument must not begin with DIR.
  for (const std::string& a : GetParam().args) {
    if (a == "MODEL")
      args.push_back(model);
    else if (a.rfind("DIR", 0) == 0)
      args.push_back(dir.path() + "/out" + a.substr(3));
    else
      args.push_back(a);
  }
  // The arguments hold only text, so the folder may be created after them, but it must exist
  // before the run or the rows for an existing folder would test something else.
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() + "/out"));
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
}

// The contour rows follow from counting both ends: 20 / 0.001 + 1 = 20001 lines. Between -100 and
// 100 °C a step of 0.5 gives 401 lines and even 1 gives 201, just over the limit of 200, so the
// advice is 2. The first of these rows, like the one for the default indoor temperature, depends
// on the defaults of 20 and 0 °C. A name ending in a slash counts as a folder even if nothing
// exists there, and --force does not lift that refusal.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BatchUsage,
    ::testing::Values(
        UsageCase{"no_model_file", {}, "no model file given"},
        UsageCase{"two_model_files_in_one_json_document",
                  {"MODEL", "MODEL", "--json"},
                  "with several models use --json-lines"},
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
        UsageCase{"report_empty_name", {"MODEL", "--report="}, "--report needs a file name"},
        // Temperatures outside -100..100 deg C, among them values that once
        // overflowed the solution and printed K and βl as NAN.
        UsageCase{"temperatures_near_the_float_limits",
                  {"MODEL", "--t-in", "3e38", "--t-out", "-3e38"},
                  "--t-in: '3e38' °C is outside the temperatures the calculation accepts (-100..100 °C)"},
        UsageCase{"outdoor_below_absolute_zero", {"MODEL", "--t-out", "-300"}, "--t-out: '-300' °C is outside"},
        UsageCase{"indoor_just_above_the_limit", {"MODEL", "--t-in=100.5"}, "--t-in: '100.5' °C is outside"},
        UsageCase{"outdoor_just_below_the_limit", {"MODEL", "--t-out", "-100.01"}, "--t-out: '-100.01' °C is outside"},
        // Every option value that does not convert is a usage error, the
        // texts of the main window's fields included; the message names the
        // text.
        UsageCase{
            "pitch_not_a_number", {"MODEL", "--pitch", "wide"}, "--pitch: 'wide' は有効な浮動小数点数ではありません。"},
        UsageCase{"pitch_empty", {"MODEL", "--pitch="}, "--pitch: '' は有効な浮動小数点数ではありません。"},
        UsageCase{"rep_section_not_a_number",
                  {"MODEL", "--rep-section", "x"},
                  "--rep-section: 'x' は有効な整数ではありません。"},
        UsageCase{"model_type_not_an_integer",
                  {"MODEL", "--model-type", "1.5"},
                  "--model-type: '1.5' は有効な整数ではありません。"},
        UsageCase{
            "outdoor_not_a_number", {"MODEL", "--t-out", "abc"}, "--t-out: 'abc' は有効な浮動小数点数ではありません。"},
        UsageCase{"probe_half_a_number", {"MODEL", "--probe", "0.5,1e"}, "'1e' は有効な浮動小数点数ではありません。"},
        UsageCase{"contour_step_not_a_number", {"MODEL", "--contour-step", "fine"}, "--contour-step needs a number"},
        // Values that convert but fit no wall: the calculation's own limits.
        UsageCase{
            "pitch_1e30",
            {"MODEL", "--pitch", "1e30"},
            "qz1-batch: --pitch: 熱橋ピッチ「1e30」が上限の50000 mを超えています。長さはメートルで入力してください"
            "（ミリメートルで入力していませんか）。"},
        UsageCase{"pitch_beyond_50_km", {"MODEL", "--pitch=91000"}, "--pitch: 熱橋ピッチ「91000」が上限の50000 m"},
        UsageCase{"contour_step_too_fine",
                  {"MODEL", "--contour-step", "0.001"},
                  "--contour-step: '0.001' would draw 20001 contour lines between 0 and 20 °C (at most 200); use 0.2 "
                  "or more"},
        UsageCase{"contour_step_too_fine_for_the_given_temperatures",
                  {"MODEL", "--t-in", "-100", "--t-out", "100", "--contour-step", "0.5"},
                  "use 2 or more"},
        UsageCase{
            "contour_step_above_200", {"MODEL", "--contour-step", "1e30"}, "--contour-step: '1e30' is above 200 °C"},
        UsageCase{"page_size_not_numbers", {"MODEL", "--page-size", "wxh"}, "is not a size WxH"},
        // Outputs that name a folder are refused before the calculation.
        UsageCase{"report_to_a_folder_with_a_slash", {"MODEL", "--report", "DIR/"}, "is a folder"},
        UsageCase{"report_to_the_current_folder", {"MODEL", "--report", "."}, "--report: '.' is a folder"},
        UsageCase{"report_to_an_existing_folder", {"MODEL", "--report", "DIR"}, "is a folder"},
        UsageCase{"report_to_a_folder_forced", {"MODEL", "--force", "--report", "DIR/"}, "is a folder"},
        UsageCase{"page_to_a_folder", {"MODEL", "--page", "DIR/page.png/"}, "page.png/' is a folder"},
        UsageCase{"report_without_out", {"MODEL", "--report", "DIR/results.txt"}, "does not end in .out"},
        UsageCase{"page_empty_name", {"MODEL", "--page="}, "--page needs a file name"}),
    [](const ::testing::TestParamInfo<UsageCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
