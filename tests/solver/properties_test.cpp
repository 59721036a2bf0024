// Properties of the whole calculation on random valid models: plain walls with
// random layers and columns (air layers included), T-junctions and corners,
// each through the model check, the average transmittance and the solver.
//
// Every model comes from its own seed (the base seed plus the case number), so
// a failure names the seed and prints the model; QZ1_PROPERTY_SEED=<n> runs
// the whole set from another base seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "model/symbols.h"
#include "solver/calc_driver.h"
#include "solver/mesh.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {
namespace {

constexpr int kModelsPerShape = 6;

uint32_t base_seed() {
  if (const char* s = std::getenv("QZ1_PROPERTY_SEED")) return static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  return 20261215u;
}

// A model as the main window's grids take it, with its material values and
// air temperatures.
struct RandomModel {
  std::vector<double> widths;                       // inner columns, left to right
  std::vector<double> heights;                      // inner rows, top down
  std::vector<std::string> rows;                    // border ring included, top row first
  std::vector<std::pair<int, std::string>> values;  // material row -> value text
  float t_in = 20.0f;
  float t_out = 0.0f;

  RandomModel mirrored() const {
    RandomModel m = *this;
    std::reverse(m.widths.begin(), m.widths.end());
    for (std::string& r : m.rows) std::reverse(r.begin(), r.end());
    return m;
  }

