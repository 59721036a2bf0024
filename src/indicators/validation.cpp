#include "indicators/validation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "indicators/average_transmittance.h"
#include "indicators/heat_field.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_state.h"
#include "model/symbols.h"
#include "model/workflow.h"
#include "solver/calc_driver.h"

namespace qz1 {

// ---- closed forms ---------------------------------------------------------

namespace {

constexpr double kPi = std::numbers::pi;
// Where the sums stop: the bound of the rest below this fraction of the
// temperature difference.
constexpr double kSeriesRest = 1e-15;
constexpr int kMaxSeriesTerms = 1000000;

std::string number_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

double rectangle_temperature(double a, double b, double x, double y, double t_hot, double t_cold) {
  if (!(a > 0.0) || !(b > 0.0)) throw std::invalid_argument("the rectangle needs a positive width and height");
  if (!(x >= 0.0 && x <= a && y >= 0.0 && y <= b))
    throw std::invalid_argument("the point (" + number_text(x) + ", " + number_text(y) + ") lies outside the " +
                                number_text(a) + " × " + number_text(b) + " rectangle");
  if (y == b) return t_hot;  // the hot side, its corners included
  if (x == 0.0 || x == a || y == 0.0) return t_cold;
  const double gap = (b - y) / a;  // the terms fall off as exp(−nπ·gap)
  // sinh(nπy/a) / sinh(nπb/a) = exp(−nπ(b − y)/a)·(1 − exp(−2nπy/a)) / (1 − exp(−2nπb/a)),
  // which neither overflows nor loses digits for large n.
  const double q = std::exp(-2.0 * kPi * gap);  // the fall-off from one odd term to the next
  double sum = 0.0;
  for (int n = 1; n < 2 * kMaxSeriesTerms; n += 2) {
    const double k = n * kPi / a;
    const double decay = std::exp(-k * (b - y));
    const double ratio = decay * -std::expm1(-2.0 * k * y) / -std::expm1(-2.0 * k * b);
    sum += std::sin(k * x) * ratio / n;
    // The terms after n add up to less than Σ_{j≥1} decay·q^j = decay·q/(1 − q).
    if (4.0 / kPi * decay * q / (1.0 - q) < kSeriesRest) return t_cold + (t_hot - t_cold) * 4.0 / kPi * sum;
  }
  throw std::invalid_argument("the point (" + number_text(x) + ", " + number_text(y) +
                              ") lies too close to the hot side for the series");
}

double rectangle_cold_side_flow(double a, double b, double lambda, double t_hot, double t_cold) {
  if (!(a > 0.0) || !(b > 0.0) || !(lambda > 0.0))
    throw std::invalid_argument("the rectangle needs a positive width, height and conductivity");
  // Q = λ·∫₀ᵃ ∂T/∂y(x, 0) dx: ∂T/∂y(x, 0) = ΔT·(4/a)·Σ sin(nπx/a) / sinh(nπb/a) and
  // ∫₀ᵃ sin(nπx/a) dx = 2a/(nπ) for odd n.
  double sum = 0.0;
  for (int n = 1; n <= 2 * kMaxSeriesTerms; n += 2) {
    const double term = 1.0 / (n * std::sinh(n * kPi * b / a));
    sum += term;
    if (term < kSeriesRest * sum || !std::isfinite(term)) break;
  }
  return lambda * (t_hot - t_cold) * 8.0 / kPi * sum;
}

double layered_wall_u(const std::vector<WallLayer>& layers, double rsi, double rse) {
  double r = rsi + rse;
  for (const WallLayer& l : layers) r += l.thickness / l.lambda;
  return 1.0 / r;
}

std::vector<double> layered_wall_temperatures(const std::vector<WallLayer>& layers, double rsi, double rse, double t_in,
                                              double t_out) {
  const double q = layered_wall_u(layers, rsi, rse) * (t_in - t_out);  // W/m²
  std::vector<double> t;
  double r = rsi;  // from the indoor air to the face reached
  t.push_back(t_in - q * r);
  for (const WallLayer& l : layers) {
    r += l.thickness / l.lambda;
    t.push_back(t_in - q * r);
  }
  return t;
}

// ---- the cases --------------------------------------------------------------

namespace {

// A fixed surface temperature: the air's temperature behind a surface
// resistance of 1e-6 m²K/W, the resistance of a micrometre of a material of
// 1 W/(mK). Much smaller ones leave the 32-bit node system badly conditioned
// (at 1e-8 the coarse mesh is some 1e-3 K off).
constexpr const char* kFixedSurface = "0.000001";

ValidationCheck temperature_check(std::string name, double x, double y, double reference, double tolerance) {
  ValidationCheck c;
  c.name = std::move(name);
  c.kind = QuantityKind::Temperature;
  c.x = x;
  c.y = y;
  c.reference = reference;
  c.tolerance = tolerance;
  c.unit = "°C";
  return c;
}

std::string point_name(double x, double y) {
  return "T(" + number_text(x) + ", " + number_text(y) + ")";
}

// ISO 10211 case 1: half of a square column 2 m × 2 m, cut along its axis of
// symmetry: 1 m wide and 2 m high, the top side at 20 °C, the left and bottom
// sides at 0 °C, the axis (the right side) adiabatic. Its temperatures on the
// equidistant grid of 0.25 m, x = 0.25 … 1.0 (the axis) and y = 0.25 … 1.75,
// 28 points, are those of the full 2 m square with its top at 20 °C and its
// three other sides at 0 °C: the Fourier series, each within 0.1 K.
ValidationCase iso_case_1() {
  ValidationCase c;
  c.id = "iso-1";
  c.title = "ISO 10211 case 1: half of a square column with fixed surface temperatures";
  c.description =
      "1 m wide and 2 m high (half of a 2 m square column), conductivity 1 W/(mK); the top side at 20 °C, the left "
      "and bottom sides at 0 °C (surface resistance 1e-6 m²K/W), the right side the adiabatic axis. Reference: the "
      "Fourier series of the full square at the 28 points of the 0.25 m grid.";
  ValidationModel& m = c.model;
  m.widths.assign(4, 0.25);
  m.heights.assign(8, 0.25);
  m.rows.push_back("ZVVVVZ");
  for (int j = 0; j < 8; ++j) m.rows.push_back("X1111Z");
  m.rows.push_back("ZXXXXZ");
  m.materials = {{'1', "1"}, {'V', kFixedSurface}, {'X', kFixedSurface}};
  m.t_in = 20.0f;
  m.t_out = 0.0f;
  m.wall = false;
  for (int row = 7; row >= 1; --row)
    for (int col = 1; col <= 4; ++col) {
      const double x = 0.25 * col;
      const double y = 0.25 * row;
      c.checks.push_back(
          temperature_check(point_name(x, y), x, y, rectangle_temperature(2.0, 2.0, x, y, 20.0, 0.0), 0.1));
    }
  return c;
}

// ISO 10211 case 2: the wall 500 mm wide and 47.5 mm thick of the standard,
// with its nine points and its heat flow. The table's figures are typed in
// here; the standard asks for every temperature within 0.1 K and the flow
// within 0.1 W/m.
ValidationCase iso_case_2() {
  ValidationCase c;
  c.id = "iso-2";
  c.title = "ISO 10211 case 2: wall with an aluminium web";
  c.description =
      "0.5 m wide, 47.5 mm thick. From the outdoor side (top: Rse 0.06 m²K/W, 0 °C): 6 mm concrete (1.15); 5 mm wood "
      "(0.12) over x < 15 mm, insulation (0.029) beyond; 1.5 mm aluminium (230) over x < 15 mm, insulation beyond; "
      "33.5 mm aluminium web 1.5 mm wide at x = 0, insulation beyond; 1.5 mm aluminium over the whole width; "
      "indoor side (bottom: Rsi 0.11 m²K/W, 20 °C). Left and right edges adiabatic. Reference: the table of the "
      "standard.";
  ValidationModel& m = c.model;
  // Symbols: 1 concrete, 2 wood, 3 insulation, 4 aluminium.
  m.widths = {0.0015, 0.0135, 0.485};
  m.heights = {0.006, 0.005, 0.0015, 0.0335, 0.0015};
  m.rows = {"ZXXXZ", "Z111Z", "Z223Z", "Z443Z", "Z433Z", "Z444Z", "ZVVVZ"};
  m.materials = {{'1', "1.15"}, {'2', "0.12"}, {'3', "0.029"}, {'4', "230"}, {'V', "0.11"}, {'X', "0.06"}};
  m.t_in = 20.0f;
  m.t_out = 0.0f;
  m.wall = true;
  struct Point {
    const char* name;
    double x, y, t;
  };
  const Point points[] = {{"A", 0.0, 0.0475, 7.1},    {"B", 0.5, 0.0475, 0.8}, {"C", 0.0, 0.0415, 7.9},
                          {"D", 0.015, 0.0415, 6.3},  {"E", 0.5, 0.0415, 0.8}, {"F", 0.0, 0.0365, 16.4},
                          {"G", 0.015, 0.0365, 16.3}, {"H", 0.0, 0.0, 16.8},   {"I", 0.5, 0.0, 18.3}};
  for (const Point& p : points)
    c.checks.push_back(temperature_check(std::string(p.name) + " " + point_name(p.x, p.y), p.x, p.y, p.t, 0.1));
  ValidationCheck q;
  q.name = "total heat flow";
  q.kind = QuantityKind::TotalFlow;
  q.reference = 9.5;
  q.tolerance = 0.1;
  q.unit = "W/m";
  c.checks.push_back(q);
  return c;
}

// A plane wall of four layers: its U-value within 1e-4 of U and its face and
// interface temperatures within 1e-3 K of the 1-D solution. The node system
// is exact for a linear profile, so every mesh should give them.
ValidationCase layered_wall_case() {
  ValidationCase c;
  c.id = "layered-wall";
  c.title = "Closed form: plane wall of four layers";
  const std::vector<WallLayer> layers = {{0.0125, 0.25}, {0.1, 0.035}, {0.2, 2.0}, {0.02, 0.87}};
  const double rsi = 0.13, rse = 0.04, t_in = 20.0, t_out = -10.0;
  c.description =
      "1 m wide, from the indoor side (bottom: Rsi 0.13 m²K/W, 20 °C): 12.5 mm (0.25 W/(mK)), 100 mm (0.035), "
      "200 mm (2.0), 20 mm (0.87); outdoor side (top: Rse 0.04 m²K/W, -10 °C). Left and right edges adiabatic. "
      "Reference: U = 1/(Rsi + Σd/λ + Rse) and the 1-D temperatures of the faces and interfaces.";
  ValidationModel& m = c.model;
  m.widths = {0.5, 0.5};
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) m.heights.push_back(it->thickness);
  m.rows = {"ZXXZ", "Z44Z", "Z33Z", "Z22Z", "Z11Z", "ZVVZ"};
  for (size_t i = 0; i < layers.size(); ++i)
    m.materials.emplace_back(standard_symbol(static_cast<int>(i) + 1), number_text(layers[i].lambda));
  m.materials.emplace_back('V', number_text(rsi));
  m.materials.emplace_back('X', number_text(rse));
  m.t_in = static_cast<float>(t_in);
  m.t_out = static_cast<float>(t_out);
  m.wall = true;
  ValidationCheck u;
  u.name = "U";
  u.kind = QuantityKind::Transmittance;
  u.reference = layered_wall_u(layers, rsi, rse);
  u.tolerance = 1e-4 * u.reference;
  u.unit = "W/(m²K)";
  c.checks.push_back(u);
  const std::vector<double> t = layered_wall_temperatures(layers, rsi, rse, t_in, t_out);
  double y = 0.0;
  for (size_t i = 0; i < t.size(); ++i) {
    c.checks.push_back(temperature_check(point_name(0.5, y), 0.5, y, t[i], 1e-3));
    if (i < layers.size()) y += layers[i].thickness;
  }
  return c;
}

// The rectangle 1 m wide and 0.5 m high of conductivity 2.5 W/(mK), its top
// at 15 °C and the three other sides at -5 °C: temperatures inside within
// 1e-3 K of the series, and the flow through the cold side opposite the hot
// one within 1e-4 of the series' flow.
ValidationCase rectangle_case() {
  ValidationCase c;
  c.id = "rectangle";
  c.title = "Closed form: rectangle with one hot side";
  const double a = 1.0, b = 0.5, lambda = 2.5, t_hot = 15.0, t_cold = -5.0;
  c.description =
      "1 m wide and 0.5 m high, conductivity 2.5 W/(mK); the top side at 15 °C, the left, right and bottom sides at "
      "-5 °C (surface resistance 1e-6 m²K/W; the bottom air is Y, the sides X). Reference: the Fourier series, and "
      "the flow through the bottom side from its derivative.";
  ValidationModel& m = c.model;
  m.widths.assign(8, 0.125);
  m.heights.assign(4, 0.125);
  m.rows.push_back("ZVVVVVVVVZ");
  for (int j = 0; j < 4; ++j) m.rows.push_back("X22222222X");
  m.rows.push_back("ZYYYYYYYYZ");
  m.materials = {{'2', number_text(lambda)}, {'V', kFixedSurface}, {'X', kFixedSurface}, {'Y', kFixedSurface}};
  m.t_in = static_cast<float>(t_hot);
  m.t_out = static_cast<float>(t_cold);
  m.wall = false;
  const std::pair<double, double> points[] = {{0.125, 0.125}, {0.25, 0.25},  {0.5, 0.25},
                                              {0.5, 0.375},   {0.75, 0.125}, {0.875, 0.375}};
  for (const auto& [x, y] : points)
    c.checks.push_back(
        temperature_check(point_name(x, y), x, y, rectangle_temperature(a, b, x, y, t_hot, t_cold), 1e-3));
  ValidationCheck q;
  q.name = "flow through the bottom side";
  q.kind = QuantityKind::SideFlow;
  q.symbol = 'Y';
  q.reference = rectangle_cold_side_flow(a, b, lambda, t_hot, t_cold);
  q.tolerance = 1e-4 * q.reference;
  q.unit = "W/m";
  c.checks.push_back(q);
  return c;
}

}  // namespace

std::vector<ValidationCase> validation_cases() {
  return {iso_case_1(), iso_case_2(), layered_wall_case(), rectangle_case()};
}

// ---- running a case -----------------------------------------------------------

namespace {

// The material rows: every row gets a usable value (solids 1 W/(mK), the air
// layers and surfaces the usual resistances, Z 0), then the model's own.
void set_materials(ModelState& st, const ValidationModel& m) {
  for (int k = 0; k < kSymbolCount; ++k) {
    MaterialRowText& r = st.mat_rows[static_cast<size_t>(k)];
    r.symbol = std::string(1, standard_symbol(k));
    r.name = "";
    if (k == kSymR || k == kSymT)
      r.value = "0.09";
    else if (k == kSymS || k == kSymU)
      r.value = "0.18";
    else if (k == kSymV || k == kSymW)
      r.value = "0.13";
    else if (k == kSymX || k == kSymY)
      r.value = "0.04";
    else if (k == kSymZ)
      r.value = "0";
    else
      r.value = "1";
  }
  for (const auto& [symbol, value] : m.materials) {
    const int k = symbol_index(symbol);
    if (k < 0) throw std::logic_error(std::string("validation model: no material symbol '") + symbol + "'");
    st.mat_rows[static_cast<size_t>(k)].value = value;
  }
}

double total_width(const ValidationModel& m) {
  double w = 0.0;
  for (double x : m.widths) w += x;
  return w;
}

// The model into st as the main window builds it, checked, ready for the
// calculation.
void build_model(ModelState& st, MainFormState& form, const ValidationModel& m) {
  const int n = static_cast<int>(m.widths.size());
  const int rows = static_cast<int>(m.heights.size());
  if (static_cast<int>(m.rows.size()) != rows + 2)
    throw std::logic_error("validation model: " + std::to_string(m.rows.size()) + " symbol rows for " +
                           std::to_string(rows) + " inner rows");
  for (const std::string& r : m.rows)
    if (static_cast<int>(r.size()) != n + 2) throw std::logic_error("validation model: symbol row '" + r + "'");
  set_materials(st, m);
  st.input.t_in = m.t_in;
  st.input.t_out = m.t_out;
  st.cb.message = [](const std::string&) {};
  if (m.wall) {
    form.Edit1 = std::to_string(n);
    form.Edit2 = std::to_string(rows);
    grid_construction(st, form, n, rows);
    for (int i = 0; i < n; ++i) form.StringGrid1.cell(i % 10 + 1, i / 10 + 1) = number_text(m.widths[i]);
    for (int j = 0; j < rows; ++j) form.StringGrid2.cell(j % 10 + 1, j / 10 + 1) = number_text(m.heights[j]);
    for (int j = 0; j < rows + 2; ++j)
      for (int i = 0; i < n + 2; ++i) form.StringGrid3.cell(i + 1, j + 1) = std::string(1, m.rows[j][i]);
    model_check(st, form);
    form.Edit3 = number_text(total_width(m));
    form.Edit4 = "1";
    form.Edit5 = "1";
    average_transmittance_step(st, form);
    return;
  }
  // No wall: the model check would refuse to classify it, so the arrays it
  // fills are filled here the same way, the conductivity of every cell its
  // table value and a surface's the reciprocal of its resistance. The pitch
  // is the model's width, so that the coefficients the calculation derives
  // are defined.
  create_model(st, n, rows);
  for (int i = 0; i < n; ++i) st.input.xl[i + 1] = static_cast<float>(m.widths[i]);
  for (int j = 0; j < rows; ++j) st.input.ryl[j + 1] = static_cast<float>(m.heights[j]);
  for (int j = 0; j < rows + 2; ++j)
    for (int i = 0; i < n + 2; ++i) {
      const int s = symbol_index(m.rows[j][i]);
      const bool ring = i == 0 || j == 0 || i == n + 1 || j == rows + 1;
      if (s <= 0 || (ring && !is_boundary(s)))
        throw std::logic_error(std::string("validation model: symbol '") + m.rows[j][i] + "'");
      st.input.rmodel[i][j] = static_cast<int8_t>(s);
    }
  grid_to_computation(st);
  store_mat_table(st);
  for (int j = 0; j < st.input.ny; ++j)
    for (int i = 0; i < st.input.nx; ++i) {
      const int s = st.input.model[i][j];
      const float v = st.input.mat_table[static_cast<size_t>(s)].value;
      st.checked.ro[i][j] = is_surface(s) ? 1.0f / v : v;
    }
  st.input.pitch = static_cast<float>(total_width(m));
  st.input.model_type = 1;
  st.input.rep_section = 1;
}

// The dimensionless solution at (x, y), interpolated bilinearly in the
// conducting mesh cell that holds the point from its four corner nodes, as
// the probe interpolates the node temperatures, but from the 64-bit solution
// (the differences between the steps are what the convergence estimate reads).
std::optional<double> theta_at(const ModelState& st, double x, double y) {
  if (st.solution.theta.size() != static_cast<size_t>(st.mesh.nnode) || st.mesh.cnx < 2 || st.mesh.cny < 2)
    return std::nullopt;
  const std::vector<double> X = node_positions(st.mesh.xxl, st.mesh.cnx);
  const std::vector<double> Y = node_positions(st.mesh.yyl, st.mesh.cny);
  // A point on the model's edge may lie a rounding of the 32-bit sums outside.
  const double tol = 1e-6 * std::max(X.back(), Y.back());
  auto snap = [tol](double v, double hi) { return v < 0.0 && v >= -tol ? 0.0 : (v > hi && v <= hi + tol ? hi : v); };
  x = snap(x, X.back());
  y = snap(y, Y.back());
  auto node = [&](int k, int l) -> std::optional<double> {
    if (k < 0 || l < 0 || k >= st.mesh.cnx || l >= st.mesh.cny) return std::nullopt;
    const int n = st.mesh.ml[k][l];
    if (n < 0) return std::nullopt;
    return st.solution.theta[static_cast<size_t>(n)];
  };
  for (int l = 1; l < st.mesh.cny; ++l) {
    if (!(st.mesh.yyl[l] > 0.0f) || y < Y[l - 1] || y > Y[l]) continue;
    for (int k = 1; k < st.mesh.cnx; ++k) {
      if (!(st.mesh.xxl[k] > 0.0f) || x < X[k - 1] || x > X[k]) continue;
      if (st.mesh.cmodel[k][l] <= 0) continue;  // air-side or edge cell
      const auto t00 = node(k - 1, l - 1), t10 = node(k, l - 1), t01 = node(k - 1, l), t11 = node(k, l);
      if (!t00 || !t10 || !t01 || !t11) continue;
      const double tx = (x - X[k - 1]) / (X[k] - X[k - 1]);
      const double ty = (y - Y[l - 1]) / (Y[l] - Y[l - 1]);
      return (1 - tx) * (1 - ty) * *t00 + tx * (1 - ty) * *t10 + (1 - tx) * ty * *t01 + tx * ty * *t11;
    }
  }
  return std::nullopt;
}

// The heat leaving the wall through the faces it shares with the air cells of
// symbol s (W/m): for each such face, the half-face surface conductance
// α·length/2 at each of its two end nodes times the node's temperature less
// the air's, the terms the node system gives those faces.
double side_flow(const ModelState& st, int s) {
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
  const double air = st.mesh.bnd_value[s - kSymV];
  auto conducts = [&](int k, int l) {
    return k >= 0 && l >= 0 && k < st.mesh.cnx && l < st.mesh.cny && st.mesh.cmodel[k][l] > 0;
  };
  auto theta = [&](int k, int l) {
    const int n = st.mesh.ml[k][l];
    return n >= 0 ? st.solution.theta[static_cast<size_t>(n)] : air;
  };
  double q = 0.0;
  for (int k = 0; k < st.mesh.cnx; ++k)
    for (int l = 0; l < st.mesh.cny; ++l) {
      if (st.mesh.cmodel[k][l] != -s) continue;
      const double alpha =
          st.mesh.cell_conductivity[static_cast<size_t>(k) * static_cast<size_t>(st.mesh.cny) + static_cast<size_t>(l)];
      // Cell (k, l) spans nodes k-1..k and l-1..l.
      auto face = [&](double length, int k1, int l1, int k2, int l2) {
        q += alpha * length / 2.0 * dt * ((theta(k1, l1) - air) + (theta(k2, l2) - air));
      };
      if (conducts(k, l + 1)) face(st.mesh.xxl[k], k - 1, l, k, l);          // top face
      if (conducts(k, l - 1)) face(st.mesh.xxl[k], k - 1, l - 1, k, l - 1);  // bottom face
      if (conducts(k + 1, l)) face(st.mesh.yyl[l], k, l - 1, k, l);          // right face
      if (conducts(k - 1, l)) face(st.mesh.yyl[l], k - 1, l - 1, k - 1, l);  // left face
    }
  return q;
}

double figure_of(const ModelState& st, const ValidationCheck& c, double width) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
  switch (c.kind) {
    case QuantityKind::Temperature: {
      const auto th = theta_at(st, c.x, c.y);
      return th ? static_cast<double>(st.input.t_out) + dt * *th : nan;
    }
    case QuantityKind::TotalFlow:
      return st.indicators.balance64[4][0];
    case QuantityKind::Transmittance:
      return st.indicators.balance64[4][0] / (width * std::fabs(dt));
    case QuantityKind::SideFlow:
      return side_flow(st, symbol_index(c.symbol));
  }
  return nan;
}

// The precision a figure is computed with: the solver's estimated error (a
// fraction of the temperature difference), and no less than the rounding of
// the 32-bit coefficients of the node system; for the temperatures of the
// difference, for the flows of the figure itself.
double noise_of(const ValidationCheck& c, double error, double dt, double finest) {
  const double e = std::max(error, static_cast<double>(std::numeric_limits<float>::epsilon()));
  return e * (c.kind == QuantityKind::Temperature ? std::fabs(dt) : std::fabs(finest));
}

}  // namespace

