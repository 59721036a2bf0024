// Peak resident memory of a piece of work, measured in a fresh process.
#pragma once

#include <string>

namespace qz1::bench {

// Resident set sizes from /proc/self/status, in KiB (-1 when unreadable).
long current_rss_kib();  // VmRSS
long peak_rss_kib();     // VmHWM

// Resets the peak (VmHWM) to the current resident size by writing "5" to
// /proc/self/clear_refs. False when the kernel does not allow it.
bool reset_peak_rss();

struct MemoryProbe {
  bool ok = false;
  long nodes = 0;
  long baseline_kib = 0;  // resident size just before the measured work
  long peak_kib = 0;      // peak resident size during it
  long library_start_kib = 0;  // resident size that starting MPI and hypre added (hypre modes)
  bool reset_worked = false;
  // The ICCG's solve was stopped at iteration_cap: the peak is that of the
  // solve, without what the steps after it would have needed.
  bool stopped = false;
  std::string error;
  double bytes_per_node() const {
    return nodes > 0 ? static_cast<double>(peak_kib - baseline_kib) * 1024.0 / static_cast<double>(nodes) : 0.0;
  }
};

// The work a probe measures:
//   "today"        runQZ2D with the ICCG and its own correction solves
//   "hypre_road"   runQZ2D with hypre, the first calculation of the process
//   "hypre_later"  the same after a first calculation with hypre on a small
//                  model (uniform-5): without what the first use of hypre
//                  allocates once per process
//   "iccg"         the ICCG (IccgSolver) set up and solved on the assembled system
//   "hypre_solve"  HypreSolver built from the assembled system, and its solve
//   "direct"       CHOLMOD on the conserving system
inline const char* const kMemoryModes[] = {"today", "hypre_road", "hypre_later", "iccg", "hypre_solve", "direct"};

// Runs this executable again with --qz1_memory_probe=MODE:MODEL (a model name
// of model_cases) and reads the line the child prints. MPI's variables of
// this process are not passed on, so that the child starts MPI on its own.
MemoryProbe measure_in_child(const std::string& mode, const std::string& model);

// The child side: builds the model (for the solver modes also its system, and
// for "direct" the conserving system), starts MPI and hypre for the hypre
// modes, resets the peak, runs the work and prints
// "NODES BASELINE_KIB PEAK_KIB RESET LIBRARY_START_KIB STOPPED" on stdout. The
// ICCG's solve stops at iteration_cap, as in the benchmarks. Returns the
// exit status.
int run_memory_probe_child(const std::string& mode, const std::string& model);

}  // namespace qz1::bench
