// The main window: element counts, the three input grids, the pitch,
// representative-section and model-type fields, the action buttons, the tool
// bar and the menu. Its widgets mirror the main-window data of the shared
// context: every edit is written back at once, and after every command the
// widgets are refreshed from the data.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qz1 {
struct ModelState;
}

namespace qz1::ui {

struct AppContext;
class TextGridView;

// The heights of the X and Y dimension grids in a client area `room` pixels
// high below the tool bar: the heights they need (a row pitch per row) when
// the grids and the model grid all fit, else shares of the room that leave
// the model grid in sight, each grid keeping at least its heading and two
// rows; a grid that is cut scrolls.
struct GridHeights {
  int x_grid;
  int y_grid;
};
GridHeights fit_grid_heights(int x_grid, int y_grid, int room);

class TForm_QZ1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm_QZ1(AppContext& ctx);

  // Re-reads every control's text, visibility and enabled state from the data.
  void refresh();

  // ---- commands ----
  void New_model();
  void Open_model();
  // Opens the model file at `path` without asking (the file named on the
  // command line at start-up); a file that cannot be read gets the usual
  // message and leaves the model as it was.
  void open_model_path(const std::string& path);
  // ヘルプ > ドキュメント: the documentation's start page in the desktop's
  // viewer, or a message when there is none.
  void show_documentation();
  void DXF1Click();
  void Save_model();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtnClick(QObject* sender);
  void result_saveClick();
  void SpeedButtonClick();
  void Menu_Click(QObject* sender);
  void Exit1Click();

  // ---- controls ----
  QFrame* Panel1;
  QFrame* Panel2;
  QFrame* Panel3;
  QToolButton* SB_new;
  QToolButton* SB_open;
  QToolButton* SB_open_dxf;
  QToolButton* SB_save;
  QToolButton* SB_modify;
  QToolButton* SB_cal_AU;
  QToolButton* SB_cal_tbc;
  QToolButton* SB_disp;
  QToolButton* SB_help;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QPushButton* BitBtn4;
  QPushButton* BitBtn5;
  TextGridView* StringGrid1 = nullptr;
  TextGridView* StringGrid2 = nullptr;
  TextGridView* StringGrid3 = nullptr;

  // ---- menu ----
  QAction* N2;           // 新規
  QAction* N1;           // 読み込み
  QAction* DXF1;         // DXFファイルの読み込み
  QAction* Save1;        // 保存
  QAction* result_disp;  // 結果の表示
  QAction* result_save;  // 結果の保存
  // 温度・熱流分布の保存（CSV）/（VTK）: the field of the results.
  QAction* result_field_csv;
  QAction* result_field_vtk;
  QAction* result_psi;  // ψ・結露判定
  QAction* Exit1;       // 終了
  QAction* set_tem;     // 温度条件
  QAction* N9;          // 物性値テーブル
  QAction* docs1;       // ヘルプ > ドキュメント
  QAction* about1;      // ヘルプ > QZ1について

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_tool_bar();
  void build_fields();
  void build_grids();
  void build_menu();
  // Runs a command at the handler boundary.
  void handle(const std::function<void()>& command);
  // Before New model, Open and reading a drawing replace the model: a changed
  // model is not given up without a question. はい saves it first (a save
  // that is cancelled or fails keeps the model), いいえ gives it up, キャンセル
  // keeps it. True when the command may go on.
  bool may_replace_model();
  // Saves the model as entered (save dialog, then save_entered_model); false
  // when the dialog was cancelled.
  bool save_entered();
  // Places the grids and fits Panel2 after the grids changed size.
  void lay_out_grids(bool rebuilt);
  // Panel1 on top, Panel2 below it, Panel3 filling the rest.
  void lay_out_panels();
  void show_results_window();
  // ---- the thermal-bridge calculation (BitBtn5, SB_cal_tbc, F9) ----
  struct Outcome;
  // Runs the indicator computation on a copy of the model, shows the
  // progress window and starts the calculation off the GUI thread: the
  // single calculation, or in the automatic refinement mode a refinement
  // study whose steps the progress window names.
  void start_calculation();
  // On the GUI thread, with what the calculation gave: the document takes
  // the indicator computation's values and forgets the status and the error
  // bars of the results before (begin_outcome), then the results, then
  // finish_calculation shows them, or the message of why there are none.
  void begin_outcome(const Outcome& o);
  void delivered(Outcome& o);
  void finish_calculation(Outcome& o);
  // The results window's status line: the calculation's criteria and the
  // error bars as far as they are known (through the document).
  void show_calculation_status();
  // Starts the error bars of the calculation just made (AppContext).
  void start_error_bars();
  // Before the program ends: true when no calculation runs, or when the user
  // answers はい to kQuitWhileCalculatingQuestion (the calculation is then
  // stopped and its thread joined).
  bool may_quit();

  AppContext& ctx_;
  bool mat_window_placed_ = false;
  int grid1_cols_ = -1, grid1_rows_ = -1, grid2_cols_ = -1, grid2_rows_ = -1, grid3_cols_ = -1, grid3_rows_ = -1;
};

extern TForm_QZ1* Form_QZ1;

// ヘルプ > QZ1について: name, version, what it computes, licence.
std::string about_text();
// The same with the default material file read at start (material_file_note).
std::string about_text(const std::string& material_file);
// "既定の物性値ファイル：<path>", or that none was read.
std::string material_file_note(const std::string& material_file);
// The installed documentation folder, <bindir>/<QZ1_BINDIR_TO_DATADIR>/doc/qz1
// of the running program ("" when its folder is unknown).
std::string installed_documentation_folder();
// Where ヘルプ > ドキュメント looks: the installed folder, and in a developer
// build (QZ1_DOCS_FROM_SOURCE) the source tree after it.
std::vector<std::string> documentation_folders();
// The documentation's start page: README.md of the first of `folders` where
// it is a regular .md file whose real path (links resolved) stays inside
// that folder; empty when there is none. A link planted as README.md that
// leads out of the folder, or to another kind of file, is not taken.
std::string documentation_file(const std::vector<std::string>& folders);
std::string documentation_file();
// What hands the documentation to the desktop's viewer (QDesktopServices by
// default); tests put their own in to see what would be opened. An empty
// function puts the default back.
void set_document_opener(std::function<bool(const std::string&)> opener);

}  // namespace qz1::ui
