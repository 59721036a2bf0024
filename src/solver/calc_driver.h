// The calculation driver: mesh, assembly, ICCG, heat balance and the log.
#pragma once

#include <atomic>

#include "model/model_state.h"

namespace qz1 {

// runQZ2D: releases the previous calculation's kept arrays, builds the mesh,
// assembles and solves, converts to deg C, fills balance and derives k_eff,
// beta_l, beta. Log lines go to st.cb.log, progress to st.cb.progress.
// Before anything of the previous calculation is released, the driver parses
// all 36 material value texts (ConversionError) and refuses with UserError a
// model without arrays, an inner width or height of 0 or less, a material cell
// in the border ring, and a model the subdivision cannot divide within its
// 100 pieces; in each case the previous results stay intact.
// Sets st.solution.converged and st.solution.iterations. When the coefficients cannot be
// derived (equal indoor and outdoor temperatures) the calculation still ends
// and logs, then the UserError is thrown.
//
// The solver is st.solver's choice (solver_for); st.solution.solver_used tells which
// one ran. On the ICCG road of a mesh of kAutoCrossoverNodes or more, the
// correction and error-estimate solves after the solve use hypre, unless
// `options` says otherwise.
struct CalcOptions {
  bool library_corrections = true;
  // Set from another thread to stop the calculation (CalcCancelled); the
  // document then keeps the results it had.
  const std::atomic<bool>* cancel = nullptr;
};
void runQZ2D(ModelState& st, const CalcOptions& options = {});

}  // namespace qz1
