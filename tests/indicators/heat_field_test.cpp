// The temperature and heat-flux field of a calculation, and its CSV and VTK
// files read back by small readers of their own.
#include "indicators/heat_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "indicators/field_export.h"
#include "model/symbols.h"
#include "solver/min_surface.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

using test::build_layered_wall;
using test::build_model;
using test::build_t_junction;
using test::set_test_materials;

// A model carried through check, average transmittance and calculation.
struct Model {
  Model() { set_test_materials(st); }

  // The ASSERT returns from this helper only, not from the test that called it, so a test body
  // runs on after a failed calculation unless it asks HasFatalFailure, as the surface flow test
  // does.
  void calculate(const char* pitch = "1.0") {
    test::check_and_calculate(st, form, pitch);
    ASSERT_TRUE(st.solution.converged);
  }

  // Concrete 0.15, insulation 0.05, board 0.012, brick 0.1 from the indoor
  // side (bottom, 20 deg C) to the outdoor side (top, 0 deg C).
  void plain_wall() {
    build_layered_wall(st, form, kThickness, kLayers, 3, 0.4);
    calculate("1.2");
  }
  // Works from the layer lists alone and never reads st, which makes it a reference independent of
  // the calculation. Times the 20 K between the two sides it gives the expected flux density.
  static double plain_wall_u() { return test::layered_wall_u(kThickness, kLayers); }
  // The 1-D temperature at height y above the indoor face.
  static double plain_wall_t(double y) { return test::layered_wall_temperature(kThickness, kLayers, 20.0, 0.0, y); }

  // Paired by index with kLayers, so both lists must keep the same length and order. The layer
  // boundaries fall at depths 0.15, 0.2 and 0.212 and the outer face at 0.312, and the temperature
  // test picks its sample depths to suit.
  static inline const std::vector<double> kThickness = {0.15, 0.05, 0.012, 0.1};
  static inline const std::vector<char> kLayers = {'1', '8', '5', '2'};

  ModelState st;
  MainFormState form;
};

// Inheriting from Model lets the test bodies use st and form directly. GoogleTest builds a new
// fixture for each test, so no calculation carries over from one to the next.
class Field : public ::testing::Test, public Model {};

TEST_F(Field, NothingBeforeACalculation) {
  build_layered_wall(st, form, kThickness, kLayers);
  EXPECT_TRUE(compute_heat_field(st).empty());
  // The name has a valid ending, so the exception comes from the empty field and not from the file
  // name check.
  EXPECT_THROW(write_field_file(compute_heat_field(st), "x.csv", "t"), std::invalid_argument);
}

TEST_F(Field, PlainWallFluxIsUTimesTheTemperatureDifferenceInEveryCell) {
  plain_wall();
  const HeatField f = compute_heat_field(st);
  ASSERT_FALSE(f.empty());
  const double q = plain_wall_u() * 20.0;
  // Counted so that the test cannot pass by skipping every cell.
  int cells = 0;
  for (int k = 0; k < f.cols; ++k)
    for (int l = 0; l < f.rows; ++l) {
      if (!f.has_flux(k, l)) continue;
      ++cells;
      // Heat flows up, from the indoor side below to the outdoor side above.
      EXPECT_NEAR(f.qy[f.at(k, l)], q, 2e-4 * q) << "cell " << k << "," << l;
      // The expected value is zero, so the tolerance has to be scaled by the total flux q.
      EXPECT_NEAR(f.qx[f.at(k, l)], 0.0, 1e-4 * q) << "cell " << k << "," << l;
    }
  EXPECT_GT(cells, 10);
  EXPECT_NEAR(f.q_max, q, 2e-4 * q);
}

TEST_F(Field, PlainWallTemperatureIsLinearWithinEachLayer) {
  plain_wall();
  const HeatField f = compute_heat_field(st);
  // The wall's indoor face: the top of the bottom border row.
  const double face = f.y[0];
  // The depths include the layer boundaries themselves, where the slope changes, and points just
  // before them. The last one, 0.3119, lies just inside the outer face at 0.312.
  for (double depth : {0.0, 0.01, 0.075, 0.149, 0.15, 0.17, 0.2, 0.205, 0.212, 0.25, 0.3119})
    for (double x : {0.0, 0.4, 0.55, 1.0, 1.2}) {
      const auto t = f.temperature_at(x, face + depth);
      ASSERT_TRUE(t.has_value()) << "depth " << depth << " x " << x;
      EXPECT_NEAR(*t, plain_wall_t(depth), 2e-4) << "depth " << depth << " x " << x;
    }
  // Outside the model.
  EXPECT_FALSE(f.temperature_at(-0.1, face + 0.1).has_value());
  // Here y is a height in the model's own coordinates, without the face offset added to the depths
  // above, so a negative value lies below the bottom edge.
  EXPECT_FALSE(f.temperature_at(1.0, -0.01).has_value());
  EXPECT_FALSE(f.temperature_at(1.0, f.height() + 0.1).has_value());
  EXPECT_NEAR(*f.flux_at(1.0, face + 0.1), plain_wall_u() * 20.0, 2e-4 * 20.0);
}

