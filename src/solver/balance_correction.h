// Correction of a solved node system until its heat balance closes.
//
// The node system is stored in 32-bit floats. Its conduction part (the
// diagonal less the surface conductance, with the couplings) sums to zero in
// every column only up to the rounding of the diagonal, about 1e-7 of it, and
// the solver updates its float residual recursively, so the residual it
// reports drifts from the true one. Where very conductive materials meet thin
// layers, both leave the heat entering through the surfaces different from the
// heat leaving by more than 1e-4 of the flow.
//
// correct_balance measures that difference on the solution. While it is
// open, it computes the true residual in 64 bits from a conduction part that
// conserves heat exactly (the float couplings, with a diagonal that is their
// sum), solves for the correction on that conserving system with the
// calculation's solver (LinearSolver::solve_conserving: for the ICCG the same
// iteration and incomplete factor) and adds it. A solution whose balance
// already closes is left as it is.
//
// control_error, below, estimates the error of the solution in the same way
// and corrects it where it is too large.
#pragma once

#include "model/matrix_qz1.h"
#include "solver/linear_solver.h"
#include "solver/mesh.h"

namespace qz1 {

// The balance of the dimensionless solution x: the net heat entering through
// all air-side faces, Σ (b − qs·x), the sum of the flows that enter and the
// sum of those that leave (negative), in W/K per metre of wall.
struct BalanceGap {
  double net = 0.0;
  double gain = 0.0;
  double loss = 0.0;
  // |net| / max(gain, |loss|), so that a solution where no heat enters
  // cannot hide an open balance; 0 when nothing flows.
  double relative() const;
};

BalanceGap balance_gap(int n, const NodeSystem& sys, const Array1D<float>& x);

// r = b − A·x in 64 bits for the conserving system: row i is
// qs_i·x_i + Σ c_ij·(x_i − x_j) with the couplings c = −au, so the conduction
// part moves heat between nodes and creates none. r has n entries.
void conserving_residual(int n, const NodeSystem& sys, const float* x, double* r);

// The relative gap at which the correction stops: ten times inside the 1e-4
// that a result must meet, so that the conversion to deg C and the float sums
// of the heat balance keep it within.
inline constexpr double kBalanceTolerance = 1e-5;
// Correction solves at most. One closes the gap nearly always.
inline constexpr int kMaxCorrections = 4;
// A correction that narrows the gap by less than this factor is followed by
// one solved more closely, by kTighterRatio in the squared residual ratio.
inline constexpr double kStagnation = 0.8;
inline constexpr double kTighterRatio = 1e-4;
// A correction solve stops at a squared residual ratio that depends on how far
// the gap has to narrow: a correction needs a few digits, not the nine of the
// calculation's own solve. It asks for at least this much.
inline constexpr double kLoosestCorrectionRatio = 1e-4;

struct BalanceCorrection {
  int corrections = 0;      // corrections added to the solution
  int iterations = 0;       // solver iterations of all correction solves
  double gap_before = 0.0;  // relative gap of the solution given
  double gap_after = 0.0;   // relative gap of the solution returned
};

// correct_balance: x (size n) is a converged solution of the system in `sys`
// (the arrays of assemble_system). While the relative gap of x exceeds
// kBalanceTolerance, solves for corrections with `solver` (set up for sys),
// at most kMaxCorrections times, each with x as its base, and adds each that
// narrows the gap; a solve that does not converge ends the correction.
BalanceCorrection correct_balance(int n, const NodeSystem& sys, Array1D<float>& x, LinearSolver& solver);

// The error of a solution, estimated by solving A·e = r for the 64-bit true
// residual r of the conserving system to kErrorEstimateRatio (with `solver`,
// x as the base), and corrected where it is too large.
//
// A small residual does not make a small error: on a column a fraction of a
// millimetre wide and metres tall the couplings across the column exceed those
// along it by a factor of 10^5 and more, the system is that much worse
// conditioned, and a solution whose residual is 3e-5 of the driving term can
// be 3 % of the temperature difference off. The estimate measures the error
// itself. A solution whose estimated error is at most kErrorTrigger is left
// exactly as it is; otherwise the estimate is added to it as a correction
// (iterative refinement), at most kMaxErrorCorrections times.
//
// After a correction the residual is dominated by the float rounding of the
// stored temperatures: large, but of no effect on the field, while what is
// left of the error sits in the smooth part of the residual, a small fraction
// of its norm. A solve stopped relative to that norm ends at once and misses
// it, so the estimates after a correction are solved to kErrorRecheckRatio.
inline constexpr double kErrorEstimateRatio = 1e-4;  // squared residual ratio of the estimate's solve
inline constexpr double kErrorRecheckRatio = 1e-8;   // the same for the estimates after a correction
inline constexpr double kErrorTrigger = 2.5e-4;      // max |e| (dimensionless) left uncorrected
// A first estimate above this (and at most kErrorTrigger) is solved again to
// kErrorRecheckRatio before it decides: the quick solve can miss most of the
// error on a badly conditioned system (one estimated at 2.3e-4 was 5e-3 off).
inline constexpr double kErrorRecheckFloor = kErrorTrigger / 100;
inline constexpr int kMaxErrorCorrections = 6;

struct ErrorControlOutcome {
  double estimate_before = 0.0;  // max |e| of the solution given
  double estimate_after = 0.0;   // max |e| of the solution returned (of its last estimate)
  bool rechecked = false;        // the first estimate was solved again to the tighter ratio
  int corrections = 0;           // estimates added to the solution
  int iterations = 0;            // solver iterations of all estimate solves
};

ErrorControlOutcome control_error(int n, const NodeSystem& sys, Array1D<float>& x, LinearSolver& solver);

}  // namespace qz1
