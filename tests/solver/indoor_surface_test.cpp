// The coldest point of the indoor surface: every face between the indoor air
// (V, W) and the wall, air layers included, wherever it lies; never a face to
// the outdoor air or the cut edge.
#include "solver/indoor_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/main_form_state.h"
#include "model/symbols.h"
#include "solver/mesh.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

// ---- the brute-force reference ----

struct Reference {
  bool found = false;
  int i = -1;
  int j = -1;
  double t = 0;
};

// The four cells around node (i, j) are (i, j), (i+1, j), (i, j+1) and
// (i+1, j+1); a node is on the cell faces it joins. For every V or W cell
// each of its four neighbours that conducts gives the face they share; both
// of its nodes are collected with their temperature from `temperature`, and
// the coldest is kept, the smallest x and then the smallest y among equals.
Reference brute_force(const ModelState& st, const std::function<double(int node)>& temperature) {
  Reference r;
  auto take = [&](int i, int j) {
    const int n = st.mesh.ml[i][j];
    if (n < 0) return;
    const double t = temperature(n);
    if (!r.found || t < r.t || (t == r.t && (i < r.i || (i == r.i && j < r.j)))) r = Reference{true, i, j, t};
  };
  for (int k = 0; k < st.mesh.cnx; ++k) {
    for (int l = 0; l < st.mesh.cny; ++l) {
      const int c = st.mesh.cmodel[k][l];
      if (c != -kSymV && c != -kSymW) continue;
      struct Side {
        int dk, dl;
        int n1i, n1j, n2i, n2j;  // the face's nodes, relative to the cell
      };
      // Cell (k, l) spans nodes k−1..k across and l−1..l up.
      const Side sides[4] = {
          {-1, 0, -1, -1, -1, 0},  // left face x = X(k−1)
          {1, 0, 0, -1, 0, 0},     // right face x = X(k)
          {0, -1, -1, -1, 0, -1},  // lower face y = Y(l−1)
          {0, 1, -1, 0, 0, 0},     // upper face y = Y(l)
      };
      for (const Side& s : sides) {
        const int nk = k + s.dk;
        const int nl = l + s.dl;
        if (nk < 0 || nl < 0 || nk >= st.mesh.cnx || nl >= st.mesh.cny) continue;
        const int n = st.mesh.cmodel[nk][nl];
        if (!(n > 0 && n <= kSymU)) continue;  // solids 1..26 and air layers 27..30
        take(k + s.n1i, l + s.n1j);
        take(k + s.n2i, l + s.n2j);
      }
    }
  }
  return r;
}

double wide_temperature(const ModelState& st, int n) {
  const double t_out = st.input.t_out;
  return t_out + (static_cast<double>(st.input.t_in) - t_out) * st.solution.theta[static_cast<size_t>(n)];
}

// The symbols of the four cells around node (i, j).
std::vector<int> cells_around(const ModelState& st, int i, int j) {
  std::vector<int> v;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int k = i + di;
      const int l = j + dj;
      if (k < st.mesh.cnx && l < st.mesh.cny) v.push_back(std::abs(static_cast<int>(st.mesh.cmodel[k][l])));
    }
  return v;
}
bool touches(const ModelState& st, int i, int j, std::initializer_list<int> symbols) {
  for (int c : cells_around(st, i, j))
    for (int s : symbols)
      if (c == s) return true;
  return false;
}

// ---- calculated models ----

struct ModelCase {
  const char* name;
  std::vector<double> widths;
  std::vector<double> heights;  // top down
  std::vector<std::string> rows;
  const char* pitch;
  // Where the indoor point must lie (m from the lower-left corner).
  double x_min, x_max, y_min, y_max;
  bool search_by_wall_type_differs;  // the marker search finds another node
};
void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name;
}

class IndoorSurfaceModels : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    const ModelCase& c = GetParam();
    test::set_test_materials(st);
    test::build_model(st, form, c.widths, c.heights, c.rows);
    test::check_and_calculate(st, form, c.pitch);
    ASSERT_TRUE(st.solution.converged);
    ASSERT_EQ(st.solution.theta.size(), static_cast<size_t>(st.mesh.nnode));
  }
  ModelState st;
  MainFormState form;
};

