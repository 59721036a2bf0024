// The cost of mesh refinement: the whole calculation at refinement factors
// r = 1, 2, 4, 8 on the three example models, and at r = 1, 2, 4 on a large
// generated wall; CPU time, nodes, solver iterations and the peak resident
// memory of one calculation, with the solver the default choice takes (the
// label names it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench_models.h"
#include "peak_memory.h"
#include "solver/calc_driver.h"
#include "solver/hypre_solver.h"

namespace qz1::bench {
namespace {

const char* const kExamples[] = {"plain_wall.qz1", "t_junction.qz1", "corner.qz1"};
constexpr int kLargeModel = 3;
constexpr int kLargeInner = 158;

std::unique_ptr<ModelState> load(int model) {
  if (model == kLargeModel) {
    auto st = make_wall_model(kLargeInner);
    st->input.t_in = st->input.t_in2 = 20.0f;  // the examples' 20 K, for comparable flows
    return st;
  }
  return load_model_file(std::string(QZ1_EXAMPLES_DIR) + "/" + kExamples[model]);
}

void BM_RefinedCalculation(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const int r = static_cast<int>(state.range(1));
  std::unique_ptr<ModelState> st = load(model);
  st->refine = r;
  hypre_available();  // MPI starts once per process, not in a calculation
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool reset = reset_peak_rss();
    const long base = reset ? current_rss_kib() : peak_rss_kib();
    state.ResumeTiming();
    runQZ2D(*st);
    state.PauseTiming();
    peak = std::max(peak, peak_rss_kib() - base);
    state.ResumeTiming();
  }
  if (!st->solution.converged) state.SkipWithError("the calculation failed");
  state.SetLabel((model == kLargeModel ? "wall " + std::to_string(kLargeInner) : std::string(kExamples[model])) + ", " +
                 solver_kind_name(st->solution.solver_used));
  state.counters["r"] = r;
  state.counters["nodes"] = st->mesh.nnode;
  state.counters["iterations"] = st->solution.iterations;
  state.counters["flow_W_per_m"] = st->indicators.balance[4][0];
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["bytes_per_node"] = st->mesh.nnode > 0 ? static_cast<double>(peak) * 1024.0 / st->mesh.nnode : 0.0;
}

BENCHMARK(BM_RefinedCalculation)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}})
    ->Args({kLargeModel, 1})
    ->Args({kLargeModel, 2})
    ->Args({kLargeModel, 4})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace qz1::bench

BENCHMARK_MAIN();
