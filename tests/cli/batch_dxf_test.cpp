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

// The name is a stem shared by three example files: NAME.qz1, NAME_layers.dxf and NAME_layers.txt.
struct GoldenDrawing {
  const char* name;
};

class DrawingGolden : public ::testing::TestWithParam<GoldenDrawing> {};

// The drawing, in its own units, with its mapping file gives the model of the
// hand-made example: the same mesh and the same indicators to the last digit.
TEST_P(DrawingGolden, GivesTheHandMadeExamplesModel) {
  const std::string name = GetParam().name;
  // The hand-made model runs first because its results supply the pitch, section and model type
  // that a drawing does not carry.
  const JsonValue hand = run_json({example((name + ".qz1").c_str())});
  // The casts keep the section and model type whole: to_string of the double 1 would give
  // "1.000000". The pitch passes with six decimals, so an example whose pitch needs more would no
  // longer be computed with the same value.
  const JsonValue drawn =
      run_json({"--dxf", example((name + "_layers.dxf").c_str()), "--layers", example((name + "_layers.txt").c_str()),
                "--pitch", std::to_string(hand["pitch"].number()), "--rep-section",
                std::to_string(static_cast<int>(hand["rep_section"].number())), "--model-type",
                std::to_string(static_cast<int>(hand["model_type"].number()))});
  EXPECT_EQ(drawn["wall_type"].number(), hand["wall_type"].number());
  EXPECT_EQ(drawn["mesh"]["nnode"].number(), hand["mesh"]["nnode"].number());
  // Compared exactly, without a tolerance: equal inputs on an equal mesh have to follow the same
  // arithmetic. A coordinate that is off by a rounding step can already fail here.
  for (const char* key : {"ka", "k_eff", "beta_l", "l2d"}) EXPECT_EQ(drawn[key].number(), hand[key].number()) << key;
  EXPECT_TRUE(drawn["converged"].boolean());
  EXPECT_FALSE(drawn["drawing"]["units"].string().empty());
}

// The results say which material file the values came from: a drawing's
// default file (the first found, the working folder first), the file of
// --materials, or none where the model file's own materials stand.
TEST(BatchDrawing, NamesTheMaterialFileItRead) {
  // One argument list serves the default run, the run with a chosen file and the text run, so they
  // differ only in what is added to it.
  const std::vector<std::string> drawing = {
      "--dxf", example("t_junction_layers.dxf"), "--layers", example("t_junction_layers.txt"), "--pitch", "2.9"};
  const JsonValue by_default = run_json(drawing);
  const std::string path = by_default["material_file"].string();
  // Only the last 12 characters are compared, since the folder depends on where the default file
  // is found.
  EXPECT_EQ(path.substr(path.size() - std::string("material.mdf").size()), "material.mdf") << path;
  EXPECT_TRUE(by_default["material_file_is_default"].boolean());
  std::vector<std::string> chosen = drawing;
  chosen.insert(chosen.end(), {"--materials", QZ1_MATERIAL_FILE});
  const JsonValue given = run_json(chosen);
  EXPECT_EQ(given["material_file"].string(), QZ1_MATERIAL_FILE);
  EXPECT_FALSE(given["material_file_is_default"].boolean());
  // A model file run without --materials reports null, which keeps "no file was read" apart from a
  // path.
  const JsonValue own = run_json({example("t_junction.qz1")});
  EXPECT_TRUE(own["material_file"].is_null());
  const BatchOutput text = run_batch(drawing);
  // The text output must name the same path that the JSON run reported, with the remark that it is
  // the default.
  EXPECT_NE(text.out.find("materials: " + path + " (the default material file)\n"), std::string::npos) << text.out;
}

