// ψ, the temperature factor and the condensation check through the batch
// command: the JSON members, the text block, the options' checks and the CSV
// table that many runs append to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// Keeps empty pieces, so n separators give n + 1 strings: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty string. sep must not be empty, or the search would find it at the
// same place for ever. Quotes have no special meaning here.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + sep.size();
  }
}

// The examples worked by hand (docs/indicators.md): L2D = G / 20 K, U of the
// wall 0.8287 W/(m²K); the T-junction's walls 0.975 m to the middle of the
// slab, 0.900 m along the rooms; the corner's walls 1.10375, 1.0 and 1.2075 m.
struct ExampleCase {
  const char* name;
  const char* file;
  double l2d;
  double method, internal, external, overall_internal;
  double internal_length;  // of the first element
};

class BatchPsiExample : public ::testing::TestWithParam<ExampleCase> {};

// First compares with the values worked by hand, within tolerances that fit their rounding, then
// recomputes each ψ from the elements in the same JSON. There 1e-9 is enough, as both sides come
// from one run, and it fails if the members are rounded apart.
TEST_P(BatchPsiExample, JsonGivesEveryConventionWithItsLengths) {
  const ExampleCase& c = GetParam();
  const JsonValue j = run_json({example(c.file)});
  EXPECT_NEAR(j["l2d"].number(), c.l2d, 5e-4);
  const JsonValue& psi = j["psi"];
  EXPECT_NEAR(psi["method"]["psi"].number(), c.method, 1e-3);
  EXPECT_NEAR(psi["internal"]["psi"].number(), c.internal, 1e-3);
  EXPECT_NEAR(psi["external"]["psi"].number(), c.external, 1e-3);
  EXPECT_NEAR(psi["overall_internal"]["psi"].number(), c.overall_internal, 1e-3);
  EXPECT_NEAR(psi["internal"]["elements"][0]["length"].number(), c.internal_length, 1e-6);
  // ψ = L2D − Σ U·l with the elements it names.
  for (const char* conv : {"method", "internal", "external", "overall_internal"}) {
    SCOPED_TRACE(conv);
    const JsonValue& e = psi[conv]["elements"];
    double sum = 0;
    // For the T-junction by internal lengths this is 2 × 0.8287 × 0.900 = 1.4917, and 2.3615 −
    // 1.4917 gives the expected 0.8698.
    for (size_t k = 0; k < e.size(); ++k) sum += e[k]["u"].number() * e[k]["length"].number();
    EXPECT_NEAR(psi[conv]["sum_ul"].number(), sum, 1e-9);
    EXPECT_NEAR(psi[conv]["psi"].number(), j["l2d"].number() - sum, 1e-9);
    EXPECT_FALSE(psi[conv]["lengths_used"].string().empty());
  }
  // Without the check there is no verdict, but the factor at the model's own
  // resistances equals that of the coldest point.
  const JsonValue& cond = j["condensation"];
  EXPECT_TRUE(cond["check"].is_null());
  EXPECT_EQ(cond["verdict"].string(), "not_checked");
  EXPECT_TRUE(cond["margin_dew_point"].is_null());
  EXPECT_DOUBLE_EQ(cond["model_resistances"]["f_rsi"].number(), j["coldest_surface_point"]["f_rsi"].number());
}

// The method column takes 0.975 m per wall for the T-junction: 2.3615 − 2 × 0.8287 × 0.975 =
// 0.7455. By external lengths the corner gives 1.69285 − 2 × 0.8287 × 1.2075 = −0.3085; a negative
// ψ is no error there, since the longer outer lengths overstate the loss.
INSTANTIATE_TEST_SUITE_P(
    Examples, BatchPsiExample,
    ::testing::Values(ExampleCase{"t_junction", "t_junction.qz1", 2.3615, 0.7455, 0.8698, 0.7455, 0.7455, 0.9},
                      ExampleCase{"corner", "corner.qz1", 1.69285, -0.1365, 0.0354, -0.3085, 0.0354, 1.0}),
    [](const auto& row) { return std::string(row.param.name); });

// The T-junction's coldest indoor point is 12.53 °C at the model's 0.11 and
// about 10.3 °C at 0.25; the dew point at 20 °C, 60 % is 12.0 °C and the mould
// threshold 15.4 °C.
struct VerdictCase {
  const char* name;
  std::vector<std::string> options;
  const char* verdict;
  // The humidity and resistance the run must report, whether given as options or left to the
  // defaults of 60 % and 0.25.
  double rh;
  double rsi;
};

