/*
 * Drives the main window's model from empty fields to grids, back to editing, and into a file, by
 * changing two plain records, ModelState and MainFormState. The steps communicate through the
 * form's flags: grids_editable, for example, also tells note_model_saved whether the model state
 * holds what the grids show. Unsaved changes are found by comparing snapshots: model_entries
 * collects the present texts, form.saved_entries keeps those last recorded, and model_changed
 * compares the two. Saving an edited model works on copies of both records, so a failing check
 * leaves the window's own state alone.
 */
#include "model/workflow.h"

#include "model/errors.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace {

// The X or Y dimension grid: ten values a row, with the row labels 00+, 10+...
void build_dimension_grid(TextGrid& g, int count, const char* title) {
  // Column 0 and row 0 are headers. With more than ten values the grid is 11 columns wide and gets
  // one row for each ten begun: 25 values give 24 / 10 + 2 = 4 rows, the header and three data
  // rows. Up to ten values fit one data row that is only as wide as the count.
  if (count > 10)
    g.resize(11, (count - 1) / 10 + 2);
  else
    g.resize(count + 1, 2);
  g.cell(0, 0) = title;
  for (int c = 1; c < g.col_count(); ++c) g.cell(c, 0) = std::to_string(c);
  // The label is the tens part of the position, so a value's number is row label plus column
  // label: column 3 of row "10+" is value 13.
  for (int r = 1; r < g.row_count(); ++r) g.cell(0, r) = std::to_string(r - 1) + "0+";
}

// Whether a data cell (below the header row, right of the header column)
// holds text.
bool has_data(const TextGrid& g) {
  // Both loops start at 1 because the headers are filled when the grids are built and would make
  // an empty grid look used. The border cells of StringGrid3 lie inside this area and count as
  // data.
  for (int r = 1; r < g.row_count(); ++r)
    for (int c = 1; c < g.col_count(); ++c)
      if (!g.cell(c, r).empty()) return true;
  return false;
}

// Whether a field's text is the number the model state holds.
bool holds_float(const std::string& text, float value) {
  // The text is converted to 32 bits before the comparison, so "0.1" equals a stored float 0.1
  // although neither is exactly one tenth. A text that does not convert counts as different from
  // the state instead of raising an error.
  try {
    return str_to_float32(trim(text)) == value;
  } catch (const ConversionError&) {
    return false;
  }
}

// The integer counterpart of holds_float, with the same treatment of texts that do not convert.
bool holds_int(const std::string& text, int value) {
  try {
    return str_to_int(trim(text)) == value;
  } catch (const ConversionError&) {
    return false;
  }
}

constexpr const char* kCannotSaveMessage = "モデルを保存できません。";

}  // namespace

std::string count_range_message() {
  return "要素数は1～" + std::to_string(kMaxInnerCount) + "の範囲で入力してください。";
}

// Sizes and labels the grids first, then creates the arrays behind them, so both come from the
// same two counts. The counts are taken as given; model_input checks their range before it calls
// this.
void grid_construction(ModelState& st, MainFormState& form, int n_inner, int m_inner) {
  build_dimension_grid(form.StringGrid1, n_inner, "X方向寸法");
  build_dimension_grid(form.StringGrid2, m_inner, "Y方向寸法");
  form.grid2_col = 1;
  form.grid2_row = 1;

  TextGrid& g = form.StringGrid3;
  // Three more than the inner count: the header and a border cell on either side. For n_inner = 3
  // the columns are 0..5, with the header at 0, the borders at 1 and 5, and the inner columns 2..4
  // labelled 1..3.
  g.resize(n_inner + 3, m_inner + 3);
  g.cell(1, 0) = "境";
  g.cell(n_inner + 2, 0) = "境";
  g.cell(0, 1) = "境";
  g.cell(0, m_inner + 2) = "境";
  for (int c = 0; c < n_inner; ++c) g.cell(c + 2, 0) = std::to_string(c + 1);
  for (int r = 0; r < m_inner; ++r) g.cell(0, r + 2) = std::to_string(r + 1);
  form.grids_visible = true;

  create_model(st, n_inner, m_inner);
  ++form.models_built;

  form.BitBtn1_visible = false;
  form.BitBtn2_visible = true;
}

