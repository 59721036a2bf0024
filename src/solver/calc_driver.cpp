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
#include "solver/calculate.h"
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
  if (!st.model_alloc || st.input.nx < 3 || st.input.ny < 3 || st.input.xl.size() < st.input.nx ||
      st.input.yl.size() < st.input.ny || st.input.model.cols() < st.input.nx || st.input.model.rows() < st.input.ny ||
      st.checked.ro.cols() < st.input.nx || st.checked.ro.rows() < st.input.ny)
    throw UserError(kNoModelMessage);
  // Only boundary cells may stand in the border ring: a conducting cell there
  // would have corner nodes outside the mesh.
  for (int i = 0; i < st.input.nx; ++i)
    for (int j = 0; j < st.input.ny; ++j)
      if ((i == 0 || j == 0 || i == st.input.nx - 1 || j == st.input.ny - 1) && !is_boundary(st.input.model[i][j]))
        throw UserError(kBorderMessage);
  // Every inner column and row needs a positive size to be divided.
  for (int i = 1; i < st.input.nx - 1; ++i)
    if (!(st.input.xl[i] > 0.0f)) throw UserError(kLengthMessage);
  for (int j = 1; j < st.input.ny - 1; ++j)
    if (!(st.input.yl[j] > 0.0f)) throw UserError(kLengthMessage);
}

void release_previous(ModelState& st) {
  if (!st.calc_alloc) return;
  de_alloc_int_2D(st.mesh.ml, st.mesh.cnx, "ml");
  de_alloc_float_1D(st.mesh.xxl, "xxl");
  de_alloc_float_1D(st.mesh.yyl, "yyl");
  de_alloc_char_2D(st.mesh.cmodel, st.mesh.cnx, "cmodel");
  de_alloc_float_1D(st.solution.tem, "tem");
  st.mesh.cell_conductivity.clear();
  st.mesh.cell_conductivity.shrink_to_fit();
  st.solution.theta.clear();
  st.solution.theta.shrink_to_fit();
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
    cb.write_log(strprintf(kLogPairs[c], static_cast<double>(st.indicators.balance[c][0]),
                           static_cast<double>(st.indicators.balance[c][1])));
  cb.write_log(rule);
  cb.write_log(strprintf(kLogTotal, static_cast<double>(st.indicators.balance[4][0]),
                         static_cast<double>(st.indicators.balance[4][1])));
}

}  // namespace

namespace {

// The mesh plan of the model. Everything that can refuse the calculation
// runs first, before anything of it is made: the model's shape, its material
// values, its subdivision, and a mesh too large for the node numbering or for
// the memory.
MeshPlan calculable_plan(ModelState& st) {
  require_calculable_model(st);
  std::array<float, kSymbolCount> values{};
  for (size_t i = 0; i < values.size(); ++i) values[i] = st.input.mat_table[i].value;
  require_non_negative_values(st, values);
  MeshPlan plan = plan_mesh(st, st.cb.message);
  auto refuse_plan = [&plan](const std::string& message) {
    de_alloc_float_2D(plan.cxl, kDivEntries, "cxl");
    de_alloc_float_2D(plan.cyl, kDivEntries, "cyl");
    if (!message.empty()) throw UserError(message);
  };
  if (plan.overflow()) refuse_plan(mesh_overflow_message(st));
  try {
    require_mesh_fits(st, plan, st.cb.available_memory ? st.cb.available_memory() : available_memory());
  } catch (const UserError&) {
    refuse_plan("");
    throw;
  }
  return plan;
}

// The solvers of one assembled system: the ICCG, or hypre's
// multigrid-preconditioned iteration on large and refined meshes
// (solver_for). Each is set up once for the system and serves the solve and
// the correction, error-estimate and 64-bit solves after it. On the ICCG road
// of a large mesh those later solves go to hypre, set up once the solve has
// converged.
struct SystemSolvers {
  SystemSolvers(int nodes, const NodeSystem& system) : n(nodes), sys(system) {}
  int n;
  const NodeSystem& sys;
  std::unique_ptr<IccgSolver> iccg;
  std::unique_ptr<HypreSolver> library;
  bool library_tried = false;
  bool library_after = false;  // the solves after the first go to hypre

  HypreSolver* library_solver() {
    if (!library_tried) {
      library_tried = true;
      if (hypre_available()) library = std::make_unique<HypreSolver>(n, sys);
      if (library && !library->ok()) library.reset();
    }
    return library.get();
  }

