// How the batch command names what an error points at. The windows put the
// focus on a field or select a grid cell; the command says it in words.
#pragma once

#include <string>

#include "model/errors.h"

namespace qz1::cli {

// The focus target in words, in terms of the model file and the command's
// options ("" when nothing is focused).
std::string describe_focus(const Focus& focus);

}  // namespace qz1::cli
