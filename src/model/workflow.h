// The main window's workflow operations on plain data: grid construction,
// New model, model input and Modify, the reset after a model has been
// replaced, and what tells a changed model from a saved one.
#pragma once

#include <string>
#include <vector>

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

// The main window after its grids have been filled with a model that has not
// been checked yet (a drawing was read): the model-check step. The model-input,
// average-transmittance and thermal-bridge buttons are hidden and the
// model-check button shown; the counts are read-only; the grids are open for
// editing without their hints; the indicator tool buttons and the results
// commands wait for the next check and calculation, and save and display for
// the model to be converted and checked. The model-display button and the
// fields keep their state, as opening a model file keeps them.
void start_unchecked_model(MainFormState& form);

// ---- changed and saved models ----

// The question before New model, opening a model file or reading a drawing
// replaces a changed model.
inline constexpr const char* kSaveChangesQuestion = "モデルが変更されています。保存しますか？";

// The entries of the model shown now: fields, grids and material rows.
ModelEntries model_entries(const ModelState& st, const MainFormState& form);

// Records the entries as saved: after New model, after opening a model file,
// and after save_entered_model.
void mark_entries_saved(const ModelState& st, MainFormState& form);

// Records what the Save command wrote from the model state: the material rows
// always (the file takes them as they stand); the grids only when a check has
// locked them, so that the state holds them; each of the pitch, section and
// type fields only when its text is the value the state holds. Entries the
// file did not get stay changed.
void note_model_saved(const ModelState& st, MainFormState& form);

// Whether replacing the model loses entries that were not saved: a model
// exists, a data cell of its grids holds text (a model just built with empty
// grids holds nothing to lose), and its entries differ from the saved ones.
bool model_changed(const ModelState& st, const MainFormState& form);

// Saves the model as it is entered, for the question before it is replaced:
// the grids are checked into a model state of their own (the model shown and
// its workflow stay as they are), the pitch, section and type fields that
// hold text go in as their numbers (an empty one keeps the state's value),
// and the model file is written from it. A check or a field that fails
// throws UserError naming why the model cannot be saved (focused on the
// faulty cell or field) before anything is written. Returns the values the
// file writes as zero, as save_model_file does.
std::vector<std::string> save_entered_model(const ModelState& st, const MainFormState& form, const std::string& path);

}  // namespace qz1
