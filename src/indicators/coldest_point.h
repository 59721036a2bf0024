// The coldest point of the indoor surface in the batch command's coordinates.
#pragma once

#include <optional>

#include "model/model_state.h"

namespace qz1 {

// The coldest node of the indoor surface, in the command's coordinates.
struct ColdestPoint {
  double x = 0;            // metres from the model's left edge
  double y = 0;            // metres from the model's bottom edge
  double temperature = 0;  // deg C
  // Temperature factor fRsi = (θmin − θout) / (θin − θout).
  double f_rsi = 0;
};

// The coldest node of the indoor surface (coldest_surface_point: every face
// between the indoor air and the wall), with its position measured from the
// model's lower-left corner and its temperature factor
// fRsi = (θmin − θout) / (θin − θout). None when there is no such face, the
// calculation did not converge or the temperatures are equal.
std::optional<ColdestPoint> find_coldest_point(const ModelState& st);

}  // namespace qz1
