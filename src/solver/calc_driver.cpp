#include "solver/calc_driver.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "solver/balance_correction.h"
#include "solver/heat_balance.h"
#include "solver/hypre_solver.h"
#include "solver/iccg.h"
#include "solver/mesh.h"
#include "solver/mesh_budget.h"
#include "solver/solution64.h"
#include "solver/verify.h"
#include "text/format.h"

namespace qz1 {

namespace {

// Log texts of the calculation.
constexpr const char* kLogStart = "計算開始時刻 ";
constexpr const char* kLogFailed = "計算失敗！";
constexpr const char* kLogFinished = "計算終了！";
constexpr const char* kLogEnd = "計算終了時刻 ";
constexpr const char* kLogHeatBalance = "　　熱収支";
constexpr const char* kLogColumns = "          　　                  　 　　gain　　       loss [W]";
constexpr const char* kLogPairs[4] = {
    "室内側熱伝達境界１　=    %10.2f     %10.2f", "室内側熱伝達境界２　=    %10.2f     %10.2f",
    "外気側熱伝達境界１　=    %10.2f     %10.2f", "外気側熱伝達境界２　=    %10.2f     %10.2f"};
constexpr const char* kLogLibrarySolver = "解法：BoomerAMG-CG（hypre、64ビット）";
constexpr const char* kLogLibraryFallback = "BoomerAMGが収束しないため、ICCGで解きます。";
constexpr const char* kLogTotal = "　　合　　計　　　　　　　=    %10.2f     %10.2f";

// Messages of a model that cannot be calculated.
constexpr const char* kNoModelMessage = "計算できるモデルがありません。モデルをチェックしてください。";
constexpr const char* kBorderMessage = "境界条件に不正な記号があります。VWXYZのみ指定できます。";
constexpr const char* kLengthMessage = "寸法に0以下の値があるため計算できません。";

std::string now(const ModelState& st) {
  if (st.cb.now_text) return st.cb.now_text();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

// What the calculation needs of the checked model, verified before anything
// of the previous calculation is released.
void require_calculable_model(const ModelState& st) {
  if (!st.model_alloc || st.nx < 3 || st.ny < 3 || st.xl.size() < st.nx || st.yl.size() < st.ny ||
      st.model.cols() < st.nx || st.model.rows() < st.ny || st.ro.cols() < st.nx || st.ro.rows() < st.ny)
    throw UserError(kNoModelMessage);
  // Only boundary cells may stand in the border ring: a conducting cell there
  // would have corner nodes outside the mesh.
  for (int i = 0; i < st.nx; ++i)
    for (int j = 0; j < st.ny; ++j)
      if ((i == 0 || j == 0 || i == st.nx - 1 || j == st.ny - 1) && !is_boundary(st.model[i][j]))
        throw UserError(kBorderMessage);
  // Every inner column and row needs a positive size to be divided.
  for (int i = 1; i < st.nx - 1; ++i)
    if (!(st.xl[i] > 0.0f)) throw UserError(kLengthMessage);
  for (int j = 1; j < st.ny - 1; ++j)
    if (!(st.yl[j] > 0.0f)) throw UserError(kLengthMessage);
}

void release_previous(ModelState& st) {
  if (!st.calc_alloc) return;
  de_alloc_int_2D(st.ml, st.cnx, "ml");
  de_alloc_float_1D(st.xxl, "xxl");
  de_alloc_float_1D(st.yyl, "yyl");
  de_alloc_char_2D(st.cmodel, st.cnx, "cmodel");
  de_alloc_float_1D(st.tem, "tem");
  st.cell_conductivity.clear();
  st.cell_conductivity.shrink_to_fit();
  st.theta.clear();
  st.theta.shrink_to_fit();
  st.calc_alloc = false;
}

void log_heat_balance(const ModelState& st) {
  const CoreCallbacks& cb = st.cb;
  const std::string rule(56, '-');
  cb.write_log(kLogFinished);
  cb.write_log(kLogEnd + now(st));
  cb.write_log(rule);
  cb.write_log(kLogHeatBalance);
  cb.write_log(kLogColumns);
  for (int c = 0; c < 4; ++c)
    cb.write_log(strprintf(kLogPairs[c], static_cast<double>(st.balance[c][0]), static_cast<double>(st.balance[c][1])));
  cb.write_log(rule);
  cb.write_log(strprintf(kLogTotal, static_cast<double>(st.balance[4][0]), static_cast<double>(st.balance[4][1])));
}

}  // namespace

ModelState calculation_copy(const ModelState& st) {
  ModelState c = st;
  c.ml = Array2D<int32_t>();
  c.cmodel = Array2D<int8_t>();
  c.xxl = Array1D<float>();
  c.yyl = Array1D<float>();
  c.tem = Array1D<float>();
  c.theta.clear();
  c.cell_conductivity.clear();
  c.calc_alloc = false;
  c.cb.log = nullptr;
  c.cb.message = nullptr;
  char text[32];
  for (int k = 0; k < kSymbolCount; ++k) {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(st.mat_table[static_cast<size_t>(k)].value));
    c.mat_rows[static_cast<size_t>(k)].value = text;
  }
  return c;
}

void runQZ2D(ModelState& st, const CalcOptions& options) {
  // Everything that can refuse the calculation runs before the previous
  // results are released: the material value texts, the model's shape and
  // its subdivision.
  require_calculable_model(st);
  const std::array<float, kSymbolCount> values = parse_material_values(st);
  require_non_negative_values(st, values);
  MeshPlan plan = plan_mesh(st, st.cb.message);
  auto refuse_plan = [&plan](const std::string& message) {
    de_alloc_float_2D(plan.cxl, kDivEntries, "cxl");
    de_alloc_float_2D(plan.cyl, kDivEntries, "cyl");
    if (!message.empty()) throw UserError(message);
  };
  if (plan.overflow()) refuse_plan(mesh_overflow_message(st));
  // A mesh too large for the node numbering or for the memory is refused
  // before anything is released or created.
  try {
    require_mesh_fits(st, plan, st.cb.available_memory ? st.cb.available_memory() : available_memory());
  } catch (const UserError&) {
    refuse_plan("");
    throw;
  }

  // 1-2: the previous calculation's arrays go, the new mesh comes.
  release_previous(st);
  install_mesh(st, plan);
  st.calc_alloc = true;

  // 3-6: calculation cells, boundary values, material values.
  Array2D<float> rm;
  alloc_float_2D(st.cnx, st.cny, rm, "rm");
  st.bnd_value[0] = 1.0f;  // V
  st.bnd_value[1] = 1.0f;  // W
  st.bnd_value[2] = 0.0f;  // X
  st.bnd_value[3] = 0.0f;  // Y
  for (int i = 0; i < kSymbolCount; ++i) st.mat_table[static_cast<size_t>(i)].value = values[static_cast<size_t>(i)];
  fill_calculation_cells(st, rm);
  st.cell_conductivity.assign(rm.data(), rm.data() + static_cast<size_t>(st.cnx) * static_cast<size_t>(st.cny));
  if (debug_on) {
    dump_float_1D(st.cnx, "xxl", st.xxl.data());
    dump_float_1D(st.cny, "yyl", st.yyl.data());
    dump_char_2D(st.nx, st.ny, "model", st.model);
    dump_char_2D(st.cnx, st.cny, "cmodel", st.cmodel);
  }

  // 8-9: nodes.
  Array2D<int32_t> mf;
  NodeSystem sys;
  alloc_int_2D(st.cnx, st.cny, mf, "mf");
  alloc_float_2D(st.cnx, st.cny, sys.ft, "ft");
  alloc_int_2D(st.cnx, st.cny, st.ml, "ml");
  number_nodes(st, mf);
  alloc_float_1D(st.nnode, st.tem, "tem");
  if (debug_on) {
    dump_char_2D(st.cnx, st.cny, "cmodel", st.cmodel);
    dump_int_2D(st.cnx, st.cny, "ml", st.ml);
    dump_float_2D(st.cnx, st.cny, "ft", sys.ft);
  }

  // 10-11: the system.
  alloc_node_system(st.nnode, sys);
  assemble_system(st, rm, mf, sys);
  if (debug_on) {
    dump_int_2D(2, st.nnode, "iu", sys.iu);
    dump_float_2D(2, st.nnode, "au", sys.au);
    dump_int_1D(st.nnode, "nzu", sys.nzu.data());
    dump_float_1D(st.nnode, "ad", sys.ad.data());
    dump_float_1D(st.nnode, "b", sys.b.data());
    dump_float_1D(st.nnode, "qs", sys.qs.data());
  }

  // 12-14: solve, heat balance, log.
  st.cb.write_log(kLogStart + now(st));
  std::exception_ptr refused;
  // The solver: the ICCG, or hypre's multigrid-preconditioned iteration on
  // large and refined meshes (solver_for). Each is set up once for this
  // system and serves the solve and the correction, error-estimate and
  // 64-bit solves after it. On the ICCG road of a large mesh those later
  // solves go to hypre, set up once the solve has converged.
  const int n = st.nnode;
  SolverKind kind = solver_for(st.solver, n, st.refine, true);
  std::unique_ptr<IccgSolver> iccg;
  std::unique_ptr<HypreSolver> library;
  bool library_tried = false;
  auto library_solver = [&]() -> HypreSolver* {
    if (!library_tried) {
      library_tried = true;
      if (hypre_available()) library = std::make_unique<HypreSolver>(n, sys);
      if (library && !library->ok()) library.reset();
    }
    return library.get();
  };
  if (kind == SolverKind::Hypre && !library_solver()) kind = SolverKind::Iccg;
  bool library_after = kind == SolverKind::Hypre || (options.library_corrections && n >= kAutoCrossoverNodes);
  st.solver_used = kind;
  SolveResult res;
  if (kind == SolverKind::Hypre) {
    st.cb.write_log(kLogLibrarySolver);
    res = library->solve(sys.b, st.tem, kHypreConvergedRatio, st.cb.progress);
    // The automatic choice does not leave a calculation that the ICCG could
    // have done to fail in the multigrid solver: it solves again with the
    // ICCG.
    if (!res.converged() && res.status != SolveStatus::ZeroRhs && st.solver == SolverChoice::Auto) {
      st.cb.write_log(kLogLibraryFallback);
      library.reset();
      library_after = false;
      kind = SolverKind::Iccg;
      st.solver_used = kind;
    }
  }
  if (kind == SolverKind::Iccg) {
    iccg = std::make_unique<IccgSolver>(n, sys);
    res = iccg->solve(sys.b, st.tem, kIccgConvergedRatio, st.cb.progress);
  }
  st.converged = res.converged();
  st.iterations = res.iterations;
  st.theta.clear();
  st.corrections = 0;
  st.correction_iterations = 0;
  st.failure_reason.clear();
  if (st.converged) {
    // The solver of the solves after it; where hypre cannot run, the ICCG.
    // hypre set up here takes the place of the ICCG's factor.
    LinearSolver* after = nullptr;
    if (library_after) {
      if (!library_tried) iccg.reset();
      after = library_solver();
    }
    if (!after) {
      if (!iccg) iccg = std::make_unique<IccgSolver>(n, sys);
      after = iccg.get();
    }
    // The float system and the solver's drift can leave the surfaces'
    // balance open where very conductive materials meet thin layers; the
    // correction closes it before the result is verified.
    const BalanceCorrection fix = correct_balance(n, sys, st.tem, *after);
    st.corrections = fix.corrections;
    st.correction_iterations = fix.iterations;
    // A small residual does not make a small error on badly conditioned
    // systems: the error is estimated and, where it is too large, corrected.
    const ErrorControlOutcome err = control_error(n, sys, st.tem, *after);
    // The flows come from the solution in 64 bits: the float node values
    // cannot hold a surface drop of a few 1e-7 of the temperature
    // difference. The verification measures that solution.
    Solution64 wide = refine_to_double(n, sys, st.tem, *after);
    library.reset();
    iccg.reset();
    st.verification = verify_solution(n, sys, wide.x.data());
    st.verification.error_estimate = err.estimate_after;
    st.verification.error_corrections = err.corrections;
    st.verification.error_iterations = err.iterations;
    if (!st.verification.passed()) {
      // tem stays dimensionless, as after a solve that did not converge.
      st.converged = false;
      st.failure_reason = verification_failure_message(st.verification);
    } else {
      st.theta = std::move(wide.x);
    }
  }
  if (!st.converged) {
    // tem keeps the last iterate; balance and the coefficients stay those of
    // the previous calculation.
    st.cb.write_log(kLogFailed);
    if (!st.failure_reason.empty()) st.cb.write_log(st.failure_reason);
  } else {
    // A coefficient that cannot be derived (for instance equal air
    // temperatures) is reported after the calculation has been completed and
    // logged.
    try {
      heat_balance(st, sys.ft, sys.qs);
    } catch (const UserError&) {
      refused = std::current_exception();
    }
    log_heat_balance(st);
  }

  // 15: the arrays of this calculation only.
  de_alloc_int_2D(mf, st.cnx, "mf");
  de_alloc_float_2D(sys.ft, st.cnx, "ft");
  de_alloc_float_2D(rm, st.cnx, "rm");
  de_alloc_node_system(sys);
  if (refused) std::rethrow_exception(refused);
}

}  // namespace qz1