// The generator turns the stem into the test's name, so a stem may hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Examples, DrawingGolden,
                         ::testing::Values(GoldenDrawing{"plain_wall"}, GoldenDrawing{"t_junction"},
                                           GoldenDrawing{"corner"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Converts and saves in one run, then computes the saved file by itself. The comparison is with
// the hand-made example, so a loss in writing or in reading back shows as a different k_eff.
TEST(BatchDrawing, SaveModelWritesAModelFileThatReadsBackToTheSameResults) {
  TempDir dir;
  const std::string saved = dir.file("from_drawing.qz1");
  const BatchOutput a = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers",
                                   example("t_junction_layers.txt"), "--pitch", "2.9", "--save-model", saved});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("drawing: "), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("model file written: " + saved), std::string::npos) << a.out;
  // Fatal, because the run below needs the file.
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
  // Any non-zero status will do here, with some text on stderr; the wording is not fixed by this
  // test.
  EXPECT_NE(a.status, 0);
  EXPECT_FALSE(a.err.empty());
  // The counterpart: the option naming the units the drawing is in succeeds, so the failure above
  // comes from the wrong scale and not from the option.
  const BatchOutput b = run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers",
                                   example("t_junction_layers.txt"), "--pitch", "2.9", "--units", "m"});
  EXPECT_EQ(b.status, 0) << b.err;
}

// One faulty mapping file for the T-junction drawing, with the exact status and a part of the
// message it must give.
struct DrawingFailure {
  const char* name;
  const char* map;  // mapping file text
  int status;
  const char* message_part;
};

class DrawingFailures : public ::testing::TestWithParam<DrawingFailure> {};

// The drawing is a good example in each case and only the mapping differs. The run also asks for a
// saved model, so that a failure can be seen to leave none behind.
TEST_P(DrawingFailures, NameTheirReasonAndWriteNothing) {
  const DrawingFailure& c = GetParam();
  TempDir dir;
  const std::string map = dir.file("map.txt");
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the command starts.
  std::ofstream(map) << c.map;
  const std::string saved = dir.file("out.qz1");
  const BatchOutput a =
      run_batch({"--dxf", example("t_junction_layers.dxf"), "--layers", map, "--pitch", "2.9", "--save-model", saved});
  EXPECT_EQ(a.status, c.status);
  EXPECT_NE(a.err.find(c.message_part), std::string::npos) << a.err;
  EXPECT_FALSE(std::filesystem::exists(saved));
}

// The first map leaves out the line for 断熱境界. The second lists every layer but gives 室内空気 a "-",
// so that region has no material. The third has a space where the "=" belongs, and the message
// must give its line number, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingFailures,
    ::testing::Values(
        DrawingFailure{"UnmappedLayer",
                       "コンクリート = 1\nモルタル = 3\n石膏ボード = 9\n断熱材 = D\n室内空気 = V\n外気 = X\n", 1,
                       "対応表にない画層があります：「断熱境界」"},
        DrawingFailure{
            "RegionWithoutMaterial",
            "コンクリート = 1\nモルタル = 3\n石膏ボード = 9\n断熱材 = D\n室内空気 = -\n外気 = X\n断熱境界 = Z\n", 1,
            "材料の決まらない範囲が"},
        DrawingFailure{"BadMapLine", "コンクリート 1\n", 1, "1 行目：「=」がありません"}),
    [](const auto& row) { return std::string(row.param.name); });

// Drawings written here, as a CAD program writes them: a frame on a layer
// without material, concrete and insulation as closed LWPOLYLINEs, in mm.
std::string lwpolyline(const char* layer, const std::vector<std::pair<double, double>>& points, bool closed,
                       int bulge_at = -1) {
  // DXF text is pairs of lines, a group code and then its value: 0 is the entity type, 8 the
  // layer, 90 the number of vertices and 70 the flags, where 1 means closed.
  std::string s = std::string("0\nLWPOLYLINE\n8\n") + layer + "\n90\n" + std::to_string(points.size()) + "\n70\n" +
                  (closed ? "1" : "0") + "\n";
  for (size_t i = 0; i < points.size(); ++i) {
    s += "10\n" + std::to_string(points[i].first) + "\n20\n" + std::to_string(points[i].second) + "\n";
    // Group 42 is the bulge of the segment that starts at the vertex just written, so it must
    // follow that vertex. It is the tangent of a quarter of the arc's angle: 0.4142 is a 90 degree
    // arc. The cast matters for the default of -1, which would otherwise be converted to a huge
    // unsigned index.
    if (static_cast<int>(i) == bulge_at) s += "42\n0.4142\n";
  }
  return s;
}

