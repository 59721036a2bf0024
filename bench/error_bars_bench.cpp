// The cost of the error bars: the batch command's calculation with the error
// bars that follow it by default, side by side with the calculation alone
// (--no-error-bars), on the three example models and on generated uniform
// walls of 10^5 and 10^6 nodes; CPU time, the steps the study made and the
// peak resident memory of the work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench_models.h"
#include "indicators/average_transmittance.h"
#include "indicators/mesh_converged.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "peak_memory.h"
#include "solver/calc_driver.h"
#include "solver/hypre_solver.h"

namespace qz1::bench {
namespace {

const char* const kExamples[] = {"plain_wall.qz1", "t_junction.qz1", "corner.qz1"};
const int kWalls[] = {158, 500};  // inner cells: 1.0e5 and 1.0e6 nodes

std::unique_ptr<ModelState> load(int model) {
  if (model >= 3) {
    auto st = make_wall_model(kWalls[model - 3]);
    st->t_in = st->t_in2 = 20.0f;
    return st;
  }
  auto st = std::make_unique<ModelState>();
  MainFormState form;
  open_model_file(*st, form, std::string(QZ1_EXAMPLES_DIR) + "/" + kExamples[model]);
  model_check(*st, form);
  average_transmittance_step(*st, form);
  return st;
}

void BM_CalculationWithErrorBars(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const bool bars = state.range(1) != 0;
  std::unique_ptr<ModelState> st = load(model);
  hypre_available();  // MPI starts once per process, not in a calculation
  long peak = 0;
  MeshConverged m;
  for (auto _ : state) {
    state.PauseTiming();
    const bool reset = reset_peak_rss();
    const long base = reset ? current_rss_kib() : peak_rss_kib();
    state.ResumeTiming();
    runQZ2D(*st);
    if (bars) m = run_error_bars(*st, ErrorBarOptions{});
    state.PauseTiming();
    peak = std::max(peak, peak_rss_kib() - base);
    state.ResumeTiming();
  }
  if (!st->converged) state.SkipWithError("the calculation failed");
  state.SetLabel((model >= 3 ? "wall " + std::to_string(kWalls[model - 3]) : std::string(kExamples[model])) +
                 (bars ? ", error bars" : ", --no-error-bars"));
  state.counters["nodes"] = st->nnode;
  state.counters["steps"] = bars ? static_cast<double>(m.steps.size()) : 1.0;
  state.counters["last_r"] = bars && !m.steps.empty() ? m.steps.back().refine : 1;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK(BM_CalculationWithErrorBars)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace qz1::bench

BENCHMARK_MAIN();
