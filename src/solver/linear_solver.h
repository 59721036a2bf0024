// What every solver of the node system offers and what one of its solves
// gives back.
//
// A solver is set up once for one assembled system (the ICCG's incomplete
// factor, hypre's multigrid hierarchy) and then serves the calculation's
// solve and the correction, error-estimate and 64-bit solves after it, which
// are all made on the heat-conserving form of the system (balance_correction.h).
#pragma once

#include <functional>

#include "model/matrix_qz1.h"

namespace qz1 {

// How a solve ended.
enum class SolveStatus {
  Converged,     // the squared residual ratio reached the one asked for, or the solver's own stop
  NotConverged,  // the iteration limit came first
  ZeroRhs,       // the right-hand side is zero: no iteration, x = 0, the ratio has no meaning
  Breakdown,     // the iteration stopped early on a ratio or step that is not a finite number (singular system)
  Failed,        // the solver could not be set up (the multigrid setup failed); no iteration was made
};

inline const char* solve_status_name(SolveStatus s) {
  switch (s) {
    case SolveStatus::Converged:
      return "converged";
    case SolveStatus::NotConverged:
      return "not converged";
    case SolveStatus::ZeroRhs:
      return "zero right-hand side";
    case SolveStatus::Breakdown:
      return "breakdown";
    case SolveStatus::Failed:
      return "setup failed";
  }
  return "?";
}

struct SolveResult {
  SolveStatus status = SolveStatus::NotConverged;
  int iterations = 0;  // iterations made
  double ratio = 0.0;  // last squared residual ratio |r|² / |b|² (NaN for a zero right-hand side)
  bool converged() const { return status == SolveStatus::Converged; }
};

// Receives the progress position 0..100 (iccg_progress) after every iteration
// that has not converged.
using ProgressFn = std::function<void(int)>;

class LinearSolver {
 public:
  virtual ~LinearSolver() = default;

  // The calculation's solve: A·x = rhs from x = 0 until the squared residual
  // ratio is at most `ratio` (kIccgConvergedRatio, kHypreConvergedRatio) or
  // the iteration limit. x is written whatever the outcome (the last iterate,
  // 0 for a zero right-hand side).
  virtual SolveResult solve(const Array1D<float>& rhs, Array1D<float>& x, double ratio,
                            const ProgressFn& progress = {}) = 0;

  // A solve of the heat-conserving system (the couplings with a diagonal of
  // surface conductance plus their sum) for a correction d: A·d = rhs from
  // d = 0 to the squared residual ratio `ratio`, no progress. `base`, when
  // given, is the solution that d will be added to: a solver may stop where
  // base + d stored as floats no longer changes.
  virtual SolveResult solve_conserving(const Array1D<float>& rhs, Array1D<float>& d, double ratio,
                                       const Array1D<float>* base = nullptr) = 0;
};

}  // namespace qz1
