#include "indicators/mesh_converged.h"

#include <cmath>
#include <exception>
#include <optional>

#include "indicators/condensation.h"
#include "model/errors.h"
#include "solver/calculate.h"

namespace qz1 {

namespace {

// The figures of one calculated step, in the order of the bars below.
struct StepFigures {
  double k_eff = 0, beta_l = 0, beta = 0, l2d = 0, f_rsi = 0;
  bool beta_defined = false, psi_available = false, point_found = false;
  std::array<double, kLengthConventionCount> psi{};
};

StepFigures figures_of(const ModelState& st, bool surface_only) {
  StepFigures f;
  if (!surface_only) {
    f.k_eff = st.indicators.k_eff64;
    f.beta_l = st.indicators.beta_l64;
    f.beta = st.indicators.beta64;
    f.beta_defined = st.checked.ka != 0.0f && st.indicators.beta64 > 0.0;
    const PsiResult psi = compute_psi(st);
    f.psi_available = psi.available;
    if (psi.available) {
      f.l2d = psi.l2d;
      for (int k = 0; k < kLengthConventionCount; ++k)
        f.psi[static_cast<size_t>(k)] = psi.conventions[static_cast<size_t>(k)].psi;
    }
  }
  const SurfacePoint p = coldest_surface_point(st);
  f.point_found = p.found;
  f.f_rsi = p.f_rsi;
  return f;
}

void add(ErrorBar& bar, bool defined, double value) {
  if (bar.steps.empty()) bar.defined = defined;
  bar.defined = bar.defined && defined;
  bar.steps.push_back(value);
}

// The precision the figures are computed with: far below any mesh error.
constexpr double kFigureNoise = 1e-9;

void estimate(ErrorBar& bar, double scale) {
  if (!bar.defined) {
    bar.estimate = GciEstimate{};
    return;
  }
  bar.estimate = grid_convergence(bar.steps, kFigureNoise * std::max(scale, 1e-12));
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Whether a figure's bar is settled: within its target, and in the
// asymptotic range with orders that agree (or converged to its precision).
bool settled(const ErrorBar& bar, double relative, double absolute) {
  if (!bar.defined) return true;
  return bar.estimate.within(relative, absolute) && bar.estimate.status == GciStatus::asymptotic &&
         bar.estimate.consistent;
}

bool within_target(const ErrorBar& bar, double relative, double absolute) {
  return !bar.defined || bar.estimate.within(relative, absolute);
}

}  // namespace

double declared_psi(const GciEstimate& e) {
  const double upper = e.value + e.uncertainty;
  // Rounded up to 0.01 W/(m·K); a value that is a whole number of steps up to
  // the rounding of its decimal form stays.
  return std::ceil(upper / kPsiDeclaredStep - 1e-9) * kPsiDeclaredStep;
}

MeshConverged run_error_bars(const ModelState& st, const ErrorBarOptions& o,
                             const std::function<void(int, int)>& on_step) {
  MeshConverged m;
  if (!st.calc_alloc || !st.solution.converged || st.input.t_in == st.input.t_out) return m;
  m.run = true;

  auto record = [&](const ModelState& s) {
    const StepFigures f = figures_of(s, o.surface_only);
    m.steps.push_back(ErrorBarStep{s.refine, s.mesh.nnode, s.indicators.balance64[4][0]});
    if (!o.surface_only) {
      add(m.k_eff, true, f.k_eff);
      add(m.beta_l, s.checked.ka != 0.0f, f.beta_l);
      add(m.beta, f.beta_defined, f.beta);
      add(m.l2d, f.psi_available, f.l2d);
      for (size_t k = 0; k < m.psi.size(); ++k) add(m.psi[k].bar, f.psi_available, f.psi[k]);
    }
    add(m.f_rsi, f.point_found, f.f_rsi);
  };
  auto evaluate = [&]() {
    const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
    estimate(m.k_eff, max_abs(m.k_eff.steps));
    estimate(m.beta_l, max_abs(m.beta_l.steps));
    estimate(m.beta, max_abs(m.beta.steps));
    estimate(m.l2d, max_abs(m.l2d.steps));
    for (PsiErrorBar& p : m.psi) {
      estimate(p.bar, max_abs(m.l2d.steps));  // ψ = L2D − ΣUl: L2D's precision
      p.declared = p.bar.defined ? declared_psi(p.bar.estimate) : 0.0;
    }
    estimate(m.f_rsi, 1.0);
    // θsi,min = θe + ΔT·fRsi, its bar ΔT times that of fRsi.
    m.theta_si_min.defined = m.f_rsi.defined;
    m.theta_si_min.steps.clear();
    for (double f : m.f_rsi.steps) m.theta_si_min.steps.push_back(static_cast<double>(st.input.t_out) + dt * f);
    m.theta_si_min.estimate = m.f_rsi.estimate;
    m.theta_si_min.estimate.value = static_cast<double>(st.input.t_out) + dt * m.f_rsi.estimate.value;
    m.theta_si_min.estimate.finest = static_cast<double>(st.input.t_out) + dt * m.f_rsi.estimate.finest;
    m.theta_si_min.estimate.uncertainty = std::fabs(dt) * m.f_rsi.estimate.uncertainty;

    std::vector<double> flows;
    for (const ErrorBarStep& s : m.steps) flows.push_back(s.flow);
    const GciEstimate g = grid_convergence(flows, kFigureNoise * max_abs(flows));
    m.observed_order = g.observed_order;
    m.asymptotic = g.status == GciStatus::asymptotic;

    const double rel = o.relative_target;
    bool all_settled = settled(m.k_eff, rel, 0) && settled(m.beta_l, rel, 0) && settled(m.beta, rel, 0) &&
                       settled(m.l2d, rel, 0) && settled(m.f_rsi, rel, 0);
    bool all_within = within_target(m.k_eff, rel, 0) && within_target(m.beta_l, rel, 0) &&
                      within_target(m.beta, rel, 0) && within_target(m.l2d, rel, 0) && within_target(m.f_rsi, rel, 0);
    for (const PsiErrorBar& p : m.psi) {
      all_settled = all_settled && settled(p.bar, rel, o.psi_target);
      all_within = all_within && within_target(p.bar, rel, o.psi_target);
    }
    m.target_met = all_within;
    return all_settled;
  };

  // Every step calculates the model as the calculation took it, silently
  // (the calculation gave its log and warnings once); the solver's progress
  // still goes to st.cb.progress.
  const CalcInput input{st.input, st.checked};
  CalcSettings base;
  base.solver = st.solver;
  base.cb.progress = st.cb.progress;
  base.cb.now_text = st.cb.now_text;
  base.cb.available_memory = st.cb.available_memory;
  base.cancel = o.cancel;

  record(st);
  int r = st.refine;
  int64_t nodes = st.mesh.nnode;
  while (true) {
    if (static_cast<int64_t>(r) * 2 > o.max_refine) {
      m.stop_reason = "the largest refinement factor (" + std::to_string(o.max_refine) + ") was reached";
      m.stop_reason_ja = "細分割の上限（r = " + std::to_string(o.max_refine) + "）に達しました";
      break;
    }
    // The next mesh has about four times the nodes of this one.
    if (nodes * 4 > o.budget_nodes) {
      m.stop_reason = "the next mesh would exceed " + std::to_string(o.budget_nodes) + " nodes";
      m.stop_reason_ja = "次の細分割は節点数 " + std::to_string(o.budget_nodes) + " を超えます";
      break;
    }
    if (o.cancel && o.cancel->load()) {
      m.cancelled = true;
      m.stop_reason = "cancelled";
      m.stop_reason_ja = "中止しました";
      break;
    }
    r *= 2;
    if (on_step) on_step(r, static_cast<int>(m.steps.size()));
    CalcSettings settings = base;
    settings.refine = r;
    std::optional<CalcResult> res;
    try {
      res = calculate(input, settings);
    } catch (const CalcCancelled&) {
      m.cancelled = true;
      m.stop_reason = "cancelled";
      m.stop_reason_ja = "中止しました";
      break;
    } catch (const UserError& e) {
      m.stop_reason = "the step at r = " + std::to_string(r) + " was refused: " + e.what();
      m.stop_reason_ja = "r = " + std::to_string(r) + " の計算ができません：" + e.what();
      break;
    }
    if (!res->solution.converged) {
      m.stop_reason = "the calculation at r = " + std::to_string(r) + " failed";
      m.stop_reason_ja = "r = " + std::to_string(r) + " の計算に失敗しました";
      break;
    }
    // A refusal after the calculation (the coefficients) leaves the
    // figures that need them out, as on the calculation itself.
    const ModelState c = document_of(std::move(*res), st);
    record(c);
    nodes = c.mesh.nnode;
    if (m.steps.size() >= 3 && evaluate()) {
      m.stop_reason = "every figure is within its target";
      m.stop_reason_ja = "すべての値が目標の不確かさ以内です";
      break;
    }
  }
  evaluate();
  return m;
}

}  // namespace qz1