bool CaseResult::passed() const {
  if (!failure.empty() || checks.empty()) return false;
  for (const CheckResult& c : checks)
    if (!c.passed) return false;
  return true;
}

void judge_check(CheckResult& c) {
  c.passed = false;
  c.reason.clear();
  c.deviation = c.estimate.value - c.check.reference;
  if (c.estimate.status == GciStatus::none) {
    c.reason = "no figure";
    c.deviation = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (!std::isfinite(c.estimate.value)) {
    c.reason = "no figure at every step";
    c.deviation = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (c.estimate.status == GciStatus::single) {
    c.reason = "one step only: no uncertainty known";
    return;
  }
  if (!(std::fabs(c.deviation) + c.estimate.uncertainty <= c.check.tolerance)) {
    c.reason = std::fabs(c.deviation) > c.check.tolerance ? "deviation beyond the tolerance"
                                                          : "deviation and uncertainty together beyond the tolerance";
    return;
  }
  c.passed = true;
}

CaseResult run_validation_case(const ValidationCase& vc, const ValidationOptions& o,
                               const std::function<void(const std::string&, int)>& on_step) {
  CaseResult res;
  res.id = vc.id;
  res.title = vc.title;
  res.description = vc.description;
  for (const ValidationCheck& c : vc.checks) res.checks.push_back(CheckResult{c, {}, {}, 0.0, false, ""});

  ModelState st;
  MainFormState form;
  const double width = total_width(vc.model);
  const double dt = static_cast<double>(vc.model.t_in) - static_cast<double>(vc.model.t_out);
  double error = 0.0;  // the largest estimated error of the steps
  // The estimate from the finest steps only: the graded subdivision's coarse
  // mesh is often outside the asymptotic range, and a step there would make
  // the spread of a figure that converges without a steady order its bar.
  auto estimate_all = [&]() {
    for (CheckResult& c : res.checks) {
      const size_t n = c.values.size();
      const size_t from = n > static_cast<size_t>(o.window) ? n - static_cast<size_t>(o.window) : 0;
      const std::vector<double> finest_steps(c.values.begin() + static_cast<std::ptrdiff_t>(from), c.values.end());
      const double finest = c.values.empty() ? 0.0 : c.values.back();
      c.estimate = grid_convergence(finest_steps, noise_of(c.check, error, dt, finest));
    }
  };
  try {
    build_model(st, form, vc.model);
  } catch (const std::runtime_error& e) {  // UserError, ConversionError
    res.failure = std::string("the model was refused: ") + e.what();
  }
  for (int r = 1; res.failure.empty(); r *= 2) {
    if (on_step) on_step(vc.id, r);
    st.refine = r;
    const auto start = std::chrono::steady_clock::now();
    std::string refusal;
    try {
      runQZ2D(st);
    } catch (const UserError& e) {
      refusal = e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (refusal.empty() && !st.solution.converged)
      refusal = st.solution.failure_reason.empty() ? "the solver did not converge" : st.solution.failure_reason;
    if (!refusal.empty()) {
      if (res.steps.empty())
        res.failure = "the calculation at r = 1 failed: " + refusal;
      else
        res.stop_reason = "the step at r = " + std::to_string(r) + " failed: " + refusal;
      break;
    }
    res.steps.push_back(ValidationStep{r, st.mesh.nnode, seconds, st.solution.verification.error_estimate});
    error = std::max(error, st.solution.verification.error_estimate);
    for (CheckResult& c : res.checks) c.values.push_back(figure_of(st, c.check, width));
    estimate_all();
    if (static_cast<int>(res.steps.size()) >= o.min_steps &&
        std::all_of(res.checks.begin(), res.checks.end(), [&o](const CheckResult& c) {
          return c.estimate.status != GciStatus::none && c.estimate.status != GciStatus::single &&
                 c.estimate.uncertainty <= o.small_fraction * c.check.tolerance;
        })) {
      res.stop_reason = "every uncertainty is at most " + number_text(o.small_fraction) + " × its tolerance";
      break;
    }
    if (static_cast<int64_t>(r) * 2 > o.max_refine) {
      res.stop_reason = "the next step would pass r = " + std::to_string(o.max_refine);
      break;
    }
    if (static_cast<int64_t>(st.mesh.nnode) * 4 > o.max_nodes) {
      res.stop_reason = "the next mesh would exceed " + std::to_string(o.max_nodes) + " nodes";
      break;
    }
  }
  estimate_all();
  for (CheckResult& c : res.checks) {
    judge_check(c);
    if (!res.failure.empty()) c.reason = res.failure;
  }
  return res;
}

}  // namespace qz1