  std::string describe() const {
    std::ostringstream o;
    o << "widths";
    for (double w : widths) o << ' ' << w;
    o << "\nheights";
    for (double h : heights) o << ' ' << h;
    o << "\nrows\n";
    for (const std::string& r : rows) o << "  " << r << '\n';
    o << "values";
    for (const auto& [k, v] : values) o << ' ' << standard_symbol(k) << '=' << v;
    o << "\nt_in " << t_in << " t_out " << t_out;
    return o.str();
  }
};

class Random {
 public:
  explicit Random(uint32_t seed) : gen_(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  // Log-uniform, rounded to three significant digits so that the texts stay short.
  double spread(double lo, double hi) {
    return std::stod(strprintf("%.3g", std::exp(uniform(std::log(lo), std::log(hi)))));
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  bool chance(double p) { return uniform(0, 1) < p; }
  char solid() { return standard_symbol(pick(1, 26)); }

 private:
  std::mt19937 gen_;
};

// Random conductivities for the solids, air-layer resistances and surface
// resistances; Z stays 0 (the cut edge is adiabatic).
void random_values(Random& r, RandomModel& m) {
  for (int k = 1; k <= 26; ++k) m.values.emplace_back(k, strprintf("%.3g", r.spread(0.02, 60.0)));
  for (int k = kSymR; k <= kSymU; ++k) m.values.emplace_back(k, strprintf("%.3g", r.spread(0.05, 0.2)));
  for (int k : {kSymV, kSymW}) m.values.emplace_back(k, strprintf("%.3g", r.uniform(0.09, 0.15)));
  for (int k : {kSymX, kSymY}) m.values.emplace_back(k, strprintf("%.3g", r.uniform(0.03, 0.06)));
  const float temps[][2] = {{20, 0}, {22, -8}, {0, 30}};
  const int t = r.pick(0, 2);
  m.t_in = temps[t][0];
  m.t_out = temps[t][1];
}

// A plain wall: 1 to 5 layers between outdoor air (top) and indoor air
// (bottom), 1 to 4 columns; a layer is a solid, or now and then an air layer
// (thickness along y), and any cell may hold another solid (a bridge).
RandomModel plain_wall(uint32_t seed) {
  Random r(seed);
  RandomModel m;
  random_values(r, m);
  const int n = r.pick(1, 4);
  const int layers = r.pick(1, 5);
  for (int i = 0; i < n; ++i) m.widths.push_back(r.spread(0.05, 1.0));
  m.rows.push_back("Z" + std::string(n, 'X') + "Z");
  for (int j = 0; j < layers; ++j) {
    const bool air = layers > 1 && r.chance(0.2);
    m.heights.push_back(air ? r.spread(0.005, 0.05) : r.spread(0.003, 0.3));
    const char s = air ? standard_symbol(r.chance(0.5) ? kSymT : kSymU) : r.solid();
    std::string row = "Z" + std::string(n, s) + "Z";
    for (int i = 1; i <= n; ++i)
      if (!air && r.chance(0.15)) row[i] = r.solid();
    m.rows.push_back(row);
  }
  m.rows.push_back("Z" + std::string(n, 'V') + "Z");
  return m;
}

// A plain wall that is its own mirror image: widths and columns palindromic.
RandomModel symmetric_wall(uint32_t seed) {
  RandomModel m = plain_wall(seed);
  Random r(seed ^ 0x9e3779b9u);
  const int half = r.pick(1, 3);
  const bool middle = r.chance(0.5);
  std::vector<double> w;
  for (int i = 0; i < half; ++i) w.push_back(r.spread(0.05, 1.0));
  std::vector<double> all = w;
  if (middle) all.push_back(r.spread(0.05, 1.0));
  all.insert(all.end(), w.rbegin(), w.rend());
  // Column i of the left half takes the symbols of column i of the plain wall
  // (repeated when the wall has fewer columns).
  for (std::string& row : m.rows) {
    const std::string inner = row.substr(1, row.size() - 2);
    std::string left;
    for (int i = 0; i < half; ++i) left.push_back(inner[static_cast<size_t>(i) % inner.size()]);
    std::string sym = left;
    if (middle) sym.push_back(inner[0]);
    sym.append(left.rbegin(), left.rend());
    row = row.front() + sym + row.back();
  }
  m.widths = all;
  return m;
}

// A T-junction: a wall of one or two layers along the top (outdoor air above),
// with an inner wall attached from below and cut by the bottom edge; indoor air
// on both sides of the inner wall. The wall material changes once, at the
// junction or right of it.
//   Z X X X X X Z
//   Z a a a b b Z   (one row per layer)
//   Z V V c V V Z
//   Z V V Z V V Z
RandomModel t_junction(uint32_t seed) {
  Random r(seed);
  RandomModel m;
  random_values(r, m);
  m.widths = {r.spread(0.3, 1.5), r.spread(0.1, 0.6), r.spread(0.08, 0.3), r.spread(0.1, 0.6), r.spread(0.3, 1.5)};
  m.rows.push_back("ZXXXXXZ");
  const int layers = r.pick(1, 2);
  for (int j = 0; j < layers; ++j) {
    m.heights.push_back(r.spread(0.03, 0.25));
    const char a = r.solid();
    const char b = r.chance(0.5) ? a : r.solid();
    const int change = r.pick(3, 4);  // first inner column of material b
    std::string row = "Z";
    for (int i = 1; i <= 5; ++i) row.push_back(i < change ? a : b);
    m.rows.push_back(row + "Z");
  }
  m.heights.push_back(r.spread(0.3, 1.0));
  m.rows.push_back(std::string("ZVV") + r.solid() + "VVZ");
  m.rows.push_back("ZVVZVVZ");
  return m;
}

// A corner: wall B along the top, cut by the right edge, meets wall A along
// the left, cut by the bottom edge; outdoor air outside, indoor air inside.
//   Z X X X X Z
//   X X b b b Z
//   X X a V V Z
//   X X a V V Z
//   Z X Z V V Z
RandomModel corner(uint32_t seed) {
  Random r(seed);
  RandomModel m;
  random_values(r, m);
  m.widths = {r.spread(0.1, 0.5), r.spread(0.08, 0.3), r.spread(0.2, 1.0), r.spread(0.2, 1.0)};
  m.heights = {r.spread(0.08, 0.3), r.spread(0.2, 1.0), r.spread(0.2, 1.0)};
  const char a = r.solid();
  const char b = r.chance(0.5) ? a : r.solid();
  m.rows = {"ZXXXXZ", std::string("XX") + b + b + b + "Z", std::string("XX") + a + "VVZ", std::string("XX") + a + "VVZ",
            "ZXZVVZ"};
  return m;
}

// One model through the check, the average transmittance (model type 1, the
// representative section `rep_column`'s section, the pitch `pitch`, by default
// half a metre longer than the model) and the calculation.
struct Solved {
  ModelState st;
  MainFormState form;
};

// The first inner column whose section has a U-value.
int first_u_column(const ModelState& st) {
  for (int i = 1; i < st.input.nx - 1; ++i)
    if (st.checked.sc_x[i].u > 0 && st.checked.sc_x[i].number >= 1) return i;
  return -1;
}

std::unique_ptr<Solved> solve(const RandomModel& m, int rep_column = -1, const std::string& pitch = "") {
  auto s = std::make_unique<Solved>();
  ModelState& st = s->st;
  test::set_test_materials(st);
  for (const auto& [k, v] : m.values) st.mat_rows[static_cast<size_t>(k)].value = v;
  st.input.t_in = st.input.t_in2 = m.t_in;
  st.input.t_out = st.input.t_out2 = m.t_out;
  test::build_model(st, s->form, m.widths, m.heights, m.rows);
  model_check(st, s->form);
  const int col = rep_column >= 0 ? rep_column : first_u_column(st);
  if (col < 0) throw UserError("no column section with a U-value");
  s->form.Edit3 = pitch.empty() ? strprintf("%.3f", st.checked.model_len + 0.5) : pitch;
  s->form.Edit4 = std::to_string(st.checked.sc_x[col].number);
  s->form.Edit5 = "1";
  average_transmittance_step(st, s->form);
  runQZ2D(st);
  return s;
}

// Converged, the heat balance closes, every node temperature lies between the
// air temperatures, and nothing is NaN.
void expect_physical(const ModelState& st) {
  ASSERT_TRUE(st.solution.converged) << "after " << st.solution.iterations << " iterations";
  const double gain = st.indicators.balance[4][0];
  const double loss = st.indicators.balance[4][1];
  ASSERT_GT(gain, 0.0);
  EXPECT_LE(std::fabs(gain + loss), 1e-4 * gain)
      << "gain " << gain << " loss " << loss << " after " << st.solution.corrections << " corrections";
  const double lo = std::min(st.input.t_in, st.input.t_out);
  const double hi = std::max(st.input.t_in, st.input.t_out);
  const double tol = 1e-4 * (hi - lo);
  int outside = 0;
  for (int n = 0; n < st.mesh.nnode; ++n) {
    const double t = st.solution.tem[n];
    if (!(t >= lo - tol && t <= hi + tol)) {
      if (++outside <= 5) ADD_FAILURE() << "node " << n << " at " << t << " outside [" << lo << ", " << hi << "]";
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(std::isfinite(st.checked.ka) && std::isfinite(st.indicators.k_eff) &&
              std::isfinite(st.indicators.beta_l) && std::isfinite(st.indicators.beta))
      << "KA " << st.checked.ka << " K " << st.indicators.k_eff << " beta_l " << st.indicators.beta_l << " beta "
      << st.indicators.beta;
  // With the indoor side the warmer one, K is positive. (With the indoor side
  // the colder one, K adds a negative G/ΔT to the positive rest-length term,
  // so its sign says nothing; that case is left out here.)
  if (st.input.t_in > st.input.t_out) {
    EXPECT_GT(st.indicators.k_eff, 0.0f);
  }
}

void expect_relative(const char* what, double a, double b, double rel) {
  EXPECT_NEAR(a, b, rel * std::max(std::fabs(a), std::fabs(b))) << what;
}

// Whether b's mesh columns are a's in reverse order. The subdivision grades
// every length from both ends, but its merge breaks ties towards the left end
// and places the remainder on the left first, so a mirrored model does not
// always get the mirrored mesh.
bool mesh_mirrors(const ModelState& a, const ModelState& b) {
  if (a.mesh.cnx != b.mesh.cnx || a.mesh.cny != b.mesh.cny) return false;
  for (int k = 0; k < a.mesh.cnx; ++k)
    if (std::fabs(a.mesh.xxl[k] - b.mesh.xxl[a.mesh.cnx - 1 - k]) > 1e-6f * std::max(1.0f, a.mesh.xxl[k])) return false;
  return true;
}

// b is a's model mirrored left to right. KA comes from the sections alone and
// is always the same. When the meshes mirror too, the temperature of node
// (k, l) in a is that of node (cnx − 2 − k, l) in b within the solver's
// tolerance, and K and βl are the same. Otherwise the two are different
// discretisations of the same field: K and βl agree within 1 %, the change
// that a finer mesh may still make to a heat flow, and nodes at the same
// mirrored position (the model's grid lines among them) within a tenth of the
// temperature difference; next to the corner of a conductive material a node's
// temperature depends on the cells around it (up to 6 % of the difference on
// thousands of random models), while a field that is not mirrored differs by
// far more.
void expect_mirror_image(const ModelState& a, const ModelState& b) {
  expect_relative("KA", a.checked.ka, b.checked.ka, 1e-5);
  ASSERT_EQ(a.mesh.cny, b.mesh.cny);
  for (int l = 0; l < a.mesh.cny; ++l) ASSERT_FLOAT_EQ(a.mesh.yyl[l], b.mesh.yyl[l]) << "mesh row " << l;
  const bool exact = mesh_mirrors(a, b);
  const double dt = std::fabs(a.input.t_in - a.input.t_out);
  const double tol = (exact ? 1e-4 : 1e-1) * dt;
  const double rel = exact ? 5e-5 : 1e-2;
  const float width = node_x(a, a.mesh.cnx - 1);
  int compared = 0;
  int differ = 0;
  for (int k = 0; k + 1 < a.mesh.cnx; ++k) {
    int kb = a.mesh.cnx - 2 - k;
    if (!exact) {
      // The node of b at the mirrored position, if there is one.
      const float x = width - node_x(a, k);
      kb = -1;
      for (int j = 0; j + 1 < b.mesh.cnx; ++j)
        if (std::fabs(node_x(b, j) - x) <= 1e-5f * std::max(1.0f, width)) kb = j;
      if (kb < 0) continue;
    }
    for (int l = 0; l < a.mesh.cny; ++l) {
      const float ta = nodeTemperature(a, k, l);
      const float tb = nodeTemperature(b, kb, l);
      if (ta == kNoTemperature && tb == kNoTemperature) continue;
      ++compared;
      const bool same = ta != kNoTemperature && tb != kNoTemperature && std::fabs(ta - tb) <= tol;
      if (!same && ++differ <= 5)
        ADD_FAILURE() << "node (" << k << ", " << l << ") " << ta << " against mirrored (" << kb << ", " << l << ") "
                      << tb << (exact ? " (mirrored mesh)" : " (different meshes)");
    }
  }
  EXPECT_GT(compared, 0);
  EXPECT_EQ(differ, 0);
  expect_relative("K", a.indicators.k_eff, b.indicators.k_eff, rel);
  expect_relative("beta_l", a.indicators.beta_l, b.indicators.beta_l, rel);
}

enum class Mirror { kNone, kMirroredModel, kSelf };

struct PropertyCase {
  const char* name;
  RandomModel (*make)(uint32_t);
  int wall_type;  // what the check must classify the model as
  Mirror mirror;
  uint32_t salt;  // keeps the seeds of the shapes apart
};

class WholeCalculation : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(WholeCalculation, HoldsItsPhysicalProperties) {
  const PropertyCase& c = GetParam();
  for (int i = 0; i < kModelsPerShape; ++i) {
    const uint32_t seed = base_seed() + c.salt + static_cast<uint32_t>(i);
    const RandomModel m = c.make(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QZ1_PROPERTY_SEED=" + std::to_string(seed - c.salt - i) + ")\n" +
                 m.describe());
    std::unique_ptr<Solved> a;
    try {
      a = solve(m);
    } catch (const std::exception& e) {
      FAIL() << "a valid model was refused: " << e.what();
    }
    EXPECT_EQ(a->st.checked.wall_type, c.wall_type);
    expect_physical(a->st);

    if (c.mirror == Mirror::kSelf) {
      expect_mirror_image(a->st, a->st);
    } else if (c.mirror == Mirror::kMirroredModel) {
      const int col = first_u_column(a->st);
      std::unique_ptr<Solved> b;
      try {
        // The same pitch text: the float sum of the widths in the other order
        // can round the default pitch differently.
        b = solve(m.mirrored(), a->st.input.nx - 1 - col, a->form.Edit3);
      } catch (const std::exception& e) {
        FAIL() << "the mirrored model was refused: " << e.what();
      }
      EXPECT_EQ(b->st.checked.wall_type, c.wall_type);
      expect_physical(b->st);
      expect_mirror_image(a->st, b->st);
    }
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(RandomModels, WholeCalculation,
                         ::testing::Values(PropertyCase{"plain_wall", plain_wall, 1, Mirror::kMirroredModel, 0},
                                           PropertyCase{"symmetric_wall", symmetric_wall, 1, Mirror::kSelf, 1000},
                                           PropertyCase{"t_junction", t_junction, 2, Mirror::kMirroredModel, 2000},
                                           PropertyCase{"corner", corner, 3, Mirror::kNone, 3000}),
                         [](const ::testing::TestParamInfo<PropertyCase>& row) { return row.param.name; });

}  // namespace
}  // namespace qz1
