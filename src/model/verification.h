// The figures of the verification of a calculation's dimensionless solution
// (see solver/verify.h), kept with the results in the model state.
#pragma once

namespace qz1 {

// A balance gap the result must meet: 1e-4 of the larger of gain and |loss|.
inline constexpr double kVerifyBalanceTolerance = 1e-4;
// How far a dimensionless node value may stand outside 0..1. The 32-bit solve
// stops at a true residual of up to some 1e-3 on graded meshes with thin
// layers, and the nodes follow by about that much; a value further out is not
// a rounding of the solution but a wrong one.
inline constexpr double kVerifyBoundSlack = 2e-3;
// The largest estimated error of a node value (dimensionless, a fraction of
// the temperature difference) that a result may keep.
inline constexpr double kVerifyErrorTolerance = 1e-3;

struct Verification {
  double residual = 0.0;  // |b − A·x| / |b| of the conserving system (64 bits)
  double gain = 0.0;      // Σ of the surface flows into the wall (W/K per m)
  double loss = 0.0;      // Σ of the surface flows out of it, negative
  double gap = 0.0;       // |gain + loss| / max(gain, |loss|); 0 when both are 0
  double x_min = 0.0;     // smallest and largest node value
  double x_max = 0.0;
  bool finite = true;  // every node value is a number
  int nodes = 0;
  // max |e| of A·e = r (dimensionless), after the corrections that the
  // estimate made (error_corrections, with error_iterations ICCG iterations).
  double error_estimate = 0.0;
  int error_corrections = 0;
  int error_iterations = 0;

  // The flows are those of the 64-bit solution that the results report, so
  // their balance has no rounding to excuse.
  bool balance_ok() const { return gap <= kVerifyBalanceTolerance; }
  bool bounds_ok() const { return x_min >= -kVerifyBoundSlack && x_max <= 1.0 + kVerifyBoundSlack; }
  bool error_ok() const { return error_estimate <= kVerifyErrorTolerance; }
  bool passed() const { return finite && balance_ok() && bounds_ok() && error_ok(); }
};

}  // namespace qz1
