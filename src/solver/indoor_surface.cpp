#include "solver/indoor_surface.h"

#include <cmath>
#include <limits>

#include "model/symbols.h"
#include "solver/min_surface.h"

namespace qz1 {

namespace {

// Stored cmodel values once the nodes are numbered: conducting cells keep
// their symbol index 1..30 (solids and air layers), boundary cells are
// negated (−31 V ... −35 Z).
bool conducting(int c) {
  return c > 0 && c < kSymV;
}
bool indoor_air(int c) {
  return c == -kSymV || c == -kSymW;
}

class Search {
 public:
  explicit Search(const ModelState& st)
      : st_(st),
        wide_(st.solution.theta.size() == static_cast<size_t>(st.mesh.nnode)),
        t_out_(static_cast<double>(st.input.t_out)),
        dt_(static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out)) {}

  // The face between cells a and b, whose nodes are (i1, j1) and (i2, j2).
  void face(int a, int b, int i1, int j1, int i2, int j2) {
    if (!((indoor_air(a) && conducting(b)) || (indoor_air(b) && conducting(a)))) return;
    node(i1, j1);
    node(i2, j2);
  }

  const IndoorSurfacePoint& best() const { return best_; }

 private:
  void node(int i, int j) {
    const int n = st_.mesh.ml[i][j];
    if (n < 0 || n >= st_.mesh.nnode) return;
    double t;
    double f;
    if (wide_) {
      const double theta = st_.solution.theta[static_cast<size_t>(n)];
      t = t_out_ + dt_ * theta;  // T = θe + (θi − θe)·θ
      f = theta;
    } else {
      if (n >= st_.solution.tem.size()) return;
      t = static_cast<double>(st_.solution.tem[n]);
      f = dt_ != 0.0 ? (t - t_out_) / dt_ : std::numeric_limits<double>::quiet_NaN();
    }
    if (std::isnan(t)) return;
    if (best_.found) {
      // Colder wins; of equal ones the smaller x, then the smaller y (the
      // mesh widths are positive, so the node indices order the positions).
      if (t > best_.temperature) return;
      if (t == best_.temperature && (i > best_.i || (i == best_.i && j >= best_.j))) return;
    }
    best_.found = true;
    best_.i = i;
    best_.j = j;
    best_.temperature = t;
    best_.f_rsi = f;
  }

  const ModelState& st_;
  bool wide_;
  double t_out_;
  double dt_;
  IndoorSurfacePoint best_;
};

}  // namespace

IndoorSurfacePoint findIndoorSurfacePoint(const ModelState& st) {
  const int cnx = st.mesh.cnx;
  const int cny = st.mesh.cny;
  if (!st.calc_alloc || cnx < 2 || cny < 2) return {};
  if (st.mesh.cmodel.cols() < cnx || st.mesh.cmodel.rows() < cny || st.mesh.ml.cols() < cnx || st.mesh.ml.rows() < cny)
    return {};
  if (st.mesh.xxl.size() < cnx || st.mesh.yyl.size() < cny) return {};

  // Cell (k, l) has the corner nodes (k−1, l−1), (k, l−1), (k−1, l), (k, l).
  // A conducting cell never stands in the outer ring of the mesh, so the
  // nodes of a face with one are inside it.
  Search s(st);
  for (int k = 0; k + 1 < cnx; ++k)
    for (int l = 1; l + 1 < cny; ++l)  // between (k, l) and (k+1, l): x = X(k)
      s.face(st.mesh.cmodel[k][l], st.mesh.cmodel[k + 1][l], k, l - 1, k, l);
  for (int k = 1; k + 1 < cnx; ++k)
    for (int l = 0; l + 1 < cny; ++l)  // between (k, l) and (k, l+1): y = Y(l)
      s.face(st.mesh.cmodel[k][l], st.mesh.cmodel[k][l + 1], k - 1, l, k, l);

  IndoorSurfacePoint p = s.best();
  if (p.found) {
    p.x = node_x(st, p.i);
    p.y = node_y(st, p.j);
  }
  return p;
}

}  // namespace qz1