  // The solver of the solves after the first; where hypre cannot run, the
  // ICCG. hypre set up here takes the place of the ICCG's factor.
  LinearSolver& after() {
    LinearSolver* s = nullptr;
    if (library_after) {
      if (!library_tried) iccg.reset();
      s = library_solver();
    }
    if (!s) {
      if (!iccg) iccg = std::make_unique<IccgSolver>(n, sys);
      s = iccg.get();
    }
    return *s;
  }
};

// The first solve, with the solver the choice and the mesh give.
SolveResult first_solve(ModelState& st, const CalcSettings& options, SystemSolvers& solvers) {
  const NodeSystem& sys = solvers.sys;
  const int n = solvers.n;
  SolverKind kind = solver_for(st.solver, n, st.refine, true);
  if (kind == SolverKind::Hypre && !solvers.library_solver()) kind = SolverKind::Iccg;
  solvers.library_after = kind == SolverKind::Hypre || (options.library_corrections && n >= kAutoCrossoverNodes);
  st.solution.solver_used = kind;
  SolveResult res;
  if (kind == SolverKind::Hypre) {
    st.cb.write_log(kLogLibrarySolver);
    res = solvers.library->solve(sys.b, st.solution.tem, kHypreConvergedRatio, st.cb.progress);
    // The automatic choice does not leave a calculation that the ICCG could
    // have done to fail in the multigrid solver: it solves again with the
    // ICCG.
    if (!res.converged() && res.status != SolveStatus::ZeroRhs && st.solver == SolverChoice::Auto) {
      st.cb.write_log(kLogLibraryFallback);
      solvers.library.reset();
      solvers.library_after = false;
      kind = SolverKind::Iccg;
      st.solution.solver_used = kind;
    }
  }
  if (kind == SolverKind::Iccg) {
    solvers.iccg = std::make_unique<IccgSolver>(n, sys);
    res = solvers.iccg->solve(sys.b, st.solution.tem, kIccgConvergedRatio, st.cb.progress);
  }
  return res;
}

// After a converged solve: the balance correction, the error control, the
// 64-bit solution and its verification. A result that fails the verification
// is a failed calculation (tem stays dimensionless, as after a solve that did
// not converge).
void correct_and_verify(ModelState& st, SystemSolvers& solvers) {
  const NodeSystem& sys = solvers.sys;
  const int n = solvers.n;
  LinearSolver& after = solvers.after();
  // The float system and the solver's drift can leave the surfaces'
  // balance open where very conductive materials meet thin layers; the
  // correction closes it before the result is verified.
  const BalanceCorrection fix = correct_balance(n, sys, st.solution.tem, after);
  st.solution.corrections = fix.corrections;
  st.solution.correction_iterations = fix.iterations;
  // A small residual does not make a small error on badly conditioned
  // systems: the error is estimated and, where it is too large, corrected.
  const ErrorControlOutcome err = control_error(n, sys, st.solution.tem, after);
  // The flows come from the solution in 64 bits: the float node values
  // cannot hold a surface drop of a few 1e-7 of the temperature
  // difference. The verification measures that solution.
  Solution64 wide = refine_to_double(n, sys, st.solution.tem, after);
  solvers.library.reset();
  solvers.iccg.reset();
  st.solution.verification = verify_solution(n, sys, wide.x.data());
  st.solution.verification.error_estimate = err.estimate_after;
  st.solution.verification.error_corrections = err.corrections;
  st.solution.verification.error_iterations = err.iterations;
  if (!st.solution.verification.passed()) {
    st.solution.converged = false;
    st.solution.failure_reason = verification_failure_message(st.solution.verification);
  } else {
    st.solution.theta = std::move(wide.x);
  }
}

// The heat balance of a verified solution and the coefficients derived from
// it. A coefficient that cannot be derived (for instance equal air
// temperatures) is reported after the calculation has been completed and
// logged.
void balance_and_coefficients(ModelState& st, const NodeSystem& sys, CalcResult& out) {
  convert_and_balance(st, sys.ft, sys.qs);
  out.balance_given = true;
  try {
    derive_bridge_coefficients(st, st.indicators.balance64[4][0]);
    out.k_eff_given = true;
    out.beta_given = st.checked.ka != 0.0f;  // βl and β need KA
  } catch (const UserError&) {
    out.refusal = std::current_exception();
  }
  log_heat_balance(st);
}

// The calculation on a working document that holds the input: the checks
// that can refuse it, then the mesh, the system, the solve, the verification
// and the heat balance. `out` gets the flags of the indicators given and the
// refusal after the calculation.
void run_calculation(ModelState& st, const CalcSettings& options, CalcResult& out) {
  MeshPlan plan = calculable_plan(st);

  // 1-11: the mesh, the calculation cells, the nodes and the system.
  release_previous(st);
  ModelAssembly assembly;
  assemble_model(st, plan, assembly);
  const NodeSystem& sys = assembly.sys;

  // 12-14: solve, heat balance, log.
  st.cb.write_log(kLogStart + now(st));
  SystemSolvers solvers(st.mesh.nnode, sys);
  const SolveResult res = first_solve(st, options, solvers);
  st.solution.converged = res.converged();
  st.solution.iterations = res.iterations;
  st.solution.theta.clear();
  st.solution.corrections = 0;
  st.solution.correction_iterations = 0;
  st.solution.failure_reason.clear();
  if (st.solution.converged) correct_and_verify(st, solvers);
  if (!st.solution.converged) {
    // tem keeps the last iterate; balance and the coefficients stay those of
    // the previous calculation.
    st.cb.write_log(kLogFailed);
    if (!st.solution.failure_reason.empty()) st.cb.write_log(st.solution.failure_reason);
  } else {
    balance_and_coefficients(st, sys, out);
  }

  // 15: the arrays of this calculation only go with `assembly`.
}

}  // namespace

