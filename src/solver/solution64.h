// The 64-bit solution of a solved node system, from which the heat flows are
// taken.
//
// The solvers store the node values as 32-bit floats. That is ample for the
// temperatures (a float holds θ to 6e-8 of the temperature difference), but
// not for the flows through the surfaces: the flow of a surface node is
// qs·(θ_air − θ), and where the surface resistance is small the drop
// θ_air − θ is a few 1e-7 of the difference or less, below what the float
// can hold. refine_to_double computes the solution of the heat-conserving
// system (balance_correction.h) in 64 bits by mixed-precision iterative
// refinement:
//   r = b − A·x in 64 bits, A·d = r solved by the given solver (its
//   conserving solve, with float vectors),
//   x = x + d in 64 bits,
// which gains the digits of one correction solve per round until the
// corrections no longer move a surface flow or a node value.
#pragma once

#include <vector>

#include "model/matrix_qz1.h"
#include "solver/linear_solver.h"

namespace qz1 {

struct NodeSystem;

// The squared residual ratio of each correction solve.
inline constexpr double kSolution64Ratio = 1e-12;
// Rounds at most; one or two suffice on ordinary models.
inline constexpr int kSolution64MaxRounds = 12;
// The refinement has converged when the last correction moved the surface
// flows by at most this fraction of the larger of gain and |loss| (Σ qs·|d|)
// and no node value by more than kSolution64NodeChange.
inline constexpr double kSolution64FlowChange = 1e-10;
inline constexpr double kSolution64NodeChange = 1e-12;
// After two rounds the next correction is foreseen from how much the last one
// shrank: a refinement that shrinks its corrections at least this much per
// round, and whose next correction would meet both limits, has converged
// without solving it.
inline constexpr double kSolution64MaxShrink = 1e-2;

struct Solution64 {
  std::vector<double> x;      // the dimensionless node values
  bool converged = false;     // the last correction met both limits, or the next one would
  int rounds = 0;             // correction solves made
  int iterations = 0;         // their solver iterations
  double flow_change = 0.0;   // Σ qs·|d| / max(gain, |loss|) of the last correction
  double node_change = 0.0;   // max |d| of the last correction
};

// Refines the float solution x (size n) of `sys` to 64 bits; each correction
// is solved by solver.solve_conserving to kSolution64Ratio with no base (no
// stop on the float storage of a solution: the sum is kept in 64 bits).
Solution64 refine_to_double(int n, const NodeSystem& sys, const Array1D<float>& x, LinearSolver& solver);

// The conserving residual r = b − A·x for a 64-bit x (balance_correction.h's
// conserving_residual for float node values).
void conserving_residual64(int n, const NodeSystem& sys, const double* x, double* r);

}  // namespace qz1