TEST_P(IndoorSurfaceModels, ColdestIndoorFaceNodeAsABruteForceSearchFindsIt) {
  const ModelCase& c = GetParam();
  const Reference ref = brute_force(st, [&](int n) { return wide_temperature(st, n); });
  ASSERT_TRUE(ref.found);
  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.i, ref.i);
  EXPECT_EQ(p.j, ref.j);
  // Taken from the 64-bit solution, to the last bit.
  EXPECT_EQ(p.temperature, ref.t);
  EXPECT_EQ(p.f_rsi, st.solution.theta[static_cast<size_t>(st.mesh.ml[p.i][p.j])]);
  EXPECT_EQ(p.x, static_cast<double>(node_x(st, p.i)));
  EXPECT_EQ(p.y, static_cast<double>(node_y(st, p.j)));
  // Where the model puts it.
  EXPECT_GE(p.x, c.x_min - 1e-6);
  EXPECT_LE(p.x, c.x_max + 1e-6);
  EXPECT_GE(p.y, c.y_min - 1e-6);
  EXPECT_LE(p.y, c.y_max + 1e-6);
  EXPECT_TRUE(touches(st, p.i, p.j, {kSymV, kSymW}));

  const MinSurfacePoint old = findMinSurfaceTemperature(st);
  ASSERT_TRUE(old.found);
  EXPECT_EQ(old.i != p.i || old.j != p.j, c.search_by_wall_type_differs)
      << "marker search at " << old.i << "," << old.j;
}

// Without the 64-bit solution the float node temperatures are compared.
TEST_P(IndoorSurfaceModels, FloatTemperaturesWithoutTheWideSolution) {
  st.solution.theta.clear();
  const Reference ref = brute_force(st, [&](int n) { return static_cast<double>(st.solution.tem[n]); });
  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  ASSERT_TRUE(p.found && ref.found);
  EXPECT_EQ(p.i, ref.i);
  EXPECT_EQ(p.j, ref.j);
  EXPECT_EQ(p.temperature, ref.t);
  EXPECT_NEAR(p.f_rsi, (ref.t - st.input.t_out) / (st.input.t_in - st.input.t_out), 1e-15);
}

