// qz1_bench: the benchmarks, then peak-memory probes in separate processes,
// then a summary (markdown) of what was measured and of the targets.
//
// Extra flags besides Google Benchmark's own:
//   --qz1_max_nodes=N        only models of at most about N nodes (size classes
//                            10^4, 10^5, 10^6, 3·10^6)
//   --qz1_max_inner=N        the same for N inner cells of the uniform wall:
//                            at most (2N + 1)² nodes
//   --qz1_no_memory          skip the peak-memory probes
//   --qz1_no_crossover       skip the crossover table
//   --qz1_memory_probe=M:MODEL  (internal) one probe in this process
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_models.h"
#include "peak_memory.h"
#include "solver/hypre_solver.h"
#include "solver_bench.h"

namespace {

using namespace qz1;
using namespace qz1::bench;

// Targets of the calculation on the automatic road against today's.
constexpr double kTarget1e6 = 0.15;
constexpr double kTarget1e5 = 0.30;
// Below the crossover both roads run the same code; a ratio up to this counts
// as "no slower" (the spread of back-to-back runs on a shared machine).
constexpr double kSameCodeAllowance = 1.03;
constexpr double kTargetExponent = 1.3;
constexpr double kTargetBytesPerNode = 400.0;
constexpr double kTargetError = 1e-5;

// f must hold exactly one conversion for a double. Text beyond 63 characters is cut off by
// snprintf rather than overrunning buf.
std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Figures in a width that keeps the tables readable.
std::string sec(double s) {
  // The limits keep two to four decimals as times shrink: 12.3 s prints as 12.30, 0.5 s as 0.500
  // and 0.005 s as 0.0050.
  if (s >= 100) return fmt("%.1f", s);
  if (s >= 1) return fmt("%.2f", s);
  if (s >= 0.01) return fmt("%.3f", s);
  return fmt("%.4f", s);
}
// A negative value stands for "no figure" and becomes a dash. Zero is written plainly, because
// "%.1e" would give 0.0e+00.
std::string sci(double v) { return v < 0 ? "–" : v == 0 ? "0" : fmt("%.1e", v); }

// Returns the text after the colon of the first line that begins with key, without leading blanks,
// or the whole line if it has no colon. An unreadable file or a key that does not occur gives "?",
// so the summary is still printed.
std::string first_line(const char* path, const char* key) {
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line))
    if (line.compare(0, std::strlen(key), key) == 0) {
      size_t colon = line.find(':');
      std::string v = colon == std::string::npos ? line : line.substr(colon + 1);
      // For a value made up of blanks alone, find_first_not_of returns npos and erase then clears
      // the whole string.
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  return "?";
}

// If /proc/loadavg cannot be read, the extraction leaves the zeros in place and the text is "0.00,
// 0.00, 0.00".
std::string load_average() {
  std::ifstream f("/proc/loadavg");
  double a = 0, b = 0, c = 0;
  f >> a >> b >> c;
  return fmt("%.2f", a) + ", " + fmt("%.2f", b) + ", " + fmt("%.2f", c);
}

std::string now_text() {
  std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M %Z", std::localtime(&t));
  return buf;
}

const char* family_name(Family f) { return f == Family::Uniform ? "uniform" : "graded"; }

// What the print functions share: main fills it before and after the benchmarks, and they read it
// through a const reference. The timings themselves are not here; they are fetched with
// result(key, model name).
struct Context {
  // Pointers into the static lists behind model_cases() and crossover_cases(), which stay in place
  // until the process ends.
  std::vector<const ModelCase*> models, crossover;
  std::map<std::string, MemoryProbe> memory;  // "mode:model"
  std::string load_start;
  // Cost in seconds of the first hypre_available() call in main, kept apart from the benchmark
  // times.
  double library_start_cpu = 0, library_start_real = 0;
};

// Solver rows of the accuracy table, in order.
const std::pair<const char*, const char*> kSolverRows[] = {
    {"direct", "CHOLMOD (direct, double)"},
    {"iccg_solve", "iccg_solve (ICCG, float)"},
    {"eigen_iccg", "Eigen IC-CG (double)"},
    {"hypre_solve", "HypreSolver: setup + solve"},
    {"whole_today", "whole calculation, today"},
    {"whole_auto", "whole calculation, auto"},
    {"whole_hypre", "whole calculation, hypre"},
};

