#include "peak_memory.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench_models.h"
#include "eigen_system.h"
#include "solver/calc_driver.h"
#include "solver/iccg.h"

extern char** environ;

namespace qz1::bench {

namespace {

long status_field_kib(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, len, field) == 0 && line.size() > len && line[len] == ':')
      return std::atol(line.c_str() + len + 1);
  return -1;
}

}  // namespace

long current_rss_kib() {
  return status_field_kib("VmRSS");
}
long peak_rss_kib() {
  return status_field_kib("VmHWM");
}

bool reset_peak_rss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  bool ok = std::fputs("5", f) >= 0;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

int run_memory_probe_child(const std::string& mode, int inner) {
  std::unique_ptr<ModelState> st = make_wall_model(inner);
  BenchSystem sys;
  if (mode != "whole") sys = assemble_bench_system(*st);
  const bool reset = reset_peak_rss();
  const long baseline = reset ? current_rss_kib() : peak_rss_kib();
  long nodes = 0;
  if (mode == "whole") {
    runQZ2D(*st);
    nodes = st->nnode;
  } else if (mode == "iccg") {
    Array1D<float> x;
    x.vec().assign(static_cast<size_t>(sys.n), 0.0f);
    iccg_solve(sys.n, 2, sys.nzu, sys.iu, sys.au, sys.ad, sys.b, x);
    nodes = sys.n;
  } else if (mode == "eigen_ic") {
    Eigen::SparseMatrix<double> a = eigen_matrix<double>(sys);
    Eigen::VectorXd b = eigen_rhs<double>(sys);
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper,
                             Eigen::IncompleteCholesky<double>>
        cg;
    cg.setTolerance(1e-9);
    // The matrix, the factor and the solver's vectors all exist from the first
    // iteration on, so a few iterations reach the peak of a full solve.
    cg.setMaxIterations(20);
    cg.compute(a);
    Eigen::VectorXd x = cg.solve(b);
    nodes = sys.n;
  } else if (mode == "eigen_ldlt") {
    Eigen::SparseMatrix<double> a = eigen_matrix<double>(sys);
    Eigen::VectorXd b = eigen_rhs<double>(sys);
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
    ldlt.compute(a);
    Eigen::VectorXd x = ldlt.solve(b);
    nodes = sys.n;
  } else {
    std::fprintf(stderr, "unknown memory probe mode '%s'\n", mode.c_str());
    return 2;
  }
  std::printf("%ld %ld %ld %d\n", nodes, baseline, peak_rss_kib(), reset ? 1 : 0);
  return 0;
}

MemoryProbe measure_in_child(const std::string& mode, int inner) {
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
  path[len] = '\0';
  std::string exe = path;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string arg0 = "qz1_bench";
  std::string arg1 = "--qz1_memory_probe=" + mode + ":" + std::to_string(inner);
  std::vector<char*> argv = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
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
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "probe process failed";
    return r;
  }
  std::istringstream in(out);
  int reset = 0;
  if (!(in >> r.nodes >> r.baseline_kib >> r.peak_kib >> reset)) {
    r.error = "unreadable probe output";
    return r;
  }
  r.reset_worked = reset != 0;
  r.ok = true;
  return r;
}

}  // namespace qz1::bench