// The surface flows come from the cells' surface coefficients and the faces
// they share with the wall, the heat balance from the node system's surface
// conductances: the two agree class by class, and what enters leaves.
TEST_F(Field, SurfaceFlowsEqualTheHeatBalance) {
  struct Case {
    const char* name;
    std::function<void(Model&)> build;
  };
  const std::vector<Case> cases = {
      {"plain wall", [](Model& t) { t.plain_wall(); }},
      {"T-junction",
       [](Model& t) {
         build_t_junction(t.st, t.form);
         t.calculate("3.2");
       }},
      {"bridge", [](Model& t) {
         // Five characters per row against three widths, and five rows against three heights: the
         // outer ring of characters is the border. The 0.1 wide middle column is '1' all the way
         // through and so interrupts the '8' layer.
         build_model(t.st, t.form, {0.3, 0.1, 0.6}, {0.1, 0.08, 0.12}, {"ZXXXZ", "Z111Z", "Z818Z", "Z111Z", "ZVVVZ"});
         t.calculate("1.0");
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model t;
    c.build(t);
    // A failed ASSERT inside build only left calculate, so the test has to stop here itself before
    // it reads a solution that did not converge.
    if (::testing::Test::HasFatalFailure()) return;
    const HeatField f = compute_heat_field(t.st);
    // Rows 0 to 3 of the balance are the surface classes and row 4 the total; column 0 is compared
    // with the gain and column 1 with the loss. The total sets the tolerance for every class,
    // because a class may have no flow of its own, and it must be positive for that tolerance to
    // mean anything.
    const double total = t.st.indicators.balance[4][0];
    ASSERT_GT(total, 0.0);
    for (int cls = 0; cls < 4; ++cls) {
      EXPECT_NEAR(f.surface[static_cast<size_t>(cls)].gain, t.st.indicators.balance[cls][0], 2e-4 * total)
          << "class " << cls;
      EXPECT_NEAR(f.surface[static_cast<size_t>(cls)].loss, t.st.indicators.balance[cls][1], 2e-4 * total)
          << "class " << cls;
    }
    // What enters leaves.
    double net = 0;
    for (const SurfaceFlow& s : f.surface) net += s.net();
    EXPECT_NEAR(net, 0.0, 2e-4 * total);
  }
}

TEST_F(Field, MirroredModelMirrorsTheFlux) {
  const std::vector<std::string> rows = {"ZXXXZ", "Z111Z", "Z818Z", "Z111Z", "ZVVVZ"};
  build_model(st, form, {0.3, 0.1, 0.6}, {0.1, 0.08, 0.12}, rows);
  calculate();
  const HeatField a = compute_heat_field(st);
  Model m;
  std::vector<std::string> mirrored;
  // Reverse iterators turn each row left to right while the order of the rows stays. The widths
  // passed below are reversed to match.
  for (const std::string& r : rows) mirrored.emplace_back(r.rbegin(), r.rend());
  build_model(m.st, m.form, {0.6, 0.1, 0.3}, {0.1, 0.08, 0.12}, mirrored);
  m.calculate();
  const HeatField b = compute_heat_field(m.st);
  ASSERT_EQ(a.cols, b.cols);
  ASSERT_EQ(a.rows, b.rows);
  for (int k = 1; k < a.cols; ++k)
    for (int l = 1; l < a.rows; ++l) {
      // Columns run from 0 to cols - 1 with a border column at each end. With cols = 10, cell 1
      // pairs with cell 8 and cell 9 with border cell 0.
      const int km = a.cols - 1 - k;  // the mirror of cell k
      ASSERT_EQ(a.has_flux(k, l), b.has_flux(km, l)) << k << "," << l;
      if (!a.has_flux(k, l)) continue;
      const double scale = a.q_max;
      // Mirroring in x reverses the horizontal component only, hence the minus sign here and none
      // for qy.
      EXPECT_NEAR(a.qx[a.at(k, l)], -b.qx[b.at(km, l)], 1e-4 * scale) << k << "," << l;
      EXPECT_NEAR(a.qy[a.at(k, l)], b.qy[b.at(km, l)], 1e-4 * scale) << k << "," << l;
    }
}

// ---- the files read back ----

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece is added even when empty, so "a\n" gives "a" and "". The CSV test relies on
  // this to see that the file ends with a line break.
  parts.push_back(cur);
  return parts;
}

// A reader of the legacy VTK rectilinear grid in its binary form: the
// coordinate arrays and every named array as floats (ints converted).
struct VtkGrid {
  std::string title;
  int nx = 0, ny = 0, nz = 0;
  std::vector<float> xs, ys, zs;
  std::map<std::string, std::vector<float>> arrays;
  std::map<std::string, size_t> tuples;  // how many values each array has
};

// Text lines and binary blocks alternate in the file, and both lambdas advance the same pos. Each
// block's length comes from the count read before it, so a newline byte inside the data is never
// taken for a line end. Malformed input throws, which fails the test.
VtkGrid read_vtk(const std::string& bytes) {
  VtkGrid g;
  size_t pos = 0;
  auto line = [&]() {
    const size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) throw std::runtime_error("truncated at " + std::to_string(pos));
    std::string l = bytes.substr(pos, end - pos);
    pos = end + 1;
    return l;
  };
  auto values = [&](size_t n, bool is_int) {
    if (pos + 4 * n > bytes.size()) throw std::runtime_error("binary data truncated");
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
      uint32_t u = 0;
      // Legacy VTK binary data is big-endian, so the first byte ends up highest: 41 A0 00 00
      // becomes 0x41A00000, which is 20.0f. The cast to uint8_t keeps a byte of 0x80 or more from
      // being sign-extended over the bytes already shifted in.
      for (int b = 0; b < 4; ++b) u = (u << 8) | static_cast<uint8_t>(bytes[pos + 4 * i + b]);
      v[i] = is_int ? static_cast<float>(static_cast<int32_t>(u)) : std::bit_cast<float>(u);
    }
    pos += 4 * n;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    return v;
  };
  if (line() != "# vtk DataFile Version 3.0") throw std::runtime_error("not a VTK file");
  g.title = line();
  if (line() != "BINARY") throw std::runtime_error("not binary");
  if (line() != "DATASET RECTILINEAR_GRID") throw std::runtime_error("not a rectilinear grid");
  // Set by POINT_DATA or CELL_DATA and valid for all arrays that follow until the next such line.
  size_t count = 0;
  while (pos < bytes.size()) {
    std::istringstream in(line());
    std::string key, name, type;
    in >> key;
    if (key == "DIMENSIONS") {
      in >> g.nx >> g.ny >> g.nz;
    } else if (key == "X_COORDINATES" || key == "Y_COORDINATES" || key == "Z_COORDINATES") {
      size_t n;
      in >> n >> type;
      (key[0] == 'X' ? g.xs : key[0] == 'Y' ? g.ys : g.zs) = values(n, false);
    } else if (key == "POINT_DATA" || key == "CELL_DATA") {
      in >> count;
    } else if (key == "SCALARS") {
      in >> name >> type;
      if (line() != "LOOKUP_TABLE default") throw std::runtime_error("no lookup table line");
      g.arrays[name] = values(count, type == "int");
      g.tuples[name] = count;
    } else if (key == "VECTORS") {
      in >> name >> type;
      // Three components are stored per value, so the array's size is three times the count kept
      // in tuples.
      g.arrays[name] = values(3 * count, false);
      g.tuples[name] = count;
    } else if (!key.empty()) {
      // Also catches a block of the wrong length, after which the next line would start in the
      // middle of data.
      throw std::runtime_error("unknown keyword " + key);
    }
  }
  return g;
}

