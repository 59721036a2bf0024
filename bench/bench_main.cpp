// qz1_bench: the benchmarks, then peak-memory probes in separate processes,
// then a summary table (markdown) of the targets.
//
// Extra flags besides Google Benchmark's own:
//   --qz1_max_inner=N        only models with at most N inner columns/rows
//   --qz1_no_memory          skip the peak-memory probes
//   --qz1_memory_probe=M:N   (internal) one probe in this process
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_models.h"
#include "peak_memory.h"
#include "solver_bench.h"

namespace {

using namespace qz1::bench;

struct Result {
  // CPU time of one run. The machines the benchmarks run on are often shared,
  // and every benchmark here is single-threaded, so the process's CPU time is
  // the steadier measure of the work; the real time is kept beside it.
  double seconds = 0;
  double real_seconds = 0;
  std::map<std::string, double> counters;
  double bytes_per_second = 0;
  bool error = false;
};

// Console output as usual, and every run kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      Result res;
      res.error = r.error_occurred;
      const double runs = r.iterations > 0 ? static_cast<double>(r.iterations) : 1.0;
      res.seconds = r.cpu_accumulated_time / runs;
      res.real_seconds = r.real_accumulated_time / runs;
      for (const auto& [name, c] : r.counters) res.counters[name] = c.value;
      // Bytes moved per run over the CPU time of a run (Google Benchmark's own
      // rate uses the real time).
      auto bps = r.counters.find("bytes_per_second");
      if (bps != r.counters.end() && res.seconds > 0)
        res.bytes_per_second = bps->second.value * res.real_seconds / res.seconds;
      results[r.benchmark_name()] = res;
    }
  }
  std::map<std::string, Result> results;
};

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// The run of benchmark `family` with argument `arg` ("iccg_solve/158/real_time",
// "iccg_solve/497/iterations:1/real_time", ...).
const Result* find(const SummaryReporter& rep, const std::string& family, int arg) {
  const std::string prefix = family + "/" + std::to_string(arg) + "/";
  for (const auto& [name, r] : rep.results)
    if (name.compare(0, prefix.size(), prefix) == 0) return &r;
  return nullptr;
}

