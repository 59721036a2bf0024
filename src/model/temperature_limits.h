// The range of the indoor and outdoor air temperatures that the calculation
// accepts, and the contour interval that the results drawing can use. Both
// roads to these values (the settings window and the batch command's
// --t-in/--t-out/--contour-step) check them here, so no other value reaches
// the calculation or the drawing.
#pragma once

#include <string>

namespace qz1 {

// Inclusive limits in deg C. Beyond them the air is no building's climate,
// and large values only overflow the 32-bit temperatures of the solution.
inline constexpr float kTemperatureMin = -100.0f;
inline constexpr float kTemperatureMax = 100.0f;

// The fields as the settings window labels them, for the messages.
inline constexpr const char* kIndoorTemperatureField = "室内温度";    // Edit1
inline constexpr const char* kOutdoorTemperatureField = "外気温度";   // Edit2
inline constexpr const char* kContourStepField = "コンター線の間隔";  // Edit3

// The message for a temperature outside the limits, without the field.
extern const char* const kTemperatureRangeMessage;

// The message for a temperature outside the limits in a named field:
// "室内温度は-100～100℃の範囲で入力してください。".
std::string temperature_range_message(const std::string& field);

// True when t lies within kTemperatureMin..kTemperatureMax (NaN never does).
bool temperature_in_range(float t);

// The contour drawing draws a level every `step` from the lower air
// temperature up to the higher one. More lines than this cover the figure
// with red and take long to draw; a step of 0 or less draws none at all (and
// with them the coldest-point marker goes), and a step above the widest range
// of temperatures can never draw more than one.
inline constexpr int kMaxContourLines = 200;
inline constexpr double kMaxContourStep = kTemperatureMax - kTemperatureMin;  // deg C

// How many levels the series low, low + step, ... up to high holds (at least
// 1; step > 0). The count is a real number so that any step gives one.
double contour_line_count(double step, double low, double high);

// The step to propose for the range low..high: the smallest of 1, 2 and 5
// times a power of ten that gives at most kMaxContourLines levels.
double proposed_contour_step(double low, double high);

// What is wrong with a contour interval for the temperatures low..high, or
// "" when it is fine: not above 0, above kMaxContourStep, or more than
// kMaxContourLines levels (the message proposes proposed_contour_step).
// `shown` is the interval as typed.
std::string contour_step_problem(double step, double low, double high, const std::string& shown);

// What the settings window stores after its update button.
struct TemperatureSettings {
  float t_in = 20.0f;
  float t_out = 0.0f;
  double contour_step = 2.0;
  float tem_low = 0.0f;    // the lower of the two temperatures
  float tem_high = 20.0f;  // the higher one
};

// Converts and checks the three texts of the settings window: the indoor
// temperature (Edit1), the outdoor temperature (Edit2) and the contour
// interval (Edit3). All three are converted first (full-width digits, signs
// and points as their ASCII forms); then the temperatures must lie within the
// limits and the interval must suit them (contour_step_problem). A text that
// does not convert, or a value that is refused, throws UserError with the
// message naming the field and the focus on it. Equal temperatures are not
// looked at here.
TemperatureSettings read_temperature_settings(const std::string& t_in_text, const std::string& t_out_text,
                                              const std::string& step_text);

}  // namespace qz1
