// The ICCG solver: conjugate gradients preconditioned by an incomplete
// Cholesky factorisation without fill-in, for the symmetric node system.
//
// Vectors and matrix entries are 32-bit floats; dot products and row sums are
// accumulated in 64 bits, and the step lengths and the residual ratio are
// 64-bit.
#pragma once

#include <cstdint>
#include <functional>

#include "model/matrix_qz1.h"

namespace qz1 {

inline constexpr double kIccgPivotFloor = 1e-9;       // |pivot| <= floor -> floor
inline constexpr double kIccgConvergedRatio = 1e-18;  // |r|^2 / |b|^2
inline constexpr int kIccgExtraIterations = 10;       // limit n + 10

// Outcome of one solve.
struct IccgResult {
  int status = -1;     // 0 converged, -1 not converged
  int iterations = 0;  // iterations made
  double ratio = 0.0;  // last squared residual ratio |r|^2 / |b|^2
  // The right-hand side was zero: the residual ratio is undefined, no
  // iteration is made, x stays 0 and the solve counts as not converged.
  bool zero_rhs = false;
  // The iteration broke down (the residual ratio became NaN or infinite, for
  // instance through p.Ap = 0 on a singular system) and was stopped early.
  bool breakdown = false;
};

// Progress position for a squared residual ratio: trunc(-log10(ratio)/15*100)
// limited to 0..100 (0 while the ratio is 1 or more or not a number).
int iccg_progress(double ratio);

// iccg_solve: solves A x = b for the n unknowns. A is given by its diagonal
// `ad` and its strictly upper part, row by row: nzu[i] (0..m) entries with the
// columns iu[k][i] and values au[k][i], k < nzu[i], ascending columns greater
// than i; iu and au have m columns (m <= 2) and n rows. x is written to `tem`
// (size n, set to 0 first). nzu and iu are rebuilt from the factor's pattern
// (the same content). `progress` receives the progress position after every
// iteration that has not converged. The iteration has converged when the
// squared residual ratio is at most `converged_ratio`; the calculation's own
// solve uses kIccgConvergedRatio, a correction solve may ask for less. A
// malformed structure throws std::invalid_argument.
IccgResult iccg_solve(int n, int m, Array1D<int32_t>& nzu, Array2D<int32_t>& iu, const Array2D<float>& au,
                      const Array1D<float>& ad, const Array1D<float>& b, Array1D<float>& tem,
                      const std::function<void(int)>& progress = {}, double converged_ratio = kIccgConvergedRatio);

// iccg_solve_conserving: the same iteration, preconditioned by the same
// incomplete factor of the stored system, for the system whose diagonal is
// not `ad` but the surface conductance qs[i] plus the sum of the couplings of
// row i, formed in 64 bits. With a float diagonal the conduction part sums to
// zero in each column only up to the diagonal's rounding; this system
// conserves heat exactly. No progress is reported.
IccgResult iccg_solve_conserving(int n, int m, Array1D<int32_t>& nzu, Array2D<int32_t>& iu, const Array2D<float>& au,
                                 const Array1D<float>& ad, const Array1D<float>& qs, const Array1D<float>& b,
                                 Array1D<float>& tem, double converged_ratio = kIccgConvergedRatio);

}  // namespace qz1