CalcResult calculate(const CalcInput& input, const CalcSettings& settings) {
  ModelState work;
  work.input = input.model;
  work.checked = input.checked;
  work.model_alloc = true;
  work.refine = settings.refine;
  work.solver = settings.solver;
  work.cb = settings.cb;
  if (settings.cancel) {
    // The solver reports its progress once an iteration: that is where a
    // cancelled calculation stops.
    const std::atomic<bool>* cancel = settings.cancel;
    work.cb.progress = [cancel, progress = settings.cb.progress](int position) {
      if (cancel->load(std::memory_order_relaxed)) throw CalcCancelled{};
      if (progress) progress(position);
    };
  }
  CalcResult out;
  run_calculation(work, settings, out);
  out.input = input;
  out.refine = settings.refine;
  out.solver = settings.solver;
  out.mesh = std::move(work.mesh);
  out.solution = std::move(work.solution);
  out.indicators = work.indicators;
  return out;
}

CalcInput calc_input_of(const ModelState& st) {
  require_calculable_model(st);
  CalcInput in;
  in.model = st.input;
  in.checked = st.checked;
  const std::array<float, kSymbolCount> values = parse_material_values(st);
  for (size_t i = 0; i < values.size(); ++i) in.model.mat_table[i].value = values[i];
  return in;
}

void install_result(ModelState& st, CalcResult&& r) {
  release_previous(st);
  for (size_t i = 0; i < r.input.model.mat_table.size(); ++i)
    st.input.mat_table[i].value = r.input.model.mat_table[i].value;
  st.mesh = std::move(r.mesh);
  st.solution = std::move(r.solution);
  st.calc_alloc = true;
  Indicators& d = st.indicators;
  const Indicators& g = r.indicators;
  if (r.balance_given) {
    std::copy(&g.balance[0][0], &g.balance[0][0] + 10, &d.balance[0][0]);
    std::copy(&g.balance64[0][0], &g.balance64[0][0] + 10, &d.balance64[0][0]);
  }
  if (r.k_eff_given) {
    d.k_eff = g.k_eff;
    d.k_eff64 = g.k_eff64;
  }
  if (r.beta_given) {
    d.beta_l = g.beta_l;
    d.beta_l64 = g.beta_l64;
    d.beta = g.beta;
    d.beta64 = g.beta64;
  }
}

ModelState document_of(CalcResult&& r, const ModelState& texts_from) {
  ModelState d;
  d.input = std::move(r.input.model);
  d.checked = std::move(r.input.checked);
  d.mat_rows = texts_from.mat_rows;
  d.model_file_name = texts_from.model_file_name;
  d.model_alloc = true;
  d.refine = r.refine;
  d.solver = r.solver;
  d.mesh = std::move(r.mesh);
  d.solution = std::move(r.solution);
  d.indicators = r.indicators;
  d.calc_alloc = true;
  return d;
}

void runQZ2D(ModelState& st, const CalcOptions& options) {
  // Everything that can refuse the calculation runs before the previous
  // results are replaced: the material value texts, the model's shape and
  // its subdivision.
  CalcSettings settings;
  settings.refine = st.refine;
  settings.solver = st.solver;
  settings.library_corrections = options.library_corrections;
  settings.cb = st.cb;
  settings.cancel = options.cancel;
  CalcResult r = calculate(calc_input_of(st), settings);
  std::exception_ptr refusal = r.refusal;
  install_result(st, std::move(r));
  if (refusal) std::rethrow_exception(refusal);
}

}  // namespace qz1
