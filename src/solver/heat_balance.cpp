#include "solver/heat_balance.h"

#include <cmath>

#include "model/errors.h"
#include "model/pitch.h"

namespace qz1 {

void convert_and_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  for (auto& pair : st.indicators.balance) pair[0] = pair[1] = 0.0f;
  for (auto& pair : st.indicators.balance64) pair[0] = pair[1] = 0.0;

  // The flows are taken from the 64-bit solution when the driver made one,
  // otherwise from the float node values as they stand.
  const bool wide = st.solution.theta.size() == static_cast<size_t>(st.mesh.nnode);
  auto theta = [&](int n) {
    return wide ? st.solution.theta[static_cast<size_t>(n)] : static_cast<double>(st.solution.tem[n]);
  };
  const double dt = static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out);

  // The surface class of a node is the first of X, Y, V, W whose boundary
  // value equals the node's; V and W share 1.0 and X and Y share 0.0, so every
  // indoor node counts as V and every outdoor node as X.
  const int order[4] = {2, 3, 0, 1};  // pairs of X, Y, V, W
  for (int l = 0; l < st.mesh.cny; ++l) {
    for (int k = 0; k < st.mesh.cnx; ++k) {
      int n = st.mesh.ml[k][l];
      if (n < 0) continue;
      float f = ft[k][l];
      int cls = -1;
      for (int c : order) {
        if (f == st.mesh.bnd_value[c]) {
          cls = c;
          break;
        }
      }
      if (cls < 0) continue;  // no air cell around the node
      // q = qs·(T_air − T) = qs·ΔT·(θ_air − θ), positive into the wall: the
      // difference of the dimensionless values loses no digits to the size
      // of the temperatures.
      const double q = static_cast<double>(qs[n]) * dt * (static_cast<double>(st.mesh.bnd_value[cls]) - theta(n));
      st.indicators.balance64[cls][q >= 0.0 ? 0 : 1] += q;
    }
  }
  for (int side = 0; side < 2; ++side)
    st.indicators.balance64[4][side] = st.indicators.balance64[0][side] + st.indicators.balance64[1][side] +
                                       st.indicators.balance64[2][side] + st.indicators.balance64[3][side];
  for (int c = 0; c < 5; ++c)
    for (int side = 0; side < 2; ++side)
      st.indicators.balance[c][side] = static_cast<float>(st.indicators.balance64[c][side]);

  // Dimensionless values to deg C: T = t_out + (t_in − t_out)·θ.
  for (int n = 0; n < st.mesh.nnode; ++n)
    st.solution.tem[n] =
        static_cast<float>(static_cast<double>(st.input.t_out) + dt * static_cast<double>(st.solution.tem[n]));
}

void derive_bridge_coefficients(ModelState& st, double total_gain) {
  // ΔT as a magnitude: the total gain is the heat that enters the wall, from
  // whichever side is warmer, so a colder indoor side (summer conditions) gives
  // the same positive conductances as a warmer one. The difference of the two
  // stored temperatures is the one the solution was scaled with, so G / ΔT is
  // the conductance of the solution whatever the temperatures' size.
  const double dt = std::fabs(static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out));  // |ΔT|
  if (dt == 0.0) throw UserError(kEqualTemperaturesMessage);
  check_pitch(st.input.pitch);
  const double n = st.input.model_type;
  const double conductance = total_gain / dt * n;  // G / ΔT · N
  // K = (G / ΔT · N + U_rep · rest_len) / pitch
  st.indicators.k_eff64 = (conductance + static_cast<double>(st.checked.u_rep) * st.checked.rest_len) / st.input.pitch;
  st.indicators.k_eff = static_cast<float>(st.indicators.k_eff64);
  if (st.checked.ka == 0.0f) return;  // βl and β keep their values
  st.indicators.beta_l64 = st.indicators.k_eff64 / st.checked.ka;
  st.indicators.beta_l = static_cast<float>(st.indicators.beta_l64);
  // β = (G / ΔT · N + U_rep · rest_1m) / UA_1m, -1 when the model is longer than 1 m
  st.indicators.beta64 =
      st.checked.ua_1m != 0.0f
          ? (conductance + static_cast<double>(st.checked.u_rep) * st.checked.rest_1m) / st.checked.ua_1m
          : -1.0;
  st.indicators.beta = static_cast<float>(st.indicators.beta64);
}

void heat_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  convert_and_balance(st, ft, qs);
  derive_bridge_coefficients(st, st.indicators.balance64[4][0]);
}

}  // namespace qz1
