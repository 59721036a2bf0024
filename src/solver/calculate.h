// The calculation as one call on values: the model as entered and checked
// goes in, the mesh, the solution and the heat balance of that mesh come out.
// The desktop program, the batch command, the studies, the benchmarks and the
// fuzz targets all calculate through it; runQZ2D (calc_driver.h) is the thin
// wrapper that takes its input from a ModelState and puts the result back.
#pragma once

#include <atomic>
#include <exception>

#include "model/model_state.h"

namespace qz1 {

// What a calculation is computed from. model.mat_table holds the material
// values as numbers (the texts of the material window are read before).
struct CalcInput {
  ModelInput model;
  CheckedModel checked;
};

struct CalcSettings {
  int refine = 1;  // mesh refinement factor
  SolverChoice solver = SolverChoice::Auto;
  // On the ICCG road of a mesh of kAutoCrossoverNodes or more, the correction
  // and error-estimate solves use hypre unless this is false.
  bool library_corrections = true;
  // Log lines, warnings, solver progress, the clock of the log and the
  // memory the calculation may take.
  CoreCallbacks cb;
  // Set from another thread to stop the calculation at the solver's next
  // iteration: calculate() then throws CalcCancelled.
  const std::atomic<bool>* cancel = nullptr;
};

// Thrown by calculate() when its cancel flag was set.
struct CalcCancelled : std::exception {
  const char* what() const noexcept override { return "calculation cancelled"; }
};

struct CalcResult {
  CalcInput input;  // what the result was computed from
  int refine = 1;
  SolverChoice solver = SolverChoice::Auto;
  CalcMesh mesh;
  Solution solution;
  Indicators indicators;
  // Which indicators the calculation gave: the balance after a verified
  // solve; K unless the coefficients could not be derived (refusal); βl and
  // β also need KA ≠ 0. A figure not given keeps, in the document, the value
  // of the calculation before.
  bool balance_given = false;
  bool k_eff_given = false;
  bool beta_given = false;
  // The UserError after a completed calculation (for instance equal air
  // temperatures: the coefficients cannot be derived), or null.
  std::exception_ptr refusal;
};

// Calculates the model. Refuses with UserError, before anything is
// calculated, a model without arrays, an inner width or height of 0 or less,
// a material cell in the border ring, a negative material value, a model the
// subdivision cannot divide within its 100 pieces, and a mesh too large for
// the node numbering or for the memory. A solve that does not converge, or
// whose result fails its verification, is a result with
// solution.converged == false (tem: the last iterate, dimensionless).
CalcResult calculate(const CalcInput& input, const CalcSettings& settings);

// The input of a calculation of st: its model and check, with the material
// values of the material window's texts (ConversionError, UserError).
CalcInput calc_input_of(const ModelState& st);

// Puts a result into the document: its mesh and solution, the material values
// it used and the indicators it gave (CalcResult's *_given); marks the
// document calculated. Does not throw the result's refusal.
void install_result(ModelState& st, CalcResult&& result);

// A document that holds a result and the model it was computed from, for the
// indicators that read a ModelState (ψ, fRsi, the fields). Its material window
// texts are those of `texts_from` (names and symbols as the user sees them).
ModelState document_of(CalcResult&& result, const ModelState& texts_from);

}  // namespace qz1