class BatchCondensation : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(BatchCondensation, VerdictFollowsTheCheckResistanceAndHumidity) {
  const VerdictCase& c = GetParam();
  std::vector<std::string> args = {example("t_junction.qz1")};
  for (const std::string& o : c.options) args.push_back(o);
  const JsonValue j = run_json(args);
  const JsonValue& cond = j["condensation"];
  EXPECT_EQ(cond["verdict"].string(), c.verdict);
  EXPECT_DOUBLE_EQ(cond["rh"].number(), c.rh);
  EXPECT_DOUBLE_EQ(cond["check"]["rsi"].number(), c.rsi);
  EXPECT_TRUE(cond["check"]["converged"].boolean());
  const double theta = cond["check"]["coldest_point"]["theta_si_min"].number();
  EXPECT_NEAR(cond["margin_dew_point"].number(), theta - cond["dew_point"].number(), 1e-9);
  // The factor (θsi − θe) / (θi − θe) with 20 °C inside and 0 °C outside reduces to θ / 20, so
  // 10.29 °C gives about 0.51.
  EXPECT_NEAR(cond["check"]["coldest_point"]["f_rsi"].number(), theta / 20.0, 1e-6);
  // The energy indicators keep the model's own resistances.
  EXPECT_NEAR(j["k_eff"].number(), 1.086, 5e-4);
}

