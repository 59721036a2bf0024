// The range of the indoor and outdoor air temperatures that the calculation
// accepts. Both roads to the temperatures (the settings window and the batch
// command's --t-in/--t-out) check them here, so no other value reaches the
// calculation.
#pragma once

namespace qz1 {

// Inclusive limits in deg C. Beyond them the air is no building's climate,
// and large values only overflow the 32-bit temperatures of the solution.
inline constexpr float kTemperatureMin = -100.0f;
inline constexpr float kTemperatureMax = 100.0f;

// The message for a temperature outside the limits.
extern const char* const kTemperatureRangeMessage;

// True when t lies within kTemperatureMin..kTemperatureMax (NaN never does).
bool temperature_in_range(float t);

}  // namespace qz1
