// The results report (.out): model pattern, mesh, materials used, heat
// balance and node temperatures. Shift-JIS, CR LF.
#pragma once

#include <string>

#include "model/model_state.h"

namespace qz1 {

// The report's bytes for the last calculation. Value texts of the listed
// materials are parsed first (ConversionError) before anything is produced.
std::string results_report_bytes(const ModelState& st);

// Writes the report atomically (FileError on failure).
void save_results_report(const ModelState& st, const std::string& path);

}  // namespace qz1
