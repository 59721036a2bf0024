// The temperature and heat-flux field files of qz1-batch (--field) and the
// drawings of the results page (--view and the options of the maps).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// Runs the batch command in temporary folders and checks its exit status, its two output streams
// and the files it leaves. The usage cases replace placeholders with real paths, run the command
// and expect a refusal with the output folder still empty. The field file tests read the written
// tables and grids back and hold them against the JSON results of the same run and against a U
// value worked out here from the layers. The page tests draw one model with different options and
// compare the pages with each other, as bytes for PNG and by size for PDF.
constexpr int kSymV = 31;  // indoor surface resistance
constexpr int kSymX = 33;  // outdoor surface resistance

// 0.1 m concrete and 0.05 m insulation from the indoor side.
ModelFileContent two_layer_wall() {
  return layered_wall({0.1, 0.05}, "12");
}

// Turns a cell symbol into its index in the material values: '0' to '9' give 0 to 9 and capital
// letters follow from 10. 'V' is 21 letters after 'A', so it gives 31, and 'X' gives 33, the two
// constants above. Other characters, small letters included, have no meaningful result.
int symbol_index(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// U of a layered wall from its own file content: the rows between the
// outdoor (first) and indoor (last) surface rows, with their heights and the
// values of their materials.
double layered_u(const ModelFileContent& m) {
  // The list holds resistances at the two surface symbols and conductivities at the layer symbols,
  // so the surface values are added as they are while the layers divide their thickness by theirs.
  const auto value = [&m](int k) { return static_cast<double>(m.materials.values[static_cast<size_t>(k)]); };
  double r = value(kSymV) + value(kSymX);
  // Heights cover the layers only, while the rows also include the surface row at the top, hence
  // row + 1. Column 1 is the first one inside the left border; one column is enough because each
  // layer is taken as uniform along its row.
  for (size_t row = 0; row < m.heights.size(); ++row) r += m.heights[row] / value(symbol_index(m.rows[row + 1][1]));
  return 1.0 / r;
}

// Gives one part more than there are separators and keeps empty parts: "a,,b" gives "a", "", "b",
// and an empty text gives one empty part. Callers rely on this to count cells and to see a final
// line break as an empty last part.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t pos = 0;
  for (size_t at; (at = text.find(sep, pos)) != std::string::npos; pos = at + 1)
    parts.push_back(text.substr(pos, at - pos));
  parts.push_back(text.substr(pos));
  return parts;
}

// The lines of a CR LF file, each checked for its CR.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  // A text that ends in a line break leaves an empty last part, which is checked and dropped:
  // "a\r\nb\r\n" comes back as "a" and "b". An empty file passes these checks and gives no lines,
  // so callers that index the result check its size first.
  std::vector<std::string> lines = split(bytes, '\n');
  EXPECT_EQ(lines.back(), "") << "the file ends with a line break";
  lines.pop_back();
  for (std::string& l : lines) {
    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. A faulty line is therefore reported and still handed on.
    EXPECT_TRUE(!l.empty() && l.back() == '\r') << l;
    if (!l.empty() && l.back() == '\r') l.pop_back();
  }
  return lines;
}

// The order of a directory listing is unspecified, so the callers compare only emptiness, a count
// or a single name. Subfolders are listed by name but not entered.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// ---- command lines that cannot be used --------------------------------------

struct FieldUsageCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  // MODEL and MODEL2 stand for two model files, OUT/ for the output folder,
  // IN/folder.vtk for a folder beside the models.
  std::vector<std::string> args;
  // A part of the expected text on stderr. An OUT/ in it is replaced by the real folder before the
  // search, because the command quotes the path it was given.
  const char* message;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in
// failures instead of the bytes of the struct.
void PrintTo(const FieldUsageCase& c, std::ostream* os) {
  *os << c.name;
}

class FieldAndViewUsage : public ::testing::TestWithParam<FieldUsageCase> {};

