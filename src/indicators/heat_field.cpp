#include "indicators/heat_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz1 {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The first cell k with pos[k-1] ≤ v ≤ pos[k] (pos[-1] = 0) of positive size;
// -1 outside.
int cell_holding(const std::vector<double>& pos, double v) {
  if (pos.empty() || !(v >= 0.0) || v > pos.back()) return -1;
  // The first node at or right of v ends the cell; only a zero-width first
  // cell at v = 0 passes v on to the next.
  int k = static_cast<int>(std::lower_bound(pos.begin(), pos.end(), v) - pos.begin());
  const int n = static_cast<int>(pos.size());
  while (k + 1 < n && pos[static_cast<size_t>(k)] <= (k > 0 ? pos[static_cast<size_t>(k) - 1] : 0.0)) ++k;
  return k;
}

bool usable(const ModelState& st) {
  if (!st.calc_alloc || !st.solution.converged || st.mesh.cnx < 2 || st.mesh.cny < 2 || st.mesh.nnode <= 0)
    return false;
  const size_t cells = static_cast<size_t>(st.mesh.cnx) * static_cast<size_t>(st.mesh.cny);
  return st.mesh.xxl.size() >= st.mesh.cnx && st.mesh.yyl.size() >= st.mesh.cny && st.mesh.ml.cols() == st.mesh.cnx &&
         st.mesh.ml.rows() == st.mesh.cny && st.mesh.cmodel.cols() == st.mesh.cnx &&
         st.mesh.cmodel.rows() == st.mesh.cny && st.solution.tem.size() >= st.mesh.nnode &&
         st.mesh.cell_conductivity.size() == cells;
}

// The surface class of a node as the heat balance finds it: the boundary
// value of the first of V, W, X, Y among the air cells around it, then the
// first of X, Y, V, W with that value. -1 when no air cell touches the node.
int surface_class(const ModelState& st, int k, int l) {
  int8_t around[4] = {st.mesh.cmodel[k][l], 0, 0, 0};
  int count = 1;
  if (l + 1 < st.mesh.cny) around[count++] = st.mesh.cmodel[k][l + 1];
  if (k + 1 < st.mesh.cnx) around[count++] = st.mesh.cmodel[k + 1][l];
  if (k + 1 < st.mesh.cnx && l + 1 < st.mesh.cny) around[count++] = st.mesh.cmodel[k + 1][l + 1];
  float f = -1.0f;
  for (int c = 0; c < 4 && f < 0.0f; ++c)
    for (int a = 0; a < count; ++a)
      if (around[a] == -(kSymV + c)) {
        f = st.mesh.bnd_value[c];
        break;
      }
  if (f < 0.0f) return -1;
  for (int c : {kSurfaceX, kSurfaceY, kSurfaceV, kSurfaceW})
    if (f == st.mesh.bnd_value[c]) return c;
  return -1;
}

}  // namespace

std::vector<double> node_positions(const Array1D<float>& lengths, int count) {
  std::vector<double> pos(static_cast<size_t>(count));
  float s = 0.0f;
  for (int i = 0; i < count; ++i) {
    s += lengths[i];
    pos[static_cast<size_t>(i)] = s;
  }
  return pos;
}

float HeatField::temperature(int k, int l) const {
  if (k < 0 || l < 0 || k >= cols || l >= rows) return kNaN;
  return t[at(k, l)];
}

bool HeatField::has_flux(int k, int l) const {
  return k >= 0 && l >= 0 && k < cols && l < rows && !std::isnan(qx[at(k, l)]);
}

float HeatField::flux(int k, int l) const {
  if (!has_flux(k, l)) return kNaN;
  return std::hypot(qx[at(k, l)], qy[at(k, l)]);
}

std::array<float, 2> HeatField::node_flux(int k, int l) const {
  double sx = 0, sy = 0;
  int n = 0;
  for (int dk = 0; dk < 2; ++dk)
    for (int dl = 0; dl < 2; ++dl)
      if (has_flux(k + dk, l + dl)) {
        sx += qx[at(k + dk, l + dl)];
        sy += qy[at(k + dk, l + dl)];
        ++n;
      }
  if (n == 0) return {kNaN, kNaN};
  return {static_cast<float>(sx / n), static_cast<float>(sy / n)};
}

int HeatField::column_at(double px) const {
  return cell_holding(x, px);
}

int HeatField::row_at(double py) const {
  return cell_holding(y, py);
}

