// Average transmittance: reads pitch, model type and representative section,
// checks them, and computes KA and the 1 m reference; and the derivation of
// K, βl and β from a total heat gain.
#pragma once

#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// The average-transmittance step of the main window (BitBtn3 / SB_cal_AU):
// reads Edit3, Edit5, Edit4, checks them (UserError with focus), runs the
// indicator computation and updates the workflow state.
void average_transmittance_step(ModelState& st, MainFormState& form);

// The indicator computation with pitch, model_type and rep_section as they
// stand: section values, then wall_len, rest_len, rest_1m, ka, ua_1m, u_rep.
void indicator_computation(ModelState& st);

// k_eff, beta_l and beta from the total heat gain G [W] (called by the
// calculation driver after a successful solve).
void derive_bridge_coefficients(ModelState& st, float total_gain);

}  // namespace qz1