TEST_P(FieldAndViewUsage, IsRefusedWithStatus2AndWritesNothing) {
  const FieldUsageCase& c = GetParam();
  // Inputs and outputs get separate folders so that the final check can demand an output folder
  // with nothing in it at all.
  TempDir in, out;
  write_file(in.file("a.qz1"), model_file_bytes(two_layer_wall()));
  write_file(in.file("b.qz1"), model_file_bytes(two_layer_wall()));
  // The folder's name has an accepted extension, so the refusal has to come from its being a
  // folder and not from its ending.
  std::filesystem::create_directory(in.file("folder.vtk"));
  std::vector<std::string> args;
  // Each argument is copied because it may be rewritten. MODEL and MODEL2 must be the whole
  // argument and OUT/ and IN/ must stand at its start: rfind with position 0 matches only there. A
  // placeholder after an equals sign, as in "--field=OUT/f.csv", would stay as it is.
  for (std::string a : c.args) {
    if (a == "MODEL")
      a = in.file("a.qz1");
    else if (a == "MODEL2")
      a = in.file("b.qz1");
    else if (a.rfind("OUT/", 0) == 0)
      a = out.file(a.substr(4));
    else if (a.rfind("IN/", 0) == 0)
      a = in.file(a.substr(3));
    args.push_back(a);
  }
  std::string message = c.message;
  if (message.find("OUT/") != std::string::npos) message.replace(message.find("OUT/"), 4, out.path() + "/");
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(message), std::string::npos) << "expected: " << message << "\n" << r.err;
  EXPECT_TRUE(files_in(out.path()).empty());
}

// Neighbouring rows keep similar mistakes apart: "--view=" passes an empty value, which is not in
// the list, while a final "--view" has no value at all and gets another message. In a study the
// message quotes the name with {name} still in it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, FieldAndViewUsage,
    ::testing::Values(
        FieldUsageCase{"field_other_extension",
                       {"MODEL", "--field", "OUT/wall.txt"},
                       "--field: 'OUT/wall.txt' must end in .csv (the table of the nodes) or .vtk (the VTK grid)"},
        FieldUsageCase{"field_extension_only_in_the_middle",
                       {"MODEL", "--field", "OUT/wall.vtk.png"},
                       "--field: 'OUT/wall.vtk.png' must end in .csv"},
        FieldUsageCase{"field_to_standard_output",
                       {"MODEL", "--field", "-"},
                       "--field: '-' (standard output) is only for --report and --csv; give a file name"},
        FieldUsageCase{"field_empty", {"MODEL", "--field="}, "--field needs a file name"},
        FieldUsageCase{"field_is_a_folder", {"MODEL", "--field", "IN/folder.vtk"}, "is a folder"},
        FieldUsageCase{"field_same_as_the_table",
                       {"MODEL", "--field", "OUT/all.csv", "--csv", "OUT/all.csv"},
                       "name the same file; every output needs a file of its own"},
        FieldUsageCase{
            "field_twice_the_same", {"MODEL", "--field", "OUT/f.vtk", "--field", "OUT/f.vtk"}, "name the same file"},
        FieldUsageCase{"field_without_name_in_a_study",
                       {"MODEL", "MODEL2", "--field", "OUT/f.csv"},
                       "--field: with several models the name needs {name}"},
        FieldUsageCase{"field_other_extension_in_a_study",
                       {"MODEL", "MODEL2", "--field", "OUT/{name}.dat"},
                       "--field: 'OUT/{name}.dat' must end in .csv"},
        FieldUsageCase{"view_unknown",
                       {"MODEL", "--page", "OUT/p.png", "--view", "heatmap"},
                       "--view: 'heatmap' is not one of contours, colour (or color), flux"},
        FieldUsageCase{"view_empty", {"MODEL", "--view="}, "--view: '' is not one of contours"},
        FieldUsageCase{"colour_scale_unknown",
                       {"MODEL", "--page", "OUT/p.png", "--colour-scale", "rainbow"},
                       "--colour-scale: 'rainbow' is not one of viridis, blue-red"},
        FieldUsageCase{"color_scale_unknown",
                       {"MODEL", "--color-scale=jet"},
                       "--color-scale: 'jet' is not one of viridis, blue-red"},
        FieldUsageCase{"view_without_value", {"MODEL", "--view"}, "--view needs a value"}),
    [](const ::testing::TestParamInfo<FieldUsageCase>& i) { return std::string(i.param.name); });

// ---- field files of a run ------------------------------------------------------

