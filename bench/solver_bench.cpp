#include "solver_bench.h"

#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "eigen_system.h"
#include "materials/material_table.h"
#include "solver/calc_driver.h"
#include "solver/balance_correction.h"
#include "solver/heat_balance.h"
#include "solver/hypre_solver.h"
#include "solver/iccg.h"
#include "solver/verify.h"

namespace qz1::bench {

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double real_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<double>& load_samples() {
  static std::vector<double> v;
  return v;
}

void note_load() {
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    double one = 0;
    if (std::fscanf(f, "%lf", &one) == 1) load_samples().push_back(one);
    std::fclose(f);
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

double Row::cpu_s() const { return median(cpu); }
double Row::real_s() const { return median(real); }

std::map<std::string, std::map<std::string, Row>>& results() {
  static std::map<std::string, std::map<std::string, Row>> r;
  return r;
}

const Row* result(const std::string& bench, const std::string& model) {
  auto b = results().find(bench);
  if (b == results().end()) return nullptr;
  auto m = b->second.find(model);
  return m == b->second.end() ? nullptr : &m->second;
}

namespace {

// What the benchmarks of one model share, built once outside the timing. Only
// the model whose benchmarks are running is kept.
struct Prepared {
  std::string name;
  std::unique_ptr<ModelState> whole;  // model for the whole calculation
  std::unique_ptr<ModelState> mesh;   // model whose mesh the system belongs to
  BenchSystem sys;
  ConservingSystem cons;
  std::vector<double> reference;  // the direct solution
  bool has_system = false;
  bool has_reference = false;
};

std::unique_ptr<Prepared> g_prepared;

Prepared& prepared(const ModelCase& mc) {
  if (!g_prepared || g_prepared->name != mc.name) {
    g_prepared.reset();  // the previous model's arrays go first
    g_prepared = std::make_unique<Prepared>();
    g_prepared->name = mc.name;
    g_prepared->whole = mc.build();
  }
  return *g_prepared;
}

Prepared& with_system(const ModelCase& mc) {
  Prepared& p = prepared(mc);
  if (!p.has_system) {
    p.mesh = mc.build();
    p.sys = assemble_bench_system(*p.mesh);
    p.cons = conserving_system(p.sys);
    p.has_system = true;
  }
  return p;
}

// The direct solution, computed here when the direct benchmark has not run.
Prepared& with_reference(const ModelCase& mc) {
  Prepared& p = with_system(mc);
  if (!p.has_reference) {
    DirectOutcome d = direct_solve(p.cons, p.reference);
    if (!d.ok) throw std::runtime_error(mc.name + ": the direct solve failed: " + d.error);
    p.has_reference = true;
  }
  return p;
}

Accuracy accuracy_of(Prepared& p, const float* x) {
  return {relative_residual(p.cons, x), max_difference(x, p.reference)};
}

// The row of this benchmark and model, emptied: Google Benchmark may call a
// benchmark more than once while it finds the number of runs, and the last
// call is the one reported.
Row& fresh_row(const std::string& bench, const std::string& model) {
  note_load();
  Row& r = results()[bench][model];
  r = Row{};
  return r;
}

void fail(benchmark::State& state, Row& row, const std::string& why) {
  row.failed = true;
  row.note = why;
  state.SkipWithError(why.c_str());
}

void put_accuracy(benchmark::State& state, const Accuracy& a, const char* prefix = "") {
  state.counters[std::string(prefix) + "residual"] = a.residual;
  state.counters[std::string(prefix) + "max_err"] = a.max_error;
}

// Median of the per-run figures in `extra`.
void put_medians(Row& row, const std::map<std::string, std::vector<double>>& figures) {
  for (const auto& [k, v] : figures) row.extra[k] = median(v);
}

void BM_Direct(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = with_system(*mc);
  Row& row = fresh_row("direct", mc->name);
  row.nodes = p.sys.n;
  std::vector<double> x;
  std::map<std::string, std::vector<double>> fig;
  DirectOutcome d;
  for (auto _ : state) {
    const double c0 = cpu_seconds(), r0 = real_seconds();
    d = direct_solve(p.cons, x);
    row.cpu.push_back(cpu_seconds() - c0);
    row.real.push_back(real_seconds() - r0);
    if (!d.ok) break;
    fig["analyze_s"].push_back(d.analyze_s);
    fig["factorize_s"].push_back(d.factorize_s);
    fig["solve_s"].push_back(d.solve_s);
  }
  if (!d.ok) return fail(state, row, d.error);
  if (!p.has_reference) {
    p.reference = x;
    p.has_reference = true;
  }
  put_medians(row, fig);
  row.extra["factor_entries"] = d.factor_entries;
  row.note = d.ordering;
  row.accuracy = {relative_residual(p.cons, x.data()), max_difference(x.data(), p.reference)};
  // The same solution stored as floats, as every solver under test stores
  // its own: the residual that float storage alone leaves.
  std::vector<float> xf(x.begin(), x.end());
  row.extra["float_residual"] = relative_residual(p.cons, xf.data());
  row.extra["float_max_err"] = max_difference(xf.data(), p.reference);
  state.counters["nodes"] = row.nodes;
  state.counters["factor_entries"] = d.factor_entries;
  put_accuracy(state, row.accuracy);
}

void BM_IccgSolve(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = with_reference(*mc);
  Row& row = fresh_row("iccg_solve", mc->name);
  BenchSystem& s = p.sys;
  row.nodes = s.n;
  Array1D<float> x;
  x.vec().assign(static_cast<size_t>(s.n), 0.0f);
  SolveResult r;
  int count = 0;
  const auto progress = capped_progress(s.n, count);
  for (auto _ : state) {
    const double c0 = cpu_seconds(), r0 = real_seconds();
    count = 0;
    try {
      IccgSolver iccg(s.n, s.sys);
      r = iccg.solve(s.sys.b, x, kIccgConvergedRatio, progress);
    } catch (const IterationCapReached&) {
      row.stopped = true;
    }
    row.cpu.push_back(cpu_seconds() - c0);
    row.real.push_back(real_seconds() - r0);
    benchmark::DoNotOptimize(x.data());
  }
  if (row.stopped) {
    r.iterations = count;
    row.note = "stopped unconverged";
    state.SetLabel("stopped after " + std::to_string(count) + " iterations, not converged");
  } else if (!r.converged()) {
    return fail(state, row, std::string("iccg_solve: ") + solve_status_name(r.status));
  }
  row.iterations = r.iterations;
  row.accuracy = accuracy_of(p, x.data());  // of the last iterate when stopped
  // The bytes the iterations must move over the whole solve time (the
  // factorisation counted as time: a lower bound for the iteration alone).
  row.extra["GB_per_s"] = kIccgBytesPerNodeIteration * s.n * r.iterations / row.cpu_s() / 1e9;
  state.counters["nodes"] = row.nodes;
  state.counters["iterations"] = r.iterations;
  put_accuracy(state, row.accuracy);
}

// hypre alone: the conserving system and BoomerAMG's hierarchy built from the
// node system, then the calculation's solve.
void BM_HypreSolve(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = with_reference(*mc);
  Row& row = fresh_row("hypre_solve", mc->name);
  BenchSystem& s = p.sys;
  row.nodes = s.n;
  if (!hypre_available()) return fail(state, row, "hypre cannot start");
  Array1D<float> x;
  x.vec().assign(static_cast<size_t>(s.n), 0.0f);
  SolveResult r;
  std::map<std::string, std::vector<double>> fig;
  for (auto _ : state) {
    const double c0 = cpu_seconds(), r0 = real_seconds();
    HypreSolver h(s.n, s.sys);
    const double c1 = cpu_seconds();
    r = h.solve(s.sys.b, x, kHypreConvergedRatio);
    const double c2 = cpu_seconds();
    row.cpu.push_back(c2 - c0);
    row.real.push_back(real_seconds() - r0);
    fig["setup_s"].push_back(c1 - c0);
    fig["solve_s"].push_back(c2 - c1);
  }
  if (!r.converged()) return fail(state, row, std::string("hypre's solve: ") + solve_status_name(r.status));
  put_medians(row, fig);
  row.iterations = r.iterations;
  row.accuracy = accuracy_of(p, x.data());
  state.counters["nodes"] = row.nodes;
  state.counters["iterations"] = r.iterations;
  put_accuracy(state, row.accuracy);
}

// Eigen's IC-CG in double on the conserving system, the incomplete factor in
// the mesh's own node order (Eigen's default AMD order needs several times
// the time on these meshes), stopped at ‖r‖/‖b‖ ≤ 1e-9.
void BM_EigenIcCg(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = with_reference(*mc);
  Row& row = fresh_row("eigen_iccg", mc->name);
  row.nodes = p.sys.n;
  const Eigen::SparseMatrix<double> a = eigen_matrix(p.cons);
  const Eigen::VectorXd b = eigen_rhs(p.cons);
  Eigen::VectorXd x;
  long iterations = 0;
  bool converged = false;
  for (auto _ : state) {
    const double c0 = cpu_seconds(), r0 = real_seconds();
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper,
                             Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::NaturalOrdering<int>>>
        cg;
    cg.setTolerance(1e-9);
    cg.setMaxIterations(std::min<long>(p.sys.n + 10, 20000));
    cg.compute(a);
    x = cg.solve(b);
    row.cpu.push_back(cpu_seconds() - c0);
    row.real.push_back(real_seconds() - r0);
    benchmark::DoNotOptimize(x.data());
    iterations = cg.iterations();
    converged = cg.info() == Eigen::Success;
  }
  if (!converged) return fail(state, row, "Eigen's IC-CG did not converge");
  row.iterations = static_cast<int>(iterations);
  std::vector<float> xf(x.data(), x.data() + x.size());  // stored as floats, like the others
  row.accuracy = accuracy_of(p, xf.data());
  state.counters["nodes"] = row.nodes;
  state.counters["iterations"] = static_cast<double>(iterations);
  put_accuracy(state, row.accuracy);
}

struct Road {
  const char* row;
  SolverChoice choice;
  CalcOptions options;
};
// Today's calculation (the ICCG in floats with its own correction and error
// estimate), the default choice, and hypre forced.
const Road kRoads[3] = {{"whole_today", SolverChoice::Iccg, CalcOptions{false}},
                        {"whole_auto", SolverChoice::Auto, CalcOptions{}},
                        {"whole_hypre", SolverChoice::Hypre, CalcOptions{}}};

// The whole calculation (runQZ2D) on each road, the roads run one right after
// the other in rotating order, so that all see the same load of a shared
// machine; their ratios come from these runs.
void BM_Whole(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = with_reference(*mc);
  ModelState& st = *p.whole;
  Row* rows[3];
  for (int k = 0; k < 3; ++k) rows[k] = &fresh_row(kRoads[k].row, mc->name);
  std::map<std::string, std::vector<double>> fig[3];
  hypre_available();  // MPI starts once per process, not in a calculation
  int count = 0;
  st.cb.progress = capped_progress(p.sys.n, count);
  int first = 0;
  for (auto _ : state) {
    for (int j = 0; j < 3; ++j) {
      const int k = (first + j) % 3;
      Row& row = *rows[k];
      if (row.failed) continue;
      st.solver = kRoads[k].choice;
      const double c0 = cpu_seconds(), r0 = real_seconds();
      bool capped = false;
      count = 0;
      try {
        runQZ2D(st, kRoads[k].options);
      } catch (const IterationCapReached&) {
        capped = true;
      }
      row.cpu.push_back(cpu_seconds() - c0);
      row.real.push_back(real_seconds() - r0);
      state.PauseTiming();
      row.nodes = p.sys.n;
      row.note = solver_kind_name(st.solver_used);
      if (capped) {
        // The calculation ended in its solve; tem holds the last iterate.
        row.stopped = true;
        row.iterations = count;
        row.accuracy = accuracy_of(p, st.tem.data());
      } else if (!st.converged) {
        row.failed = true;
        row.note = "the calculation failed: " + st.failure_reason;
      } else {
        row.iterations = st.iterations;
        row.accuracy = accuracy_of(p, st.tem.data());
        fig[k]["correction_iterations"].push_back(st.correction_iterations);
        fig[k]["error_iterations"].push_back(st.verification.error_iterations);
      }
      state.ResumeTiming();
    }
    first = (first + 1) % 3;
  }
  st.cb.progress = {};
  for (int k = 0; k < 3; ++k) put_medians(*rows[k], fig[k]);
  // auto / today of each round; with today stopped, an upper bound.
  std::vector<double> ratio;
  for (size_t i = 0; i < rows[0]->cpu.size() && i < rows[1]->cpu.size(); ++i)
    ratio.push_back(rows[1]->cpu[i] / rows[0]->cpu[i]);
  if (!rows[0]->failed && !rows[1]->failed) rows[1]->extra["per_today"] = median(ratio);
  state.counters["nodes"] = p.sys.n;
  state.counters["today_s"] = rows[0]->cpu_s();
  state.counters["auto_s"] = rows[1]->cpu_s();
  state.counters["hypre_s"] = rows[2]->cpu_s();
  if (rows[1]->extra.count("per_today")) state.counters["auto_per_today"] = rows[1]->extra["per_today"];
  put_accuracy(state, rows[1]->accuracy, "auto_");
  std::string label;
  for (int k = 0; k < 3; ++k)
    if (rows[k]->failed || rows[k]->stopped)
      label += std::string(label.empty() ? "" : "; ") + kRoads[k].row + ": " +
               (rows[k]->failed ? rows[k]->note : "stopped after " + std::to_string(rows[k]->iterations) + " iterations");
  if (!label.empty()) state.SetLabel(label);
}

// The whole calculation on the hypre road taken apart: the steps of runQZ2D
// with hypre chosen, each timed, on a model of its own.
void BM_Phases(benchmark::State& state, const ModelCase* mc) {
  Row& row = fresh_row("phases", mc->name);
  if (!hypre_available()) return fail(state, row, "hypre cannot start");
  std::unique_ptr<ModelState> model = mc->build();
  ModelState& st = *model;
  std::map<std::string, std::vector<double>> fig;
  bool ok = true;
  for (auto _ : state) {
    const double start = cpu_seconds(), start_real = real_seconds();
    double mark = start;
    auto lap = [&](const char* name) {
      const double now = cpu_seconds();
      fig[name].push_back(now - mark);
      mark = now;
    };
    const std::array<float, kSymbolCount> values = parse_material_values(st);
    for (int i = 0; i < kSymbolCount; ++i) st.mat_table[static_cast<size_t>(i)].value = values[static_cast<size_t>(i)];
    MeshPlan plan = plan_mesh(st, {});
    install_mesh(st, plan);
    st.bnd_value[0] = st.bnd_value[1] = 1.0f;
    st.bnd_value[2] = st.bnd_value[3] = 0.0f;
    Array2D<float> rm;
    alloc_float_2D(st.cnx, st.cny, rm, "rm");
    fill_calculation_cells(st, rm);
    Array2D<int32_t> mf;
    NodeSystem sys;
    alloc_int_2D(st.cnx, st.cny, mf, "mf");
    alloc_float_2D(st.cnx, st.cny, sys.ft, "ft");
    alloc_int_2D(st.cnx, st.cny, st.ml, "ml");
    number_nodes(st, mf);
    const int n = st.nnode;
    alloc_float_1D(n, st.tem, "tem");
    lap("mesh");
    alloc_node_system(n, sys);
    assemble_system(st, rm, mf, sys);
    lap("assembly");
    auto h = std::make_unique<HypreSolver>(n, sys);
    lap("hypre_setup");
    const SolveResult res = h->solve(sys.b, st.tem, kHypreConvergedRatio);
    lap("solve");
    const BalanceCorrection fix = correct_balance(n, sys, st.tem, *h);
    lap("balance_correction");
    const ErrorControlOutcome err = control_error(n, sys, st.tem, *h);
    lap("error_control");
    h.reset();
    lap("hypre_release");
    const Verification v = verify_solution(n, sys, st.tem);
    lap("verification");
    heat_balance(st, sys.ft, sys.qs);
    lap("heat_balance");
    de_alloc_int_2D(mf, st.cnx, "mf");
    de_alloc_float_2D(sys.ft, st.cnx, "ft");
    de_alloc_float_2D(rm, st.cnx, "rm");
    de_alloc_node_system(sys);
    lap("release");
    row.cpu.push_back(cpu_seconds() - start);
    row.real.push_back(real_seconds() - start_real);
    row.nodes = n;
    row.iterations = res.iterations;
    fig["correction_iterations"].push_back(fix.iterations);
    fig["error_iterations"].push_back(err.iterations);
    ok = ok && res.converged() && v.passed();
  }
  if (!ok) return fail(state, row, "the hypre road did not reach a verified solution");
  put_medians(row, fig);
  state.counters["nodes"] = row.nodes;
  state.counters["iterations"] = row.iterations;
}

// Today's whole calculation against the whole calculation with hypre, in
// alternating order, for the node count from which hypre is faster.
void BM_Crossover(benchmark::State& state, const ModelCase* mc) {
  Prepared& p = prepared(*mc);
  ModelState& st = *p.whole;
  Row& today = fresh_row("cross_today", mc->name);
  Row& lib = fresh_row("cross_hypre", mc->name);
  hypre_available();
  bool today_first = true;
  bool ok = true;
  for (auto _ : state) {
    for (int j = 0; j < 2; ++j) {
      const bool is_today = today_first == (j == 0);
      Row& row = is_today ? today : lib;
      st.solver = is_today ? SolverChoice::Iccg : SolverChoice::Hypre;
      const double c0 = cpu_seconds(), r0 = real_seconds();
      runQZ2D(st, CalcOptions{!is_today});
      row.cpu.push_back(cpu_seconds() - c0);
      row.real.push_back(real_seconds() - r0);
      row.nodes = st.nnode;
      row.iterations = st.iterations;
      ok = ok && st.converged;
    }
    today_first = !today_first;
  }
  if (!ok) return fail(state, today, "a calculation failed");
  std::vector<double> ratio;
  for (size_t i = 0; i < today.cpu.size() && i < lib.cpu.size(); ++i) ratio.push_back(lib.cpu[i] / today.cpu[i]);
  lib.extra["per_today"] = median(ratio);
  state.counters["nodes"] = today.nodes;
  state.counters["today_s"] = today.cpu_s();
  state.counters["hypre_s"] = lib.cpu_s();
  state.counters["hypre_per_today"] = lib.extra["per_today"];
}

// memcpy of a buffer far larger than the caches: read once, written once.
void BM_Copy(benchmark::State& state) {
  Row& row = fresh_row("copy", "256MiB");
  const size_t bytes = size_t{256} << 20;
  std::vector<char> src(bytes, 1), dst(bytes, 0);
  for (auto _ : state) {
    const double c0 = cpu_seconds(), r0 = real_seconds();
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    row.cpu.push_back(cpu_seconds() - c0);
    row.real.push_back(real_seconds() - r0);
  }
  row.extra["GB_per_s"] = 2.0 * static_cast<double>(bytes) / row.cpu_s() / 1e9;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(2 * bytes));
}

}  // namespace

void register_benchmarks(const std::vector<const ModelCase*>& models, const std::vector<const ModelCase*>& crossover) {
  benchmark::RegisterBenchmark("copy", BM_Copy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  for (const ModelCase* mc : models) {
    // One run of a model of 10^6 nodes or more takes seconds to minutes: it
    // runs once. Smaller ones run for at least a second (the whole
    // calculations three seconds), and their medians count.
    const bool large = mc->nominal_nodes >= 1e6;
    auto add = [&](const char* bench, void (*fn)(benchmark::State&, const ModelCase*), double min_time) {
      auto* b = benchmark::RegisterBenchmark((std::string(bench) + "/" + mc->name).c_str(), fn, mc);
      b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
      if (large)
        b->Iterations(1);
      else
        b->MinTime(min_time);
    };
    add("direct", BM_Direct, 1.0);
    add("iccg_solve", BM_IccgSolve, 1.0);
    add("hypre_solve", BM_HypreSolve, 1.0);
    // Eigen's IC-CG takes minutes from 10^6 nodes on (350 s with its default
    // ordering, 70 s with the mesh's); it is kept for the two smaller sizes.
    if (mc->nominal_nodes <= 1e5) add("eigen_iccg", BM_EigenIcCg, 1.0);
    add("whole", BM_Whole, 3.0);
    add("phases", BM_Phases, 1.0);
  }
  for (const ModelCase* mc : crossover) {
    auto* b = benchmark::RegisterBenchmark(("crossover/" + mc->name).c_str(), BM_Crossover, mc);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);
  }
}

}  // namespace qz1::bench
