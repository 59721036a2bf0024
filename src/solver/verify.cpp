/*
 * Measures a dimensionless solution in 64 bits and turns a failed measurement into a message. One
 * pass over the nodes collects the range and the surface flows; a second, through
 * conserving_residual64, gives the residual, and is reached only when every node is finite. The
 * message function reports just the first failed check.
 */
#include "solver/verify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "solver/solution64.h"
#include "text/format.h"

namespace qz1 {

Verification verify_solution(int n, const NodeSystem& sys, const Array1D<float>& x) {
  std::vector<double> wide;
  try {
    // A negative n gives an empty copy here, and the double overload returns before reading x[0].
    wide.assign(x.data(), x.data() + std::max(n, 0));
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  return verify_solution(n, sys, wide.data());
}

Verification verify_solution(int n, const NodeSystem& sys, const double* x) {
  Verification v;
  v.nodes = n;
  if (n <= 0) return v;
  // A NaN in x[0] would stay in both limits, because comparisons with NaN are false; finite is
  // what reveals it.
  v.x_min = v.x_max = x[0];
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    if (!std::isfinite(xi)) {
      v.finite = false;
      continue;
    }
    v.x_min = std::min(v.x_min, xi);
    v.x_max = std::max(v.x_max, xi);
    // Surface flow of node i: b − qs·x, positive into the wall.
    const double q = static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * xi;
    if (q >= 0.0)
      v.gain += q;
    else
      v.loss += q;
  }
  if (!v.finite) {
    // Gain and loss lack the skipped nodes here, so no ratio is formed from them.
    v.gap = v.residual = std::numeric_limits<double>::quiet_NaN();
    return v;
  }
  std::vector<double> r;
  try {
    r.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  conserving_residual64(n, sys, x, r.data());
  double rr = 0.0, bb = 0.0;
  for (int i = 0; i < n; ++i) {
    rr += r[static_cast<size_t>(i)] * r[static_cast<size_t>(i)];
    bb += static_cast<double>(sys.b[i]) * sys.b[i];
  }
  // With b all zero there is no scale: any remainder counts as infinite.
  v.residual = bb > 0.0 ? std::sqrt(rr / bb) : (rr > 0.0 ? std::numeric_limits<double>::infinity() : 0.0);
  const double scale = std::max(v.gain, -v.loss);
  if (scale > 0.0) {
    // loss is negative or zero, so the sum is the difference: gain 100 and loss -99 give 0.01.
    v.gap = std::fabs(v.gain + v.loss) / scale;
  }
  return v;
}

std::string verification_failure_message(const Verification& v) {
  if (v.passed()) return {};
  if (!v.finite) return "計算結果に数値でない温度があります。材料の値と寸法を確認してください。";
  if (!v.bounds_ok())
    return strprintf(
        "計算結果の温度が室内側と外気側の空気温度の範囲を外れています（無次元温度 %.6g ～ %.6g、残差 %.2e）。"
        "極端に熱を通す材料と薄い層の組み合わせなど、材料の値と寸法を確認してください。",
        v.x_min, v.x_max, v.residual);
  // Finite and within bounds, so a closed balance leaves the error estimate as the cause.
  if (v.balance_ok())
    return strprintf(
        "計算結果の誤差が大きすぎます（推定誤差 温度差の %.2e、許容値 %.0e）。"
        "極端に細長い要素や、極端に熱を通す材料と薄い層の組み合わせなど、材料の値と寸法を確認してください。",
        v.error_estimate, kVerifyErrorTolerance);
  return strprintf(
      "計算結果の熱収支が閉じていません（流入と流出の差が熱流の %.2e、許容値 %.0e）。"
      "極端に熱を通す材料と薄い層の組み合わせなど、材料の値と寸法を確認してください。",
      v.gap, kVerifyBalanceTolerance);
}

}  // namespace qz1
