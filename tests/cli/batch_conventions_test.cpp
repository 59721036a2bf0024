// The batch command's conventions on the command line: lengths that look
// typed in millimetres are refused unless --force, and a pitch equal to the
// model length is accepted up to the rounding of the sums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

const std::string kMillimetreHint = "ミリメートルで入力していませんか";

// A model file in the test's folder.
std::string model_file(TempDir& dir, const char* name, const ModelFileContent& content) {
  const std::string path = dir.file(name);
  write_file(path, model_file_bytes(content));
  return path;
}

struct UnitCase {
  const char* name;
  ModelFileContent model;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> on_stderr;  // each must appear
};
void PrintTo(const UnitCase& c, std::ostream* os) {
  *os << c.name;
}

// A plain wall of two columns with the given widths: concrete and insulation.
ModelFileContent wall(double col_width, double pitch, std::vector<double> layers = {0.1, 0.05}) {
  ModelFileContent m = layered_wall(layers, "12", 2, col_width);
  m.pitch = pitch;
  return m;
}

class UnitGuards : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitGuards, RefuseLengthsInMillimetresUnlessForced) {
  const UnitCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {model_file(dir, "wall.qz1", c.model)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& part : c.on_stderr) EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  if (c.on_stderr.empty()) EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnitGuards,
    ::testing::Values(
        UnitCase{"metres", wall(0.5, 1.0), {}, 0, {}},
        UnitCase{"pitch_in_millimetres",
                 wall(0.5, 1.0),
                 {"--pitch", "2900"},
                 1,
                 {"error (average transmittance): 熱橋ピッチ「2900」が50 mを超えています。", kMillimetreHint,
                  "(--force calculates all the same)"}},
        UnitCase{"pitch_in_millimetres_forced",
                 wall(0.5, 1.0),
                 {"--pitch", "2900", "--force"},
                 0,
                 {"qz1-batch: 熱橋ピッチ「2900」が50 mを超えています。", kMillimetreHint}},
        UnitCase{"widths_in_millimetres",
                 wall(50, 100, {20, 15}),
                 {},
                 1,
                 {"モデルの幅（X方向寸法の合計）100.0 mが50 mを超えています。",
                  "X方向寸法 1列目 50.0 mが10 mを超えています。", "Y方向寸法 2行目 20.0 mが10 mを超えています。",
                  kMillimetreHint}},
        UnitCase{"pitch_of_50_m_and_columns_of_10_m", wall(10, 50), {}, 0, {}}),
    [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

TEST(PitchEquality, APitchEqualToTheModelLengthIsAcceptedAfterHalvingEveryCell) {
  // The plain-wall example's columns, every one halved: 22 widths whose float
  // sum is 0.45500004 m; the pitch typed is the model length, 0.455 m.
  TempDir dir;
  ModelFileContent m;
  for (double w : {0.05, 0.05, 0.05, 0.04, 0.015, 0.045, 0.015, 0.04, 0.05, 0.05, 0.05}) {
    m.widths.push_back(w / 2);
    m.widths.push_back(w / 2);
  }
  m.heights = {0.15, 0.05};
  const std::string inner(m.widths.size(), '1');
  m.rows = {"Z" + std::string(m.widths.size(), 'X') + "Z", "Z" + inner + "Z", "Z" + std::string(m.widths.size(), '2') + "Z",
            "Z" + std::string(m.widths.size(), 'V') + "Z"};
  const BatchOutput r = run_batch({model_file(dir, "halved.qz1", m), "--pitch", "0.455", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue j = parse_json(r.out);
  EXPECT_EQ(static_cast<float>(j["pitch"].number()), 0.455f);
  // Shorter than the model by more than the rounding: refused.
  const BatchOutput shorter = run_batch({dir.file("halved.qz1"), "--pitch", "0.4549"});
  EXPECT_EQ(shorter.status, 1);
  EXPECT_NE(shorter.err.find("error (average transmittance)"), std::string::npos) << shorter.err;
}

}  // namespace
}  // namespace qz1::test
