#include "indicators/condensation.h"

#include <cmath>
#include <cstdio>

#include "indicators/average_transmittance.h"
#include "indicators/mesh_converged.h"
#include "model/errors.h"
#include "solver/calculate.h"
#include "solver/indoor_surface.h"

namespace qz1 {

namespace {
// The Magnus formula psat = p0·exp(a·θ/(b + θ)): over water from 0 °C up,
// over ice below it. Both branches give p0 at 0 °C.
constexpr double kMagnusP0 = 610.5;  // Pa
constexpr double kWaterA = 17.269;
constexpr double kWaterB = 237.3;  // deg C
constexpr double kIceA = 21.875;
constexpr double kIceB = 265.5;  // deg C
}  // namespace

double saturation_pressure(double theta) {
  const bool ice = theta < 0.0;
  const double a = ice ? kIceA : kWaterA;
  const double b = ice ? kIceB : kWaterB;
  return kMagnusP0 * std::exp(a * theta / (b + theta));  // psat = p0·e^(aθ/(b+θ))
}

double saturation_temperature(double p) {
  // Below p0 the saturation temperature lies below 0 °C, on the ice branch.
  const bool ice = p < kMagnusP0;
  const double a = ice ? kIceA : kWaterA;
  const double b = ice ? kIceB : kWaterB;
  const double g = std::log(p / kMagnusP0);  // g = aθ/(b+θ)  ⇒  θ = b·g / (a − g)
  return b * g / (a - g);
}

double dew_point(double theta, double rh) {
  return saturation_temperature(rh / 100.0 * saturation_pressure(theta));
}

double mould_threshold(double theta, double rh) {
  // psat(θ_mould) · 0.8 = φ · psat(θi)
  return saturation_temperature(rh / kMouldSurfaceHumidity * saturation_pressure(theta));
}

void check_condensation_input(double rh, double rsi) {
  if (!(rh > 0.0 && rh <= 100.0)) throw UserError(kRelativeHumidityMessage, Focus{"rh"});
  if (!(rsi > 0.0 && rsi <= kMaxCheckRsi)) throw UserError(kCheckRsiMessage, Focus{"rsi"});
}

const char* verdict_key(Verdict v) {
  switch (v) {
    case Verdict::not_checked:
      return "not_checked";
    case Verdict::no_condensation:
      return "no_condensation";
    case Verdict::mould_risk:
      return "mould_risk";
    case Verdict::condensation:
      return "condensation";
  }
  return "";
}

const char* verdict_words(Verdict v) {
  switch (v) {
    case Verdict::not_checked:
      return "not checked";
    case Verdict::no_condensation:
      return "no condensation";
    case Verdict::mould_risk:
      return "mould risk";
    case Verdict::condensation:
      return "condensation";
  }
  return "";
}

const char* verdict_words_ja(Verdict v) {
  switch (v) {
    case Verdict::not_checked:
      return "未判定";
    case Verdict::no_condensation:
      return "結露・カビの危険なし";
    case Verdict::mould_risk:
      return "カビ発生の危険あり";
    case Verdict::condensation:
      return "表面結露あり";
  }
  return "";
}

SurfacePoint coldest_surface_point(const ModelState& st) {
  SurfacePoint p;
  if (!st.calc_alloc || !st.solution.converged) return p;
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);
  if (dt == 0.0) return p;
  const IndoorSurfacePoint m = findIndoorSurfacePoint(st);
  if (!m.found) return p;
  p.found = true;
  p.x = m.x;
  p.y = m.y;
  p.temperature = m.temperature;
  p.f_rsi = m.f_rsi;  // fRsi = (θsi − θe)/(θi − θe)
  return p;
}