// The border ring has no width: positions are measured from the first inner
// column and row.
INSTANTIATE_TEST_SUITE_P(Walls, IndoorSurfaceModels,
                         ::testing::Values(
                             // A floor slab through the outer wall A (material 3) into a balcony
                             // with outdoor air above and below it; the roof B along the top. The
                             // marker search by wall type (a corner) takes the first solid cell
                             // above outdoor air in the balcony's column, the balcony's cold
                             // underside; the indoor point stays inside the room (right of the
                             // wall's inner face at 0.8 m).
                             ModelCase{"BalconySlab",
                                       {0.6, 0.2, 0.5, 0.5},
                                       {0.2, 0.4, 0.15, 0.5},
                                       {"ZXXXXZ", "XX111Z", "XX3VVZ", "X1111Z", "XX3VVZ", "ZXZVVZ"},
                                       "3.0",
                                       0.8,
                                       1.8,
                                       0.0,
                                       1.25,
                                       true},
                             // Outer walls meeting at a re-entrant corner (the room is the
                             // quarter); both searches find the corner itself: x = 0.5, y = 1.0.
                             ModelCase{"ReentrantCorner",
                                       {0.3, 0.2, 0.5, 0.5},
                                       {0.2, 0.5, 0.5},
                                       {"ZXXXXZ", "XX111Z", "XX3VVZ", "XX3VVZ", "ZXZVVZ"},
                                       "3.0",
                                       0.5,
                                       0.5,
                                       1.0,
                                       1.0,
                                       false},
                             // Concrete over insulation, but under the middle third an air layer
                             // (T) faces the indoor air W instead of the insulation: the air layer
                             // is the weak spot and its face to W the coldest indoor face. The
                             // marker search, counting solids only, takes the air layer's upper
                             // face inside the wall.
                             ModelCase{"AirLayerNextToIndoorAir",
                                       {0.3, 0.3, 0.3},
                                       {0.15, 0.05},
                                       {"ZXXXZ", "Z111Z", "ZCTCZ", "ZVWVZ"},
                                       "0.9",
                                       0.3,
                                       0.6,
                                       0.0,
                                       0.0,
                                       true},
                             // A pocket in the indoor face behind a narrower opening (column 3),
                             // under an insulated outer layer (C) with a conductive spot (1) over
                             // the pocket's far end, which a lip covers from the room. The coldest
                             // indoor face is the pocket's ceiling under that spot (x 0.4..0.5,
                             // y 0.15); no scan from the room reaches it, and the marker search
                             // takes the room's face instead.
                             ModelCase{"RecessBehindAnOpening",
                                       {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                                       {0.05, 0.1, 0.05},
                                       {"ZXXXXXXZ", "ZCCCC1CZ", "Z11VVV1Z", "Z11V111Z", "ZVVVVVVZ"},
                                       "0.6",
                                       0.4,
                                       0.5,
                                       0.15,
                                       0.15,
                                       true}),
                         [](const auto& i) { return std::string(i.param.name); });

// The balcony's marker by wall type lies on the outdoor face: its node
// touches outdoor air and no indoor air, and it is colder than any indoor
// face; the indoor point touches indoor air and no outdoor air.
TEST(IndoorSurfaceBalcony, MarkerSearchLandsOutsideTheIndoorPointDoesNot) {
  ModelState st;
  MainFormState form;
  test::set_test_materials(st);
  test::build_balcony_corner(st, form);
  test::check_and_calculate(st, form, "3.0");
  ASSERT_TRUE(st.solution.converged);
  ASSERT_EQ(st.checked.wall_type, 3);

  const MinSurfacePoint old = findMinSurfaceTemperature(st);
  ASSERT_TRUE(old.found);
  EXPECT_TRUE(touches(st, old.i, old.j, {kSymX}));
  EXPECT_FALSE(touches(st, old.i, old.j, {kSymV, kSymW}));
  EXPECT_LT(node_x(st, old.i), 0.6f + 1e-6f) << "on the balcony, outside the wall";

  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  ASSERT_TRUE(p.found);
  EXPECT_TRUE(touches(st, p.i, p.j, {kSymV}));
  EXPECT_FALSE(touches(st, p.i, p.j, {kSymX, kSymY}));
  EXPECT_LT(old.temperature, p.temperature - 1.0) << "the outdoor face is much colder";
}

// ---- hand-made fields ----

// A calculation mesh one cell per symbol, rows given from the top, with the
// nodes numbered as the calculation numbers them and θ(i, j) at node (i, j);
// every cell 0.1 m wide and high; 20 °C inside, 0 °C outside. tem holds the
// same temperatures in floats.
void unit_mesh(ModelState& st, const std::vector<std::string>& rows_top_down,
               const std::function<double(int i, int j)>& theta) {
  st.mesh.cnx = static_cast<int>(rows_top_down[0].size());
  st.mesh.cny = static_cast<int>(rows_top_down.size());
  alloc_float_1D(st.mesh.cnx, st.mesh.xxl, "xxl");
  alloc_float_1D(st.mesh.cny, st.mesh.yyl, "yyl");
  for (int i = 0; i < st.mesh.cnx; ++i) st.mesh.xxl[i] = 0.1f;
  for (int j = 0; j < st.mesh.cny; ++j) st.mesh.yyl[j] = 0.1f;
  alloc_char_2D(st.mesh.cnx, st.mesh.cny, st.mesh.cmodel, "cmodel");
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j) {
      const char s = rows_top_down[static_cast<size_t>(st.mesh.cny - 1 - j)][static_cast<size_t>(i)];
      st.mesh.cmodel[i][j] = static_cast<int8_t>(s >= 'A' ? s - 'A' + 10 : s - '0');
    }
  Array2D<int32_t> mf;
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, mf, "mf");
  number_nodes(st, mf);
  de_alloc_int_2D(mf, st.mesh.cnx, "mf");
  st.input.t_in = 20.0f;
  st.input.t_out = 0.0f;
  alloc_float_1D(st.mesh.nnode, st.solution.tem, "tem");
  st.solution.theta.assign(static_cast<size_t>(st.mesh.nnode), 0.0);
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j) {
      const int n = st.mesh.ml[i][j];
      if (n < 0) continue;
      st.solution.theta[static_cast<size_t>(n)] = theta(i, j);
      st.solution.tem[n] = static_cast<float>(20.0 * theta(i, j));
    }
  st.calc_alloc = true;
}

struct FieldCase {
  const char* name;
  std::vector<std::string> rows;  // top down
  std::function<double(int, int)> theta;
  bool found;
  int i, j;  // the node expected
};
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

class IndoorSurfaceFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(IndoorSurfaceFields, PicksTheExpectedNode) {
  const FieldCase& c = GetParam();
  ModelState st;
  unit_mesh(st, c.rows, c.theta);
  const IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  ASSERT_EQ(p.found, c.found);
  if (!c.found) return;
  EXPECT_EQ(p.i, c.i);
  EXPECT_EQ(p.j, c.j);
  EXPECT_EQ(p.temperature, 20.0 * c.theta(c.i, c.j));
  EXPECT_EQ(p.f_rsi, c.theta(c.i, c.j));
  // The same as the brute force over the same field.
  const Reference ref = brute_force(st, [&](int n) { return wide_temperature(st, n); });
  EXPECT_EQ(ref.i, p.i);
  EXPECT_EQ(ref.j, p.j);
}