// Four corners, counter-clockwise when x0 < x1 and y0 < y1; the closed flag supplies the last
// side, so the first corner is not repeated. The scale changes the units drawn in: 1000 by 300
// with 0.001 becomes 1 by 0.3.
std::string rectangle(const char* layer, double x0, double y0, double x1, double y1, double scale = 1) {
  return lwpolyline(
      layer, {{x0 * scale, y0 * scale}, {x1 * scale, y0 * scale}, {x1 * scale, y1 * scale}, {x0 * scale, y1 * scale}},
      true);
}

// Wraps the entities in the sections of a DXF file. The default $INSUNITS of 4 means millimetres;
// a null pointer leaves out the whole header, so the file says nothing about its units.
std::string drawing(const std::string& entities, const char* insunits = "4") {
  std::string header;
  if (insunits) header = std::string("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n") + insunits + "\n0\nENDSEC\n";
  return header + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Shared by the well-formed wall and the malformed ones. It has no line for STEEL, which the
// unmapped-layer case relies on: adding one here would take that case's fault away.
const char* const kWallMap = "FRAME = -\nCONCRETE = 1\nINSULATION = D\n@indoor = bottom\n";

// The drawing is a std::string and not a C string because one case contains a NUL byte.
struct MalformedDrawing {
  const char* name;
  std::string dxf;
  const char* message_part;
};

class MalformedDrawings : public ::testing::TestWithParam<MalformedDrawing> {};

// The reverse of the mapping failures: the map is fixed and good, and the drawing carries the
// fault. A model is asked for in each run so that its absence can be checked.
TEST_P(MalformedDrawings, NameTheirReasonAndWriteNothing) {
  const MalformedDrawing& c = GetParam();
  TempDir dir;
  const std::string dxf = dir.file("drawing.dxf");
  // Binary mode writes the bytes unchanged, line ends and control characters included.
  std::ofstream(dxf, std::ios::binary) << c.dxf;
  const std::string map = dir.file("map.txt");
  std::ofstream(map) << kWallMap;
  const std::string saved = dir.file("out.qz1");
  const BatchOutput a = run_batch({"--dxf", dxf, "--layers", map, "--pitch", "1", "--save-model", saved});
  EXPECT_NE(a.status, 0);
  EXPECT_NE(a.err.find(c.message_part), std::string::npos) << a.err;
  EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST(BatchDrawing, TheWellFormedWallOfTheMalformedTableConverts) {
  // The same frame, concrete and insulation, drawn right: the failures below
  // come from their one fault each.
  TempDir dir;
  const std::string dxf = dir.file("wall.dxf");
  // The concrete fills y from 10 to 160 and the insulation from 160 to 290. They share the edge at
  // 160 without overlapping, and the frame leaves 10 mm free on each side.
  std::ofstream(dxf) << drawing(rectangle("FRAME", 0, 0, 1000, 300) + rectangle("CONCRETE", 10, 10, 990, 160) +
                                rectangle("INSULATION", 10, 160, 990, 290));
  const std::string map = dir.file("map.txt");
  std::ofstream(map) << kWallMap;
  const BatchOutput a = run_batch({"--dxf", dxf, "--layers", map, "--pitch", "1", "--save-model", dir.file("w.qz1")});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("w.qz1")));
}

// The frame with n full-height lines across it. Dividing by n + 1 spaces them evenly and keeps
// them off the frame's own sides: n = 3 gives x = 250, 500 and 750.
std::string many_lines(int n) {
  std::string s = rectangle("FRAME", 0, 0, 1000, 300);
  for (int i = 1; i <= n; ++i) {
    const double x = i * 1000.0 / (n + 1);
    s += "0\nLINE\n8\nFRAME\n10\n" + std::to_string(x) + "\n20\n0\n11\n" + std::to_string(x) + "\n21\n300\n";
  }
  return s;
}

