#include "solver/heat_balance.h"

#include "indicators/average_transmittance.h"

namespace qz1 {

void convert_and_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  for (auto& pair : st.balance) pair[0] = pair[1] = 0.0f;
  for (auto& pair : st.balance64) pair[0] = pair[1] = 0.0;

  // The flows are taken from the 64-bit solution when the driver made one,
  // otherwise from the float node values as they stand.
  const bool wide = st.theta.size() == static_cast<size_t>(st.nnode);
  auto theta = [&](int n) { return wide ? st.theta[static_cast<size_t>(n)] : static_cast<double>(st.tem[n]); };
  const double dt = static_cast<double>(st.t_in) - static_cast<double>(st.t_out);

  // The surface class of a node is the first of X, Y, V, W whose boundary
  // value equals the node's; V and W share 1.0 and X and Y share 0.0, so every
  // indoor node counts as V and every outdoor node as X.
  const int order[4] = {2, 3, 0, 1};  // pairs of X, Y, V, W
  for (int l = 0; l < st.cny; ++l) {
    for (int k = 0; k < st.cnx; ++k) {
      int n = st.ml[k][l];
      if (n < 0) continue;
      float f = ft[k][l];
      int cls = -1;
      for (int c : order) {
        if (f == st.bnd_value[c]) {
          cls = c;
          break;
        }
      }
      if (cls < 0) continue;  // no air cell around the node
      // q = qs·(T_air − T) = qs·ΔT·(θ_air − θ), positive into the wall: the
      // difference of the dimensionless values loses no digits to the size
      // of the temperatures.
      const double q = static_cast<double>(qs[n]) * dt * (static_cast<double>(st.bnd_value[cls]) - theta(n));
      st.balance64[cls][q >= 0.0 ? 0 : 1] += q;
    }
  }
  for (int side = 0; side < 2; ++side)
    st.balance64[4][side] = st.balance64[0][side] + st.balance64[1][side] + st.balance64[2][side] + st.balance64[3][side];
  for (int c = 0; c < 5; ++c)
    for (int side = 0; side < 2; ++side) st.balance[c][side] = static_cast<float>(st.balance64[c][side]);

  // Dimensionless values to deg C: T = t_out + (t_in − t_out)·θ.
  for (int n = 0; n < st.nnode; ++n)
    st.tem[n] = static_cast<float>(static_cast<double>(st.t_out) + dt * static_cast<double>(st.tem[n]));
}

void heat_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  convert_and_balance(st, ft, qs);
  derive_bridge_coefficients(st, st.balance64[4][0]);
}

}  // namespace qz1
