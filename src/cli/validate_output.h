// qz1-batch --validate: the validation cases run and their table printed as
// text or JSON.
#pragma once

#include <string>
#include <vector>

#include "indicators/validation.h"

namespace qz1::cli {

struct ValidationReport {
  std::vector<CaseResult> cases;
  double seconds = 0;  // wall-clock time of all cases
  bool passed() const;
  // The figures judged, and those that failed.
  int figure_count() const;
  int failed_count() const;
};

// Runs every case of validation_cases().
ValidationReport run_validation(const ValidationOptions& options = {});

// The table for people: for each case its geometry, its steps and why they
// stopped, then a row for each figure (reference, r = 1, converged ±
// uncertainty, deviation, tolerance, verdict); a closing line with the count
// of figures outside their tolerances.
std::string validation_text(const ValidationReport& report);

// The same as one JSON document (pretty-printed).
std::string validation_json(const ValidationReport& report);

// kExitOk when every figure passed, kExitFailure otherwise.
int validation_exit_status(const ValidationReport& report);

}  // namespace qz1::cli
