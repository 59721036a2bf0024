// The model check: turns the texts of the three input grids into a validated
// model, analyses its sections, classifies the wall, measures the wall parts,
// gives every cell its conductivity value and computes the section U-values.
#pragma once

#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// The whole check, steps 1..13 (the last one updates the main-window state).
// A step that fails throws UserError (message and focus) or ConversionError,
// leaving the state reached so far.
void model_check(ModelState& st, MainFormState& form);

// Section analysis of both lists (sc_x, sc_y) from `model`.
void analyse_sections(ModelState& st);

// Wall type from the column sections, with the section numbers; returns and
// stores wall_type.
int determine_wall_type(ModelState& st);

// Drawing data (grid_x, grid_y, line_table, line_count) of the checked model.
void make_drawing_data(ModelState& st);

// Section values: store_mat_table, wall-part lengths, conductivity values,
// section U-values (run again by the indicator step). Faulty values that would
// divide by zero throw UserError before anything of the step is changed.
void section_values(ModelState& st);

void wall_part_lengths(ModelState& st);
void conductivity_values(ModelState& st);
void section_u_values(ModelState& st);

}  // namespace qz1