std::optional<std::pair<int, int>> HeatField::field_cell_at(double px, double py) const {
  if (empty()) return std::nullopt;
  // The node positions are single-precision sums, so a point typed on the
  // model's edge may lie a rounding error outside them: it is moved onto it.
  const double tol = 1e-6 * std::max(width(), height());
  auto snap = [tol](double v, double hi) { return v < 0.0 && v >= -tol ? 0.0 : (v > hi && v <= hi + tol ? hi : v); };
  px = snap(px, width());
  py = snap(py, height());
  const int k = column_at(px);
  const int l = row_at(py);
  if (k < 0 || l < 0) return std::nullopt;
  // A point on a cell edge belongs to the cells on both sides: the first of
  // them that has a field is taken (the bilinear field is continuous there).
  for (int dk = 0; dk < 2; ++dk)
    for (int dl = 0; dl < 2; ++dl) {
      if (dk == 1 && !(k + 1 < cols && px == x[static_cast<size_t>(k)])) continue;
      if (dl == 1 && !(l + 1 < rows && py == y[static_cast<size_t>(l)])) continue;
      if (has_flux(k + dk, l + dl)) return std::make_pair(k + dk, l + dl);
    }
  return std::nullopt;
}

std::optional<double> HeatField::temperature_at(double px, double py) const {
  const auto cell = field_cell_at(px, py);
  if (!cell) return std::nullopt;
  const auto [k, l] = *cell;
  const double x0 = x[static_cast<size_t>(k) - 1], x1 = x[static_cast<size_t>(k)];
  const double y0 = y[static_cast<size_t>(l) - 1], y1 = y[static_cast<size_t>(l)];
  const double tx = x1 > x0 ? (px - x0) / (x1 - x0) : 0.0;
  const double ty = y1 > y0 ? (py - y0) / (y1 - y0) : 0.0;
  const double t00 = temperature(k - 1, l - 1), t10 = temperature(k, l - 1);
  const double t01 = temperature(k - 1, l), t11 = temperature(k, l);
  // T = (1-tx)(1-ty)·T00 + tx(1-ty)·T10 + (1-tx)ty·T01 + tx·ty·T11
  return (1.0 - tx) * (1.0 - ty) * t00 + tx * (1.0 - ty) * t10 + (1.0 - tx) * ty * t01 + tx * ty * t11;
}

std::optional<double> HeatField::flux_at(double px, double py) const {
  const auto cell = field_cell_at(px, py);
  if (!cell) return std::nullopt;
  return flux(cell->first, cell->second);
}

