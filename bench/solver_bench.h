// The benchmarks of the calculation and of the solvers, and what they
// measured, kept for the summary.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench_models.h"
#include "conserving_system.h"

namespace qz1::bench {

// One benchmark on one model: the CPU and real seconds of every run and what
// the last run produced.
struct Row {
  int nodes = 0;
  std::vector<double> cpu, real;
  int iterations = -1;
  Accuracy accuracy;
  std::map<std::string, double> extra;  // named figures of the benchmark (medians of the runs)
  std::string note;
  bool failed = false;
  // The calculation's solve was stopped at iteration_cap before it converged
  // (the times are those up to the stop).
  bool stopped = false;
  double cpu_s() const;   // median CPU seconds of one run
  double real_s() const;  // median real seconds of one run
  int runs() const { return static_cast<int>(cpu.size()); }
};

// Rows by benchmark and model name ("iccg_solve", "uniform-497").
std::map<std::string, std::map<std::string, Row>>& results();
const Row* result(const std::string& bench, const std::string& model);

// The median of v (0 for none).
double median(std::vector<double> v);

// Registers the benchmarks of the given models and crossover models, and a
// plain copy of a large buffer.
void register_benchmarks(const std::vector<const ModelCase*>& models, const std::vector<const ModelCase*>& crossover);

// The one-minute load average, sampled at the start of every benchmark.
void note_load();
std::vector<double>& load_samples();

double cpu_seconds();
double real_seconds();

}  // namespace qz1::bench
