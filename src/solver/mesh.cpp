#include "solver/mesh.h"

#include <cstdint>
#include <limits>
#include <string>

#include "model/errors.h"
#include "model/model_check.h"

namespace qz1 {

namespace {

// Message of a conducting cell on the outer ring of the model.
constexpr const char* kBorderMessage = "境界条件に不正な記号があります。VWXYZのみ指定できます。";

// Expressions of the assembly are evaluated in double precision and rounded
// to float when stored.
inline float to_f(double v) {
  return static_cast<float>(v);
}

}  // namespace

MeshPlan plan_mesh(const ModelState& st, const MessageFn& message) {
  if (st.input.nx > kDivEntries || st.input.ny > kDivEntries)
    throw UserError("モデルの列数・行数が多すぎるため自動分割できません（上限" + std::to_string(kDivEntries) + "）。");
  if (st.input.xl.size() < st.input.nx || st.input.yl.size() < st.input.ny)
    throw UserError("モデルの寸法がありません。モデルをチェックしてください。");
  MeshPlan plan;
  alloc_float_2D(kDivEntries, kDivPieces, plan.cxl, "cxl");
  alloc_float_2D(kDivEntries, kDivPieces, plan.cyl, "cyl");
  plan.nxl.vec().assign(static_cast<size_t>(st.input.nx) + 1, 0);
  plan.nyl.vec().assign(static_cast<size_t>(st.input.ny) + 1, 0);
  plan.columns = s_div(st.input.xl.data(), st.input.nx, plan.cxl, plan.nxl.data(), plan.cnx, message);
  plan.rows = s_div(st.input.yl.data(), st.input.ny, plan.cyl, plan.nyl.data(), plan.cny, message);
  // Refinement: every piece counts r times. The counts must stay within an
  // int; the mesh's memory is checked by the caller from them.
  const int64_t r = st.refine;
  const int64_t limit = std::numeric_limits<int32_t>::max();
  if (r < 1 || static_cast<int64_t>(plan.cnx) * r > limit || static_cast<int64_t>(plan.cny) * r > limit) {
    de_alloc_float_2D(plan.cxl, kDivEntries, "cxl");
    de_alloc_float_2D(plan.cyl, kDivEntries, "cyl");
    throw UserError(refine_out_of_range_message(st.refine));
  }
  plan.refine = st.refine;
  if (r > 1) {
    plan.cnx = static_cast<int>(plan.cnx * r);
    plan.cny = static_cast<int>(plan.cny * r);
    for (int i = 0; i < st.input.nx; ++i) plan.nxl[i] = static_cast<int32_t>(plan.nxl[i] * r);
    for (int j = 0; j < st.input.ny; ++j) plan.nyl[j] = static_cast<int32_t>(plan.nyl[j] * r);
  }
  return plan;
}

std::string refine_out_of_range_message(int refine) {
  if (refine < 1) return "メッシュの細分割係数には1以上の整数を指定してください。";
  return "メッシュの細分割係数 " + std::to_string(refine) +
         " ではメッシュの列数または行数が上限（2147483647）を超えるため計算できません。細分割係数を小さくしてください"
         "。";
}

void install_mesh(ModelState& st, MeshPlan& plan) {
  if (st.mesh.nxl.size() < st.input.nx) alloc_int_1D(st.input.nx + 1, st.mesh.nxl, "nxl");
  if (st.mesh.nyl.size() < st.input.ny) alloc_int_1D(st.input.ny + 1, st.mesh.nyl, "nyl");
  for (int i = 0; i < st.input.nx; ++i) st.mesh.nxl[i] = plan.nxl[i];
  for (int j = 0; j < st.input.ny; ++j) st.mesh.nyl[j] = plan.nyl[j];
  st.mesh.cnx = plan.cnx;
  st.mesh.cny = plan.cny;
  alloc_float_1D(st.mesh.cnx, st.mesh.xxl, "xxl");
  alloc_float_1D(st.mesh.cny, st.mesh.yyl, "yyl");
  // The pieces of column 0, then those of column 1, and so on; with
  // refinement r each piece as r equal pieces.
  const int r = plan.refine;
  const float rf = static_cast<float>(r);
  int k = 0;
  for (int i = 0; i < st.input.nx; ++i)
    for (int p = 0; p < st.mesh.nxl[i] / r; ++p)
      for (int q = 0; q < r; ++q) st.mesh.xxl[k++] = r == 1 ? plan.cxl[i][p] : plan.cxl[i][p] / rf;
  int l = 0;
  for (int j = 0; j < st.input.ny; ++j)
    for (int p = 0; p < st.mesh.nyl[j] / r; ++p)
      for (int q = 0; q < r; ++q) st.mesh.yyl[l++] = r == 1 ? plan.cyl[j][p] : plan.cyl[j][p] / rf;
  de_alloc_float_2D(plan.cxl, kDivEntries, "cxl");
  de_alloc_float_2D(plan.cyl, kDivEntries, "cyl");
  alloc_char_2D(st.mesh.cnx, st.mesh.cny, st.mesh.cmodel, "cmodel");
}

std::string mesh_overflow_message(const ModelState& st) {
  // Widths typed in millimetres are the usual cause of thin layers beside
  // thousand-times thicker ones.
  if (lengths_look_like_millimetres(st)) return std::string(kMeshOverflowMessage) + kLengthUnitHint;
  return kMeshOverflowMessage;
}

int build_mesh(ModelState& st) {
  MeshPlan plan = plan_mesh(st, st.cb.message);
  if (plan.overflow()) throw UserError(mesh_overflow_message(st));
  install_mesh(st, plan);
  return 0;
}

void fill_calculation_cells(ModelState& st, Array2D<float>& rm) {
  int l = 0;
  for (int j = 0; j < st.input.ny; ++j) {
    for (int pj = 0; pj < st.mesh.nyl[j]; ++pj, ++l) {
      int k = 0;
      for (int i = 0; i < st.input.nx; ++i) {
        for (int pi = 0; pi < st.mesh.nxl[i]; ++pi, ++k) {
          st.mesh.cmodel[k][l] = st.input.model[i][j];
          rm[k][l] = st.checked.ro[i][j];
        }
      }
    }
  }
}

void number_nodes(ModelState& st, Array2D<int32_t>& mf) {
  const int cnx = st.mesh.cnx;
  const int cny = st.mesh.cny;
  Array2D<int32_t>& ml = st.mesh.ml;
  ml.fill(-1);
  mf.fill(0);
  for (int l = 0; l < cny; ++l) {
    for (int k = 0; k < cnx; ++k) {
      int8_t& c = st.mesh.cmodel[k][l];
      if (c >= kSymV) {
        c = static_cast<int8_t>(-c);  // boundary cell
      } else if (c > 0) {
        // A conducting cell: its four corners are nodes. The outer ring of the
        // mesh holds only boundary cells, so the corners lie inside.
        if (k == 0 || l == 0 || k == cnx - 1 || l == cny - 1) throw UserError(kBorderMessage);
        ml[k - 1][l - 1] = 1;
        ml[k][l - 1] = 1;
        ml[k - 1][l] = 1;
        ml[k][l] = 1;
      }
    }
  }
  // Numbered row by row, along x within a row.
  int nnode = 0;
  for (int l = 0; l < cny; ++l)
    for (int k = 0; k < cnx; ++k)
      if (ml[k][l] == 1) ml[k][l] = nnode++;
  st.mesh.nnode = nnode;
}

void alloc_node_system(int nnode, NodeSystem& sys) {
  alloc_int_2D(2, nnode, sys.iu, "iu");
  alloc_float_2D(2, nnode, sys.au, "au");
  alloc_int_1D(nnode, sys.nzu, "nzu");
  alloc_float_1D(nnode, sys.ad, "ad");
  alloc_float_1D(nnode, sys.b, "b");
  alloc_float_1D(nnode, sys.qs, "qs");
}

void de_alloc_node_system(NodeSystem& sys) {
  de_alloc_int_2D(sys.iu, 2, "iu");
  de_alloc_float_2D(sys.au, 2, "au");
  de_alloc_int_1D(sys.nzu, "nzu");
  de_alloc_float_1D(sys.ad, "ad");
  de_alloc_float_1D(sys.b, "b");
  de_alloc_float_1D(sys.qs, "qs");
}

void assemble_system(const ModelState& st, const Array2D<float>& rm, Array2D<int32_t>& mf, NodeSystem& sys) {
  const int cnx = st.mesh.cnx;
  const int cny = st.mesh.cny;
  const Array2D<int8_t>& cm = st.mesh.cmodel;
  const Array2D<int32_t>& ml = st.mesh.ml;
  Array2D<float> ax, ay, rx, ry;
  alloc_float_2D(cnx, cny, ax, "ax");
  alloc_float_2D(cnx, cny, ay, "ay");
  alloc_float_2D(cnx, cny, rx, "rx");
  alloc_float_2D(cnx, cny, ry, "ry");

  // Half-cell strip conductances of the conducting cells (rx across x, ry
  // across y) and half-face surface conductances of the other cells; the
  // boundary value of every node from the air cells around it (V before W
  // before X before Y; Z cells give none).
  for (int l = 0; l < cny; ++l) {
    for (int k = 0; k < cnx; ++k) {
      sys.ft[k][l] = -1.0f;
      double h = st.mesh.yyl[l];
      double w = st.mesh.xxl[k];
      double r = rm[k][l];
      if (cm[k][l] > 0) {
        mf[k][l] = 1;
        rx[k][l] = to_f(r * h / w / 2);  // λ·h/w/2
        ry[k][l] = to_f(r * w / h / 2);  // λ·w/h/2
      } else {
        ax[k][l] = to_f(r * h / 2);  // α·h/2
        ay[k][l] = to_f(r * w / 2);  // α·w/2
      }
      if (ml[k][l] >= 0) {
        int8_t around[4] = {cm[k][l], cm[k][l + 1], cm[k + 1][l], cm[k + 1][l + 1]};
        auto touches = [&around](int sym) {
          for (int8_t c : around)
            if (c == -sym) return true;
          return false;
        };
        if (touches(kSymV))
          sys.ft[k][l] = st.mesh.bnd_value[0];
        else if (touches(kSymW))
          sys.ft[k][l] = st.mesh.bnd_value[1];
        else if (touches(kSymX))
          sys.ft[k][l] = st.mesh.bnd_value[2];
        else if (touches(kSymY))
          sys.ft[k][l] = st.mesh.bnd_value[3];
      }
    }
  }

  for (int l = 0; l < cny - 1; ++l) {
    for (int k = 0; k < cnx - 1; ++k) {
      int n = ml[k][l];
      if (n < 0) continue;
      // The four cells around node (k, l): A lower left, B lower right, C upper
      // left, D upper right.
      const int kA = k, lA = l, kB = k + 1, lB = l, kC = k, lC = l + 1, kD = k + 1, lD = l + 1;
      double mA = mf[kA][lA], mB = mf[kB][lB], mC = mf[kC][lC], mD = mf[kD][lD];
      // Surface term: a non-conducting cell contributes half of each face it
      // shares with a conducting cell (faces on x = const use ax, on y = const
      // use ay).
      float S = to_f(mB * ax[kA][lA] + mD * ax[kC][lC] + mA * ax[kB][lB] + mC * ax[kD][lD] + mC * ay[kA][lA] +
                     mD * ay[kB][lB] + mA * ay[kC][lC] + mB * ay[kD][lD]);
      sys.ad[n] = to_f(static_cast<double>(rx[kA][lA]) + rx[kB][lB] + rx[kC][lC] + rx[kD][lD] + ry[kA][lA] +
                       ry[kB][lB] + ry[kC][lC] + ry[kD][lD] + S);
      bool cB = cm[kB][lB] > 0, cC = cm[kC][lC] > 0, cD = cm[kD][lD] > 0;
      if (cD || (cB && cC)) {
        sys.nzu[n] = 2;
        sys.iu[0][n] = ml[k + 1][l];  // right neighbour
        sys.au[0][n] = to_f(-(static_cast<double>(rx[kB][lB]) + rx[kD][lD]));
        sys.iu[1][n] = ml[k][l + 1];  // upper neighbour
        sys.au[1][n] = to_f(-(static_cast<double>(ry[kC][lC]) + ry[kD][lD]));
      } else if (cB) {
        sys.nzu[n] = 1;
        sys.iu[0][n] = ml[k + 1][l];
        sys.au[0][n] = -rx[kB][lB];
      } else if (cC) {
        sys.nzu[n] = 1;
        sys.iu[0][n] = ml[k][l + 1];
        sys.au[0][n] = -ry[kC][lC];
      } else {
        sys.nzu[n] = 0;
      }
      sys.qs[n] = S;
      double bn = static_cast<double>(sys.ft[k][l]) * S;  // b = max(0, ft·S)
      sys.b[n] = bn > 0.0 ? to_f(bn) : 0.0f;
    }
  }

  de_alloc_float_2D(ax, cnx, "ax");
  de_alloc_float_2D(ay, cnx, "ay");
  de_alloc_float_2D(rx, cnx, "rx");
  de_alloc_float_2D(ry, cnx, "ry");
}

ModelAssembly::~ModelAssembly() {
  if (mf.cols() > 0) de_alloc_int_2D(mf, cnx, "mf");
  if (sys.ft.cols() > 0) de_alloc_float_2D(sys.ft, cnx, "ft");
  if (rm.cols() > 0) de_alloc_float_2D(rm, cnx, "rm");
  if (sys.ad.size() > 0) de_alloc_node_system(sys);
}

void assemble_model(ModelState& st, MeshPlan& plan, ModelAssembly& a) {
  // 1-2: the new mesh.
  install_mesh(st, plan);
  st.calc_alloc = true;
  a.cnx = st.mesh.cnx;

  // 3-6: calculation cells, boundary values, material values.
  alloc_float_2D(st.mesh.cnx, st.mesh.cny, a.rm, "rm");
  st.mesh.bnd_value[0] = 1.0f;  // V
  st.mesh.bnd_value[1] = 1.0f;  // W
  st.mesh.bnd_value[2] = 0.0f;  // X
  st.mesh.bnd_value[3] = 0.0f;  // Y
  fill_calculation_cells(st, a.rm);
  st.mesh.cell_conductivity.assign(a.rm.data(),
                                   a.rm.data() + static_cast<size_t>(st.mesh.cnx) * static_cast<size_t>(st.mesh.cny));
  if (debug_on) {
    dump_float_1D(st.mesh.cnx, "xxl", st.mesh.xxl.data());
    dump_float_1D(st.mesh.cny, "yyl", st.mesh.yyl.data());
    dump_char_2D(st.input.nx, st.input.ny, "model", st.input.model);
    dump_char_2D(st.mesh.cnx, st.mesh.cny, "cmodel", st.mesh.cmodel);
  }

  // 8-9: nodes.
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, a.mf, "mf");
  alloc_float_2D(st.mesh.cnx, st.mesh.cny, a.sys.ft, "ft");
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  number_nodes(st, a.mf);
  alloc_float_1D(st.mesh.nnode, st.solution.tem, "tem");
  if (debug_on) {
    dump_char_2D(st.mesh.cnx, st.mesh.cny, "cmodel", st.mesh.cmodel);
    dump_int_2D(st.mesh.cnx, st.mesh.cny, "ml", st.mesh.ml);
    dump_float_2D(st.mesh.cnx, st.mesh.cny, "ft", a.sys.ft);
  }

  // 10-11: the system.
  alloc_node_system(st.mesh.nnode, a.sys);
  assemble_system(st, a.rm, a.mf, a.sys);
  if (debug_on) {
    dump_int_2D(2, st.mesh.nnode, "iu", a.sys.iu);
    dump_float_2D(2, st.mesh.nnode, "au", a.sys.au);
    dump_int_1D(st.mesh.nnode, "nzu", a.sys.nzu.data());
    dump_float_1D(st.mesh.nnode, "ad", a.sys.ad.data());
    dump_float_1D(st.mesh.nnode, "b", a.sys.b.data());
    dump_float_1D(st.mesh.nnode, "qs", a.sys.qs.data());
  }
}

}  // namespace qz1