// Leaves form.saved_entries as it was, so mark_entries_saved has to follow; otherwise later
// comparisons would run against the entries of the model just dropped.
void new_model(ModelState& st, MainFormState& form) {
  form.grids_visible = false;
  form.BitBtn1_visible = true;
  form.BitBtn2_visible = false;
  form.BitBtn3_visible = false;
  form.BitBtn4_visible = false;
  form.BitBtn5_visible = false;

  form.Edit1.clear();
  form.Edit2.clear();
  form.Edit3.clear();
  form.Edit4.clear();
  form.Edit5 = "1";
  form.pitch_visible = false;
  form.section_visible = false;
  form.model_type_visible = false;

  release_model(st);
  // A new model has no file until it is saved.
  st.model_file_name.clear();

  form.result_disp_enabled = false;
  form.result_save_enabled = false;
  // No model exists now: nothing can be saved, shown or computed.
  form.SB_save_enabled = false;
  form.SB_disp_enabled = false;
  form.SB_modify_enabled = false;
  form.SB_cal_AU_enabled = false;
  form.SB_cal_tbc_enabled = false;

  form.counts_read_only = false;
  form.grids_editable = true;
  form.grid_hints_shown = false;
}

bool model_input(ModelState& st, MainFormState& form) {
  if (form.Edit1.empty() || form.Edit2.empty()) return false;
  int n = str_to_int(trim(form.Edit1));
  int m = str_to_int(trim(form.Edit2));
  // Tested before the range checks, so a 0 in one field ends the step quietly even when the other
  // count is out of range: 0 and -5 return false without a message.
  if (n == 0 || m == 0) return false;
  if (n < 0 || n > kMaxInnerCount) throw UserError(count_range_message(), Focus{"Edit1"});
  if (m < 0 || m > kMaxInnerCount) throw UserError(count_range_message(), Focus{"Edit2"});
  grid_construction(st, form, n, m);
  form.counts_read_only = true;
  return true;
}

// Changes form flags only: the model arrays, the grid texts and the read-only state of the counts
// stay, so the grids keep the size they were built with.
void modify_model(MainFormState& form) {
  form.BitBtn2_visible = true;
  form.BitBtn3_visible = false;
  form.BitBtn5_visible = false;
  form.SB_save_enabled = false;
  form.SB_disp_enabled = false;
  // The sections of the last check no longer describe the grids being edited:
  // the indicator steps wait for the next successful check.
  form.SB_cal_AU_enabled = false;
  form.SB_cal_tbc_enabled = false;
  form.grids_editable = true;
  form.grid_hints_shown = false;
}

void start_unchecked_model(MainFormState& form) {
  form.BitBtn1_visible = false;
  form.BitBtn2_visible = true;
  form.BitBtn3_visible = false;
  form.BitBtn5_visible = false;
  form.counts_read_only = true;
  form.grids_editable = true;
  form.grid_hints_shown = false;
  form.SB_save_enabled = false;
  form.SB_disp_enabled = false;
  form.SB_cal_AU_enabled = false;
  form.SB_cal_tbc_enabled = false;
  form.result_disp_enabled = false;
  form.result_save_enabled = false;
}

// ---- changed and saved models ----

ModelEntries model_entries(const ModelState& st, const MainFormState& form) {
  // Edit1 and Edit2 are not part of the snapshot. A field added to the saved model has to be added
  // here as well, or a change to it goes unnoticed.
  ModelEntries e;
  e.Edit3 = form.Edit3;
  e.Edit4 = form.Edit4;
  e.Edit5 = form.Edit5;
  e.StringGrid1 = form.StringGrid1;
  e.StringGrid2 = form.StringGrid2;
  e.StringGrid3 = form.StringGrid3;
  // Three strings for each symbol k, at 3k, 3k + 1 and 3k + 2: symbol, name and value. The fixed
  // order lets two lists be compared element by element.
  e.materials.reserve(3 * kSymbolCount);
  for (int k = 0; k < kSymbolCount; ++k) {
    const MaterialRowText& row = st.mat_rows[static_cast<size_t>(k)];
    e.materials.push_back(std::string(1, st.input.mat_symbol[static_cast<size_t>(k)]));
    e.materials.push_back(row.name);
    e.materials.push_back(row.value);
  }
  return e;
}

