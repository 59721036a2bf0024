#include "solver/heat_balance.h"

#include "indicators/average_transmittance.h"

namespace qz1 {

void convert_and_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  for (auto& pair : st.balance) pair[0] = pair[1] = 0.0f;

  // Dimensionless values to deg C: T = t_out + (t_in − t_out)·θ.
  for (int n = 0; n < st.nnode; ++n)
    st.tem[n] = static_cast<float>(static_cast<double>(st.t_out) +
                                   (static_cast<double>(st.t_in) - st.t_out) * static_cast<double>(st.tem[n]));

  // The surface class of a node is the first of X, Y, V, W whose boundary
  // value equals the node's; V and W share 1.0 and X and Y share 0.0, so every
  // indoor node counts as V and every outdoor node as X.
  const int order[4] = {2, 3, 0, 1};  // pairs of X, Y, V, W
  const float air[4] = {st.t_in, st.t_in2, st.t_out, st.t_out2};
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
      // q = qs·(T_air − T_node): positive into the wall.
      float q = static_cast<float>(static_cast<double>(qs[n]) *
                                   (static_cast<double>(air[cls]) - static_cast<double>(st.tem[n])));
      float& sum = st.balance[cls][q >= 0.0f ? 0 : 1];
      sum = static_cast<float>(static_cast<double>(sum) + q);
    }
  }
  for (int side = 0; side < 2; ++side)
    st.balance[4][side] = static_cast<float>(static_cast<double>(st.balance[0][side]) + st.balance[1][side] +
                                             st.balance[2][side] + st.balance[3][side]);
}

void heat_balance(ModelState& st, const Array2D<float>& ft, const Array1D<float>& qs) {
  convert_and_balance(st, ft, qs);
  derive_bridge_coefficients(st, st.balance[4][0]);
}

}  // namespace qz1
