#include "cli/probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "indicators/heat_field.h"
#include "solver/min_surface.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// Mesh cells k (1..count-1) of positive size whose span [pos[k-1], pos[k]]
// holds v.
std::vector<int> cells_holding(const std::vector<double>& pos, const Array1D<float>& lengths, double v) {
  std::vector<int> cells;
  for (int k = 1; k < static_cast<int>(pos.size()); ++k)
    if (lengths[k] > 0.0f && pos[static_cast<size_t>(k) - 1] <= v && v <= pos[static_cast<size_t>(k)])
      cells.push_back(k);
  return cells;
}

}  // namespace

ProbeResult probe_temperature(const ModelState& st, double x, double y) {
  ProbeResult r;
  r.x = x;
  r.y = y;
  if (!st.calc_alloc || st.mesh.cnx < 2 || st.mesh.cny < 2 || st.solution.tem.empty() ||
      st.mesh.xxl.size() < st.mesh.cnx || st.mesh.yyl.size() < st.mesh.cny) {
    r.reason = "no calculation result";
    return r;
  }
  const std::vector<double> X = node_positions(st.mesh.xxl, st.mesh.cnx);
  const std::vector<double> Y = node_positions(st.mesh.yyl, st.mesh.cny);
  const double width = X.back();
  const double height = Y.back();
  // The node positions are single-precision sums, so a point typed exactly on
  // the model's edge may lie a rounding error outside them: such points are
  // moved onto the edge.
  const double tol = 1e-6 * std::max(width, height);
  auto snap = [tol](double v, double hi) { return v < 0.0 && v >= -tol ? 0.0 : (v > hi && v <= hi + tol ? hi : v); };
  x = snap(x, width);
  y = snap(y, height);
  if (!(x >= 0.0 && x <= width && y >= 0.0 && y <= height)) {
    r.reason = "outside the model (" + strprintf("%.6g", width) + " m wide, " + strprintf("%.6g", height) +
               " m high, measured from its lower-left corner)";
    return r;
  }
  const std::vector<int> ks = cells_holding(X, st.mesh.xxl, x);
  const std::vector<int> ls = cells_holding(Y, st.mesh.yyl, y);
  auto corner = [&](int k, int l, double& t) {
    float v;
    if (!node_temperature(st, k, l, v)) return false;
    t = v;
    return true;
  };
  int first_symbol = -1;
  for (int l : ls) {
    for (int k : ks) {
      int c = st.mesh.cmodel[k][l];
      if (first_symbol < 0) first_symbol = std::abs(c);
      if (c <= 0) continue;  // air-side or edge cell: not part of the wall
      // Corners of cell (k, l): nodes (k-1, l-1), (k, l-1), (k-1, l), (k, l).
      double t00, t10, t01, t11;
      if (!corner(k - 1, l - 1, t00) || !corner(k, l - 1, t10) || !corner(k - 1, l, t01) || !corner(k, l, t11))
        continue;
      const double x0 = X[static_cast<size_t>(k) - 1], x1 = X[static_cast<size_t>(k)];
      const double y0 = Y[static_cast<size_t>(l) - 1], y1 = Y[static_cast<size_t>(l)];
      const double tx = (x - x0) / (x1 - x0);
      const double ty = (y - y0) / (y1 - y0);
      // T = (1-tx)(1-ty)·T00 + tx(1-ty)·T10 + (1-tx)ty·T01 + tx·ty·T11
      r.temperature = (1.0 - tx) * (1.0 - ty) * t00 + tx * (1.0 - ty) * t10 + (1.0 - tx) * ty * t01 + tx * ty * t11;
      return r;
    }
  }
  if (first_symbol >= 0 && first_symbol >= kSymV && first_symbol < kSymbolCount) {
    r.reason = std::string("outside the wall: the point lies in a cell of symbol ") +
               st.input.mat_symbol[static_cast<size_t>(first_symbol)];
  } else {
    r.reason = "the mesh cell at the point has no temperature at all four corners";
  }
  return r;
}

}  // namespace qz1::cli