// Goes through every selected model and every entry of kSolverRows and skips the pairs without a
// result, so a filtered run gives a shorter table. The second table reads the step times that the
// "direct" row carries in its extra map.
void print_accuracy_table(const Context& c) {
  std::printf("\n### Solvers: time and true accuracy\n\n");
  std::printf(
      "| model | nodes | solver | CPU [s] | real [s] | runs | iterations | true residual | max \\|x − x_direct\\| |\n");
  std::printf("|---|---:|---|---:|---:|---:|---:|---:|---:|\n");
  for (const ModelCase* m : c.models) {
    for (const auto& [key, label] : kSolverRows) {
      const Row* r = result(key, m->name);
      // No row means that this benchmark was not run, which differs from a run that failed: a
      // failure gets a line with its reason.
      if (!r) continue;
      std::string name = label;
      if (std::string(key) == "whole_auto") name += " (" + r->note + ")";
      if (r->failed) {
        std::printf("| %s | %d | %s | failed: %s | | | | | |\n", m->name.c_str(), r->nodes, name.c_str(),
                    r->note.c_str());
        continue;
      }
      std::string max_err = sci(r->accuracy.max_error);
      // The other errors are differences from this solution, so a figure of its own would say
      // nothing.
      if (std::string(key) == "direct") max_err = "(reference)";
      std::string iterations = r->iterations >= 0 ? std::to_string(r->iterations) : "–";
      std::string cpu = sec(r->cpu_s()), real = sec(r->real_s());
      // A stopped solve has no final time: what was measured is a lower bound, hence the ">", and
      // the error belongs to the iterate it had reached.
      if (r->stopped) {
        iterations += ", stopped: not converged";
        cpu = "> " + cpu;
        real = "> " + real;
        max_err += " (last iterate)";
      }
      std::printf("| %s | %d | %s | %s | %s | %d | %s | %s | %s |\n", m->name.c_str(), r->nodes, name.c_str(),
                  cpu.c_str(), real.c_str(), r->runs(), iterations.c_str(), sci(r->accuracy.residual).c_str(),
                  max_err.c_str());
      // An extra line for the direct solution after rounding to float: it shows how much residual
      // and error the storage format alone causes, a floor to compare the float solvers with.
      if (std::string(key) == "direct")
        std::printf("| %s | %d | CHOLMOD solution stored as floats | | | | | %s | %s |\n", m->name.c_str(), r->nodes,
                    sci(r->extra.at("float_residual")).c_str(), sci(r->extra.at("float_max_err")).c_str());
    }
  }
  std::printf("\nCHOLMOD's steps [CPU s] and its factor:\n\n");
  std::printf("| model | nodes | analyse | factorise | solve | ordering | nonzeros of L per node |\n");
  std::printf("|---|---:|---:|---:|---:|---|---:|\n");
  for (const ModelCase* m : c.models) {
    const Row* r = result("direct", m->name);
    // A failed row is left out before extra.at() is reached, since at() throws when a key is
    // missing.
    if (!r || r->failed) continue;
    std::printf("| %s | %d | %s | %s | %s | %s | %.1f |\n", m->name.c_str(), r->nodes,
                sec(r->extra.at("analyze_s")).c_str(), sec(r->extra.at("factorize_s")).c_str(),
                sec(r->extra.at("solve_s")).c_str(), r->note.c_str(), r->extra.at("factor_entries") / r->nodes);
  }
}

// Reads the "per_today" figure stored with the row. Returns -1 if the row or the figure is
// missing; callers test for a negative value, which no real time ratio can have.
double ratio_of(const Row* r) {
  if (!r) return -1;
  auto it = r->extra.find("per_today");
  return it == r->extra.end() ? -1 : it->second;
}

// CPU seconds of a row, marked when the solve was stopped.
std::string time_of(const Row* r) {
  if (!r) return "–";
  if (r->failed) return "failed";
  if (r->stopped) return "> " + sec(r->cpu_s()) + " (stopped at " + std::to_string(r->iterations) + " iterations)";
  return sec(r->cpu_s());
}

