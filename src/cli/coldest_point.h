// The coldest point of the indoor surface in the batch command's coordinates.
#pragma once

#include <optional>

#include "cli/batch_run.h"
#include "model/model_state.h"

namespace qz1::cli {

// The node that findMinSurfaceTemperature picks, with its position measured
// from the model's lower-left corner and its temperature factor
// fRsi = (θmin − θout) / (θin − θout). None when the search finds no node (a
// wall type without a search) or the temperatures are equal.
std::optional<ColdestPoint> find_coldest_point(const ModelState& st);

}  // namespace qz1::cli
