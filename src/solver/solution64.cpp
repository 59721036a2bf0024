#include "solver/solution64.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "solver/mesh.h"

namespace qz1 {

void conserving_residual64(int n, const NodeSystem& sys, const double* x, double* r) {
  for (int i = 0; i < n; ++i) r[i] = static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * x[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double flow = -static_cast<double>(sys.au[k][i]) * (x[i] - x[j]);  // c_ij·(x_i − x_j)
      r[i] -= flow;
      r[j] += flow;
    }
  }
}

Solution64 refine_to_double(int n, const NodeSystem& sys, const Array1D<float>& x, LinearSolver& solver) {
  Solution64 out;
  if (n <= 0) {
    out.converged = true;
    return out;
  }
  std::vector<double> r;
  try {
    out.x.assign(x.data(), x.data() + n);
    r.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  Array1D<float> rhs;
  Array1D<float> d;
  alloc_float_1D(n, rhs, "rhs");
  alloc_float_1D(n, d, "dx");
  double previous_flow = 0.0, previous_node = 0.0;  // the changes of the round before
  for (int round = 0; round < kSolution64MaxRounds; ++round) {
    conserving_residual64(n, sys, out.x.data(), r.data());
    bool zero = true;
    for (int i = 0; i < n; ++i) {
      rhs[i] = static_cast<float>(r[static_cast<size_t>(i)]);
      zero = zero && rhs[i] == 0.0f;
    }
    if (zero) {
      // The residual is zero in float: what is left of it is below a float's
      // range relative to the node's own terms, and no correction can move a
      // flow.
      out.converged = true;
      out.flow_change = out.node_change = 0.0;
      break;
    }
    const SolveResult res = solver.solve_conserving(rhs, d, kSolution64Ratio);
    ++out.rounds;
    out.iterations += res.iterations;
    if (!res.converged()) break;
    double gain = 0.0, loss = 0.0, moved = 0.0, worst = 0.0;
    for (int i = 0; i < n; ++i) {
      const double di = d[i];
      double& xi = out.x[static_cast<size_t>(i)];
      xi += di;  // x = x + d
      const double q = static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * xi;
      if (q >= 0.0)
        gain += q;
      else
        loss += q;
      moved += static_cast<double>(sys.qs[i]) * std::fabs(di);
      worst = std::max(worst, std::fabs(di));
    }
    const double scale = std::max(gain, -loss);
    out.flow_change = scale > 0.0 ? moved / scale : (moved > 0.0 ? 1.0 : 0.0);
    out.node_change = worst;
    if (!std::isfinite(out.flow_change) || !std::isfinite(worst)) break;
    if (out.flow_change <= kSolution64FlowChange && worst <= kSolution64NodeChange) {
      out.converged = true;
      break;
    }
    // Each round shrinks the correction by about the same factor: where the
    // next one, by that factor, would be below both limits, it is not solved.
    if (previous_flow > 0.0 && previous_node > 0.0) {
      const double shrink = std::max(out.flow_change / previous_flow, worst / previous_node);
      if (shrink < kSolution64MaxShrink && shrink * out.flow_change <= kSolution64FlowChange &&
          shrink * worst <= kSolution64NodeChange) {
        out.converged = true;
        break;
      }
    }
    previous_flow = out.flow_change;
    previous_node = worst;
  }
  de_alloc_float_1D(rhs, "rhs");
  de_alloc_float_1D(d, "dx");
  return out;
}

}  // namespace qz1
