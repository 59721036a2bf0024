/*
 * Creates and frees the arrays sized by nx and ny, and copies rows between the two vertical
 * orders. model_alloc links creation and release: it is set after the last allocation and cleared
 * after the last free. The two copies overwrite one order from the other, so the arrays must exist
 * and the source side must be the current one.
 */
#include "model/model_state.h"

namespace qz1 {

ModelInput::ModelInput() {
  for (int i = 0; i < kSymbolCount; ++i) mat_symbol[static_cast<size_t>(i)] = standard_symbol(i);
}

void release_model(ModelState& st) {
  if (!st.model_alloc) return;
  de_alloc_float_1D(st.input.xl, "xl");
  de_alloc_float_1D(st.input.yl, "yl");
  de_alloc_float_1D(st.input.ryl, "ryl");
  de_alloc_int_1D(st.mesh.nxl, "nxl");
  de_alloc_int_1D(st.mesh.nyl, "nyl");
  de_alloc_w_section_1D(st.checked.sc_x, "sc_x");
  de_alloc_w_section_1D(st.checked.sc_y, "sc_y");
  de_alloc_char_2D(st.input.model, st.input.nx, "model");
  de_alloc_char_2D(st.input.rmodel, st.input.nx, "rmodel");
  de_alloc_float_2D(st.checked.ro, st.input.nx, "ro");
  st.model_alloc = false;
}

void create_model(ModelState& st, int n_inner, int m_inner) {
  // Must run before nx changes, because the release passes the old column count along with the 2D
  // arrays.
  release_model(st);
  st.input.nx = n_inner + 2;
  st.input.ny = m_inner + 2;
  alloc_float_1D(st.input.nx + 1, st.input.xl, "xl");
  alloc_float_1D(st.input.ny + 1, st.input.yl, "yl");
  alloc_float_1D(st.input.ny + 1, st.input.ryl, "ryl");
  alloc_int_1D(st.input.nx + 1, st.mesh.nxl, "nxl");
  alloc_int_1D(st.input.ny + 1, st.mesh.nyl, "nyl");
  alloc_w_section_1D(st.input.nx, st.checked.sc_x, "sc_x");
  alloc_w_section_1D(st.input.ny, st.checked.sc_y, "sc_y");
  alloc_char_2D(st.input.nx, st.input.ny, st.input.model, "model");
  alloc_char_2D(st.input.nx, st.input.ny, st.input.rmodel, "rmodel");
  alloc_float_2D(st.input.nx, st.input.ny, st.checked.ro, "ro");
  st.model_alloc = true;
}

void grid_to_computation(ModelState& st) {
  for (int j = 0; j < st.input.ny; ++j) {
    // With ny = 5, grid row 0 lands in row 4 and row 4 in row 0; the extra element yl[ny] is left
    // alone.
    st.input.yl[st.input.ny - 1 - j] = st.input.ryl[j];
    for (int i = 0; i < st.input.nx; ++i) st.input.model[i][st.input.ny - 1 - j] = st.input.rmodel[i][j];
  }
}

void computation_to_grid(ModelState& st) {
  for (int j = 0; j < st.input.ny; ++j) {
    st.input.ryl[st.input.ny - 1 - j] = st.input.yl[j];
    for (int i = 0; i < st.input.nx; ++i) st.input.rmodel[i][st.input.ny - 1 - j] = st.input.model[i][j];
  }
}

}  // namespace qz1
