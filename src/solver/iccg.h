// The ICCG solver: conjugate gradients preconditioned by an incomplete
// Cholesky factorisation without fill-in, for the symmetric node system.
//
// Vectors and matrix entries are 32-bit floats; dot products and row sums are
// accumulated in 64 bits, and the step lengths and the residual ratio are
// 64-bit.
#pragma once

#include <cstdint>
#include <memory>

#include "solver/linear_solver.h"

namespace qz1 {

struct NodeSystem;

inline constexpr double kIccgPivotFloor = 1e-9;       // |pivot| <= floor -> floor
inline constexpr double kIccgConvergedRatio = 1e-18;  // |r|^2 / |b|^2
inline constexpr int kIccgExtraIterations = 10;       // limit n + 10

// Progress position for a squared residual ratio: trunc(-log10(ratio)/15*100)
// limited to 0..100 (0 while the ratio is 1 or more or not a number).
int iccg_progress(double ratio);

// The ICCG of one node system. The system is given by the arrays of
// assemble_system: the diagonal `ad` and the strictly upper part row by row,
// nzu[i] (0..2) entries with the columns iu[k][i] and values au[k][i],
// k < nzu[i], ascending columns greater than i; `qs` (the surface
// conductance) for the conserving solves only. The constructor checks that
// structure (a malformed one throws std::invalid_argument) and builds the
// incomplete factor of the stored system once; every solve after it, the
// calculation's and the corrections', is preconditioned by that factor.
// `sys` is read, never written, and must outlive the solver unchanged.
class IccgSolver final : public LinearSolver {
 public:
  IccgSolver(int n, const NodeSystem& sys);
  ~IccgSolver() override;
  IccgSolver(const IccgSolver&) = delete;
  IccgSolver& operator=(const IccgSolver&) = delete;

  // The stored system A·x = rhs. x (size n) is set to 0 first and holds the
  // last iterate; at most n + kIccgExtraIterations iterations. A zero rhs
  // (or no unknowns) makes no iteration and gives ZeroRhs; a ratio that
  // becomes NaN or infinite (p·Ap = 0 on a singular system) stops with
  // Breakdown.
  SolveResult solve(const Array1D<float>& rhs, Array1D<float>& x, double ratio,
                    const ProgressFn& progress = {}) override;

  // The same iteration for the system whose diagonal is not `ad` but qs[i]
  // plus the sum of the couplings of row i, formed in 64 bits. With a float
  // diagonal the conduction part sums to zero in each column only up to the
  // diagonal's rounding; this system conserves heat exactly. The ICCG stops
  // on the residual alone: `base` is not used. qs shorter than n throws
  // std::invalid_argument.
  SolveResult solve_conserving(const Array1D<float>& rhs, Array1D<float>& d, double ratio,
                               const Array1D<float>* base = nullptr) override;

 private:
  struct Factor;
  SolveResult run(const float* qs, const Array1D<float>& rhs, Array1D<float>& x, double ratio,
                  const ProgressFn& progress);

  int n_;
  const NodeSystem& sys_;
  std::unique_ptr<Factor> f_;
};

}  // namespace qz1