namespace {

// Node temperatures and cell symbols into f (sized for the mesh), with the
// lowest and highest temperature; false when no cell has a node.
bool node_temperatures(const ModelState& st, HeatField& f) {
  float t_min = std::numeric_limits<float>::infinity();
  float t_max = -t_min;
  for (int k = 0; k < f.cols; ++k)
    for (int l = 0; l < f.rows; ++l) {
      f.symbol[f.at(k, l)] = st.mesh.cmodel[k][l];
      const int n = st.mesh.ml[k][l];
      if (n < 0 || n >= st.mesh.nnode) continue;
      const float v = st.solution.tem[n];
      f.t[f.at(k, l)] = v;
      t_min = std::min(t_min, v);
      t_max = std::max(t_max, v);
    }
  if (t_min > t_max) return false;
  f.t_min = t_min;
  f.t_max = t_max;
  return true;
}

// The heat-flux density of cell (k, l) (k, l ≥ 1) into qx, qy; false for a
// cell that does not conduct, misses a corner temperature or has no size.
bool cell_flux(const ModelState& st, const HeatField& f, int k, int l, float& qx, float& qy) {
  if (st.mesh.cmodel[k][l] <= 0) return false;
  const float t00 = f.t[f.at(k - 1, l - 1)], t10 = f.t[f.at(k, l - 1)];
  const float t01 = f.t[f.at(k - 1, l)], t11 = f.t[f.at(k, l)];
  if (std::isnan(t00) || std::isnan(t10) || std::isnan(t01) || std::isnan(t11)) return false;
  const double w = st.mesh.xxl[k];
  const double h = st.mesh.yyl[l];
  const double lambda = st.mesh.cell_conductivity[f.at(k, l)];
  if (!(w > 0.0 && h > 0.0)) return false;
  // ∂T/∂x and ∂T/∂y at the centre of the bilinear cell.
  const double gx = ((static_cast<double>(t10) - t00) + (static_cast<double>(t11) - t01)) / (2.0 * w);
  const double gy = ((static_cast<double>(t01) - t00) + (static_cast<double>(t11) - t10)) / (2.0 * h);
  qx = static_cast<float>(-lambda * gx);
  qy = static_cast<float>(-lambda * gy);
  return true;
}

// The heat-flux density of every cell that has one, with the largest |q|
// and the smallest one above zero.
void cell_fluxes(const ModelState& st, HeatField& f) {
  float q_max = 0.0f;
  float q_min = std::numeric_limits<float>::infinity();
  for (int k = 1; k < f.cols; ++k) {
    for (int l = 1; l < f.rows; ++l) {
      float qx = 0.0f, qy = 0.0f;
      if (!cell_flux(st, f, k, l, qx, qy)) continue;
      f.qx[f.at(k, l)] = qx;
      f.qy[f.at(k, l)] = qy;
      const float q = std::hypot(qx, qy);
      q_max = std::max(q_max, q);
      if (q > 0.0f) q_min = std::min(q_min, q);
    }
  }
  f.q_max = q_max;
  f.q_min_positive = std::isfinite(q_min) ? q_min : 0.0f;
}

bool conducts(const ModelState& st, int k, int l) {
  return k >= 0 && l >= 0 && k < st.mesh.cnx && l < st.mesh.cny && st.mesh.cmodel[k][l] > 0;
}

// The surface conductance at node (k, l): the surface coefficient α of each
// air-side cell around the node times half of each face that cell shares
// with a conducting cell at the node (W/(mK) per metre of wall depth).
double node_surface_conductance(const ModelState& st, const HeatField& f, int k, int l) {
  // The cells around node (k, l), each with its neighbour across the
  // face through the node along x and along y: lower left (k, l), lower
  // right (k+1, l), upper left (k, l+1), upper right (k+1, l+1).
  struct Around {
    int k, l, across_x_k, across_x_l, across_y_k, across_y_l;
  };
  const Around around[4] = {{k, l, k + 1, l, k, l + 1},
                            {k + 1, l, k, l, k + 1, l + 1},
                            {k, l + 1, k + 1, l + 1, k, l},
                            {k + 1, l + 1, k, l + 1, k + 1, l}};
  double s_node = 0.0;
  for (const Around& a : around) {
    if (conducts(st, a.k, a.l)) continue;
    const double alpha = st.mesh.cell_conductivity[f.at(a.k, a.l)];
    // Faces on x = const are as high as the cell, those on y = const as
    // wide.
    if (conducts(st, a.across_x_k, a.across_x_l)) s_node += alpha * st.mesh.yyl[a.l] / 2.0;
    if (conducts(st, a.across_y_k, a.across_y_l)) s_node += alpha * st.mesh.xxl[a.k] / 2.0;
  }
  return s_node;
}

// The heat through the surfaces: at every surface node, its surface
// conductance times the air's temperature less the node's, added to the
// gain or the loss of the node's surface class.
void surface_flows(const ModelState& st, HeatField& f) {
  const float air[4] = {st.input.t_in, st.input.t_in2, st.input.t_out, st.input.t_out2};
  const bool wide = st.solution.theta.size() == static_cast<size_t>(st.mesh.nnode);
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
  for (int k = 0; k < f.cols - 1; ++k)
    for (int l = 0; l < f.rows - 1; ++l) {
      const int n = st.mesh.ml[k][l];
      if (n < 0 || n >= st.mesh.nnode) continue;
      const int c = surface_class(st, k, l);
      if (c < 0) continue;
      const double s_node = node_surface_conductance(st, f, k, l);
      // From the 64-bit solution when there is one: ΔT·(θ_air − θ) keeps the
      // digits that T_air − T of two float temperatures loses.
      const double q =
          wide ? s_node * dt * (static_cast<double>(st.mesh.bnd_value[c]) - st.solution.theta[static_cast<size_t>(n)])
               : s_node * (static_cast<double>(air[c]) - st.solution.tem[n]);
      if (q >= 0.0)
        f.surface[static_cast<size_t>(c)].gain += q;
      else
        f.surface[static_cast<size_t>(c)].loss += q;
    }
}

}  // namespace

HeatField compute_heat_field(const ModelState& st) {
  HeatField f;
  if (!usable(st)) return f;
  const int cnx = st.mesh.cnx;
  const int cny = st.mesh.cny;
  f.cols = cnx;
  f.rows = cny;
  f.x = node_positions(st.mesh.xxl, cnx);
  f.y = node_positions(st.mesh.yyl, cny);
  const size_t cells = static_cast<size_t>(cnx) * static_cast<size_t>(cny);
  f.t.assign(cells, kNaN);
  f.qx.assign(cells, kNaN);
  f.qy.assign(cells, kNaN);
  f.symbol.resize(cells);
  if (!node_temperatures(st, f)) return HeatField{};
  cell_fluxes(st, f);
  surface_flows(st, f);
  return f;
}

}  // namespace qz1
