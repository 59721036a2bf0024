// Small generators of models and material tables for the tests.
#pragma once

#include <string>
#include <vector>

#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1::test {

// Fills the 36 material rows (names and value texts) with a fixed table:
// solids 1..26 with the conductivities below, R..U with the air-layer
// resistances 0.09, 0.18, 0.09, 0.18, V and W 0.11, X and Y 0.04, Z 0.
// Row k of `solid_lambda` (k = 1..26) gives the conductivity of symbol k.
void set_test_materials(ModelState& st);

// The conductivity the test table gives symbol index k (1..26).
float test_lambda(int k);

// Builds a model through the main window's grid construction and fills the
// grid texts: `widths` are the inner column widths (left to right), `heights`
// the inner row heights (top to bottom, grid order), and `rows` the symbol
// rows of the whole model, border ring included, top row first (each string
// has widths.size() + 2 characters). Dimensions are written with "%g".
void build_model(ModelState& st, MainFormState& form, const std::vector<double>& widths,
                 const std::vector<double>& heights, const std::vector<std::string>& rows);

// A plain wall: layers given by thickness (m) and symbol, from the indoor
// side (bottom, V) to the outdoor side (top, X); `columns` inner columns of
// width `col_width`; left and right border Z.
void build_layered_wall(ModelState& st, MainFormState& form, const std::vector<double>& thickness,
                        const std::vector<char>& symbols, int columns = 2, double col_width = 0.5);

}  // namespace qz1::test
