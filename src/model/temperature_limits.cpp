#include "model/temperature_limits.h"

namespace qz1 {

const char* const kTemperatureRangeMessage = "温度は-100～100℃の範囲で入力してください。";

bool temperature_in_range(float t) { return t >= kTemperatureMin && t <= kTemperatureMax; }

}  // namespace qz1
