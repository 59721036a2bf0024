// Temperature factor and surface-condensation check: the dew point and the
// mould threshold of the indoor air, and the coldest indoor surface point of
// a second calculation in which the indoor surfaces have their own surface
// resistance (the energy indicators keep the model's own resistances).
#pragma once

#include <functional>
#include <string>

#include "indicators/mesh_converged.h"
#include "model/model_state.h"

namespace qz1 {

inline constexpr double kDefaultRelativeHumidity = 60.0;  // %
inline constexpr double kDefaultCheckRsi = 0.25;          // m²K/W, for surface temperatures
inline constexpr double kMaxCheckRsi = 10.0;              // m²K/W, a sanity limit
// Surface relative humidity at which mould may grow (%).
inline constexpr double kMouldSurfaceHumidity = 80.0;

inline constexpr const char* kRelativeHumidityMessage = "相対湿度には0より大きく100以下の値を入力してください。";
inline constexpr const char* kCheckRsiMessage = "結露判定の室内表面熱抵抗には0より大きく10以下の値を入力してください。";
inline constexpr const char* kCheckEqualTemperaturesMessage =
    "室内温度と外気温度が同じため温度差係数と結露判定を計算できません。温度条件を確認してください。";
inline constexpr const char* kCheckNoResultsMessage = "計算結果がありません。先に熱橋係数の計算を行ってください。";

// Saturation vapour pressure (Pa) by the Magnus formula with the
// coefficients of the condensation-risk standard: over water from 0 °C up,
// psat = 610.5 · exp(17.269·θ / (237.3 + θ)), and over ice below 0 °C,
// psat = 610.5 · exp(21.875·θ / (265.5 + θ)). The branches meet at 610.5 Pa.
double saturation_pressure(double theta);
// The temperature at which the saturation pressure equals p (Pa): the
// inverse of saturation_pressure, on the ice branch below 610.5 Pa.
double saturation_temperature(double p);
// Dew point (deg C) of air at theta (deg C) and relative humidity rh (%).
double dew_point(double theta, double rh);
// The surface temperature at which the air's vapour pressure gives a surface
// relative humidity of kMouldSurfaceHumidity (deg C).
double mould_threshold(double theta, double rh);

// Refuses, with the Japanese message, a relative humidity outside (0, 100] %
// and a check resistance outside (0, kMaxCheckRsi]; focus names the field
// ("rh" or "rsi").
void check_condensation_input(double rh, double rsi);

enum class Verdict { not_checked, no_condensation, mould_risk, condensation };
const char* verdict_key(Verdict v);    // "not_checked", "no_condensation", "mould_risk", "condensation"
const char* verdict_words(Verdict v);  // in words
const char* verdict_words_ja(Verdict v);

// The coldest indoor surface point of a solution.
struct SurfacePoint {
  bool found = false;
  double x = 0;            // m from the model's left edge
  double y = 0;            // m from the model's bottom edge
  double temperature = 0;  // deg C
  double f_rsi = 0;        // (θsi,min − θe) / (θi − θe)
};

// The coldest indoor surface point of the calculation in st: the coldest
// node of every face between the indoor air and the wall
// (findIndoorSurfacePoint), with its temperature factor. Not found when the
// calculation did not converge, the temperatures are equal or the model has
// no face between indoor air and the wall.
SurfacePoint coldest_surface_point(const ModelState& st);

// The second calculation for the surface temperatures.
struct SurfaceCheck {
  bool run = false;
  bool converged = false;
  std::string failure;  // why it failed (Japanese, as logged by the driver)
  double rsi = 0;       // indoor surface resistance used (V and W)
  int iterations = 0;
  int nnode = 0;
  SurfacePoint point;
  // θsi,min and fRsi of the check with their error bars, when asked for
  // (bars.run).
  MeshConverged bars;
};

// Runs the model's calculation again on a copy of st whose indoor surface
// cells (V and W) have the resistance rsi and every other material the value
// the calculation used; st is not changed. The copy logs nothing and shows no
// message; its solver progress goes to st.cb.progress. Throws UserError for
// an rsi out of range and for a state without a converged calculation; the
// calculation's own refusals (memory) propagate. With `bars`, the check's
// θsi,min and fRsi get their error bars (run_error_bars, surface figures
// only) from refined meshes of the check.
SurfaceCheck run_surface_check(const ModelState& st, double rsi, const ErrorBarOptions* bars = nullptr,
                               const std::function<void(int, int)>& on_step = {});

struct CondensationResult {
  bool available = false;
  std::string reason;  // why not available (English)
  double t_in = 0;
  double t_out = 0;
  double rh = kDefaultRelativeHumidity;
  double dew_point = 0;
  double mould_threshold = 0;
  // Temperature factors the surface must reach: at the mould threshold and at
  // the dew point. Defined only when the indoor air is the warmer side.
  bool f_min_defined = false;
  double f_rsi_min = 0;
  double f_rsi_dew = 0;
  SurfacePoint model_point;  // at the model's own surface resistances
  SurfaceCheck check;        // at the check resistance, when it was run
  Verdict verdict = Verdict::not_checked;
  // θsi,min − dew point and θsi,min − mould threshold of the check (K).
  double margin_dew = 0;
  double margin_mould = 0;
  // With the check's error bars: the verdict of its mesh-converged θsi,min,
  // and whether both ends of the bar give that verdict too.
  Verdict verdict_converged = Verdict::not_checked;
  bool verdict_within_bar = false;
};

// The condensation figures of a solved state: dew point, mould threshold,
// fRsi at the model's resistances, and the verdict from `check` when it was
// run (check.run and check.converged).
CondensationResult evaluate_condensation(const ModelState& st, double rh, const SurfaceCheck& check);

}  // namespace qz1
