#include "solver/grid_convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz1 {

const char* gci_status_key(GciStatus s) {
  switch (s) {
    case GciStatus::none:
      return "none";
    case GciStatus::single:
      return "single";
    case GciStatus::two_steps:
      return "two_steps";
    case GciStatus::asymptotic:
      return "asymptotic";
    case GciStatus::not_converged:
      return "not_converged";
  }
  return "";
}

bool GciEstimate::within(double relative, double absolute) const {
  if (status != GciStatus::asymptotic && status != GciStatus::two_steps) return false;
  return uncertainty <= relative * std::fabs(value) || uncertainty <= absolute;
}

namespace {

// The observed order of three values, or NaN when their differences are not
// of one sign.
double order_of(double f1, double f2, double f3, double noise) {
  const double e21 = f2 - f1;
  const double e32 = f3 - f2;
  if (std::fabs(e21) <= noise || std::fabs(e32) <= noise || (e21 > 0) != (e32 > 0)) return std::nan("");
  return std::log(std::fabs(e21) / std::fabs(e32)) / std::log(kGciRatio);  // p = log2(|e21|/|e32|)
}

bool in_band(double p) {
  return p >= kGciMinOrder && p <= kGciMaxOrder;
}

}  // namespace

GciEstimate grid_convergence(const std::vector<double>& values, double noise) {
  GciEstimate g;
  const size_t n = values.size();
  if (n == 0) return g;
  for (double v : values)
    if (!std::isfinite(v)) {
      g.status = GciStatus::not_converged;
      g.value = g.finest = values.back();
      g.uncertainty = std::numeric_limits<double>::infinity();
      return g;
    }
  noise = std::max(noise, 0.0);
  const double f3 = values[n - 1];
  g.finest = g.value = f3;
  if (n == 1) {
    g.status = GciStatus::single;
    return g;
  }
  const double e32 = f3 - values[n - 2];
  if (n == 2) {
    g.status = GciStatus::two_steps;
    // GCI = Fs·|e32| / (r^p − 1) at the formal order, about the fine value.
    g.uncertainty = std::max(kGciSafetyTwoSteps * std::fabs(e32) / (std::pow(kGciRatio, kGciFormalOrder) - 1.0), noise);
    return g;
  }
  const double f2 = values[n - 2];
  const double f1 = values[n - 3];
  // Steps that no longer change beyond the figure's own precision.
  if (std::fabs(e32) <= noise && std::fabs(f2 - f1) <= std::max(noise, 4.0 * std::fabs(e32))) {
    g.status = GciStatus::asymptotic;
    g.uncertainty = noise;
    g.consistent = true;
    return g;
  }
  const double p = order_of(f1, f2, f3, noise);
  bool asymptotic = std::isfinite(p) && in_band(p);
  if (asymptotic && n >= 4) {
    const double p0 = order_of(values[n - 4], f1, f2, noise);
    asymptotic = std::isfinite(p0) && in_band(p0) && std::fabs(p - p0) <= kGciOrderAgreement;
    g.consistent = asymptotic;
  }
  if (std::isfinite(p)) g.observed_order = p;
  if (asymptotic) {
    const double d = std::pow(kGciRatio, p) - 1.0;
    g.status = GciStatus::asymptotic;
    g.value = f3 + e32 / d;                                            // f∞ = f3 + e32 / (2^p − 1)
    g.uncertainty = std::max(kGciSafety * std::fabs(e32) / d, noise);  // 1.25·|e32| / (2^p − 1)
    return g;
  }
  // No estimate: the whole spread of the steps is the bar, about the finest.
  g.status = GciStatus::not_converged;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  g.uncertainty = std::max({*hi - f3, f3 - *lo, noise});
  return g;
}

}  // namespace qz1
