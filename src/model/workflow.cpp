#include "model/workflow.h"

#include "model/errors.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace {

// The X or Y dimension grid: ten values a row, with the row labels 00+, 10+...
void build_dimension_grid(TextGrid& g, int count, const char* title) {
  if (count > 10) g.resize(11, (count - 1) / 10 + 2);
  else g.resize(count + 1, 2);
  g.cell(0, 0) = title;
  for (int c = 1; c < g.col_count(); ++c) g.cell(c, 0) = std::to_string(c);
  for (int r = 1; r < g.row_count(); ++r) g.cell(0, r) = std::to_string(r - 1) + "0+";
}

}  // namespace

std::string count_range_message() {
  return "要素数は1～" + std::to_string(kMaxInnerCount) + "の範囲で入力してください。";
}

void grid_construction(ModelState& st, MainFormState& form, int n_inner, int m_inner) {
  build_dimension_grid(form.StringGrid1, n_inner, "X方向寸法");
  build_dimension_grid(form.StringGrid2, m_inner, "Y方向寸法");
  form.grid2_col = 1;
  form.grid2_row = 1;

  TextGrid& g = form.StringGrid3;
  g.resize(n_inner + 3, m_inner + 3);
  g.cell(1, 0) = "境";
  g.cell(n_inner + 2, 0) = "境";
  g.cell(0, 1) = "境";
  g.cell(0, m_inner + 2) = "境";
  for (int c = 0; c < n_inner; ++c) g.cell(c + 2, 0) = std::to_string(c + 1);
  for (int r = 0; r < m_inner; ++r) g.cell(0, r + 2) = std::to_string(r + 1);
  form.grids_visible = true;

  create_model(st, n_inner, m_inner);

  form.BitBtn1_visible = false;
  form.BitBtn2_visible = true;
}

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
  if (n == 0 || m == 0) return false;
  if (n < 0 || n > kMaxInnerCount) throw UserError(count_range_message(), Focus{"Edit1"});
  if (m < 0 || m > kMaxInnerCount) throw UserError(count_range_message(), Focus{"Edit2"});
  grid_construction(st, form, n, m);
  form.counts_read_only = true;
  return true;
}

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

}  // namespace qz1
