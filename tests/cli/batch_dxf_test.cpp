// Drawings on layers through the batch command: --dxf with --layers converts
// and computes in one step, the example drawings give the models of the
// hand-made examples, and every failure names its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"

namespace qz1::test {
namespace {

struct GoldenDrawing {
  const char* name;
};

class DrawingGolden : public ::testing::TestWithParam<GoldenDrawing> {};

// The drawing, in its own units, with its mapping file gives the model of the
// hand-made example: the same mesh and the same indicators to the last digit.
TEST_P(DrawingGolden, GivesTheHandMadeExamplesModel) {
  const std::string name = GetParam().name;
  const JsonValue hand = run_json({example((name + ".qz1").c_str())});
  const JsonValue drawn =
      run_json({"--dxf", example((name + "_layers.dxf").c_str()), "--layers", example((name + "_layers.txt").c_str()),
                "--pitch", std::to_string(hand["pitch"].number()), "--rep-section",
                std::to_string(static_cast<int>(hand["rep_section"].number())), "--model-type",
                std::to_string(static_cast<int>(hand["model_type"].number()))});
  EXPECT_EQ(drawn["wall_type"].number(), hand["wall_type"].number());
  EXPECT_EQ(drawn["mesh"]["nnode"].number(), hand["mesh"]["nnode"].number());
  for (const char* key : {"ka", "k_eff", "beta_l", "l2d"}) EXPECT_EQ(drawn[key].number(), hand[key].number()) << key;
  EXPECT_TRUE(drawn["converged"].boolean());
  EXPECT_FALSE(drawn["drawing"]["units"].string().empty());
}

INSTANTIATE_TEST_SUITE_P(Examples, DrawingGolden,
                         ::testing::Values(GoldenDrawing{"plain_wall"}, GoldenDrawing{"t_junction"},
                                           GoldenDrawing{"corner"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchDrawing, SaveModelWritesAModelFileThatReadsBackToTheSameResults) {
  TempDir dir;
  const std::string saved = dir.file("from_drawing.qz1");
  const BatchOutput a = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers",
                                   example("t_junction_layers.txt"), "--pitch", "2.9", "--save-model", saved});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("drawing: "), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("model file written: " + saved), std::string::npos) << a.out;
  ASSERT_TRUE(std::filesystem::exists(saved));
  const JsonValue back = run_json({saved});
  const JsonValue hand = run_json({example("t_junction.qz1")});
  EXPECT_EQ(back["k_eff"].number(), hand["k_eff"].number());
}

TEST(BatchDrawing, UnitsOptionReplacesTheFilesUnits) {
  // The T-junction is drawn in metres; read as millimetres it is a thousand
  // times too small: the reader warns and the model check refuses its cells.
  const BatchOutput a = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers",
                                   example("t_junction_layers.txt"), "--pitch", "2.9", "--units", "mm"});
  EXPECT_NE(a.status, 0);
  EXPECT_FALSE(a.err.empty());
  const BatchOutput b = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers",
                                   example("t_junction_layers.txt"), "--pitch", "2.9", "--units", "m"});
  EXPECT_EQ(b.status, 0) << b.err;
}

struct DrawingFailure {
  const char* name;
  const char* map;  // mapping file text
  int status;
  const char* message_part;
};

class DrawingFailures : public ::testing::TestWithParam<DrawingFailure> {};

TEST_P(DrawingFailures, NameTheirReasonAndWriteNothing) {
  const DrawingFailure& c = GetParam();
  TempDir dir;
  const std::string map = dir.file("map.txt");
  std::ofstream(map) << c.map;
  const std::string saved = dir.file("out.qz1");
  const BatchOutput a = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers", map, "--pitch", "2.9",
                                   "--save-model", saved});
  EXPECT_EQ(a.status, c.status);
  EXPECT_NE(a.err.find(c.message_part), std::string::npos) << a.err;
  EXPECT_FALSE(std::filesystem::exists(saved));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingFailures,
    ::testing::Values(
        DrawingFailure{"UnmappedLayer", "コンクリート = 1\nモルタル = 3\n石膏ボード = 9\n断熱材 = D\n室内空気 = V\n外気 = X\n", 1,
                       "対応表にない画層があります：「断熱境界」"},
        DrawingFailure{"RegionWithoutMaterial",
                       "コンクリート = 1\nモルタル = 3\n石膏ボード = 9\n断熱材 = D\n室内空気 = -\n外気 = X\n断熱境界 = Z\n", 1,
                       "材料の決まらない範囲が"},
        DrawingFailure{"BadMapLine", "コンクリート 1\n", 1, "1 行目：「=」がありません"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OptionFailure {
  const char* name;
  std::vector<std::string> args;
  const char* message_part;
};

class DrawingOptions : public ::testing::TestWithParam<OptionFailure> {};

TEST_P(DrawingOptions, RefuseWithStatusTwo) {
  const OptionFailure& c = GetParam();
  const BatchOutput a = run_batch(c.args);
  EXPECT_EQ(a.status, 2);
  EXPECT_NE(a.err.find(c.message_part), std::string::npos) << a.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingOptions,
    ::testing::Values(
        OptionFailure{"NoLayers", {"--dxf", "a.dxf", "--pitch", "1"}, "--dxf needs --layers"},
        OptionFailure{"NoPitch", {"--dxf", "a.dxf", "--layers", "m.txt"}, "--dxf needs --pitch"},
        OptionFailure{"ModelAndDrawing", {"m.qz1", "--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1"},
                      "either a model file or --dxf"},
        OptionFailure{"LayersWithoutDrawing", {"m.qz1", "--layers", "m.txt"}, "--layers only goes with --dxf"},
        OptionFailure{"UnitsWithoutDrawing", {"m.qz1", "--units", "m"}, "--units only goes with --dxf"},
        OptionFailure{"BadUnits", {"--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1", "--units", "ft"},
                      "--units: 'ft' is not one of mm, cm, m, in"},
        OptionFailure{"SaveModelExtension",
                      {"--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1", "--save-model", "out.txt"},
                      "--save-model: 'out.txt' does not end in .qz1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz1::test