// Node (i, j) is the upper right corner of cell (i, j); the rows are given
// from the top, so the bottom row is j = 0 and the nodes of the indoor face
// over it are (i, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, IndoorSurfaceFields,
    ::testing::Values(
        // Everywhere the same θ: of the indoor face nodes (0..4, 0) the
        // leftmost.
        FieldCase{"TieGoesToTheSmallestX",
                  {"ZXXXXZ", "Z1111Z", "Z1111Z", "ZVVVVZ"},
                  [](int, int) { return 0.5; },
                  true,
                  0,
                  0},
        // Indoor air on the left: the face x = X(0) has the nodes (0, 0..3);
        // of equal ones the lowest.
        FieldCase{"TieOnOneColumnGoesToTheSmallestY",
                  {"ZZZZZ", "V11XZ", "V11XZ", "V11XZ", "ZZZZZ"},
                  [](int, int) { return 0.5; },
                  true,
                  0,
                  0},
        // The outdoor face (node row 2) and a node of the cut edge alone
        // ((4, 1)) are colder than anything indoors; the indoor face's
        // coldest node is (3, 0).
        FieldCase{"OutdoorFaceAndCutEdgeDoNotCount",
                  {"ZXXXXZ", "Z1111Z", "Z1111Z", "ZVVVVZ"},
                  [](int i, int j) { return j == 2 || (i == 4 && j == 1) ? 0.01 : (i == 3 && j == 0 ? 0.6 : 0.7); },
                  true,
                  3,
                  0},
        // The indoor air touches only an air layer cell (R): its lower face,
        // nodes (1, 0) and (2, 0), is the indoor surface; every other node
        // is colder.
        FieldCase{"AirLayerFaceCounts",
                  {"ZXXXZ", "Z111Z", "Z1R1Z", "ZZVZZ"},
                  [](int i, int j) { return j == 0 && i == 1 ? 0.45 : (j == 0 && i == 2 ? 0.4 : 0.1); },
                  true,
                  2,
                  0},
        // W is indoor air as much as V: (4, 0) lies under W alone.
        FieldCase{"IndoorAirW",
                  {"ZXXXXZ", "Z1111Z", "Z1111Z", "ZVVWWZ"},
                  [](int i, int j) { return j == 0 && i == 4 ? 0.3 : 0.8; },
                  true,
                  4,
                  0},
        // A wall between outdoor air and the cut edge has no indoor face.
        FieldCase{"NoIndoorFace", {"ZXXXXZ", "Z1111Z", "ZZZZZZ"}, [](int, int) { return 0.5; }, false, -1, -1}),
    [](const auto& i) { return std::string(i.param.name); });

// The 64-bit solution when it is there, the float temperatures when it is not:
// each puts the minimum on another node here.
TEST(IndoorSurfaceTemperatures, WideSolutionFirstFloatsOtherwise) {
  ModelState st;
  unit_mesh(st, {"ZXXXXZ", "Z1111Z", "Z1111Z", "ZVVVVZ"}, [](int i, int j) { return j == 0 && i == 2 ? 0.6 : 0.7; });
  st.solution.tem[st.mesh.ml[3][0]] = 1.0f;  // the float field's coldest indoor node
  IndoorSurfacePoint p = findIndoorSurfacePoint(st);
  EXPECT_EQ(p.i, 2);
  EXPECT_EQ(p.temperature, 20.0 * 0.6);
  EXPECT_EQ(p.f_rsi, 0.6);

  st.solution.theta.resize(static_cast<size_t>(st.mesh.nnode) - 1);  // not one value per node: not used
  p = findIndoorSurfacePoint(st);
  EXPECT_EQ(p.i, 3);
  EXPECT_EQ(p.temperature, 1.0);
  EXPECT_DOUBLE_EQ(p.f_rsi, 1.0 / 20.0);

  // Equal air temperatures leave the factor undefined without θ.
  st.input.t_in = st.input.t_out;
  p = findIndoorSurfacePoint(st);
  EXPECT_TRUE(p.found);
  EXPECT_TRUE(std::isnan(p.f_rsi));
}

TEST(IndoorSurfaceTemperatures, NothingWithoutACalculationMesh) {
  ModelState st;
  EXPECT_FALSE(findIndoorSurfacePoint(st).found);
  unit_mesh(st, {"ZXXXXZ", "Z1111Z", "ZVVVVZ"}, [](int, int) { return 0.5; });
  st.calc_alloc = false;
  EXPECT_FALSE(findIndoorSurfacePoint(st).found);
  st.calc_alloc = true;
  st.mesh.ml = Array2D<int32_t>();  // arrays smaller than the counts
  EXPECT_FALSE(findIndoorSurfacePoint(st).found);
}

}  // namespace
}  // namespace qz1
