// Temperatures at arbitrary points of the wall, interpolated from the node
// temperatures of the last calculation.
#pragma once

#include <optional>
#include <string>

#include "model/model_state.h"

namespace qz1::cli {

struct ProbeResult {
  double x = 0;                       // metres from the model's left edge
  double y = 0;                       // metres from the model's bottom edge
  std::optional<double> temperature;  // deg C, when the point has one
  std::string reason;                 // why there is none
};

// The temperature at (x, y) metres from the model's lower-left corner,
// interpolated bilinearly inside the mesh cell that holds the point from the
// temperatures of its four corner nodes. Only conducting cells (solids and air
// layers) whose four corners all carry a node count; on a line shared by
// several cells the first such cell is taken (any of them gives the same value
// there, since the interpolation is continuous across cell edges). A point
// outside the model, in an air or edge cell, or before any calculation gets no
// temperature and a reason.
ProbeResult probe_temperature(const ModelState& st, double x, double y);

}  // namespace qz1::cli
