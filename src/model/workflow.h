// The main window's workflow operations on plain data: grid construction,
// New model, model input and Modify.
#pragma once

#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// Builds the three input grids for N columns and M rows (without the border)
// and creates the model arrays (nx = N + 2, ny = M + 2). Hides the model-input
// button and shows the model-check button.
void grid_construction(ModelState& st, MainFormState& form, int n_inner, int m_inner);

// New model: hides the grids, shows the model-input button, empties the
// fields (Edit5 = "1"), releases the model arrays, disables the results menu
// items and makes the count fields editable. Tool buttons that need a model
// are disabled too, because no model exists afterwards. The clipboard is the
// window's business.
void new_model(ModelState& st, MainFormState& form);

// Model input: converts Edit1 and Edit2 (conversion errors propagate) and
// builds the grids. Empty texts or a count of 0 do nothing; a negative count
// or one above kMaxInnerCount is refused with a UserError focused on its
// field. Returns true when the grids were built.
bool model_input(ModelState& st, MainFormState& form);

// Modify: shows the model-check button, hides the two indicator buttons,
// disables save, display and the two indicator tool buttons (they come back
// with the next successful check), and switches grid editing on.
void modify_model(MainFormState& form);

// The message for a count outside 1..kMaxInnerCount.
std::string count_range_message();

}  // namespace qz1