TEST(FieldFiles, LayeredWallGivesItsNodesAndTheOneDimensionalFlux) {
  TempDir dir;
  const ModelFileContent wall = two_layer_wall();
  write_file(dir.file("wall.qz1"), model_file_bytes(wall));
  const std::string csv = dir.file("out.csv");
  // The capital extension checks that the ending is recognised in either case, and the JSON result
  // must still repeat the name exactly as given.
  const std::string vtk = dir.file("out.VTK");
  const BatchOutput r =
      run_batch({dir.file("wall.qz1"), "--t-in", "21", "--t-out", "-4", "--field", csv, "--field", vtk, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue j = parse_json(r.out);
  ASSERT_EQ(j["field_files"].size(), 2u);
  EXPECT_EQ(j["field_files"][0].string(), csv);
  EXPECT_EQ(j["field_files"][1].string(), vtk);

  const std::vector<std::string> lines = crlf_lines(read_bytes(csv));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "i,j,x_m,y_m,temperature_C,qx_W_m2,qy_W_m2,q_W_m2");
  EXPECT_EQ(lines.size(), static_cast<size_t>(j["mesh"]["nnode"].number()) + 1) << "one line a node";
  // The air temperatures are 21 and -4 °C, a difference of 25 K, so U times 25 is the flux through
  // the whole wall.
  const double q = layered_u(wall) * 25.0;
  // Both start below any coordinate expected in the wall, so the first node passes the order check
  // without a special case.
  double previous_y = -1, previous_x = -1;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cell = split(lines[i], ',');
    ASSERT_EQ(cell.size(), 8u) << lines[i];
    const double x = std::stod(cell[2]), y = std::stod(cell[3]), t = std::stod(cell[4]);
    // From the bottom, along x within a row.
    EXPECT_TRUE(y > previous_y || (y == previous_y && x > previous_x)) << lines[i];
    previous_x = x;
    previous_y = y;
    // The surface resistances take part of the temperature drop, so a node reaches neither air
    // temperature and the bounds are strict.
    EXPECT_GT(t, -4.0) << lines[i];
    EXPECT_LT(t, 21.0) << lines[i];
    // Heat crosses the layers in series, so the sideways part must vanish and the magnitude must
    // equal q at every node. The allowance for the zero component is scaled by q, since a share of
    // zero would leave no room for rounding.
    EXPECT_NEAR(std::stod(cell[5]), 0.0, 2e-4 * q) << lines[i];
    EXPECT_NEAR(std::stod(cell[7]), q, 2e-4 * q) << lines[i];
  }

  const std::string grid = read_bytes(vtk);
  EXPECT_EQ(grid.rfind("# vtk DataFile Version 3.0\n", 0), 0u);
  // Only the head of the file is text. The binary data after it may contain line break bytes of
  // its own, so the split is limited to the first 300 bytes.
  const std::vector<std::string> head = split(grid.substr(0, 300), '\n');
  ASSERT_GE(head.size(), 5u);
  EXPECT_NE(head[1].find("wall.qz1"), std::string::npos) << "the title names the model: " << head[1];
  EXPECT_EQ(head[2], "BINARY");
  EXPECT_EQ(head[3], "DATASET RECTILINEAR_GRID");
  // The JSON numbers are cast to int because to_string on a double would add decimals. The final 1
  // makes the grid a single plane.
  EXPECT_EQ(head[4], "DIMENSIONS " + std::to_string(static_cast<int>(j["mesh"]["cnx"].number())) + " " +
                         std::to_string(static_cast<int>(j["mesh"]["cny"].number())) + " 1");
}

