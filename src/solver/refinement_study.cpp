#include "solver/refinement_study.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/errors.h"
#include "solver/calc_driver.h"
#include "solver/grid_convergence.h"

namespace qz1 {

double balance_error(const Indicators& ind) {
  const double gain = ind.balance64[4][0];
  const double loss = ind.balance64[4][1];
  if (gain == 0.0) return std::numeric_limits<double>::quiet_NaN();
  return std::fabs(gain + loss) / gain;
}

void extrapolate(RefinementStudy& study, double g1, double g2, double g3) {
  study.extrapolated = false;
  const double d1 = g2 - g1;
  const double d2 = g3 - g2;
  if (d1 == 0.0 || d2 == 0.0 || (d1 > 0) != (d2 > 0) || std::fabs(d2) >= std::fabs(d1)) return;
  const double p = std::log2(std::fabs(d1) / std::fabs(d2));  // observed order
  const double g = g3 + d2 / (std::exp2(p) - 1.0);            // G∞ = G3 + (G3 − G2) / (2^p − 1)
  if (!std::isfinite(p) || !std::isfinite(g)) return;
  study.extrapolated = true;
  study.observed_order = p;
  study.extrapolated_flow = g;
  // The grid-convergence index: 1.25·abs(G∞ − G3), so that the error of the
  // last step is not underestimated where the order is not quite reached.
  study.error_estimate = kGciSafety * std::fabs(g - g3);
}

bool flows_asymptotic(const RefinementStudy& study) {
  std::vector<double> flows;
  for (const RefinementStep& s : study.steps) flows.push_back(s.flow);
  double scale = 0.0;
  for (double f : flows) scale = std::max(scale, std::fabs(f));
  return flows.size() >= 3 && grid_convergence(flows, 1e-9 * scale).status == GciStatus::asymptotic;
}

RefinementStep step_of(int refine, const CalcMesh& mesh, const Solution& solution, const Indicators& indicators) {
  RefinementStep s;
  s.refine = refine;
  s.cnx = mesh.cnx;
  s.cny = mesh.cny;
  s.nnode = mesh.nnode;
  s.iterations = solution.iterations;
  s.flow = indicators.balance64[4][0];
  s.balance_error = balance_error(indicators);
  return s;
}

RefinementRun run_refinement_study(const CalcInput& input, const CalcSettings& settings, const RefinementOptions& o,
                                   const std::function<void(int, int)>& on_step) {
  RefinementRun run;
  RefinementStudy& study = run.study;
  CalcSettings step_settings = settings;
  int r = 1;
  while (true) {
    if (on_step) on_step(r, static_cast<int>(study.steps.size()));
    step_settings.refine = r;
    if (study.steps.empty()) {
      // The first step's refusal before the calculation is the study's.
      run.result = calculate(input, step_settings);
      if (!run.result.solution.converged) {
        study.stop_reason = "the calculation at r = 1 failed";
        return run;
      }
      if (run.result.refusal) return run;
    } else {
      std::string refusal;
      std::optional<CalcResult> next;
      try {
        next = calculate(input, step_settings);
        if (next->refusal) {
          try {
            std::rethrow_exception(next->refusal);
          } catch (const UserError& e) {
            refusal = e.what();
          }
        }
      } catch (const UserError& e) {
        refusal = e.what();
      }
      // A refused or failed step leaves the last good one as the result.
      if (!refusal.empty()) {
        study.stop_reason = "the step at r = " + std::to_string(r) + " was refused: " + refusal;
        return run;
      }
      if (!next->solution.converged) {
        study.stop_reason = "the calculation at r = " + std::to_string(r) + " failed";
        return run;
      }
      run.result = std::move(*next);
    }
    const bool first = study.steps.empty();
    RefinementStep step = step_of(r, run.result.mesh, run.result.solution, run.result.indicators);
    if (!first && step.flow != 0.0) step.change = std::fabs(step.flow - study.steps.back().flow) / std::fabs(step.flow);
    study.steps.push_back(step);
    const size_t n = study.steps.size();
    if (n >= 3) extrapolate(study, study.steps[n - 3].flow, study.steps[n - 2].flow, study.steps[n - 1].flow);
    // The doubling criterion alone can be met by a flow that converges far too
    // slowly to be near its limit (an order of 0.14 where two metal cells
    // touch at a corner): the study ends only when the observed order also
    // says the steps are in the asymptotic range.
    if (!first && study.steps.back().change < o.tolerance && flows_asymptotic(study)) {
      study.reached_tolerance = true;
      study.stop_reason = "the flow changed by less than the tolerance, in the asymptotic range";
      return run;
    }
    // The next mesh has about four times the nodes of this one.
    if (static_cast<int64_t>(r) * 2 > o.max_refine) {
      study.stop_reason = "the largest refinement factor (" + std::to_string(o.max_refine) + ") was reached";
      return run;
    }
    if (static_cast<int64_t>(run.result.mesh.nnode) * 4 > o.max_nodes) {
      study.stop_reason = "the next mesh would exceed " + std::to_string(o.max_nodes) + " nodes";
      return run;
    }
    r *= 2;
  }
}

RefinementStudy run_refinement_study(ModelState& st, const RefinementOptions& o,
                                     const std::function<void(int, int)>& on_step) {
  CalcSettings settings;
  settings.solver = st.solver;
  settings.cb = st.cb;
  st.refine = 1;
  RefinementRun run = run_refinement_study(calc_input_of(st), settings, o, on_step);
  st.refine = run.result.refine;
  std::exception_ptr refusal = run.result.refusal;
  install_result(st, std::move(run.result));
  if (refusal) std::rethrow_exception(refusal);
  return std::move(run.study);
}

}  // namespace qz1
