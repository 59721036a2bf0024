// Mesh refinement studies: the calculation repeated with the refinement
// factor r = 1, 2, 4, … until the total heat flow changes by less than a
// tolerance between two steps, with a Richardson extrapolation of the flow
// from the last three steps; and the heat-balance criterion of a calculation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "solver/calculate.h"

namespace qz1 {

// The two criteria of the standard for two-dimensional calculations: doubling
// the subdivisions changes the total heat flow by less than 1 %, and the heat
// balance closes to 1e-4 of the flow.
inline constexpr double kMeshChangeTolerance = 0.01;
inline constexpr double kBalanceCriterion = 1e-4;

// |gain + loss| / gain of the 64-bit totals of a balance (NaN when the gain
// is 0).
double balance_error(const Indicators& ind);
inline double balance_error(const ModelState& st) {
  return balance_error(st.indicators);
}

struct RefinementStep {
  int refine = 1;
  int cnx = 0;
  int cny = 0;
  int nnode = 0;
  int iterations = 0;
  double flow = 0;           // total heat gain G [W/m]
  double change = 0;         // |G − G_previous| / G; 0 for the first step
  double balance_error = 0;  // |gain + loss| / gain
};

// Whether the flows of the study's steps are in the asymptotic range by the
// grid-convergence test (three steps or more, the observed order in its band).
struct RefinementStudy;
bool flows_asymptotic(const RefinementStudy& study);

// The step that a calculation makes (change 0).
RefinementStep step_of(int refine, const CalcMesh& mesh, const Solution& solution, const Indicators& indicators);
inline RefinementStep step_of(const ModelState& st) {
  return step_of(st.refine, st.mesh, st.solution, st.indicators);
}

struct RefinementOptions {
  double tolerance = kMeshChangeTolerance;  // relative change of the flow that ends the study
  int max_refine = 64;                      // largest r tried
  int64_t max_nodes = 4000000;              // a step whose mesh would exceed this is not made
};

struct RefinementStudy {
  std::vector<RefinementStep> steps;
  // The last step changed the flow by less than the tolerance and the steps
  // are in the asymptotic range.
  bool reached_tolerance = false;
  std::string stop_reason;  // why the study ended, in words
  // Richardson extrapolation from the last three steps (r/4, r/2, r):
  // observed order p = log2(|G2 − G1| / |G3 − G2|), G∞ = G3 + (G3 − G2) / (2^p − 1),
  // error estimate of the last step 1.25·|G∞ − G3| (the grid-convergence index). Only when the three flows change
  // monotonically and the changes shrink.
  bool extrapolated = false;
  double extrapolated_flow = 0;
  double observed_order = 0;
  double error_estimate = 0;  // W/m
};

// Richardson extrapolation of three flows at refinement r/4, r/2, r (fills the
// extrapolation members of `study`).
void extrapolate(RefinementStudy& study, double g1, double g2, double g3);

// A study and the calculation it ends with: the last step that converged,
// or the first step when that one failed (result.solution.converged false).
// `refusal` is the first step's refusal after its calculation (the
// coefficients could not be derived), or null.
struct RefinementRun {
  RefinementStudy study;
  CalcResult result;
};

// Calculates `input` at r = 1, 2, 4, … until the flow changes by less than
// options.tolerance, r would exceed options.max_refine, the next mesh would
// have more than options.max_nodes nodes (estimated from the last one), or a
// step is refused or does not converge. `on_step` is told before each step
// (r, step index); settings.refine is not used. A refusal of the first step
// before its calculation propagates (UserError), as does a cancel
// (CalcCancelled).
RefinementRun run_refinement_study(const CalcInput& input, const CalcSettings& settings,
                                   const RefinementOptions& options, const std::function<void(int, int)>& on_step = {});

// The study on a document: its input and settings, and its result installed
// (st.refine at the factor of that result). A refusal of the first step
// propagates as runQZ2D gives it.
RefinementStudy run_refinement_study(ModelState& st, const RefinementOptions& options,
                                     const std::function<void(int, int)>& on_step = {});

}  // namespace qz1