void print_summary(const SummaryReporter& rep, const std::vector<int>& sizes,
                   const std::map<std::string, MemoryProbe>& memory) {
  const Result* copy = find(rep, "copy", 256);
  const double copy_bw = copy ? copy->bytes_per_second : 0;
  std::printf("\n## Summary\n\n");
  std::printf("Times are CPU seconds of one run (real seconds in the second table).\n\n");
  std::printf("copy bandwidth (memcpy of 256 MiB, read + write): %.2f GB/s\n\n", copy_bw / 1e9);
  std::printf(
      "| nodes | whole calculation [s] | iccg_solve [s] | iterations | whole / solve (interleaved) | Eigen IC-CG "
      "double, AMD [s] "
      "(iterations) | Eigen IC-CG double, natural [s] (iterations) | Eigen IC-CG float, AMD [s] (iterations) | "
      "Eigen LDLT [s] | iccg / best Eigen IC-CG double | ICCG iteration GB/s | %% of copy |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int inner : sizes) {
    const Result* whole = find(rep, "whole_calculation", inner);
    const Result* iccg = find(rep, "iccg_solve", inner);
    const Result* eid = find(rep, "eigen_iccg_double", inner);
    const Result* ein = find(rep, "eigen_iccg_double_natural", inner);
    const Result* eif = find(rep, "eigen_iccg_float", inner);
    const Result* ldlt = find(rep, "eigen_ldlt", inner);
    if (!iccg) continue;
    auto t = [](const Result* r) { return r ? fmt("%.4f", r->seconds) : std::string("–"); };
    auto ti = [&](const Result* r) {
      if (!r) return std::string("–");
      std::string s = t(r) + " (" + fmt("%.0f", r->counters.at("iterations")) + ")";
      if (r->counters.count("converged") && r->counters.at("converged") == 0) s += " not converged";
      return s;
    };
    // The ratio from the interleaved runs; the separate benchmarks above may
    // have met different loads.
    const Result* pair = find(rep, "whole_vs_solve", inner);
    const Result* best = eid;
    if (ein && (!best || ein->seconds < best->seconds)) best = ein;
    std::printf("| %.0f | %s | %s | %.0f | %s | %s | %s | %s | %s | %s | %.2f | %s |\n", iccg->counters.at("nodes"),
                t(whole).c_str(), t(iccg).c_str(), iccg->counters.at("iterations"),
                pair ? fmt("%.3f", pair->counters.at("whole_per_solve")).c_str() : "–", ti(eid).c_str(),
                ti(ein).c_str(), ti(eif).c_str(), t(ldlt).c_str(),
                best ? fmt("%.3f", iccg->seconds / best->seconds).c_str() : "–", iccg->bytes_per_second / 1e9,
                copy_bw > 0 ? fmt("%.0f %%", 100.0 * iccg->bytes_per_second / copy_bw).c_str() : "–");
  }
  std::printf("\nReal time of one run [s]:\n\n");
  std::printf(
      "| nodes | whole calculation | iccg_solve | Eigen IC-CG double, AMD | Eigen IC-CG double, natural | Eigen IC-CG "
      "float, AMD | Eigen LDLT |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int inner : sizes) {
    const Result* iccg = find(rep, "iccg_solve", inner);
    if (!iccg) continue;
    auto rt = [&](const char* name) {
      const Result* r = find(rep, name, inner);
      return r ? fmt("%.4f", r->real_seconds) : std::string("–");
    };
    std::printf("| %.0f | %s | %s | %s | %s | %s | %s |\n", iccg->counters.at("nodes"), rt("whole_calculation").c_str(),
                rt("iccg_solve").c_str(), rt("eigen_iccg_double").c_str(), rt("eigen_iccg_double_natural").c_str(),
                rt("eigen_iccg_float").c_str(), rt("eigen_ldlt").c_str());
  }
  if (memory.empty()) return;
  std::printf("\nPeak resident memory above the resident size before the work, per node (bytes):\n\n");
  std::printf("| nodes | whole calculation | iccg_solve | Eigen IC-CG double, AMD | Eigen LDLT |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (int inner : sizes) {
    auto m = [&](const char* mode) -> const MemoryProbe* {
      auto it = memory.find(std::string(mode) + ":" + std::to_string(inner));
      return it == memory.end() || !it->second.ok ? nullptr : &it->second;
    };
    const MemoryProbe* w = m("whole");
    if (!w) continue;
    auto b = [](const MemoryProbe* p) { return p ? fmt("%.0f", p->bytes_per_node()) : std::string("–"); };
    std::printf("| %ld | %s | %s | %s | %s |\n", w->nodes, b(w).c_str(), b(m("iccg")).c_str(), b(m("eigen_ic")).c_str(),
                b(m("eigen_ldlt")).c_str());
  }
  for (const auto& [key, p] : memory)
    if (p.ok && !p.reset_worked)
      std::printf(
          "\nnote: %s: the peak could not be reset (/proc/self/clear_refs), so the baseline is the peak "
          "before the work\n",
          key.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int max_inner = 1 << 30;
  bool memory = true;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--qz1_memory_probe=", 0) == 0) {
      std::string v = a.substr(19);
      size_t colon = v.find(':');
      if (colon == std::string::npos) return 2;
      return run_memory_probe_child(v.substr(0, colon), std::atoi(v.c_str() + colon + 1));
    }
    if (a.rfind("--qz1_max_inner=", 0) == 0) {
      max_inner = std::atoi(a.c_str() + 16);
      continue;
    }
    if (a == "--qz1_no_memory") {
      memory = false;
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);

  std::vector<int> sizes;
  for (int s : kModelSizes)
    if (s <= max_inner) sizes.push_back(s);
  register_benchmarks(sizes);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  SummaryReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  if (rep.results.empty()) {  // --benchmark_list_tests, or a filter that matched nothing
    benchmark::Shutdown();
    return 0;
  }

  // A peak-memory probe for every solver whose benchmark ran.
  const std::pair<const char*, const char*> modes[] = {{"whole", "whole_calculation"},
                                                       {"iccg", "iccg_solve"},
                                                       {"eigen_ic", "eigen_iccg_double"},
                                                       {"eigen_ldlt", "eigen_ldlt"}};
  std::map<std::string, MemoryProbe> probes;
  if (memory) {
    for (int inner : sizes)
      for (const auto& [mode, family] : modes) {
        if (!find(rep, family, inner)) continue;
        MemoryProbe p = measure_in_child(mode, inner);
        if (!p.ok) std::fprintf(stderr, "memory probe %s:%d: %s\n", mode, inner, p.error.c_str());
        probes[std::string(mode) + ":" + std::to_string(inner)] = p;
      }
  }
  print_summary(rep, sizes, probes);
  benchmark::Shutdown();
  return 0;
}