// In the overlap case the insulation covers the concrete for x from 500 to 990 and y from 100 to
// 160. The arc sits on the side starting at vertex 1, (990, 10). The binary header is given its
// length of 22 because a C string would end at its NUL. The 520 lines and the frame's two sides
// make 521 columns, more than the 500 the message names.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDrawings,
    ::testing::Values(
        MalformedDrawing{"UnclosedOutline",
                         drawing(rectangle("FRAME", 0, 0, 1000, 300) + rectangle("CONCRETE", 10, 10, 990, 160) +
                                 lwpolyline("INSULATION", {{10, 160}, {990, 160}, {990, 290}, {10, 290}}, false)),
                         "画層「INSULATION」の線が閉じた輪郭になっていません"},
        MalformedDrawing{"OverlappingOutlines",
                         drawing(rectangle("FRAME", 0, 0, 1000, 300) + rectangle("CONCRETE", 10, 10, 990, 160) +
                                 rectangle("INSULATION", 500, 100, 990, 290)),
                         "の輪郭が重なっています"},
        MalformedDrawing{"Arc",
                         drawing(rectangle("FRAME", 0, 0, 1000, 300) +
                                 lwpolyline("CONCRETE", {{10, 10}, {990, 10}, {990, 160}, {10, 160}}, true, 1)),
                         "円弧（ふくらみ）があります"},
        MalformedDrawing{"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(40, '\x02'),
                         "バイナリ形式のDXFファイルは読み込めません"},
        // Drawn in metres without $INSUNITS: taken as mm, a third of a millimetre high.
        MalformedDrawing{
            "MetresWithoutUnits",
            drawing(rectangle("FRAME", 0, 0, 1000, 300, 0.001) + rectangle("CONCRETE", 10, 10, 990, 160, 0.001) +
                        rectangle("INSULATION", 10, 160, 990, 290, 0.001),
                    nullptr),
            "図面の大きさが"},
        MalformedDrawing{"UnmappedLayer",
                         drawing(rectangle("FRAME", 0, 0, 1000, 300) + rectangle("CONCRETE", 10, 10, 990, 160) +
                                 rectangle("INSULATION", 10, 160, 990, 290) + rectangle("STEEL", 400, 20, 410, 150)),
                         "対応表にない画層があります：「STEEL」"},
        MalformedDrawing{"MoreLinesThanTheGridHolds", drawing(many_lines(520)), "500"}),
    [](const auto& row) { return std::string(row.param.name); });

// A whole command line that must be refused, with the part of the message that says why.
struct OptionFailure {
  const char* name;
  std::vector<std::string> args;
  const char* message_part;
};

class DrawingOptions : public ::testing::TestWithParam<OptionFailure> {};

// Nothing is written to disk here, and the arguments name files this test does not create. The
// expected message can therefore only come from checking the options before a file is read.
TEST_P(DrawingOptions, RefuseWithStatusTwo) {
  const OptionFailure& c = GetParam();
  const BatchOutput a = run_batch(c.args);
  EXPECT_EQ(a.status, 2);
  EXPECT_NE(a.err.find(c.message_part), std::string::npos) << a.err;
}

// Each line breaks one rule and is otherwise complete. The bad unit, for example, comes with its
// layers and pitch, so that neither of those messages can take the place of the expected one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingOptions,
    ::testing::Values(OptionFailure{"NoLayers", {"--dxf", "a.dxf", "--pitch", "1"}, "--dxf needs --layers"},
                      OptionFailure{"NoPitch", {"--dxf", "a.dxf", "--layers", "m.txt"}, "--dxf needs --pitch"},
                      OptionFailure{"ModelAndDrawing",
                                    {"m.qz1", "--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1"},
                                    "either a model file or --dxf"},
                      OptionFailure{
                          "LayersWithoutDrawing", {"m.qz1", "--layers", "m.txt"}, "--layers only goes with --dxf"},
                      OptionFailure{"UnitsWithoutDrawing", {"m.qz1", "--units", "m"}, "--units only goes with --dxf"},
                      OptionFailure{"BadUnits",
                                    {"--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1", "--units", "ft"},
                                    "--units: 'ft' is not one of mm, cm, m, in"},
                      OptionFailure{"SaveModelExtension",
                                    {"--dxf", "a.dxf", "--layers", "m.txt", "--pitch", "1", "--save-model", "out.txt"},
                                    "--save-model: 'out.txt' does not end in .qz1"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::test