// One line per model, and just for models with all three roads measured, because the columns are
// ratios between them.
void print_roads_table(const Context& c) {
  std::printf("\n### The whole calculation on each road [CPU s, median of the runs]\n\n");
  std::printf(
      "| model | nodes | runs | today | auto (road) | hypre | auto / today | hypre / today | iterations: today, hypre "
      "| correction + estimate iterations: today, hypre |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
  for (const ModelCase* m : c.models) {
    const Row* t = result("whole_today", m->name);
    const Row* a = result("whole_auto", m->name);
    const Row* h = result("whole_hypre", m->name);
    if (!t || !a || !h) continue;
    std::vector<double> hr;
    // Run i of hypre is divided by run i of today, and the median is taken over these ratios, not
    // over the times. With today 10, 10, 20 s and hypre 2, 4, 4 s the ratios are 0.2, 0.4, 0.2 and
    // the median is 0.2, whereas the medians of the times would give 4 / 10 = 0.4.
    for (size_t i = 0; i < t->cpu.size() && i < h->cpu.size(); ++i) hr.push_back(h->cpu[i] / t->cpu[i]);
    // With today's solve stopped, its time is a lower bound and the ratios
    // upper bounds.
    const std::string bound = t->stopped ? "< " : "";
    // A failed or stopped calculation shows a dash, and the return comes before the at() calls,
    // which would throw if the counts were not recorded.
    auto iterations = [](const Row* r) {
      if (r->failed || r->stopped) return std::string("–");
      return fmt("%.0f", r->extra.at("correction_iterations")) + " + " + fmt("%.0f", r->extra.at("error_iterations"));
    };
    // The strings built inside the argument list live until printf returns, so their c_str()
    // pointers stay valid for the call. The median is not evaluated when either road failed, as
    // there may then be no pairs of runs.
    std::printf("| %s | %d | %d | %s | %s (%s) | %s | %s | %s | %s, %s | %s, %s |\n", m->name.c_str(), t->nodes, t->runs(),
                time_of(t).c_str(), time_of(a).c_str(), a->note.c_str(), time_of(h).c_str(),
                ratio_of(a) < 0 ? "–" : (bound + fmt("%.3f", ratio_of(a))).c_str(),
                t->failed || h->failed ? "–" : (bound + fmt("%.3f", median(hr))).c_str(),
                std::to_string(t->iterations).c_str(), std::to_string(h->iterations).c_str(), iterations(t).c_str(),
                iterations(h).c_str());
  }
}

// Exponent p of a growth law time ~ nodes^p, found in two ways from the same points. The numbers
// mean something just when ok is true.
struct Slope {
  bool ok = false;
  double end_points = 0, least_squares = 0;
  // Node counts of the smallest and the largest model used, so that a reader can see the range
  // behind the slope.
  double n0 = 0, n1 = 0;
  std::vector<std::string> left_out;  // models whose run failed or was stopped
};

// Takes one point (log nodes, log CPU time) from each usable model of the family; in these
// coordinates a power law is a straight line and its exponent the slope. The points need at least
// two different node counts, or both slopes would divide by zero.
Slope slope_of(const Context& c, Family f, const char* key) {
  std::vector<std::pair<double, double>> pts;
  Slope s;
  for (const ModelCase* m : c.models) {
    if (m->family != f) continue;
    const Row* r = result(key, m->name);
    if (!r) continue;
    // The time of a stopped run is a lower bound and would flatten the slope, so the model is
    // named in left_out instead of being used.
    if (r->failed || r->stopped || r->cpu.empty()) {
      s.left_out.push_back(m->name);
      continue;
    }
    pts.emplace_back(std::log(static_cast<double>(r->nodes)), std::log(r->cpu_s()));
  }
  if (pts.size() < 2) return s;
  // Pairs sort by their first member, so front() is the smallest model and back() the largest.
  std::sort(pts.begin(), pts.end());
  s.ok = true;
  s.n0 = std::exp(pts.front().first);
  s.n1 = std::exp(pts.back().first);
  // For example, 0.1 s at 10^4 nodes and 40 s at 10^6 nodes give ln 400 / ln 100 = 1.30.
  s.end_points = (pts.back().second - pts.front().second) / (pts.back().first - pts.front().first);
  double mx = 0, my = 0;
  for (auto& [x, y] : pts) mx += x, my += y;
  mx /= pts.size();
  my /= pts.size();
  // Ordinary least squares about the means: the sum of products of the deviations over the sum of
  // squared deviations in x. Unlike the end points, it uses the models in between as well.
  double sxy = 0, sxx = 0;
  for (auto& [x, y] : pts) sxy += (x - mx) * (y - my), sxx += (x - mx) * (x - mx);
  s.least_squares = sxy / sxx;
  return s;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Prints both slopes for each solver and family. Slopes that lack some models get a footnote, and
// the footnotes are collected in notes to be printed after the table, since text between the rows
// would break the markdown.
void print_growth_table(const Context& c) {
  std::printf("\n### Growth exponents: slope of log(CPU time) over log(nodes)\n\n");
  std::printf("| solver | uniform: end points | uniform: least squares | graded: end points | graded: least squares |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  std::vector<std::string> notes;
  for (const auto& [key, label] : kSolverRows) {
    if (std::string(key) == "eigen_iccg") continue;
    std::string cells;
    for (Family f : {Family::Uniform, Family::Graded}) {
      Slope s = slope_of(c, f, key);
      std::string mark;
      if (s.ok && !s.left_out.empty()) {
        notes.push_back(std::string(label) + ", " + family_name(f) + ": from " + fmt("%.0f", s.n0) + " to " +
                        fmt("%.0f", s.n1) + " nodes, without " + joined(s.left_out) + " (not converged)");
        // The number of stars is the number of the note just added: the first gets *, the second
        // **. The loop after the table rebuilds the same marks from the index, so notes must keep
        // its order.
        mark = std::string(notes.size(), '*');
      }
      // Both branches yield exactly two cells, so the row keeps its column count when a family has
      // no slope.
      cells += s.ok ? " " + fmt("%.2f", s.end_points) + mark + " | " + fmt("%.2f", s.least_squares) + mark + " |"
                    : " – | – |";
    }
    std::printf("| %s |%s\n", label, cells.c_str());
  }
  for (size_t i = 0; i < notes.size(); ++i) std::printf("\n%s %s", std::string(i + 1, '*').c_str(), notes[i].c_str());
  if (!notes.empty()) std::printf("\n");
}

// Pairs of a key in the extra map of the "phases" row and its column heading. The order here is
// the order of the columns; a key that the row does not hold makes at() throw.
const char* const kPhases[][2] = {{"mesh", "mesh"},
                                  {"assembly", "assembly"},
                                  {"hypre_setup", "hypre build + setup"},
                                  {"solve", "solve"},
                                  {"balance_correction", "balance correction"},
                                  {"error_control", "error estimate"},
                                  {"hypre_release", "hypre release"},
                                  {"verification", "verification"},
                                  {"heat_balance", "heat balance"},
                                  {"release", "release"}};

void print_phases_table(const Context& c) {
  std::printf("\n### The hypre road taken apart [CPU s, median of the runs]\n\n");
  std::printf("| model | nodes |");
  for (const auto& p : kPhases) std::printf(" %s |", p[1]);
  std::printf(" sum | whole calculation, hypre | solve iterations | correction + estimate iterations |\n");
  std::printf("|---|---:|");
  // The separator line takes its length from kPhases, so a new phase needs no change here.
  for (size_t i = 0; i < std::size(kPhases); ++i) std::printf("---:|");
  std::printf("---:|---:|---:|---|\n");
  for (const ModelCase* m : c.models) {
    const Row* r = result("phases", m->name);
    if (!r || r->failed) continue;
    std::printf("| %s | %d |", m->name.c_str(), r->nodes);
    for (const auto& p : kPhases) std::printf(" %s |", sec(r->extra.at(p[0])).c_str());
    const Row* h = result("whole_hypre", m->name);
    // The figure under "sum" is the CPU time of the phases row itself; no addition is made here.
    // Beside it stands the separately measured whole calculation, as a check on the split.
    std::printf(" %s | %s | %d | %.0f + %.0f |\n", sec(r->cpu_s()).c_str(),
                h && !h->failed ? sec(h->cpu_s()).c_str() : "–", r->iterations, r->extra.at("correction_iterations"),
                r->extra.at("error_iterations"));
  }
}

// The node count from which hypre stays faster: interpolated in log-log
// between the last ratio ≥ 1 and the first of the run of ratios < 1 that
// lasts to the largest model.
std::string crossover_estimate(const std::vector<std::pair<double, double>>& pts) {
  // pts holds (nodes, hypre / today) and must be sorted by nodes, with positive ratios because
  // logarithms are taken.
  if (pts.empty()) return "not measured";
  size_t k = pts.size();
  while (k > 0 && pts[k - 1].second < 1.0) --k;
  // After the walk back from the largest model, k is the index where the final run of ratios below
  // 1 begins. k equal to the size means that the largest model is not faster with hypre, whatever
  // smaller ones showed.
  if (k == pts.size()) return "hypre was not faster at any size measured";
  if (k == 0) return "hypre was faster at every size measured (from " + fmt("%.0f", pts[0].first) + " nodes)";
  const double x0 = std::log(pts[k - 1].first), x1 = std::log(pts[k].first);
  const double y0 = std::log(pts[k - 1].second), y1 = std::log(pts[k].second);
  // Finds where the straight line through the two points reaches log ratio 0, that is ratio 1.
  // With ratio 2 at 10000 nodes and 0.5 at 40000, the zero lies halfway in the logarithms, at
  // 20000 nodes. As y0 ≥ 0 and y1 < 0, the divisor is not zero.
  const double x = x0 + (0.0 - y0) * (x1 - x0) / (y1 - y0);
  return fmt("%.0f", std::exp(x)) + " nodes (between " + fmt("%.0f", pts[k - 1].first) + " and " +
         fmt("%.0f", pts[k].first) + ")";
}

// Prints the table and hands the crossover text back through estimate for the targets section. If
// no model has both rows, nothing is printed and estimate is left as it was.
void print_crossover_table(const Context& c, std::string& estimate) {
  std::vector<std::pair<double, double>> pts;
  bool header = false;
  for (const ModelCase* m : c.crossover) {
    const Row* t = result("cross_today", m->name);
    const Row* h = result("cross_hypre", m->name);
    if (!t || !h || t->failed) continue;
    // The header waits for the first usable pair, so a run without crossover benchmarks leaves no
    // empty section.
    if (!header) {
      std::printf("\n### Crossover: today's whole calculation against the whole calculation with hypre\n\n");
      std::printf("| model | nodes | runs | today [CPU s] | hypre [CPU s] | hypre / today | iterations: today, hypre |\n");
      std::printf("|---|---:|---:|---:|---:|---:|---|\n");
      header = true;
    }
    const double ratio = ratio_of(h);
    pts.emplace_back(t->nodes, ratio);
    std::printf("| %s | %d | %d | %s | %s | %.3f | %d, %d |\n", m->name.c_str(), t->nodes, t->runs(),
                sec(t->cpu_s()).c_str(), sec(h->cpu_s()).c_str(), ratio, t->iterations, h->iterations);
  }
  if (!header) return;
  // crossover_estimate relies on ascending node counts.
  std::sort(pts.begin(), pts.end());
  estimate = crossover_estimate(pts);
  std::printf("\nhypre is faster from about %s.\n", estimate.c_str());
}

// Returns null both for a probe that was not made and for one that failed, so callers need one
// test. The pointer refers into c.memory and lasts as long as that entry.
const MemoryProbe* probe(const Context& c, const char* mode, const std::string& model) {
  auto it = c.memory.find(std::string(mode) + ":" + model);
  return it == c.memory.end() || !it->second.ok ? nullptr : &it->second;
}

void print_memory_table(const Context& c) {
  if (c.memory.empty()) return;
  std::printf("\n### Peak resident memory of the work, per node [bytes]\n\n");
  std::printf(
      "| model | nodes | whole calculation, today | whole calculation, hypre | whole calculation, hypre, not the first "
      "| iccg_solve | HypreSolver | CHOLMOD |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  long library = 0;
  for (const ModelCase* m : c.models) {
    // Taken from any successful probe of the model. If it stays 0, no mode worked and the row is
    // left out.
    long nodes = 0;
    std::string cells;
    for (const char* mode : kMemoryModes) {
      const MemoryProbe* p = probe(c, mode, m->name);
      // Each probe may report its own cost of starting the library; the largest one is kept for
      // the line below the table.
      if (p) nodes = p->nodes, library = std::max(library, p->library_start_kib);
      cells += " " + (p ? fmt("%.0f", p->bytes_per_node()) + (p->stopped ? " (solve stopped)" : "") : std::string("–")) +
               " |";
    }
    if (nodes > 0) std::printf("| %s | %ld |%s\n", m->name.c_str(), nodes, cells.c_str());
  }
  if (library > 0)
    std::printf("\nStarting MPI and hypre, once per process before the first calculation, adds %.1f MiB (not counted above).\n",
                library / 1024.0);
  // Failed probes appear as dashes in the table; their reasons are listed here.
  for (const auto& [key, p] : c.memory) {
    if (!p.ok) std::printf("\nnote: memory probe %s failed: %s\n", key.c_str(), p.error.c_str());
    if (p.ok && !p.reset_worked)
      std::printf("\nnote: %s: the peak could not be reset, so the baseline is the peak before the work\n", key.c_str());
  }
}

void print_bandwidth_table(const Context& c) {
  const Row* copy = result("copy", "256MiB");
  // 0 stands for "copy not measured": the last column then shows a dash instead of dividing by
  // zero.
  const double copy_bw = copy ? copy->extra.at("GB_per_s") : 0;
  std::printf("\n### ICCG iteration bandwidth\n\n");
  if (copy) std::printf("copy (memcpy of 256 MiB, read + write, CPU time): %.2f GB/s\n\n", copy_bw);
  std::printf("| model | nodes | iterations | bytes moved / CPU s [GB/s] | of copy |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (const ModelCase* m : c.models) {
    const Row* r = result("iccg_solve", m->name);
    if (!r || r->failed) continue;
    const double bw = r->extra.at("GB_per_s");
    std::printf("| %s | %d | %d | %.2f | %s |\n", m->name.c_str(), r->nodes, r->iterations, bw,
                copy_bw > 0 ? fmt("%.0f %%", 100 * bw / copy_bw).c_str() : "–");
  }
}

// One line of the targets table; pass is 1, 0 or -1, and with -1 the text in measured is not
// printed.
struct Verdict {
  std::string target, measured;
  int pass = -1;  // -1: not measured
};

// Turns the stored rows and probes into one verdict per target. A target without data still gets
// its line, marked as not measured, so that a partial run cannot be taken for a complete pass.
void print_targets(const Context& c, const std::string& crossover) {
  std::vector<Verdict> v;
  auto ratio_target = [&](double nominal_nodes, double limit, const char* text) {
    for (Family f : {Family::Uniform, Family::Graded}) {
      Verdict d;
      d.target = std::string(text) + ", " + family_name(f);
      for (const ModelCase* m : c.models) {
        // The exact comparison of doubles works because model_cases() sets the same literals, 1e4,
        // 1e5 and 1e6, that are passed in below. Each family has one model per size class there,
        // so at most one ratio sets the verdict.
        if (m->family != f || m->nominal_nodes != nominal_nodes) continue;
        const double r = ratio_of(result("whole_auto", m->name));
        if (r < 0) continue;
        const Row* today = result("whole_today", m->name);
        d.measured = fmt("%.3f", r) + " (" + m->name + ")";
        if (today && today->stopped)
          d.measured = "< " + d.measured + "; today's solve stopped unconverged after " + sec(today->cpu_s()) + " s";
        // If today's solve was stopped, r is an upper bound; a bound within the limit is still a
        // pass, as the true ratio is smaller.
        d.pass = r <= limit;
      }
      v.push_back(d);
    }
  };
  ratio_target(1e6, kTarget1e6, "whole calculation, auto ≤ 0.15 × today at 10^6 nodes");
  ratio_target(1e5, kTarget1e5, "whole calculation, auto ≤ 0.3 × today at 10^5 nodes");
  ratio_target(1e4, kSameCodeAllowance, "whole calculation, auto no slower than today at 10^4 nodes (≤ 1.03)");
  for (Family f : {Family::Uniform, Family::Graded}) {
    Verdict d;
    d.target = std::string("growth exponent of the whole calculation, auto ≤ 1.3 (end points), ") + family_name(f);
    Slope s = slope_of(c, f, "whole_auto");
    if (s.ok) {
      d.measured = fmt("%.2f", s.end_points) + " from " + fmt("%.0f", s.n0) + " to " + fmt("%.0f", s.n1) +
                   " nodes (least squares " + fmt("%.2f", s.least_squares) + ")";
      d.pass = s.end_points <= kTargetExponent;
      // The full range runs from the 10^4 class to the 3·10^6 class. The limits lie between
      // classes: a run that ends with uniform-497, at most 995² = 990025 nodes, is below 2e6 and
      // gets the remark.
      if (s.n0 > 2e4 || s.n1 < 2e6) d.measured += ", not the full range";
      if (!s.left_out.empty()) d.measured += ", without " + joined(s.left_out);
    }
    v.push_back(d);
  }
  for (const char* mode : {"hypre_road", "hypre_later"}) {
    Verdict d;
    d.target = "peak memory of the whole calculation on the hypre road ≤ 400 bytes per node";
    if (std::string(mode) == "hypre_later") d.target += ", not the first calculation of the process";
    // The start value -1 is below any real figure and so also tells whether a probe was found. The
    // target is judged by the worst model, so one model above the limit fails it.
    double worst = -1;
    std::string where;
    for (const ModelCase* m : c.models)
      if (const MemoryProbe* p = probe(c, mode, m->name))
        if (p->bytes_per_node() > worst) worst = p->bytes_per_node(), where = m->name;
    if (worst >= 0) {
      d.measured = "largest " + fmt("%.0f", worst) + " (" + where + ")";
      d.pass = worst <= kTargetBytesPerNode;
    }
    v.push_back(d);
  }
  for (const char* key : {"whole_auto", "whole_hypre", "hypre_solve", "whole_today"}) {
    Verdict d;
    d.target = std::string("max \\|x − x_direct\\| ≤ 1e-5, ") + key;
    if (std::string(key) == "whole_today") d.target += " (for comparison)";
    double worst = -1;
    std::string where;
    std::vector<std::string> unsolved;
    for (const ModelCase* m : c.models) {
      const Row* r = result(key, m->name);
      if (!r) continue;
      if (r->failed || r->stopped) {
        unsolved.push_back(m->name);
        continue;
      }
      if (!(r->accuracy.max_error <= worst)) worst = r->accuracy.max_error, where = m->name;
    }
    if (worst >= 0) {
      d.measured = "largest " + sci(worst) + " (" + where + ")";
      d.pass = worst <= kTargetError && unsolved.empty();
    }
    // A model without a solution fails the target however small the errors of the others are, and
    // also when no error could be measured at all.
    if (!unsolved.empty()) {
      d.measured += (d.measured.empty() ? "" : "; ") + std::string("no solution: ") + joined(unsolved);
      d.pass = 0;
    }
    v.push_back(d);
  }
  std::printf("\n### Targets\n\n| target | measured | result |\n|---|---|---|\n");
  for (const Verdict& d : v)
    std::printf("| %s | %s | %s |\n", d.target.c_str(), d.pass < 0 ? "not measured" : d.measured.c_str(),
                d.pass < 0 ? "–" : d.pass ? "pass" : "FAIL");
  if (!crossover.empty()) std::printf("\nCrossover (hypre faster than today's calculation): %s.\n", crossover.c_str());
}

// Prints the machine and its load first, because CPU times can be judged only together with them,
// then the tables.
void print_summary(const Context& c) {
  std::printf("\n## Summary\n\n");
  std::printf("Run finished %s on %s, %ld cores, %.1f GB; load average (1, 5, 15 min) %s at the start, %s at the end",
              now_text().c_str(), first_line("/proc/cpuinfo", "model name").c_str(), sysconf(_SC_NPROCESSORS_ONLN),
              static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / 1e9,
              c.load_start.c_str(), load_average().c_str());
  const auto& ls = load_samples();
  // min_element and max_element return end() for an empty list, which must not be dereferenced.
  if (!ls.empty())
    std::printf("; the 1-minute load ranged from %.2f to %.2f over %zu samples at the benchmarks' starts",
                *std::min_element(ls.begin(), ls.end()), *std::max_element(ls.begin(), ls.end()), ls.size());
  std::printf(".\nStarting MPI and hypre (once per process, before the benchmarks): %.3f s CPU, %.3f s real.\n",
              c.library_start_cpu, c.library_start_real);
  print_accuracy_table(c);
  print_roads_table(c);
  print_growth_table(c);
  print_phases_table(c);
  std::string crossover;
  // Must come before print_targets, which repeats the estimate that this call fills in.
  print_crossover_table(c, crossover);
  print_memory_table(c);
  print_bandwidth_table(c);
  print_targets(c, crossover);
}

}  // namespace

int main(int argc, char** argv) {
  // The benchmarks are single-threaded: the OpenMP runtime that the libraries
  // bring must not start threads of its own. It reads its setting when it
  // loads, so the process starts again with it.
  if (!std::getenv("OMP_NUM_THREADS")) {
    // The new process inherits the variable and does not come back here, so there is one restart
    // at most. A value already set by the caller is kept.
    setenv("OMP_NUM_THREADS", "1", 1);
    // execv returns only when it fails, so the two lines after it are the error path.
    execv("/proc/self/exe", argv);
    std::perror("qz1_bench: cannot restart with OMP_NUM_THREADS=1");
    return 1;
  }
  // Stands for "no limit"; it is low enough that the factor 1.05 used below does not overflow.
  double max_nodes = 1e300;
  bool memory = true;
  bool crossover = true;
  std::vector<char*> args;
  // Takes out the flags of this program, which Google Benchmark would report as unrecognized. The
  // loop starts at 0 because Initialize expects the program name in front.
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--qz1_memory_probe=", 0) == 0) {
      std::string v = a.substr(19);
      size_t colon = v.find(':');
      if (colon == std::string::npos) return 2;
      // The child ends here, before any benchmark is registered or hypre is started by main, so
      // these do not add to the memory it measures.
      return run_memory_probe_child(v.substr(0, colon), v.substr(colon + 1));
    }
    if (a.rfind("--qz1_max_inner=", 0) == 0) {
      const double n = std::atof(a.c_str() + 16);
      // N = 50 gives 101² = 10201 nodes, and with the 5 % margin that admits the 10^4 class but
      // not 10^5. Both limit flags write max_nodes, so the later one on the command line wins.
      max_nodes = (2 * n + 1) * (2 * n + 1);
      continue;
    }
    if (a.rfind("--qz1_max_nodes=", 0) == 0) {
      // atof also reads forms such as 1e5. Text that is not a number gives 0, which selects no
      // model.
      max_nodes = std::atof(a.c_str() + 16);
      continue;
    }
    if (a == "--qz1_no_memory") {
      memory = false;
      continue;
    }
    if (a == "--qz1_no_crossover") {
      crossover = false;
      continue;
    }
    args.push_back(argv[i]);
  }
  // Counted before the null pointer is added: like argv, the array ends with a null that is not
  // part of the count.
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);

  Context c;
  c.load_start = load_average();
  // A size class counts when its nominal count is at most 5 % above the limit
  // (the uniform wall of 158 cells has 100 489 nodes, its class 10^5).
  for (const ModelCase& s : model_cases())
    if (s.nominal_nodes <= max_nodes * 1.05) c.models.push_back(&s);
  if (crossover)
    for (const ModelCase& s : crossover_cases())
      if (s.nominal_nodes <= max_nodes * 1.05) c.crossover.push_back(&s);
  // The benchmarks must be registered before RunSpecifiedBenchmarks, which applies the filter to
  // those it knows.
  register_benchmarks(c.models, c.crossover);
  benchmark::Initialize(&n, args.data());
  // Initialize has removed the flags it knows and lowered n; whatever remains after the program
  // name is a mistyped or unknown flag.
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  // Starting the library here, between two clock readings, keeps its one-time cost out of the
  // first hypre benchmark.
  const double c0 = cpu_seconds(), r0 = real_seconds();
  if (!hypre_available()) std::fprintf(stderr, "qz1_bench: hypre cannot start; its benchmarks will fail\n");
  c.library_start_cpu = cpu_seconds() - c0;
  c.library_start_real = real_seconds() - r0;

  const size_t ran = benchmark::RunSpecifiedBenchmarks();
  if (ran == 0) {  // --benchmark_list_tests, or a filter that matched nothing
    benchmark::Shutdown();
    return 0;
  }

  // A peak-memory probe for every kind of work whose benchmark ran.
  const std::pair<const char*, const char*> probes[] = {{"today", "whole_today"},
                                                        {"hypre_road", "whole_hypre"},
                                                        {"hypre_later", "whole_hypre"},
                                                        {"iccg", "iccg_solve"},
                                                        {"hypre_solve", "hypre_solve"},
                                                        {"direct", "direct"}};
  if (memory) {
    for (const ModelCase* m : c.models)
      for (const auto& [mode, bench] : probes) {
        if (!result(bench, m->name)) continue;
        // The ICCG's peak is reached by its first iteration, and its bytes
        // per node do not change with the size; at 3·10^6 nodes a probe would
        // cost minutes.
        const std::string md = mode;
        if ((md == "today" || md == "iccg") && m->nominal_nodes > 1e6) continue;
        // A process of its own for each probe keeps the peak of one kind of work from hiding a
        // smaller one that follows.
        MemoryProbe p = measure_in_child(mode, m->name);
        if (!p.ok) std::fprintf(stderr, "memory probe %s:%s: %s\n", mode, m->name.c_str(), p.error.c_str());
        // Failed probes are stored too, so that print_memory_table can give the reason.
        c.memory[md + ":" + m->name] = p;
      }
  }
  print_summary(c);
  benchmark::Shutdown();
  return 0;
}
