#include "solver_bench.h"

#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "bench_models.h"
#include "eigen_system.h"
#include "solver/calc_driver.h"
#include "solver/iccg.h"

namespace qz1::bench {

namespace {

// What every benchmark of one size shares, built once and outside the timing.
struct Prepared {
  std::unique_ptr<ModelState> whole;  // model for the whole calculation
  std::unique_ptr<ModelState> mesh;   // model whose mesh the system belongs to
  BenchSystem sys;
  std::vector<float> iccg_x;  // the last iccg_solve solution
};

Prepared& prepared(int inner) {
  static std::map<int, std::unique_ptr<Prepared>> cache;
  auto& p = cache[inner];
  if (!p) {
    p = std::make_unique<Prepared>();
    p->whole = make_wall_model(inner);
    p->mesh = make_wall_model(inner);
    p->sys = assemble_bench_system(*p->mesh);
  }
  return *p;
}

void set_common_counters(benchmark::State& state, int nodes, int iterations) {
  state.counters["nodes"] = nodes;
  state.counters["iterations"] = iterations;
  // Seconds per solve divided by the node count: the time per node.
  state.counters["s_per_node"] = benchmark::Counter(
      static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WholeCalculation(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  for (auto _ : state) runQZ2D(*p.whole);
  if (!p.whole->converged) state.SkipWithError("runQZ2D did not converge");
  set_common_counters(state, p.whole->nnode, p.whole->iterations);
}

void BM_IccgSolve(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  BenchSystem& s = p.sys;
  Array1D<float> x;
  x.vec().assign(static_cast<size_t>(s.n), 0.0f);
  IccgResult r;
  for (auto _ : state) {
    r = iccg_solve(s.n, 2, s.nzu, s.iu, s.au, s.ad, s.b, x);
    benchmark::DoNotOptimize(x.data());
  }
  if (r.status != 0) state.SkipWithError("iccg_solve did not converge");
  p.iccg_x = x.vec();
  set_common_counters(state, s.n, r.iterations);
  // Effective bandwidth of the iteration: the bytes the iterations must move
  // over the whole solve time (the factorisation is counted as time, so this
  // is a lower bound for the iteration alone).
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kIccgBytesPerNodeIteration * s.n * r.iterations));
}

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The whole calculation and iccg_solve of the same model, run one right
// after the other (in alternating order) so that both see the same load of a
// shared machine; the counters give their CPU seconds per run and the ratio.
void BM_WholeVersusSolve(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  BenchSystem& s = p.sys;
  Array1D<float> x;
  x.vec().assign(static_cast<size_t>(s.n), 0.0f);
  double whole = 0, solve = 0;
  bool whole_first = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const double t0 = cpu_seconds();
      if (whole_first == (k == 0)) {
        runQZ2D(*p.whole);
        whole += cpu_seconds() - t0;
      } else {
        iccg_solve(s.n, 2, s.nzu, s.iu, s.au, s.ad, s.b, x);
        solve += cpu_seconds() - t0;
      }
    }
    whole_first = !whole_first;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["nodes"] = s.n;
  state.counters["whole_s"] = whole / runs;
  state.counters["solve_s"] = solve / runs;
  state.counters["whole_per_solve"] = solve > 0 ? whole / solve : 0;
}

template <class T>
double max_difference(const Eigen::Matrix<T, Eigen::Dynamic, 1>& x, const std::vector<float>& y) {
  if (y.size() != static_cast<size_t>(x.size())) return -1.0;
  double d = 0;
  for (size_t i = 0; i < y.size(); ++i)
    d = std::max(d, std::fabs(static_cast<double>(x[static_cast<Eigen::Index>(i)]) - y[i]));
  return d;
}

// Eigen's IC-CG at the same relative residual, its preconditioner computed
// with the given fill-reducing ordering (AMD by default; natural keeps the
// node numbering of the mesh, as iccg_solve does).
template <class T, class Ordering = Eigen::AMDOrdering<int>>
void BM_EigenIcCg(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  const Eigen::SparseMatrix<T> a = eigen_matrix<T>(p.sys);
  const Eigen::Matrix<T, Eigen::Dynamic, 1> b = eigen_rhs<T>(p.sys);
  Eigen::Matrix<T, Eigen::Dynamic, 1> x;
  long iterations = 0;
  bool converged = false;
  for (auto _ : state) {
    Eigen::ConjugateGradient<Eigen::SparseMatrix<T>, Eigen::Lower | Eigen::Upper,
                             Eigen::IncompleteCholesky<T, Eigen::Lower, Ordering>>
        cg;
    cg.setTolerance(static_cast<typename Eigen::NumTraits<T>::Real>(1e-9));
    cg.setMaxIterations(std::min<long>(p.sys.n + 10, 20000));
    cg.compute(a);
    x = cg.solve(b);
    benchmark::DoNotOptimize(x.data());
    iterations = cg.iterations();
    converged = cg.info() == Eigen::Success;
  }
  set_common_counters(state, p.sys.n, static_cast<int>(iterations));
  state.counters["converged"] = converged ? 1 : 0;
  state.counters["max_diff_vs_iccg"] = max_difference(x, p.iccg_x);
}

void BM_EigenLdlt(benchmark::State& state) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  const Eigen::SparseMatrix<double> a = eigen_matrix<double>(p.sys);
  const Eigen::VectorXd b = eigen_rhs<double>(p.sys);
  Eigen::VectorXd x;
  for (auto _ : state) {
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
    ldlt.compute(a);
    x = ldlt.solve(b);
    benchmark::DoNotOptimize(x.data());
  }
  set_common_counters(state, p.sys.n, 0);
  state.counters["max_diff_vs_iccg"] = max_difference(x, p.iccg_x);
}

// memcpy of a buffer far larger than the caches: read once, written once.
void BM_Copy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  std::vector<char> src(bytes, 1), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(2 * bytes));
}

}  // namespace

void register_benchmarks(const std::vector<int>& sizes) {
  benchmark::RegisterBenchmark("copy", BM_Copy)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int inner : sizes) {
    // One run of the largest model takes seconds; a single iteration is enough there.
    auto setup = [inner](benchmark::internal::Benchmark* b) {
      b->Arg(inner)->Unit(benchmark::kMillisecond)->UseRealTime();
      if (inner > 300) b->Iterations(1);
    };
    setup(benchmark::RegisterBenchmark("whole_calculation", BM_WholeCalculation));
    setup(benchmark::RegisterBenchmark("iccg_solve", BM_IccgSolve));
    auto pair = benchmark::RegisterBenchmark("whole_vs_solve", BM_WholeVersusSolve);
    pair->Arg(inner)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (inner > 300) pair->Iterations(2);
    setup(benchmark::RegisterBenchmark("eigen_iccg_double", BM_EigenIcCg<double>));
    setup(benchmark::RegisterBenchmark("eigen_iccg_double_natural", BM_EigenIcCg<double, Eigen::NaturalOrdering<int>>));
    // The float variant needs more iterations than the double one and, on the
    // largest model, about half an hour on a shared machine; the two smaller
    // sizes show how it compares.
    if (inner <= 300) setup(benchmark::RegisterBenchmark("eigen_iccg_float", BM_EigenIcCg<float>));
    setup(benchmark::RegisterBenchmark("eigen_ldlt", BM_EigenLdlt));
  }
}

}  // namespace qz1::bench
