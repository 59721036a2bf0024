// The results of a batch run as text for people and as JSON for programs.
#pragma once

#include <string>

#include "cli/batch_run.h"
#include "cli/options.h"

namespace qz1::cli {

// Wall type in words: plain wall (with the side of the indoor air), T-junction,
// corner, or not computable.
std::string wall_type_words(int wall_type);

// The human-readable results: section U-values, wall type, pitch and wall
// length, KA, temperatures, β, βl, K, the coldest surface point, the probes,
// the heat balance, the field files written and the calculation log. Indicator lines use the texts and
// digit patterns of the results window.
std::string text_results(const BatchRun& run, const BatchOptions& options);

// Every result as one JSON document. Values that the run did not produce (a
// calculation that did not converge, β that is not defined, a probe without a
// temperature) are null.
std::string json_results(const BatchRun& run, const BatchOptions& options);

}  // namespace qz1::cli
