/*
 * Measures how far a piece of work raises the resident memory, using one executable in two roles.
 * measure_in_child starts it again with the mode and model in an argument, and
 * run_memory_probe_child does the work there and prints one line of numbers, which the parent
 * parses. A process of its own keeps memory left over from earlier work out of the figure. In the
 * child the order matters: inputs and libraries first, then the baseline, then the work, then the
 * peak.
 */
#include "peak_memory.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench_models.h"
#include "conserving_system.h"
#include "solver/calc_driver.h"
#include "solver/hypre_solver.h"
#include "solver/iccg.h"

extern char** environ;

namespace qz1::bench {

namespace {

// Looks for a line such as "VmRSS:    1234 kB". The colon must follow the name directly, so a
// longer name with the same beginning does not match; atol skips the blanks and stops before the
// unit.
long status_field_kib(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, len, field) == 0 && line.size() > len && line[len] == ':')
      return std::atol(line.c_str() + len + 1);
  return -1;
}

// Open MPI's and PMIx's variables of a started MPI name this process's
// server; a child that inherited them would try to join it.
bool mpi_variable(const char* entry) {
  for (const char* prefix : {"OMPI_", "PMIX_", "OPAL_", "ORTE_", "PRTE_"})
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

long current_rss_kib() { return status_field_kib("VmRSS"); }
long peak_rss_kib() { return status_field_kib("VmHWM"); }

bool reset_peak_rss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  bool ok = std::fputs("5", f) >= 0;
  // The write is buffered, so a refusal by the kernel may show only when the file is closed.
  // fclose stands first so that it runs even after a failed fputs.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// Exit status 2 means an unknown model or mode, 3 that hypre did not start, 4 that the work failed
// or did not converge. A solve stopped at the cap counts as a success and is flagged in the
// output.
int run_memory_probe_child(const std::string& mode, const std::string& model) {
  const ModelCase* mc = find_case(model);
  if (!mc) {
    std::fprintf(stderr, "unknown model '%s'\n", model.c_str());
    return 2;
  }
  std::unique_ptr<ModelState> st = mc->build();
  const bool whole = mode == "today" || mode == "hypre_road" || mode == "hypre_later";
  BenchSystem sys;
  ConservingSystem cons;
  if (!whole) sys = assemble_bench_system(*st);
  // The node count of a whole calculation, for the ICCG's cap.
  const int whole_nodes = whole ? assemble_bench_system(*mc->build()).n : 0;
  if (mode == "direct") {
    cons = conserving_system(sys);
    // The direct solve needs only the conserving system, so the assembled arrays are dropped
    // before the baseline is taken.
    sys = BenchSystem{};
  }
  long library_start = 0;
  if (mode != "today" && mode != "iccg" && mode != "direct") {
    // MPI and hypre start once per process, before any calculation.
    const long before = current_rss_kib();
    if (!hypre_available()) {
      std::fprintf(stderr, "hypre cannot start\n");
      return 3;
    }
    library_start = current_rss_kib() - before;
  }
  // This small calculation has to come before the baseline, which then already contains what it
  // leaves allocated.
  if (mode == "hypre_later") {
    std::unique_ptr<ModelState> first = make_wall_model(5);
    first->solver = SolverChoice::Hypre;
    runQZ2D(*first);
    if (!first->converged) return 4;
  }
  const bool reset = reset_peak_rss();
  // Without a reset the old peak remains, so only growth beyond it can be seen. With an old peak
  // of 500, a current size of 300 and work reaching 450, the difference is 0 instead of 150.
  const long baseline = reset ? current_rss_kib() : peak_rss_kib();
  long nodes = 0;
  bool stopped = false;
  int count = 0;
  if (whole) {
    st->solver = mode == "today" ? SolverChoice::Iccg : SolverChoice::Hypre;
    st->cb.progress = capped_progress(whole_nodes, count);
    try {
      runQZ2D(*st, CalcOptions{mode != "today"});
      if (!st->converged) return 4;
    } catch (const IterationCapReached&) {
      stopped = true;
    }
    nodes = whole_nodes;
  } else if (mode == "iccg") {
    // Allocated after the baseline, so the solution vector counts as part of the work, as does the
    // solver's setup below.
    Array1D<float> x;
    x.vec().assign(static_cast<size_t>(sys.n), 0.0f);
    try {
      IccgSolver(sys.n, sys.sys).solve(sys.sys.b, x, kIccgConvergedRatio, capped_progress(sys.n, count));
    } catch (const IterationCapReached&) {
      stopped = true;
    }
    nodes = sys.n;
  } else if (mode == "hypre_solve") {
    Array1D<float> x;
    x.vec().assign(static_cast<size_t>(sys.n), 0.0f);
    HypreSolver h(sys.n, sys.sys);
    if (!h.solve(sys.sys.b, x, kHypreConvergedRatio).converged()) return 4;
    nodes = sys.n;
  } else if (mode == "direct") {
    std::vector<double> x;
    if (!direct_solve(cons, x).ok) return 4;
    nodes = cons.n;
  } else {
    std::fprintf(stderr, "unknown memory probe mode '%s'\n", mode.c_str());
    return 2;
  }
  // The high-water mark survives the release of the solver's memory, so it can be read here. The
  // order of the fields must match the parent's parsing, which starts at the first character of
  // stdout.
  std::printf("%ld %ld %ld %d %ld %d\n", nodes, baseline, peak_rss_kib(), reset ? 1 : 0, library_start, stopped ? 1 : 0);
  std::fflush(stdout);
  return 0;
}

MemoryProbe measure_in_child(const std::string& mode, const std::string& model) {
  MemoryProbe r;
  int fds[2];
  if (pipe(fds) != 0) {
    r.error = "pipe failed";
    return r;
  }
  char path[4096];
  ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
  if (len <= 0) {
    close(fds[0]);
    close(fds[1]);
    r.error = "cannot find this executable";
    return r;
  }
  // readlink does not terminate the string; the size passed to it left room for this byte.
  path[len] = '\0';
  // Holds pointers into this process's environment, not copies.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (!mpi_variable(*e)) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string arg0 = "qz1_bench";
  std::string arg1 = "--qz1_memory_probe=" + mode + ":" + model;
  std::vector<char*> argv = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path, &fa, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent's write end must be closed before reading, or the loop below would never see the
  // end of the stream.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    r.error = "cannot start the probe process";
    return r;
  }
  std::string out;
  char buf[256];
  ssize_t got;
  while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so a child cannot block on a full pipe while the
  // parent waits for it.
  waitpid(pid, &status, 0);
  // A child killed by a signal, for instance when memory runs out, fails the first test.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "probe process failed";
    return r;
  }
  std::istringstream in(out);
  int reset = 0, stopped = 0;
  // "1000 50000 60000 1 0 0" gives 10000 KiB over 1000 nodes, which is 10240 bytes per node.
  if (!(in >> r.nodes >> r.baseline_kib >> r.peak_kib >> reset >> r.library_start_kib >> stopped)) {
    r.error = "unreadable probe output";
    return r;
  }
  r.reset_worked = reset != 0;
  r.stopped = stopped != 0;
  r.ok = true;
  return r;
}

}  // namespace qz1::bench
