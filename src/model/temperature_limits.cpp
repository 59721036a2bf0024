/*
 * Turns the texts of two temperatures and a contour step into checked numbers, or throws a
 * UserError naming the control to focus. Conversion comes first, then the range of both
 * temperatures, then the step, whose line count depends on the span between them. The step check
 * returns its message as text, empty when the step is accepted, and a step that draws too many
 * lines is answered with a proposed one.
 */
#include "model/temperature_limits.h"

#include <cmath>
#include <utility>

#include "model/errors.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

const char* const kTemperatureRangeMessage = "温度は-100～100℃の範囲で入力してください。";

std::string temperature_range_message(const std::string& field) {
  return field + "は-100～100℃の範囲で入力してください。";
}

// Both bounds are allowed, and NaN gives false.
bool temperature_in_range(float t) {
  return t >= kTemperatureMin && t <= kTemperatureMax;
}

// Both ends count: 0 to 20 in steps of 5 gives 5 lines. For 0 to 0.3 by 0.1 the quotient falls
// just below 3, and the tiny factor lifts it so that 4 lines result, not 3.
double contour_line_count(double step, double low, double high) {
  if (high < low) std::swap(low, high);
  // A level that lands on high within rounding still counts.
  return std::floor((high - low) / step * (1.0 + 1e-12)) + 1.0;
}

double proposed_contour_step(double low, double high) {
  // Steps rise through 1, 2 and 5 times each power of ten from 1e-6, so the first that fits is the
  // smallest of them; the kMaxContourStep test ends the otherwise unbounded loop.
  for (int e = -6;; ++e)
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * std::pow(10.0, e);
      if (contour_line_count(step, low, high) <= kMaxContourLines || step >= kMaxContourStep) return step;
    }
}

std::string contour_step_problem(double step, double low, double high, const std::string& shown) {
  const std::string field = std::string(kContourStepField) + "「" + shown + "」";
  // Comes before the line count, which divides by step; the negation catches NaN too.
  if (!(step > 0.0)) return field + "には0より大きい値を入力してください。";
  if (step > kMaxContourStep)
    return field + "が上限の" + float_to_str(kMaxContourStep) + "℃を超えています。" + float_to_str(kMaxContourStep) +
           "℃以下の値を入力してください。";
  const double lines = contour_line_count(step, low, high);
  if (lines > kMaxContourLines)
    return field + "では室内温度と外気温度の間に線が" + float_to_str(lines) + "本引かれます（上限" +
           std::to_string(kMaxContourLines) + "本）。" + float_to_str(proposed_contour_step(low, high)) +
           "以上の値を入力してください。";
  return "";
}

TemperatureSettings read_temperature_settings(const std::string& t_in_text, const std::string& t_out_text,
                                              const std::string& step_text) {
  // All three texts are converted before anything is checked, as they stand
  // in the window from top to bottom.
  auto convert = [](const std::string& text, const char* field, const char* control) {
    try {
      return str_to_float(text, field);
    } catch (const ConversionError& e) {
      throw UserError(e.what(), Focus{control});
    }
  };
  auto convert32 = [](const std::string& text, const char* field, const char* control) {
    try {
      return str_to_float32(text, field);
    } catch (const ConversionError& e) {
      throw UserError(e.what(), Focus{control});
    }
  };
  TemperatureSettings s;
  s.t_in = convert32(t_in_text, kIndoorTemperatureField, "Edit1");
  s.t_out = convert32(t_out_text, kOutdoorTemperatureField, "Edit2");
  s.contour_step = convert(step_text, kContourStepField, "Edit3");
  if (!temperature_in_range(s.t_in))
    throw UserError(temperature_range_message(kIndoorTemperatureField), Focus{"Edit1"});
  if (!temperature_in_range(s.t_out))
    throw UserError(temperature_range_message(kOutdoorTemperatureField), Focus{"Edit2"});
  // Indoor may be colder than outdoor, so the pair is sorted here.
  s.tem_low = s.t_in >= s.t_out ? s.t_out : s.t_in;
  s.tem_high = s.t_in >= s.t_out ? s.t_in : s.t_out;
  const std::string problem = contour_step_problem(s.contour_step, s.tem_low, s.tem_high, trim(step_text));
  if (!problem.empty()) throw UserError(problem, Focus{"Edit3"});
  return s;
}

}  // namespace qz1