TEST(FieldFiles, TextResultsNameEveryFileWritten) {
  TempDir dir;
  write_file(dir.file("wall.qz1"), model_file_bytes(two_layer_wall()));
  const BatchOutput r = run_batch({dir.file("wall.qz1"), "--field", dir.file("a.vtk"), "--field", dir.file("b.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t a = r.out.find("field file written: " + dir.file("a.vtk") + "\n");
  const size_t b = r.out.find("field file written: " + dir.file("b.csv") + "\n");
  // Both must be found before they are compared: npos is the largest size_t, so a missing second
  // line would otherwise pass as coming later.
  ASSERT_NE(a, std::string::npos) << r.out;
  ASSERT_NE(b, std::string::npos) << r.out;
  EXPECT_LT(a, b) << "in the order given";
}

TEST(FieldFiles, WithoutFieldTheResultsHaveNoFieldMember) {
  TempDir dir;
  write_file(dir.file("wall.qz1"), model_file_bytes(two_layer_wall()));
  const JsonValue j = run_json({dir.file("wall.qz1")});
  EXPECT_FALSE(j.has("field_files"));
  const BatchOutput text = run_batch({dir.file("wall.qz1")});
  EXPECT_EQ(text.out.find("field file"), std::string::npos);
}

TEST(FieldFiles, RefinementStudyWritesTheFinalCalculation) {
  TempDir dir;
  write_file(dir.file("wall.qz1"), model_file_bytes(two_layer_wall()));
  const JsonValue j = run_json({dir.file("wall.qz1"), "--refine", "auto", "--field", dir.file("f.csv")});
  const JsonValue& steps = j["refinement"]["steps"];
  // With at least two steps the first and the last are different calculations, so the node counts
  // below can tell which one was written.
  ASSERT_GE(steps.size(), 2u);
  // One line is the header; the others are nodes.
  const size_t rows = crlf_lines(read_bytes(dir.file("f.csv"))).size() - 1;
  EXPECT_EQ(rows, static_cast<size_t>(steps[steps.size() - 1]["nnode"].number()));
  EXPECT_GT(rows, static_cast<size_t>(steps[0]["nnode"].number()));
}

// A 0.2 mm column beside a 1 m one: the thick column would need more pieces
// than the subdivision holds, so the calculation refuses the model.
TEST(FieldFiles, RefusedCalculationWritesNoFieldFile) {
  TempDir dir;
  ModelFileContent wall = two_layer_wall();
  wall.widths = {0.0002, 1.0};
  write_file(dir.file("wall.qz1"), model_file_bytes(wall));
  // Both passes use the same folder, so a file left by the text run would also show in the JSON
  // run. The final comparison allows the model file alone, which covers both field formats.
  for (bool json : {false, true}) {
    std::vector<std::string> args = {dir.file("wall.qz1"), "--pitch", "2", "--field", dir.file("f.csv"), "--field",
                                     dir.file("f.vtk")};
    if (json) args.push_back("--json");
    const BatchOutput r = run_batch(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("qz1-batch: error (calculation): "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"wall.qz1"});
  }
}

TEST(FieldFiles, UnwritableFieldFileFailsWithItsName) {
  TempDir dir;
  write_file(dir.file("wall.qz1"), model_file_bytes(two_layer_wall()));
  // The folder in this path is never created, so the command line is usable and only the writing
  // fails: status 1 instead of 2, with no results on stdout.
  const std::string path = dir.file("missing-folder/f.vtk");
  const BatchOutput r = run_batch({dir.file("wall.qz1"), "--field", path, "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
}

TEST(FieldFiles, NameGivesEveryModelOfAStudyItsOwnFile) {
  TempDir in, out;
  // The two walls differ only in the second layer, 0.02 m against 0.2 m. That sets their fluxes
  // more than a factor of three apart, so swapped or overwritten files would show.
  write_file(in.file("thin.qz1"), model_file_bytes(layered_wall({0.1, 0.02}, "12")));
  write_file(in.file("thick.qz1"), model_file_bytes(layered_wall({0.1, 0.2}, "12")));
  const BatchOutput r = run_batch(
      {in.file("thin.qz1"), in.file("thick.qz1"), "--jobs", "1", "--json-lines", "--field", out.file("{name}-t.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> docs = split(r.out, '\n');
  // Two documents, each closed by a line break, split into three parts, the last one empty.
  ASSERT_EQ(docs.size(), 3u) << r.out.substr(0, 300);
  const char* names[] = {"thin", "thick"};
  std::vector<double> flux;
  for (size_t i = 0; i < 2; ++i) {
    const std::string file = out.file(std::string(names[i]) + "-t.csv");
    const JsonValue j = parse_json(docs[i]);
    ASSERT_EQ(j["field_files"].size(), 1u);
    EXPECT_EQ(j["field_files"][0].string(), file);
    const std::vector<std::string> lines = crlf_lines(read_bytes(file));
    ASSERT_GE(lines.size(), 2u) << file;
    flux.push_back(std::stod(split(lines[1], ',')[7]));
  }
  // Each file holds its own model's field.
  EXPECT_GT(flux[0], 3 * flux[1]);
  EXPECT_EQ(files_in(out.path()).size(), 2u);
}

// ---- the drawings of the page ------------------------------------------------------

struct ViewCase {
  // Also serves as the name of the PNG file, so two cases with one name would overwrite each
  // other.
  const char* name;
  std::vector<std::string> args;
  // The page it gives: "contours" (byte for byte the page without --view),
  // or a name whose pages are equal to each other and differ from all others.
  const char* page;
};

// One page of each case, every case against every other.
TEST(PageViews, ContoursStayAsTheyWereAndTheMapsDiffer) {
  REQUIRE_PAGES();
  const std::vector<ViewCase> cases = {
      {"no_view", {}, "contours"},
      {"contours", {"--view", "contours"}, "contours"},
      // The marks and the maps' options leave the contour view alone.
      {"contours_with_marks_and_map_options",
       {"--view", "CONTOURS", "--probe", "0.5,0.1", "--probe", "0.2,0.05", "--condensation", "--colour-scale",
        "blue-red", "--no-isotherms", "--no-arrows"},
       "contours"},
      {"colour", {"--view", "colour"}, "colour"},
      {"color", {"--view=color"}, "colour"},
      {"colour_blue_red", {"--view", "colour", "--color-scale", "blue-red"}, "colour_blue_red"},
      {"colour_without_isotherms", {"--view", "colour", "--no-isotherms"}, "colour_without_isotherms"},
      // A point on the wall (0.455 m wide, 0.2 m high); one outside it marks nothing.
      {"colour_with_probes", {"--view", "colour", "--probe", "0.2,0.1"}, "colour_with_probes"},
      {"colour_with_probe_outside", {"--view", "colour", "--probe", "0.5,0.1"}, "colour"},
      {"colour_with_dew_point", {"--view", "colour", "--rh", "70"}, "colour_with_dew_point"},
      {"flux", {"--view", "flux"}, "flux"},
      {"flux_without_arrows", {"--view", "flux", "--no-arrows"}, "flux_without_arrows"},
  };
  TempDir dir;
  const std::string model = example("plain_wall.qz1");
  std::vector<std::string> pages;
  for (const ViewCase& c : cases) {
    std::vector<std::string> args = {model, "--page", dir.file(std::string(c.name) + ".png"), "--page-size", "600x450"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BatchOutput r = run_batch(args);
    // The checks in this loop stop the test at once, because the comparison below needs pages and
    // cases to share their indices.
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    pages.push_back(read_bytes(dir.file(std::string(c.name) + ".png")));
    ASSERT_FALSE(pages.back().empty()) << c.name;
  }
  // Compares each pair once; the 12 cases make 12 · 11 / 2 = 66 pairs.
  for (size_t a = 0; a < cases.size(); ++a)
    for (size_t b = a + 1; b < cases.size(); ++b) {
      // The std::string makes this a comparison of the text; two char pointers would be compared
      // by address. Equal labels demand equal bytes, so drawing the same page twice must give the
      // same file.
      const bool same = std::string(cases[a].page) == cases[b].page;
      EXPECT_EQ(pages[a] == pages[b], same)
          << cases[a].name << " and " << cases[b].name << (same ? " should be equal" : " should differ");
    }
}

TEST(PageViews, ViewAppliesToThePdfPageToo) {
  REQUIRE_PAGES();
  TempDir dir;
  const std::string model = example("plain_wall.qz1");
  const BatchOutput contours = run_batch({model, "--page", dir.file("c.pdf")});
  const BatchOutput flux = run_batch({model, "--page", dir.file("f.pdf"), "--view", "flux"});
  ASSERT_EQ(contours.status, 0) << contours.err;
  ASSERT_EQ(flux.status, 0) << flux.err;
  const std::string c = read_bytes(dir.file("c.pdf"));
  const std::string f = read_bytes(dir.file("f.pdf"));
  EXPECT_EQ(f.rfind("%PDF-", 0), 0u);
  // A PDF carries its time of writing: compare the drawing's size instead.
  EXPECT_NE(c.size(), f.size());
}

}  // namespace
}  // namespace qz1::test
