// The calculation driver: mesh, assembly, ICCG, heat balance and the log.
#pragma once

#include "model/model_state.h"

namespace qz1 {

// runQZ2D: releases the previous calculation's kept arrays, builds the mesh,
// assembles and solves, converts to deg C, fills balance and derives k_eff,
// beta_l, beta. Log lines go to st.cb.log, progress to st.cb.progress.
// All 36 material value texts are parsed before anything of the previous
// calculation is released (ConversionError leaves it intact). A model the
// subdivision cannot divide is refused with UserError, previous results
// intact. Sets st.converged and st.iterations.
void runQZ2D(ModelState& st);

}  // namespace qz1
