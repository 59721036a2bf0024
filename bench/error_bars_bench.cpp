// The cost of the error bars: the batch command's calculation with the error
// bars that follow it by default, side by side with the calculation alone
// (--no-error-bars), on the three example models and on generated uniform
// walls of 10^5 and 10^6 nodes; CPU time and the steps the study made. The
// peak resident memory of each variant is measured before the benchmarks,
// each in a child process of its own (fork before MPI starts; the child's
// peak from wait4), and printed as a table of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_models.h"
#include "indicators/mesh_converged.h"
#include "solver/calc_driver.h"
#include "solver/hypre_solver.h"

namespace qz1::bench {
namespace {

const char* const kExamples[] = {"plain_wall.qz1", "t_junction.qz1", "corner.qz1"};
const int kWalls[] = {158, 497};  // inner cells: 1.0e5 and 1.0e6 nodes

std::unique_ptr<ModelState> load(int model) {
  if (model >= 3) {
    auto st = make_wall_model(kWalls[model - 3]);
    st->input.t_in = st->input.t_in2 = 20.0f;
    return st;
  }
  return load_model_file(std::string(QZ1_EXAMPLES_DIR) + "/" + kExamples[model]);
}

void BM_CalculationWithErrorBars(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const bool bars = state.range(1) != 0;
  std::unique_ptr<ModelState> st = load(model);
  hypre_available();  // MPI starts once per process, not in a calculation
  MeshConverged m;
  for (auto _ : state) {
    runQZ2D(*st);
    if (bars) m = run_error_bars(*st, ErrorBarOptions{});
  }
  if (!st->solution.converged) state.SkipWithError("the calculation failed");
  state.SetLabel((model >= 3 ? "wall " + std::to_string(kWalls[model - 3]) : std::string(kExamples[model])) +
                 (bars ? ", error bars" : ", --no-error-bars"));
  state.counters["nodes"] = st->mesh.nnode;
  state.counters["steps"] = bars ? static_cast<double>(m.steps.size()) : 1.0;
  state.counters["last_r"] = bars && !m.steps.empty() ? m.steps.back().refine : 1;
}

BENCHMARK(BM_CalculationWithErrorBars)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The peak resident size [KiB] of a child process that loads the model and
// runs the calculation, with or without the error bars; -1 when it failed.
long peak_of_child(int model, bool bars) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::unique_ptr<ModelState> st = load(model);
    runQZ2D(*st);
    if (bars) run_error_bars(*st, ErrorBarOptions{});
    std::_Exit(st->solution.converged ? 0 : 1);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return ru.ru_maxrss;
}

void print_memory_table() {
  std::printf("peak resident memory of a process [MiB]: calculation alone | with error bars | ratio\n");
  for (int model = 0; model < 5; ++model) {
    const long alone = peak_of_child(model, false);
    const long with = peak_of_child(model, true);
    std::printf("  %-16s %10.1f %10.1f %8.2f\n",
                model >= 3 ? ("wall " + std::to_string(kWalls[model - 3])).c_str() : kExamples[model], alone / 1024.0,
                with / 1024.0, alone > 0 ? static_cast<double>(with) / static_cast<double>(alone) : 0.0);
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace qz1::bench

int main(int argc, char** argv) {
  // The children fork before this process starts MPI.
  qz1::bench::print_memory_table();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
