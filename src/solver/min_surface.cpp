#include "solver/min_surface.h"

#include <cstdlib>

namespace qz1 {

namespace {

// Stored cmodel value c of a solid cell: 0 < c <= 26 (air layers and
// boundary cells do not count).
bool solid_cell(int c) {
  return c > 0 && c <= 26;
}
// Air surface cell V, W, X or Y (not the cut edge Z).
bool surface_cell(int c) {
  int a = std::abs(c);
  return a > 30 && a < 35;
}

// The running minimum of the search: a candidate replaces it only when it is
// strictly colder, so the first of equal values stays.
struct MinSearch {
  const ModelState& st;
  float T;  // total mesh height
  float m = 999.0f;
  MinSurfacePoint best;

  void candidate(int i, int j) {
    float t = nodeTemperature(st, i, j);
    if (t < m) {
      m = t;
      best.found = true;
      best.i = i;
      best.j = j;
      best.x = node_x(st, i);
      best.y = T - node_y(st, j);
      best.temperature = t;
    }
  }
};

// Columns, going up from the bottom: the first solid cell, after an air
// surface cell when `after_surface` is set; candidates its lower corners.
void lower_faces(MinSearch& s, bool after_surface) {
  const ModelState& st = s.st;
  for (int i = 1; i <= st.mesh.cnx - 2; ++i) {
    bool flag = false;
    for (int j = 1; j <= st.mesh.cny - 2; ++j) {
      int c = st.mesh.cmodel[i][j];
      if (surface_cell(c)) flag = true;
      if (solid_cell(c) && (flag || !after_surface)) {
        s.candidate(i - 1, j - 1);
        s.candidate(i, j - 1);
        break;
      }
    }
  }
}

// Rows scanned from the right (`from_right`) or from the left: the first solid
// cell of a row gives its corners on the scanned side when an air surface cell
// was met before it. A row whose first solid cell has no air surface cell
// before it, or a row without any air surface cell, ends the pass.
void side_faces(MinSearch& s, bool from_right) {
  const ModelState& st = s.st;
  for (int j = 1; j <= st.mesh.cny - 2; ++j) {
    bool flag = false;
    if (from_right) {
      for (int i = st.mesh.cnx - 1; i >= 1; --i) {
        int c = st.mesh.cmodel[i][j];
        if (surface_cell(c)) flag = true;
        if (solid_cell(c)) {
          if (flag) {
            s.candidate(i, j - 1);
            s.candidate(i, j);
          }
          break;
        }
      }
    } else {
      for (int i = 1; i <= st.mesh.cnx - 2; ++i) {
        int c = st.mesh.cmodel[i][j];
        if (surface_cell(c)) flag = true;
        if (solid_cell(c)) {
          if (flag) {
            s.candidate(i - 1, j - 1);
            s.candidate(i - 1, j);
          }
          break;
        }
      }
    }
    if (!flag) break;
  }
}

}  // namespace

bool node_temperature(const ModelState& st, int i, int j, float& t) {
  t = kNoTemperature;
  if (i < 0 || j < 0 || i >= st.mesh.cnx || j >= st.mesh.cny) return false;
  if (st.mesh.ml.cols() < st.mesh.cnx || st.mesh.ml.rows() < st.mesh.cny) return false;
  int n = st.mesh.ml[i][j];
  if (n < 0 || n >= st.solution.tem.size()) return false;
  t = st.solution.tem[n];
  return true;
}

float nodeTemperature(const ModelState& st, int i, int j) {
  float t;
  node_temperature(st, i, j, t);
  return t;
}

float node_x(const ModelState& st, int i) {
  float x = 0.0f;
  for (int k = 0; k <= i && k < st.mesh.xxl.size(); ++k) x += st.mesh.xxl[k];
  return x;
}

float node_y(const ModelState& st, int j) {
  float y = 0.0f;
  for (int k = 0; k <= j && k < st.mesh.yyl.size(); ++k) y += st.mesh.yyl[k];
  return y;
}

float mesh_height(const ModelState& st) {
  return node_y(st, st.mesh.cny - 1);
}

MinSurfacePoint findMinSurfaceTemperature(const ModelState& st) {
  MinSearch s{st, mesh_height(st), 999.0f, MinSurfacePoint{}};
  if (!st.calc_alloc || st.mesh.cmodel.cols() < st.mesh.cnx || st.mesh.cmodel.rows() < st.mesh.cny) return s.best;
  switch (st.checked.wall_type) {
    case 1:
      lower_faces(s, false);
      break;
    case -1:
      // Columns, going down from the top: the first solid cell gives its upper
      // corners.
      for (int i = 1; i <= st.mesh.cnx - 2; ++i) {
        for (int j = st.mesh.cny - 2; j >= 1; --j) {
          if (solid_cell(st.mesh.cmodel[i][j])) {
            s.candidate(i - 1, j);
            s.candidate(i, j);
            break;
          }
        }
      }
      break;
    case 2:
      lower_faces(s, true);
      side_faces(s, true);
      side_faces(s, false);
      break;
    case 3:
      lower_faces(s, true);
      side_faces(s, true);
      break;
    default:
      break;
  }
  return s.best;
}

}  // namespace qz1
