// What the main window holds in its controls, as plain data: the texts of the
// element-count and indicator fields, the three input grids, and which
// controls are visible or enabled (the workflow state). The widgets mirror
// this data and write every edit back to it, so the whole workflow runs and is
// tested without a window.
#pragma once

#include <string>
#include <vector>

namespace qz1 {

// The cell texts of a string grid, addressed (column, row) as the grid counts
// them (fixed header column 0 and row 0 included).
class TextGrid {
 public:
  int col_count() const { return cols_; }
  int row_count() const { return rows_; }
  // Sets the size; every cell becomes empty.
  void resize(int cols, int rows);
  std::string& cell(int col, int row) { return cells_[index(col, row)]; }
  const std::string& cell(int col, int row) const { return cells_[index(col, row)]; }
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
  bool operator==(const TextGrid&) const = default;

 private:
  size_t index(int col, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  }
  int cols_ = 0;
  int rows_ = 0;
  std::vector<std::string> cells_;
};

// What the user has entered for one model, as a model file keeps it: the
// pitch, section and type fields, the texts of the three input grids and the
// symbol, name and value of every material row. The counts are the grids'
// sizes. Colours, checks and results are no entries.
struct ModelEntries {
  std::string Edit3;
  std::string Edit4;
  std::string Edit5;
  TextGrid StringGrid1;
  TextGrid StringGrid2;
  TextGrid StringGrid3;
  std::vector<std::string> materials;  // symbol, name and value text of rows 0..35 in turn

  bool operator==(const ModelEntries&) const = default;
};

struct MainFormState {
  // Field texts.
  std::string Edit1;  // number of elements in X
  std::string Edit2;  // number of elements in Y
  std::string Edit3;  // thermal-bridge pitch
  std::string Edit4;  // representative section
  std::string Edit5;  // model type

  // The three input grids: X dimensions, Y dimensions, model symbols.
  TextGrid StringGrid1;
  TextGrid StringGrid2;
  TextGrid StringGrid3;

  // Workflow state: visibility of the action buttons and fields.
  bool BitBtn1_visible = true;      // モデル入力
  bool BitBtn2_visible = false;     // モデルのチェック
  bool BitBtn3_visible = false;     // 平均熱貫流率
  bool BitBtn4_visible = false;     // モデルの表示
  bool BitBtn5_visible = false;     // 熱橋係数の計算
  bool pitch_visible = false;       // Label3, Edit3
  bool section_visible = false;     // Label4, Edit4
  bool model_type_visible = false;  // Label5, Edit5
  bool grids_visible = false;

  // Enabled tool buttons and menu items.
  bool SB_save_enabled = false;
  bool SB_disp_enabled = false;
  bool SB_modify_enabled = false;
  bool SB_cal_AU_enabled = false;
  bool SB_cal_tbc_enabled = false;
  bool result_disp_enabled = false;
  bool result_save_enabled = false;

  // Editing state.
  bool counts_read_only = false;  // Edit1, Edit2 with the hint "要素数は変更できません。"
  bool grids_editable = true;     // editing switch of the three grids
  bool grid_hints_shown = false;  // "寸法は変更できません。" / "モデルは変更できません。"

  // Current cell of the Y-dimension grid after construction.
  int grid2_col = 1;
  int grid2_row = 1;

  // Counts the models whose grids were built (model input, a model file, a
  // drawing), so that a window can tell that the model it shows was replaced.
  int models_built = 0;

  // The entries as the last New model, model file or save left them: a model
  // whose entries differ is changed and not saved.
  ModelEntries saved_entries;
};

}  // namespace qz1