void mark_entries_saved(const ModelState& st, MainFormState& form) {
  form.saved_entries = model_entries(st, form);
}

void note_model_saved(const ModelState& st, MainFormState& form) {
  const ModelEntries now = model_entries(st, form);
  ModelEntries& saved = form.saved_entries;
  saved.materials = now.materials;
  // While the grids are open for editing, their texts may differ from the state that was written.
  // The old snapshot then stays, and model_changed goes on reporting the edits.
  if (!form.grids_editable) {
    saved.StringGrid1 = now.StringGrid1;
    saved.StringGrid2 = now.StringGrid2;
    saved.StringGrid3 = now.StringGrid3;
  }
  // If the state holds 0.5 and the field now reads 0.6, the file got 0.5, so the snapshot keeps
  // its earlier text. A spelling such as "0.50" equals the stored value and is recorded as typed.
  if (holds_float(now.Edit3, st.input.pitch)) saved.Edit3 = now.Edit3;
  if (holds_int(now.Edit4, st.input.rep_section)) saved.Edit4 = now.Edit4;
  if (holds_int(now.Edit5, st.input.model_type)) saved.Edit5 = now.Edit5;
}

bool model_changed(const ModelState& st, const MainFormState& form) {
  // Without model arrays there is nothing to lose, whatever texts the fields or hidden grids still
  // hold.
  if (!st.model_alloc) return false;
  if (!has_data(form.StringGrid1) && !has_data(form.StringGrid2) && !has_data(form.StringGrid3)) return false;
  return model_entries(st, form) != form.saved_entries;
}

std::vector<std::string> save_entered_model(const ModelState& st, const MainFormState& form, const std::string& path) {
  if (!st.model_alloc) throw UserError("保存するモデルがありません。");
  // The entered model in a state of its own, with the materials, the file
  // name and the indicator values of the one shown.
  ModelState entered;
  entered.cb = st.cb;
  entered.input.mat_table = st.input.mat_table;
  entered.input.mat_symbol = st.input.mat_symbol;
  entered.mat_rows = st.mat_rows;
  entered.input.pitch = st.input.pitch;
  entered.input.rep_section = st.input.rep_section;
  entered.input.model_type = st.input.model_type;
  entered.model_file_name = st.model_file_name;
  // nx and ny include the border, while create_model takes the inner counts, hence the 2 taken off
  // each.
  create_model(entered, st.input.nx - 2, st.input.ny - 2);
  // model_check takes a form it can change, so it gets a copy, and the flags and texts of the
  // window stay untouched.
  MainFormState grids = form;
  try {
    // The check runs before the fields are converted, so a fault in the grids is reported ahead of
    // one in a field.
    model_check(entered, grids);
    if (!trim(form.Edit3).empty()) entered.input.pitch = str_to_float32(trim(form.Edit3), "熱橋ピッチ");
    if (!trim(form.Edit4).empty()) entered.input.rep_section = str_to_int(trim(form.Edit4), "代表断面");
    if (!trim(form.Edit5).empty()) entered.input.model_type = str_to_int(trim(form.Edit5), "モデルのタイプ");
  } catch (const UserError& e) {
    // The reason is put below the general message, and the focus is passed on so that the window
    // can still go to the faulty place.
    throw UserError(std::string(kCannotSaveMessage) + "\n" + e.what(), e.focus());
  } catch (const ConversionError& e) {
    // A ConversionError carries a field name but no focus, so the name is mapped to its control
    // here. The names must match those given to the conversions above; an unmatched one leaves the
    // default focus.
    Focus focus;
    if (e.field() == "熱橋ピッチ") focus.control = "Edit3";
    if (e.field() == "代表断面") focus.control = "Edit4";
    if (e.field() == "モデルのタイプ") focus.control = "Edit5";
    throw UserError(std::string(kCannotSaveMessage) + "\n" + e.what(), focus);
  }
  // Stands outside the try block, so an error from writing the file reaches the caller without the
  // prefix added above.
  return save_model_file(entered, path);
}

}  // namespace qz1
