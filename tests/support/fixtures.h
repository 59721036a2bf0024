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

// The model check, the average transmittance (pitch as typed, representative
// section 1, model type 1) and the calculation, as the main window runs them.
void check_and_calculate(ModelState& st, MainFormState& form, const char* pitch);

// The 1-D solution of a layered wall of the test table (build_layered_wall):
// its U-value with the surface resistances of V and X, and its temperature
// at height y above the indoor face between the air temperatures t_in and
// t_out.
double layered_wall_u(const std::vector<double>& thickness, const std::vector<char>& symbols);
double layered_wall_temperature(const std::vector<double>& thickness, const std::vector<char>& symbols, double t_in,
                                double t_out, double y);

// A T-junction: a wall of material 1 (left, 1.5 m) and 3 (right, 1.5 m),
// 0.2 m thick, indoor air V below and outdoor air X above, with an inner wall
// of material 2, 0.2 m wide, attached from below and cut by the bottom edge.
// Columns 1.0, 0.5 | 0.2 | 0.5, 1.0 m; rows (top down) 0.2 and 0.5 m.
//   ZXXXXXZ
//   Z11133Z
//   ZVV2VVZ
//   ZVVZVVZ
void build_t_junction(ModelState& st, MainFormState& form);

// A corner: wall B of material 1 (0.2 m thick) along the top, cut by the right
// edge, meets wall A of material 3 (0.2 m thick) along the left, cut by the
// bottom edge; outdoor air X outside, indoor air V inside. Columns 0.3, 0.2,
// 0.5, 0.5 m; rows (top down) 0.2, 0.5, 0.5 m.
//   ZXXXXZ
//   XX111Z
//   XX3VVZ
//   XX3VVZ
//   ZXZVVZ
void build_corner(ModelState& st, MainFormState& form);

// A corner whose floor slab (material 1, 0.15 m) runs through the vertical
// wall into a balcony in the outdoor air. Columns 0.6, 0.2, 0.5, 0.5 m; rows
// (top down) 0.2, 0.4, 0.15, 0.5 m.
//   ZXXXXZ
//   XX111Z
//   XX3VVZ
//   X1111Z
//   XX3VVZ
//   ZXZVVZ
void build_balcony_corner(ModelState& st, MainFormState& form);

}  // namespace qz1::test
