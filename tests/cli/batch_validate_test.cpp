// qz1-batch --validate: the table, its JSON, the command lines it refuses,
// and the exit status of a validation that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/json_value.h"
#include "cli/model_files.h"
#include "cli/options.h"
#include "cli/validate_output.h"

namespace qz1::test {
namespace {

// The expected titles, figure names and total come from validation_cases(), so a case added there
// is looked for in the printed table without a change here.
TEST(BatchValidate, PrintsEveryCaseAndSucceeds) {
  const BatchOutput r = run_batch({"--validate"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  size_t figures = 0;
  for (const ValidationCase& c : validation_cases()) {
    EXPECT_NE(r.out.find("== " + c.id + ": " + c.title + " =="), std::string::npos) << c.id;
    // The blanks around the name tie it to the start of a table entry and keep a longer name that
    // merely begins the same from matching.
    for (const ValidationCheck& k : c.checks) EXPECT_NE(r.out.find("  " + k.name + " "), std::string::npos) << k.name;
    figures += c.checks.size();
  }
  // The total in the result line must equal the checks counted above, so a figure left out of the
  // summary is noticed.
  for (const std::string& part : {std::string("converged ± uncertainty"), std::string("best published"),
                                  "Result: all " + std::to_string(figures) + " figures within their tolerances"})
    EXPECT_NE(r.out.find(part), std::string::npos) << "no '" << part << "' in\n" << r.out;
  EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
}

// The JSON document on one line (--json-lines): every figure's verdict
// agrees with its numbers, and the ISO figures are those of the standard.
TEST(BatchValidate, JsonLinesHoldEveryFigureOnOneLine) {
  const BatchOutput r = run_batch({"--validate", "--json-lines"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  // The first line break is also the last character, which proves that there is exactly one and
  // that it ends the document.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  const JsonValue doc = parse_json(r.out);
  EXPECT_TRUE(doc["passed"].boolean());
  EXPECT_EQ(doc["failed"].number(), 0);
  // An assertion that ends the test, because cases[1] is read further down.
  ASSERT_EQ(doc["cases"].size(), 4u);
  size_t figures = 0;
  for (const JsonValue& c : doc["cases"].arr) {
    EXPECT_TRUE(c["passed"].boolean()) << c["id"].string();
    EXPECT_TRUE(c["failure"].is_null());
    EXPECT_GE(c["steps"].size(), 4u) << c["id"].string();
    for (const JsonValue& f : c["figures"].arr) {
      ++figures;
      const std::string name = c["id"].string() + " " + f["name"].string();
      const double deviation = f["converged"].number() - f["reference"].number();
      // The written deviation is compared with one worked out again from the written numbers. The
      // margin covers rounding: a reference of 7.1 allows about 7.1e-12, and the 1e-15 keeps it
      // above zero when the reference is 0.
      EXPECT_NEAR(f["deviation"].number(), deviation, 1e-12 * std::fabs(f["reference"].number()) + 1e-15) << name;
      // A figure passes only if its deviation and its uncertainty together fit the tolerance; a
      // small deviation with a wide uncertainty is not enough.
      EXPECT_LE(std::fabs(deviation) + f["uncertainty"].number(), f["tolerance"].number()) << name;
      EXPECT_TRUE(f["passed"].boolean()) << name;
      EXPECT_EQ(f["values"].size(), c["steps"].size()) << name;
      // Each figure has one value for each step of its case, and the first of them is the default
      // mesh's.
      EXPECT_EQ(f["default_mesh"].number(), f["values"][0].number()) << name;
    }
  }
  EXPECT_EQ(figures, static_cast<size_t>(doc["figures"].number()));
  // Case 2 of the standard: nine points within 0.1 K and the flow.
  const JsonValue& iso2 = doc["cases"][1];
  // Pins the case behind index 1, so a changed order of cases stops here instead of comparing the
  // wrong figures.
  ASSERT_EQ(iso2["id"].string(), "iso-2");
  ASSERT_EQ(iso2["figures"].size(), 10u);
  EXPECT_EQ(iso2["figures"][0]["reference"].number(), 7.1);
  // Index 9 is the tenth figure, the flow, which follows the nine temperatures.
  EXPECT_EQ(iso2["figures"][9]["reference"].number(), 9.5);
  EXPECT_EQ(iso2["figures"][9]["unit"].string(), "W/m");
}

struct ValidateUsage {
  const char* name;
  std::vector<std::string> args;  // "MODEL" stands for an existing model file
  // A part of the message on stderr, not the whole of it.
  const char* expected;
};
void PrintTo(const ValidateUsage& c, std::ostream* os) {
  *os << c.name;
}

class BatchValidateUsage : public ::testing::TestWithParam<ValidateUsage> {};

// The model file is written for every row, used or not, and is a valid wall, so a refusal comes
// from the combination of arguments and not from an unreadable file.
TEST_P(BatchValidateUsage, RefusedWithStatus2AndAMessage) {
  TempDir dir;
  const std::string model = dir.file("wall.qz1");
  write_file(model, model_file_bytes(layered_wall({0.1}, "1")));
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "MODEL" ? model : a);
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
}

// The first two rows give the model after and before --validate and expect different messages. In
// with_a_report the accepted --json comes first, yet the message must name --report. An unknown
// option keeps its own message even next to --validate.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BatchValidateUsage,
    ::testing::Values(
        ValidateUsage{"with_a_model_file", {"--validate", "MODEL"}, "--validate runs the models it carries"},
        ValidateUsage{"model_file_first", {"MODEL", "--validate"}, "goes only with --json or --json-lines, not '"},
        ValidateUsage{"with_a_temperature", {"--validate", "--t-in", "5"}, "not '--t-in'"},
        ValidateUsage{"with_a_drawing", {"--validate", "--dxf=a.dxf"}, "not '--dxf=a.dxf'"},
        ValidateUsage{"with_a_report", {"--json", "--validate", "--report", "-"}, "not '--report'"},
        ValidateUsage{"unknown_option_still_unknown", {"--validate", "--frobnicate"}, "unknown option '--frobnicate'"}),
    [](const auto& row) { return std::string(row.param.name); });

// A validation whose figure misses its reference fails the command, and the
// table says which.
TEST(ValidationExitStatus, AFigureOutsideItsToleranceFailsTheCommand) {
  // A copy of the cases, so changing the reference below does not touch the list that other tests
  // read.
  std::vector<ValidationCase> cases = validation_cases();
  ValidationCase wall;
  for (const ValidationCase& c : cases)
    if (c.id == "layered-wall") wall = c;
  // If no case had this id, wall would still be empty and checks[0] below would be out of range.
  ASSERT_FALSE(wall.checks.empty());
  cli::ValidationReport good;
  good.cases.push_back(run_validation_case(wall));
  EXPECT_EQ(cli::validation_exit_status(good), cli::kExitOk);
  EXPECT_NE(cli::validation_text(good).find("Result: all"), std::string::npos);

  // Only the reference moves and the model stays the same, so this one figure must fail while the
  // others still pass, as the "1 of" result below requires.
  wall.checks[0].reference *= 1.01;  // U one per cent off
  cli::ValidationReport bad;
  bad.cases.push_back(run_validation_case(wall));
  EXPECT_EQ(cli::validation_exit_status(bad), cli::kExitFailure);
  const std::string text = cli::validation_text(bad);
  EXPECT_NE(text.find("FAIL (deviation beyond the tolerance)"), std::string::npos) << text;
  EXPECT_NE(text.find("Result: 1 of " + std::to_string(wall.checks.size()) + " figures outside their tolerances"),
            std::string::npos)
      << text;
  // The JSON is made from the same report as the text, and its verdict, count and reason have to
  // agree with it.
  const JsonValue doc = parse_json(cli::validation_json(bad));
  EXPECT_FALSE(doc["passed"].boolean());
  EXPECT_EQ(doc["failed"].number(), 1);
  EXPECT_FALSE(doc["cases"][0]["figures"][0]["passed"].boolean());
  EXPECT_EQ(doc["cases"][0]["figures"][0]["reason"].string(), "deviation beyond the tolerance");

  // Nothing validated is no success either.
  EXPECT_EQ(cli::validation_exit_status(cli::ValidationReport{}), cli::kExitFailure);
}

}  // namespace
}  // namespace qz1::test