// NaN never equals itself, so a plain comparison would fail wherever both sides hold no value.
bool same_float(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST_F(Field, VtkFileReadsBackToTheSolution) {
  build_t_junction(st, form);
  calculate("3.2");
  const HeatField f = compute_heat_field(st);
  const test::TempDir dir;
  const std::string path = dir.path() + "/t.vtk";
  write_field_file(f, path, "T-junction\n\xE6\x97\xA5");
  const VtkGrid g = read_vtk(read_file_bytes(path));
  // The title must stay on one line of plain characters: the newline and the three bytes of the
  // UTF-8 character each become an underscore, four in all.
  EXPECT_EQ(g.title, "T-junction____");
  ASSERT_EQ(g.nx, st.mesh.cnx);
  ASSERT_EQ(g.ny, st.mesh.cny);
  EXPECT_EQ(g.nz, 1);
  for (int k = 0; k < st.mesh.cnx; ++k) EXPECT_FLOAT_EQ(g.xs[static_cast<size_t>(k)], node_x(st, k));
  for (int l = 0; l < st.mesh.cny; ++l) EXPECT_FLOAT_EQ(g.ys[static_cast<size_t>(l)], node_y(st, l));
  const auto& t = g.arrays.at("temperature");
  ASSERT_EQ(t.size(), static_cast<size_t>(st.mesh.cnx) * st.mesh.cny);
  int nodes = 0;
  for (int l = 0; l < st.mesh.cny; ++l)
    for (int k = 0; k < st.mesh.cnx; ++k) {
      // Point values are stored row by row with x running fastest: with cnx = 5, the point k = 3,
      // l = 2 is at 2 * 5 + 3 = 13.
      const float v = t[static_cast<size_t>(l) * st.mesh.cnx + k];
      const int n = st.mesh.ml[k][l];
      // A negative entry in ml marks a grid point without a node, which the file must show as NaN
      // and not as a temperature.
      if (n < 0) {
        EXPECT_TRUE(std::isnan(v)) << k << "," << l;
      } else {
        ++nodes;
        EXPECT_EQ(v, st.solution.tem[n]) << k << "," << l;
      }
    }
  EXPECT_EQ(nodes, st.mesh.nnode);
  const auto& q = g.arrays.at("heat_flux_density");
  const auto& qv = g.arrays.at("cell_heat_flux");
  const auto& sym = g.arrays.at("symbol");
  ASSERT_EQ(q.size(), static_cast<size_t>(st.mesh.cnx - 1) * (st.mesh.cny - 1));
  ASSERT_EQ(qv.size(), 3 * q.size());
  for (int l = 1; l < st.mesh.cny; ++l)
    for (int k = 1; k < st.mesh.cnx; ++k) {
      // Cells count from 1 in the mesh but from 0 in the file, with cnx - 1 per row: with cnx = 5,
      // cell k = 3, l = 2 is at 1 * 4 + 2 = 6.
      const size_t c = static_cast<size_t>(l - 1) * (st.mesh.cnx - 1) + (k - 1);
      EXPECT_TRUE(same_float(q[c], f.flux(k, l))) << k << "," << l;
      EXPECT_TRUE(same_float(qv[3 * c], f.qx[f.at(k, l)])) << k << "," << l;
      EXPECT_TRUE(same_float(qv[3 * c + 1], f.qy[f.at(k, l)])) << k << "," << l;
      EXPECT_EQ(sym[c], st.mesh.cmodel[k][l]) << k << "," << l;
    }
  EXPECT_EQ(g.tuples.at("heat_flux"), static_cast<size_t>(st.mesh.cnx) * st.mesh.cny);
}

TEST_F(Field, CsvFileReadsBackToTheSolution) {
  plain_wall();
  const HeatField f = compute_heat_field(st);
  const test::TempDir dir;
  // The upper-case ending checks that the format is chosen regardless of case.
  const std::string path = dir.path() + "/wall.CSV";
  write_field_file(f, path, "wall");
  const std::string bytes = read_file_bytes(path);
  ASSERT_GE(bytes.size(), 2u);
  std::vector<std::string> lines = split(bytes, '\n');
  ASSERT_EQ(lines.back(), "");
  lines.pop_back();
  for (std::string& l : lines) {
    ASSERT_FALSE(l.empty());
    ASSERT_EQ(l.back(), '\r');
    l.pop_back();
  }
  EXPECT_EQ(lines[0], kFieldCsvHeader);
  // One header line and one line per node; grid points without a node get no line.
  ASSERT_EQ(lines.size(), static_cast<size_t>(st.mesh.nnode) + 1);
  const double q = plain_wall_u() * 20.0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cell = split(lines[i], ',');
    ASSERT_EQ(cell.size(), 8u) << lines[i];
    const int k = std::stoi(cell[0]);
    const int l = std::stoi(cell[1]);
    const int n = st.mesh.ml[k][l];
    ASSERT_GE(n, 0) << lines[i];
    EXPECT_EQ(std::stof(cell[2]), node_x(st, k)) << lines[i];
    EXPECT_EQ(std::stof(cell[3]), node_y(st, l)) << lines[i];
    // Compared exactly, so the text must carry enough digits to restore the same float.
    EXPECT_EQ(std::stof(cell[4]), st.solution.tem[n]) << lines[i];
    EXPECT_NEAR(std::stod(cell[6]), q, 2e-4 * q) << lines[i];
    EXPECT_NEAR(std::stod(cell[7]), q, 2e-4 * q) << lines[i];
  }
}

TEST_F(Field, FieldFileNamesOtherThanCsvOrVtkAreRefused) {
  plain_wall();
  const HeatField f = compute_heat_field(st);
  const test::TempDir dir;
  EXPECT_THROW(write_field_file(f, dir.path() + "/field.txt", "t"), std::invalid_argument);
  // The refusal has to come before the file is created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/field.txt"));
  // The name is valid here, so the failure to open the path shows as a FileError and not as an
  // invalid argument.
  EXPECT_THROW(write_field_file(f, dir.path() + "/no/such/folder/f.vtk", "t"), FileError);
  EXPECT_TRUE(is_field_file_name("a.Vtk"));
  EXPECT_FALSE(is_field_file_name("vtk"));
}

}  // namespace
}  // namespace qz1
