/*
 * Creates and frees the grid-model arrays as one set guarded by model_alloc, and mirrors rows
 * between the top-down pair (ryl, rmodel) and the bottom-up pair (yl, model), which needs those
 * arrays to exist.
 */
#include "model/model_state.h"

namespace qz1 {

ModelState::ModelState() {
  for (int i = 0; i < kSymbolCount; ++i) mat_symbol[static_cast<size_t>(i)] = standard_symbol(i);
}

void release_model(ModelState& st) {
  if (!st.model_alloc) return;
  de_alloc_float_1D(st.xl, "xl");
  de_alloc_float_1D(st.yl, "yl");
  de_alloc_float_1D(st.ryl, "ryl");
  de_alloc_int_1D(st.nxl, "nxl");
  de_alloc_int_1D(st.nyl, "nyl");
  de_alloc_w_section_1D(st.sc_x, "sc_x");
  de_alloc_w_section_1D(st.sc_y, "sc_y");
  de_alloc_char_2D(st.model, st.nx, "model");
  de_alloc_char_2D(st.rmodel, st.nx, "rmodel");
  de_alloc_float_2D(st.ro, st.nx, "ro");
  st.model_alloc = false;
}

void create_model(ModelState& st, int n_inner, int m_inner) {
  // Must come before nx changes, because the release passes the old nx to the 2D de-allocators.
  release_model(st);
  st.nx = n_inner + 2;
  st.ny = m_inner + 2;
  alloc_float_1D(st.nx + 1, st.xl, "xl");
  alloc_float_1D(st.ny + 1, st.yl, "yl");
  alloc_float_1D(st.ny + 1, st.ryl, "ryl");
  alloc_int_1D(st.nx + 1, st.nxl, "nxl");
  alloc_int_1D(st.ny + 1, st.nyl, "nyl");
  alloc_w_section_1D(st.nx, st.sc_x, "sc_x");
  alloc_w_section_1D(st.ny, st.sc_y, "sc_y");
  alloc_char_2D(st.nx, st.ny, st.model, "model");
  alloc_char_2D(st.nx, st.ny, st.rmodel, "rmodel");
  alloc_float_2D(st.nx, st.ny, st.ro, "ro");
  st.model_alloc = true;
}

void grid_to_computation(ModelState& st) {
  for (int j = 0; j < st.ny; ++j) {
    // With ny = 5, row 0 goes to row 4 and row 2 stays; the extra element yl[ny] is not written.
    st.yl[st.ny - 1 - j] = st.ryl[j];
    for (int i = 0; i < st.nx; ++i) st.model[i][st.ny - 1 - j] = st.rmodel[i][j];
  }
}

void computation_to_grid(ModelState& st) {
  for (int j = 0; j < st.ny; ++j) {
    // The same mirror is its own inverse, so a round trip restores ryl[0..ny-1] and rmodel.
    st.ryl[st.ny - 1 - j] = st.yl[j];
    for (int i = 0; i < st.nx; ++i) st.rmodel[i][st.ny - 1 - j] = st.model[i][j];
  }
}

}  // namespace qz1
