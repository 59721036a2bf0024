// The grid-convergence index (Roache; as ASME V&V 20 uses it) of a figure
// computed on a series of meshes, each with twice the subdivisions of the one
// before (the refinement factor r = 1, 2, 4, …).
//
// For the last three values f1, f2, f3 (coarse to fine) with the differences
// e21 = f2 − f1 and e32 = f3 − f2 of one sign, the observed order is
//   p = log2(|e21| / |e32|),
// and where p lies in the plausible band (and, with four or more steps, agrees
// with the order of the triple before) the steps are in the asymptotic range:
//   value       = f3 + e32 / (2^p − 1)            (Richardson extrapolation)
//   uncertainty = 1.25 · |e32| / (2^p − 1)        (safety factor 1.25).
// With two steps only: the fine value with the safety factor 3 at the formal
// order. Steps that are not monotonic, or whose order stays outside the band,
// give no such estimate: the figure is not converged, and its bar is the
// spread of the steps.
#pragma once

#include <string>
#include <vector>

namespace qz1 {

inline constexpr double kGciRatio = 2.0;     // refinement ratio between steps
inline constexpr double kGciMinOrder = 0.5;  // plausible band of the observed order
inline constexpr double kGciMaxOrder = 4.0;
inline constexpr double kGciOrderAgreement = 0.25;  // |p − p_previous| that still counts as consistent
inline constexpr double kGciSafety = 1.25;          // three or more steps in the asymptotic range
inline constexpr double kGciSafetyTwoSteps = 3.0;   // two steps, formal order
inline constexpr double kGciFormalOrder = 2.0;      // bilinear cells: second order

enum class GciStatus {
  none,           // no value
  single,         // one step: nothing known of the error
  two_steps,      // two steps: safety factor 3 at the formal order
  asymptotic,     // three or more steps in the asymptotic range
  not_converged,  // not monotonic, or the order outside the band
};
const char* gci_status_key(GciStatus s);  // "none", "single", "two_steps", "asymptotic", "not_converged"

struct GciEstimate {
  GciStatus status = GciStatus::none;
  double value = 0.0;           // the mesh-converged value
  double uncertainty = 0.0;     // its uncertainty (same unit), ≥ 0
  double observed_order = 0.0;  // of the last triple (0 when not defined)
  double finest = 0.0;          // the value of the finest step
  // The order of the last triple was checked against the triple before it
  // (four or more steps), not only against the band.
  bool consistent = false;
  bool defined() const { return status != GciStatus::none; }
  // The uncertainty is known and within `relative` of |value| or within
  // `absolute`.
  bool within(double relative, double absolute = 0.0) const;
};

// The estimate from the values of the steps, coarse to fine, each with twice
// the subdivisions of the one before. Differences of at most `noise` (an
// absolute amount: the precision the figure is computed with) count as zero;
// a series that no longer changes beyond it is converged with the noise as
// its uncertainty.
GciEstimate grid_convergence(const std::vector<double>& values, double noise = 0.0);

}  // namespace qz1
