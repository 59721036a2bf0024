// A string grid over a TextGrid: the grid's row 0 and column 0 are the fixed
// cells and show as header cells (the top-left one in the corner), the other
// cells are the editable data cells. Edits go straight into the TextGrid.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <map>
#include <string>
#include <unordered_map>

#include "model/main_form_state.h"

namespace qz1::ui {

class TextGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TextGridModel(TextGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Re-reads the grid after it was changed elsewhere.
  void sync();

  TextGrid& grid() { return grid_; }

 private:
  TextGrid& grid_;
  int shown_cols_ = 0;
  int shown_rows_ = 0;
};

class TextGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TextGridView(TextGrid& grid, QWidget* parent = nullptr);

  // Re-reads the grid; keeps the current cell when the size is unchanged.
  void sync();

  // Sizes in pixels of the grid's columns and rows as the grid counts them
  // (index 0 = the fixed column / row). A column's width set here, by default
  // or by the user dragging it, is its design width: the column is that wide
  // unless one of its texts (the fixed cell at its top included) needs more,
  // then it is as wide as that text plus the cell's padding. The widths follow
  // the texts at every sync and every edit.
  void set_default_sizes(int col_width, int row_height);
  void set_col_width(int col, int width);
  int design_col_width(int col) const;
  void set_row_height(int row, int height);
  int col_width(int col) const;
  int row_height(int row) const;

  // Makes (col, row) of the grid the current cell and selects it.
  void select_cell(int col, int row);
  // The current cell as the grid counts it; (-1, -1) when there is none.
  int current_col() const;
  int current_row() const;

  // Editing switch and whether the user may drag column and row sizes.
  void set_editing(bool on);
  bool editing() const { return editing_; }
  void set_user_resizable(bool on);

  TextGridModel* grid_model() const { return model_; }
  QString corner_text() const;

  // Pixels a cell needs beside its text: a fixed cell's text starts 2 pixels
  // in and keeps 1 free before its grid line; a data cell has the style's
  // text margin on both sides and its grid line.
  static constexpr int kFixedCellPadding = 4;
  int data_cell_padding() const;

 protected:
  void updateGeometries() override;
  void changeEvent(QEvent* event) override;

 private:
  // Widens (or narrows back) every column, or columns first..last of the
  // grid, to max(design width, widest text + padding).
  void fit_columns();
  void fit_columns(int first, int last);
  int content_width(int col);
  int text_advance(const std::string& text, bool fixed);
  void apply_col_width(int col, int width);

  TextGridModel* model_;
  QWidget* corner_;
  bool editing_ = true;
  int default_col_width_ = 64;
  int default_row_height_ = 18;
  // Design widths that differ from the default, by grid column.
  std::map<int, int> design_widths_;
  // Measured advances of the texts met so far, for the data cells and the
  // fixed cells (a model grid repeats a few symbols many times).
  std::unordered_map<std::string, int> data_advance_;
  std::unordered_map<std::string, int> fixed_advance_;
  bool fitting_ = false;  // the widths are being set by fit_columns
  bool syncing_ = false;
};

}  // namespace qz1::ui