// Each option alone asks for the check. At Rsi 0.11 the 12.53 °C lies between dew point and mould
// threshold, hence mould_risk. At 40 % these limits fall to about 6.0 and 9.3 °C, both under the
// 10.3 °C found at 0.25. At 75 % the dew point is about 15.4 °C, above the coldest point. The last
// row also covers the --name=value form.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCondensation,
    ::testing::Values(VerdictCase{"iso_resistance", {"--condensation"}, "condensation", 60.0, 0.25},
                      VerdictCase{"model_resistance", {"--rsi-check", "0.11"}, "mould_risk", 60.0, 0.11},
                      VerdictCase{"dry_room", {"--rh", "40"}, "no_condensation", 40.0, 0.25},
                      VerdictCase{"humid_room_eq", {"--rh=75", "--rsi-check=0.13"}, "condensation", 75.0, 0.13}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BatchCondensationText, TextOutputHasThePsiAndCondensationBlocks) {
  BatchOutput r = run_batch({example("t_junction.qz1"), "--condensation"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* s : {"L2D = G / |ΔT| = 2.361", "internal          ψ =   0.869", "left wall U 0.8287 × 0.9000 m",
                        "dew point 12.0 °C", "mould threshold (80 % at the surface) 15.4 °C",
                        "check at Rsi 0.25 m²K/W: θsi,min 10.29 °C", "verdict: condensation (-1.7"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

struct BadOptionCase {
  const char* name;
  std::vector<std::string> options;
  const char* message;
};

class BatchCondensationOptions : public ::testing::TestWithParam<BadOptionCase> {};

// --csv comes first with a valid name, so a table written before the options were checked would be
// left behind and found at the end. The wrong extension case thus gives --csv twice, and the
// second one has to be refused.
TEST_P(BatchCondensationOptions, AreRefusedBeforeAnythingRuns) {
  TempDir dir;
  std::vector<std::string> args = {example("t_junction.qz1"), "--csv", dir.file("study.csv")};
  for (const std::string& o : GetParam().options) args.push_back(o);
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("study.csv")));
}

// Zero is outside both ranges. rsi_missing works because its option is the last argument, with
// nothing after it to be taken as the value. Equal temperatures would make L2D = G / |ΔT| divide
// by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCondensationOptions,
    ::testing::Values(BadOptionCase{"rh_zero", {"--rh", "0"}, "--rh: '0' is outside"},
                      BadOptionCase{"rh_above_100", {"--rh", "100.5"}, "--rh: '100.5' is outside"},
                      BadOptionCase{"rh_text", {"--rh", "abc"}, "--rh: "},
                      BadOptionCase{"rsi_zero", {"--rsi-check", "0"}, "--rsi-check: '0' is outside"},
                      BadOptionCase{"rsi_negative", {"--rsi-check=-0.1"}, "--rsi-check: '-0.1' is outside"},
                      BadOptionCase{"rsi_missing", {"--rsi-check"}, "--rsi-check needs a value"},
                      BadOptionCase{"csv_wrong_extension", {"--csv", "/tmp/x.qz1"}, "does not end in .csv"},
                      BadOptionCase{"equal_temperatures", {"--t-in", "5", "--t-out", "5"}, "are equal"}),
    [](const auto& row) { return std::string(row.param.name); });

// A study of several models ends in one table: the header once, one line per
// run, every line as many fields as the header, the values those of the JSON.
TEST(BatchCsv, RunsAppendToOneTable) {
  TempDir dir;
  const std::string csv = dir.file("study.csv");
  const JsonValue t = run_json({example("t_junction.qz1"), "--csv", csv, "--condensation"});
  const JsonValue c = run_json({example("corner.qz1"), "--csv", csv});
  const std::string text = read_bytes(csv);
  // Stops the test on a shorter text, where size() − 2 would wrap round and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Without the final line end, split gives no empty last piece, so three lines mean one header
  // and two rows.
  std::vector<std::string> lines = split(text.substr(0, text.size() - 2), "\r\n");
  ASSERT_EQ(lines.size(), 3u) << text;
  const std::vector<std::string> header = split(lines[0], ",");
  // ADD_FAILURE is used because an ASSERT cannot leave a function that returns a value. Index 0
  // lets the test go on, and is valid as split never returns an empty list.
  auto column = [&header](const std::string& name) {
    for (size_t k = 0; k < header.size(); ++k)
      if (header[k] == name) return k;
    ADD_FAILURE() << "no column " << name;
    return size_t{0};
  };
  const std::vector<std::string> row_t = split(lines[1], ",");
  const std::vector<std::string> row_c = split(lines[2], ",");
  ASSERT_EQ(row_t.size(), header.size());
  ASSERT_EQ(row_c.size(), header.size());
  EXPECT_EQ(row_t[column("model_file")], example("t_junction.qz1"));
  EXPECT_EQ(row_t[column("status")], "ok");
  EXPECT_EQ(row_t[column("wall_type")], "2");
  EXPECT_NEAR(std::stod(row_t[column("psi_external")]), t["psi"]["external"]["psi"].number(), 1e-5);
  EXPECT_NEAR(std::stod(row_t[column("ka")]), t["ka"].number(), 1e-6);
  EXPECT_NEAR(std::stod(row_t[column("theta_si_min_check")]),
              t["condensation"]["check"]["coldest_point"]["theta_si_min"].number(), 1e-4);
  EXPECT_EQ(row_t[column("verdict")], "condensation");
  EXPECT_EQ(row_c[column("wall_type")], "3");
  // An empty cell keeps "not defined" apart from a value of zero.
  EXPECT_EQ(row_c[column("beta")], "") << "β is not defined for a model longer than 1 m";
  EXPECT_EQ(row_c[column("verdict")], "") << "the corner was not checked";
  EXPECT_NEAR(std::stod(row_c[column("psi_internal")]), c["psi"]["internal"]["psi"].number(), 1e-5);
}

TEST(BatchCsv, AForeignFileIsLeftAsItIs) {
  TempDir dir;
  const std::string csv = dir.file("other.csv");
  write_file(csv, "name,value\r\nsomething,1\r\n");
  const BatchOutput r = run_batch({example("corner.qz1"), "--csv", csv});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("first line is not the header"), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(csv), "name,value\r\nsomething,1\r\n");
  // The table has to be written before the results are printed, or a failed table would leave
  // results on standard output.
  EXPECT_EQ(r.out, "") << "a run whose table failed prints no results";
}

TEST(BatchCsv, ALastLineWithoutItsEndIsEndedFirst) {
  TempDir dir;
  const std::string csv = dir.file("study.csv");
  ASSERT_EQ(run_batch({example("corner.qz1"), "--csv", csv}).status, 0);
  std::string text = read_bytes(csv);
  write_file(csv, text.substr(0, text.size() - 2));  // as if cut off mid-line
  // The second run has to write a line end before its row. Otherwise the row would join the cut
  // one, and the split below would give three pieces instead of four.
  ASSERT_EQ(run_batch({example("corner.qz1"), "--csv", csv}).status, 0);
  const std::vector<std::string> lines = split(read_bytes(csv), "\r\n");
  ASSERT_EQ(lines.size(), 4u);  // header, two rows, and "" after the last line end
  // The same model and options must give the same row, so a row can hold nothing that changes
  // between runs, such as a time.
  EXPECT_EQ(lines[1], lines[2]);
}

}  // namespace
}  // namespace qz1::test
