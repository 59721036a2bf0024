// The coldest point of the indoor surface in the batch command's coordinates.
#pragma once

#include <optional>

#include "cli/batch_run.h"
#include "model/model_state.h"

namespace qz1::cli {

// The coldest node of the indoor surface (coldest_surface_point: every face
// between the indoor air and the wall), with its position measured from the
// model's lower-left corner and its temperature factor
// fRsi = (θmin − θout) / (θin − θout). None when there is no such face, the
// calculation did not converge or the temperatures are equal.
std::optional<ColdestPoint> find_coldest_point(const ModelState& st);

}  // namespace qz1::cli
