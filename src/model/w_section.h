// The section record of the column and row sections.
#pragma once

#include <cstdint>

namespace qz1 {

struct w_section {
  int32_t type = 0;     // section type 0..8 (model check)
  int32_t start = 0;    // first material cell of the run
  int32_t end = 0;      // last material cell of the run
  int32_t part = 0;     // wall part 0, 1 or 2
  int32_t number = -1;  // section number, the key of the representative section
  float u = 0.0f;       // U-value [W/(m2K)], -1 when not a through-section
};

}  // namespace qz1
