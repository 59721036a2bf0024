// Heat balance of a solved calculation: node temperatures in deg C, the heat
// gains and losses through the air-side surfaces, and the thermal-bridge
// values derived from the total gain.
#pragma once

#include "model/matrix_qz1.h"
#include "model/model_state.h"

namespace qz1 {

inline constexpr const char* kEqualTemperaturesMessage =
    "室内温度と外気温度が同じため熱橋係数を計算できません。温度条件を確認してください。";

// heat_balance: converts st.solution.tem from dimensionless values to deg C, fills
// st.balance (pairs V, W, X, Y and the totals) from the surface conductances
// `qs` and the node boundary values `ft`, then derives k_eff, beta_l and beta
// with derive_bridge_coefficients.
void heat_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs);

// The heat-balance part alone (temperatures and balance, no coefficients).
void convert_and_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs);

// k_eff, beta_l and beta from the total heat gain G [W] (called by the
// calculation driver after a successful solve), in 64 bits (k_eff64, beta_l64,
// beta64) and rounded to the floats. Equal indoor and outdoor temperatures,
// or a pitch of 0, throw UserError and change nothing.
void derive_bridge_coefficients(ModelState& st, double total_gain);

}  // namespace qz1
