#include "solver/balance_correction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "solver/iccg.h"

namespace qz1 {

double BalanceGap::relative() const {
  const double scale = std::max(gain, -loss);
  if (scale > 0.0) return std::fabs(net) / scale;
  return net == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
}

namespace {

// The gap of x + d (each sum rounded to float, as the solution would be
// stored), or of x alone when d is null.
BalanceGap gap_of(int n, const NodeSystem& sys, const float* x, const float* d) {
  BalanceGap g;
  for (int i = 0; i < n; ++i) {
    const float xi = d ? static_cast<float>(static_cast<double>(x[i]) + d[i]) : x[i];
    const double q = static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * xi;
    g.net += q;
    if (q > 0.0)
      g.gain += q;
    else
      g.loss += q;
  }
  return g;
}

// The 64-bit residual of x rounded into rhs; the 64-bit vector is released
// before the solve. Returns whether it is zero throughout.
bool residual_into(int n, const NodeSystem& sys, const Array1D<float>& x, Array1D<float>& rhs) {
  std::vector<double> r;
  try {
    r.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  conserving_residual(n, sys, x.data(), r.data());
  bool zero = true;
  for (int i = 0; i < n; ++i) {
    rhs[i] = static_cast<float>(r[static_cast<size_t>(i)]);
    zero = zero && rhs[i] == 0.0f;
  }
  return zero;
}

// The squared residual ratio a correction solve is asked for: the gap has to
// narrow by gap / kBalanceTolerance, and a correction whose residual narrows
// by ten times that narrows the gap by at least as much.
double correction_ratio(double gap) {
  const double f = 0.1 * kBalanceTolerance / gap;
  return std::clamp(f * f, kIccgConvergedRatio, kLoosestCorrectionRatio);
}

}  // namespace

void conserving_residual(int n, const NodeSystem& sys, const float* x, double* r) {
  for (int i = 0; i < n; ++i) r[i] = static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * x[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double flow = -static_cast<double>(sys.au[k][i]) * (static_cast<double>(x[i]) - x[j]);
      r[i] -= flow;
      r[j] += flow;
    }
  }
}

BalanceGap balance_gap(int n, const NodeSystem& sys, const Array1D<float>& x) {
  return gap_of(n, sys, x.data(), nullptr);
}

BalanceCorrection correct_balance(int n, const NodeSystem& sys, Array1D<float>& x, LinearSolver& solver) {
  BalanceCorrection out;
  const BalanceGap gap = balance_gap(n, sys, x);
  out.gap_before = out.gap_after = gap.relative();
  if (n <= 0 || !(out.gap_before > kBalanceTolerance)) return out;

  Array1D<float> rhs;
  Array1D<float> dx;
  alloc_float_1D(n, rhs, "rhs");
  alloc_float_1D(n, dx, "dx");
  // The solve's stop is on the norm of the residual, the gap on its sum. Where
  // the residual is mostly the noise of the float rounding at single nodes,
  // the norm falls long before the sum does; a correction that narrows the gap
  // too little is then followed by one solved four digits more closely.
  double ratio = correction_ratio(out.gap_after);
  for (int round = 0; round < kMaxCorrections && out.gap_after > kBalanceTolerance; ++round) {
    residual_into(n, sys, x, rhs);
    const SolveResult res = solver.solve_conserving(rhs, dx, ratio, &x);
    out.iterations += res.iterations;
    if (!res.converged()) break;
    const double rel = gap_of(n, sys, x.data(), dx.data()).relative();
    if (rel < out.gap_after) {
      for (int i = 0; i < n; ++i) x[i] = static_cast<float>(static_cast<double>(x[i]) + dx[i]);
      ++out.corrections;
    }
    const bool enough = rel <= kStagnation * out.gap_after;
    out.gap_after = std::min(out.gap_after, rel);
    if (!enough) {
      if (ratio <= kIccgConvergedRatio) break;  // solved as closely as the solver does
      ratio = std::max(ratio * kTighterRatio, kIccgConvergedRatio);
    }
  }
  de_alloc_float_1D(rhs, "rhs");
  de_alloc_float_1D(dx, "dx");
  return out;
}

ErrorControlOutcome control_error(int n, const NodeSystem& sys, Array1D<float>& x, LinearSolver& solver) {
  ErrorControlOutcome out;
  if (n <= 0) return out;
  Array1D<float> rhs;
  Array1D<float> e;
  alloc_float_1D(n, rhs, "rhs");
  alloc_float_1D(n, e, "dx");
  // One estimate: e solves A·e = b − A·x. A solve that does not converge gives
  // no estimate to rely on: the error counts as unknown (infinite).
  auto estimate = [&](bool tight) {
    if (residual_into(n, sys, x, rhs)) {
      for (int i = 0; i < n; ++i) e[i] = 0.0f;
      return 0.0;
    }
    const SolveResult res = solver.solve_conserving(rhs, e, tight ? kErrorRecheckRatio : kErrorEstimateRatio, &x);
    out.iterations += res.iterations;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
      const double v = std::fabs(static_cast<double>(e[i]));
      if (!(v <= worst)) worst = v;  // a NaN stays
    }
    if (!res.converged() || !std::isfinite(worst)) return std::numeric_limits<double>::infinity();
    return worst;
  };
  out.estimate_before = out.estimate_after = estimate(false);
  // The quick estimate can fall short of the error by an order of magnitude
  // and more where the system is badly conditioned (a column half a
  // millimetre wide and metres tall); one that is not far below the trigger
  // is measured again to the tighter ratio before it decides.
  if (out.estimate_after > kErrorRecheckFloor && out.estimate_after <= kErrorTrigger) {
    out.rechecked = true;
    out.estimate_before = out.estimate_after = estimate(true);
  }
  while (out.estimate_after > kErrorTrigger && std::isfinite(out.estimate_after) &&
         out.corrections < kMaxErrorCorrections) {
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(static_cast<double>(x[i]) + e[i]);  // x = x + e
    ++out.corrections;
    out.estimate_after = estimate(true);
  }
  de_alloc_float_1D(rhs, "rhs");
  de_alloc_float_1D(e, "dx");
  return out;
}

}  // namespace qz1
