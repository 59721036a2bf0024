// Heat balance of a solved calculation: node temperatures in deg C, the heat
// gains and losses through the air-side surfaces, and the thermal-bridge
// values derived from the total gain.
#pragma once

#include "model/matrix_qz1.h"
#include "model/model_state.h"

namespace qz1 {

// heat_balance: converts st.solution.tem from dimensionless values to deg C, fills
// st.balance (pairs V, W, X, Y and the totals) from the surface conductances
// `qs` and the node boundary values `ft`, then derives k_eff, beta_l and beta
// with derive_bridge_coefficients.
void heat_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs);

// The heat-balance part alone (temperatures and balance, no coefficients).
void convert_and_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs);

}  // namespace qz1