SurfaceCheck run_surface_check(const ModelState& st, double rsi, const ErrorBarOptions* bars,
                               const std::function<void(int, int)>& on_step) {
  if (!(rsi > 0.0 && rsi <= kMaxCheckRsi)) throw UserError(kCheckRsiMessage, Focus{"rsi"});
  if (!st.calc_alloc || !st.solution.converged) throw UserError(kCheckNoResultsMessage);
  if (st.input.t_in == st.input.t_out) throw UserError(kCheckEqualTemperaturesMessage);

  // The check's own model: the model as the calculation took it, with the
  // material values the calculation used written as texts that read back to
  // the same floats; the indoor surface cells take the check's resistance,
  // everything else, the outdoor surfaces included, keeps its value. Its
  // conductivities and sections come from these values, and the state the
  // windows show stays untouched.
  ModelState model;
  model.input = st.input;
  model.checked = st.checked;
  model.mat_rows = st.mat_rows;
  model.model_alloc = true;
  char text[32];
  for (int k = 0; k < kSymbolCount; ++k) {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(st.input.mat_table[static_cast<size_t>(k)].value));
    model.mat_rows[static_cast<size_t>(k)].value = text;
  }
  std::snprintf(text, sizeof text, "%.9g", rsi);
  model.mat_rows[kSymV].value = text;
  model.mat_rows[kSymW].value = text;
  indicator_computation(model);

  // Silent (the calculation gave its log and its warnings once); the
  // solver's progress still goes to st.cb.progress. Refusals before the solve
  // (memory, mesh) reach the caller; a refusal after it (the coefficients)
  // does not matter to the surface temperatures.
  CalcSettings settings;
  settings.refine = st.refine;
  settings.solver = st.solver;
  settings.cb.progress = st.cb.progress;
  settings.cb.now_text = st.cb.now_text;
  settings.cb.available_memory = st.cb.available_memory;
  if (bars) settings.cancel = bars->cancel;
  const ModelState c = document_of(calculate(calc_input_of(model), settings), model);

  SurfaceCheck out;
  out.run = true;
  out.rsi = rsi;
  out.converged = c.solution.converged;
  out.iterations = c.solution.iterations;
  out.nnode = c.mesh.nnode;
  out.failure = c.solution.failure_reason;
  if (out.converged) out.point = coldest_surface_point(c);
  if (out.converged && bars) {
    // The error bars of the check's own surface figures.
    ErrorBarOptions o = *bars;
    o.surface_only = true;
    out.bars = run_error_bars(c, o, on_step);
  }
  return out;
}

CondensationResult evaluate_condensation(const ModelState& st, double rh, const SurfaceCheck& check) {
  CondensationResult r;
  r.t_in = st.input.t_in;
  r.t_out = st.input.t_out;
  r.rh = rh;
  r.check = check;
  if (!(rh > 0.0 && rh <= 100.0)) {
    r.reason = "the relative humidity is outside (0, 100] %";
    return r;
  }
  const double dt = r.t_in - r.t_out;
  if (dt == 0.0) {
    r.reason = "the indoor and outdoor temperatures are equal";
    return r;
  }
  r.dew_point = dew_point(r.t_in, rh);
  r.mould_threshold = mould_threshold(r.t_in, rh);
  // The factors a surface must reach: meaningful when the indoor air is the
  // warmer side, as in the heating season the check is made for.
  r.f_min_defined = dt > 0.0;
  if (r.f_min_defined) {
    r.f_rsi_min = (r.mould_threshold - r.t_out) / dt;
    r.f_rsi_dew = (r.dew_point - r.t_out) / dt;
  }
  r.model_point = coldest_surface_point(st);
  r.available = true;

  auto verdict_at = [&r](double t) {
    if (t < r.dew_point) return Verdict::condensation;
    if (t < r.mould_threshold) return Verdict::mould_risk;
    return Verdict::no_condensation;
  };
  if (check.run && check.converged && check.point.found) {
    const double t = check.point.temperature;
    r.margin_dew = t - r.dew_point;
    r.margin_mould = t - r.mould_threshold;
    r.verdict = verdict_at(t);
    const ErrorBar& bar = check.bars.theta_si_min;
    if (check.bars.run && bar.defined) {
      // The verdict of the mesh-converged surface temperature, and whether
      // the whole bar gives the same one.
      const double v = bar.estimate.value;
      const double u = bar.estimate.uncertainty;
      r.verdict_converged = verdict_at(v);
      r.verdict_within_bar = verdict_at(v - u) == r.verdict_converged && verdict_at(v + u) == r.verdict_converged;
    }
  }
  return r;
}

}  // namespace qz1
