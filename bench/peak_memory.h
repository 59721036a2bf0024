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
  bool reset_worked = false;
  std::string error;
  double bytes_per_node() const {
    return nodes > 0 ? static_cast<double>(peak_kib - baseline_kib) * 1024.0 / static_cast<double>(nodes) : 0.0;
  }
};

// Runs this executable again with --qz1_memory_probe=MODE:INNER and reads the
// line the child prints (see run_memory_probe_child).
MemoryProbe measure_in_child(const std::string& mode, int inner);

// The child side: builds the model of size `inner`, prepares what `mode`
// needs ("whole": nothing; "iccg", "eigen_ic", "eigen_ldlt": the node system),
// resets the peak, runs the work and prints "NODES BASELINE_KIB PEAK_KIB RESET"
// on stdout. Eigen's IC-CG stops after 20 iterations: its matrix, factor and
// vectors are all allocated by then, and a full solve of the largest model
// takes many minutes. Returns the exit status.
int run_memory_probe_child(const std::string& mode, int inner);

}  // namespace qz1::bench
