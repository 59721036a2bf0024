#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "indicators/average_transmittance.h"
#include "indicators/results_report.h"
#include "model/errors.h"
#include "model/matrix_qz1.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/workflow.h"
#include "render/fonts.h"
#include "solver/calc_driver.h"
#include "solver/calculate.h"
#include "solver/refinement_study.h"
#include "ui/app_context.h"
#include "ui/drawing_window.h"
#include "ui/material_window.h"
#include "ui/progress_window.h"
#include "ui/psi_window.h"
#include "ui/results/results_window.h"
#include "ui/results/stale_results.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/tool_icons.h"

namespace qz1::ui {

TForm_QZ1* Form_QZ1 = nullptr;

namespace {

constexpr int kClientWidth = 655;
constexpr int kClientHeight = 681;
constexpr int kPanel1Height = 33;
constexpr int kPanel2InitialHeight = 200;
constexpr int kGridLeft = 5;
constexpr int kGridWidth = 514;
constexpr int kGrid1Top = 72;
constexpr int kGridRowPitch = 21;  // height of a dimension grid per row
constexpr int kGrid2Gap = 92;      // StringGrid2 top = StringGrid1 height + 92
constexpr int kDimCellWidth = 45;
constexpr int kDimCellHeight = 18;
constexpr int kModelCell = 15;
constexpr int kModelBorderCell = 18;
constexpr int kModelGridHeight = 347;
// The smallest heights the grids keep when a large model does not fit the
// window: a dimension grid its heading and two rows of values, the model
// grid a few rows with its scroll bar.
constexpr int kMinDimGridHeight = 3 * kGridRowPitch;
constexpr int kMinModelGridHeight = 120;

const char* const kCountsHint = "要素数は変更できません。";
const char* const kDimensionHint = "寸法は変更できません。";
const char* const kModelHint = "モデルは変更できません。";

const char* const kDebugFileMessage = "デバッグファイル「debug.out」を作成できません。ログとダンプは書き出されません。";

const char* const kModelFilter = "QZ1_Model files (*.qz1)|*.qz1";
const char* const kResultsFilter = "QZ1 output files (*.out)|*.out";

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

GridHeights fit_grid_heights(int x_grid, int y_grid, int room) {
  // Above the grids: the fields (kGrid1Top) and the gap between the grids;
  // below them the model grid in its own panel.
  const int fixed = kGrid1Top + (kGrid2Gap - kGrid1Top) + kModelGridHeight + 2;
  const int budget = room - fixed;
  if (x_grid + y_grid <= budget) return {x_grid, y_grid};
  // Each grid gets half the room, but no less than its smallest height and no
  // more than it needs; what one leaves over goes to the other.
  const int half = std::max(budget / 2, kMinDimGridHeight);
  GridHeights h{std::min(x_grid, half), std::min(y_grid, half)};
  const int left = std::max(budget - h.x_grid - h.y_grid, 0);
  if (h.x_grid < x_grid)
    h.x_grid = std::min(x_grid, h.x_grid + left);
  else if (h.y_grid < y_grid)
    h.y_grid = std::min(y_grid, h.y_grid + left);
  return h;
}

namespace {

void set_text_if_changed(QLineEdit* e, const std::string& text) {
  QString t = q(text);
  if (e->text() != t) e->setText(t);
}

QToolButton* make_tool_button(QWidget* parent, const char* name, int x, int y, ToolIcon icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(x, y, 25, 25);
  b->setIcon(tool_icon(icon));
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

QPushButton* make_button(QWidget* parent, const char* name, QRect geometry, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(geometry);
  return b;
}

}  // namespace

TForm_QZ1::TForm_QZ1(AppContext& ctx) : ctx_(ctx) {
  ctx_.creation_log.push_back("Form_QZ1");
  setObjectName("Form_QZ1");
  setWindowTitle("QZ1 ");
  setFont(ui_font(12));

  auto* central = new QWidget(this);
  central->setObjectName("client");
  setCentralWidget(central);
  central->installEventFilter(this);

  Panel1 = new QFrame(central);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel2 = new QFrame(central);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setFrameShadow(QFrame::Raised);
  Panel3 = new QFrame(central);
  Panel3->setObjectName("Panel3");
  Panel3->setFrameShape(QFrame::Panel);
  Panel3->setFrameShadow(QFrame::Raised);
  Panel2->setGeometry(0, kPanel1Height, kClientWidth, kPanel2InitialHeight);

  build_tool_bar();
  build_fields();
  build_grids();
  build_menu();

  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  lay_out_panels();

  // The debug build logs every array and dump to "debug.out" in the working
  // directory from the start; without it the program runs on with no log.
  if (debug_on && !open_debug_file()) ctx_.dialogs.message(this, kDebugFileMessage);

  // The window mirrors the document: it refreshes itself when the document
  // changes, and while a calculation runs its commands that would change the
  // model or calculate are off.
  connect(&ctx_.doc, &Document::modelChanged, this, &TForm_QZ1::refresh);
  connect(&ctx_.doc, &Document::calculationStarted, this, &TForm_QZ1::refresh);
  connect(&ctx_.doc, &Document::calculationFinished, this, &TForm_QZ1::refresh);

  // Creating the window starts with an empty model.
  handle([this] { New_model(); });
}

void TForm_QZ1::build_tool_bar() {
  SB_new = make_tool_button(Panel1, "SB_new", 8, 3, ToolIcon::New, "モデルの新規作成");
  SB_open = make_tool_button(Panel1, "SB_open", 34, 4, ToolIcon::Open, "QZ1モデルを開く");
  SB_open_dxf = make_tool_button(Panel1, "SB_open_dxf", 60, 4, ToolIcon::OpenDxf, "DXFファイルの読み込み");
  SB_save = make_tool_button(Panel1, "SB_save", 86, 4, ToolIcon::Save, "モデルの保存");
  SB_modify = make_tool_button(Panel1, "SB_modify", 118, 4, ToolIcon::Modify, "モデルの修正");
  SB_cal_AU = make_tool_button(Panel1, "SB_cal_AU", 142, 4, ToolIcon::AverageU, "平均熱貫流率の計算");
  SB_cal_tbc = make_tool_button(Panel1, "SB_cal_tbc", 166, 4, ToolIcon::BridgeCoefficient, "熱橋係数の計算");
  SB_disp = make_tool_button(Panel1, "SB_disp", 199, 4, ToolIcon::Display, "結果の表示");
  SB_help = make_tool_button(Panel1, "SB_help", 497, 4, ToolIcon::Help, "ヘルプ");
  SB_help->hide();

  connect(SB_new, &QToolButton::clicked, this, [this] { handle([this] { New_model(); }); });
  connect(SB_open, &QToolButton::clicked, this, [this] { handle([this] { Open_model(); }); });
  connect(SB_open_dxf, &QToolButton::clicked, this, [this] { handle([this] { DXF1Click(); }); });
  connect(SB_save, &QToolButton::clicked, this, [this] { handle([this] { Save_model(); }); });
  connect(SB_modify, &QToolButton::clicked, this, [this] { handle([this] { SpeedButtonClick(); }); });
  connect(SB_help, &QToolButton::clicked, this, [this] { handle([this] { SpeedButtonClick(); }); });
  for (QToolButton* b : {SB_cal_AU, SB_cal_tbc, SB_disp})
    connect(b, &QToolButton::clicked, this, [this, b] { handle([this, b] { BitBtnClick(b); }); });
}

void TForm_QZ1::build_fields() {
  auto label = [this](const char* name, int x, int y, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), Panel2);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto edit = [this](const char* name, int x, int y, std::string MainFormState::*field) {
    auto* e = new QLineEdit(Panel2);
    e->setObjectName(name);
    e->setGeometry(x, y, 53, 20);
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { ctx_.form.*field = t.toStdString(); });
    return e;
  };
  Label1 = label("Label1", 22, 22, "Ｘ方向要素数");
  Edit1 = edit("Edit1", 96, 18, &MainFormState::Edit1);
  Label2 = label("Label2", 160, 22, "Ｙ方向要素数");
  Edit2 = edit("Edit2", 234, 18, &MainFormState::Edit2);
  Label3 = label("Label3", 36, 47, "熱橋ピッチ");
  Edit3 = edit("Edit3", 96, 44, &MainFormState::Edit3);
  Label4 = label("Label4", 178, 47, "代表断面");
  Edit4 = edit("Edit4", 234, 44, &MainFormState::Edit4);
  Label5 = label("Label5", 310, 47, "モデルのタイプ");
  Edit5 = edit("Edit5", 394, 44, &MainFormState::Edit5);

  const QRect action(414, 16, 90, 21);
  BitBtn1 = make_button(Panel2, "BitBtn1", action, "モデル入力");
  BitBtn2 = make_button(Panel2, "BitBtn2", action, "モデルのチェック");
  BitBtn3 = make_button(Panel2, "BitBtn3", action, "平均熱貫流率");
  BitBtn5 = make_button(Panel2, "BitBtn5", action, "熱橋係数の計算");
  BitBtn4 = make_button(Panel2, "BitBtn4", QRect(310, 16, 90, 21), "モデルの表示");
  // The steps of the calculation by key, in their order: check, average
  // transmittance, calculation. A key presses its button where the button is
  // shown and enabled. (Shortcuts of the window's own: a button's shortcut
  // is reset whenever its text is set.)
  const std::pair<int, QPushButton*> keys[] = {{Qt::Key_F7, BitBtn2}, {Qt::Key_F8, BitBtn3}, {Qt::Key_F9, BitBtn5}};
  for (const auto& [key, button] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this, b = button] {
      if (b->isVisibleTo(this) && b->isEnabled()) b->click();
    });
  }
  BitBtn2->setToolTip("モデルのチェック (F7)");
  BitBtn3->setToolTip("平均熱貫流率 (F8)");
  BitBtn5->setToolTip("熱橋係数の計算 (F9)");
  // The captions fill the 90-pixel buttons; the style's wide padding would cut them.
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) b->setStyleSheet("padding: 0px 2px;");

  connect(BitBtn1, &QPushButton::clicked, this, [this] { handle([this] { BitBtn1Click(); }); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { handle([this] { BitBtn2Click(); }); });
  for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5})
    connect(b, &QPushButton::clicked, this, [this, b] { handle([this, b] { BitBtnClick(b); }); });
}

void TForm_QZ1::build_grids() {
  StringGrid1 = new TextGridView(ctx_.form.StringGrid1, Panel2);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid2 = new TextGridView(ctx_.form.StringGrid2, Panel2);
  StringGrid2->setObjectName("StringGrid2");
  for (TextGridView* g : {StringGrid1, StringGrid2}) {
    g->set_default_sizes(kDimCellWidth, kDimCellHeight);
    // A column widened for its value can make the grid wider than its frame:
    // the grid then takes the height of its horizontal scroll bar as well.
    connect(g->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
      if (StringGrid3) lay_out_grids(false);
    });
  }

  StringGrid3 = new TextGridView(ctx_.form.StringGrid3, Panel3);
  StringGrid3->setObjectName("StringGrid3");
  StringGrid3->setGeometry(kGridLeft, 1, kGridWidth, kModelGridHeight);
  StringGrid3->set_default_sizes(kModelCell, kModelCell);
  StringGrid3->set_user_resizable(true);
  lay_out_grids(true);
}

void TForm_QZ1::build_menu() {
  QMenu* file = menuBar()->addMenu("ファイル");
  file->setFont(font());
  auto add = [this](QMenu* menu, const char* name, const char* text) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    return a;
  };
  N2 = add(file, "N2", "新規");
  N1 = add(file, "N1", "読み込み");
  DXF1 = add(file, "DXF1", "DXFファイルの読み込み");
  Save1 = add(file, "Save1", "保存");
  file->addSeparator();
  result_disp = add(file, "result_disp", "結果の表示");
  result_save = add(file, "result_save", "結果の保存");
  result_psi = add(file, "result_psi", "ψ・結露判定");
  result_field_csv = add(file, "result_field_csv", "温度・熱流分布の保存（CSV）");
  result_field_vtk = add(file, "result_field_vtk", "温度・熱流分布の保存（VTK）");
  file->addSeparator();
  Exit1 = add(file, "Exit1", "終了");
  // The platform's usual keys for the file commands.
  N2->setShortcut(QKeySequence::New);
  N1->setShortcut(QKeySequence::Open);
  Save1->setShortcut(QKeySequence::Save);
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* window = menuBar()->addMenu("ウインドウ");
  window->setFont(font());
  set_tem = add(window, "set_tem", "温度条件");
  N9 = add(window, "N9", "物性値テーブル");

  QMenu* help = menuBar()->addMenu("ヘルプ");
  help->setFont(font());
  docs1 = add(help, "docs1", "ドキュメント");
  docs1->setShortcut(QKeySequence::HelpContents);
  about1 = add(help, "about1", "QZ1について");
  connect(docs1, &QAction::triggered, this, [this] { handle([this] { show_documentation(); }); });
  connect(about1, &QAction::triggered, this,
          [this] { handle([this] { ctx_.dialogs.message(this, about_text(ctx_.default_material_file)); }); });

  connect(N2, &QAction::triggered, this, [this] { handle([this] { New_model(); }); });
  connect(N1, &QAction::triggered, this, [this] { handle([this] { Open_model(); }); });
  connect(DXF1, &QAction::triggered, this, [this] { handle([this] { DXF1Click(); }); });
  connect(Save1, &QAction::triggered, this, [this] { handle([this] { Save_model(); }); });
  connect(result_disp, &QAction::triggered, this, [this] { handle([this] { BitBtnClick(result_disp); }); });
  connect(result_save, &QAction::triggered, this, [this] { handle([this] { result_saveClick(); }); });
  // The field of the results, as the results window's "データ出力" saves it.
  for (auto [action, vtk] : {std::pair{result_field_csv, false}, std::pair{result_field_vtk, true}})
    connect(action, &QAction::triggered, this, [this, vtk = vtk] {
      handle([vtk] {
        if (Form_output) Form_output->export_field(vtk);
      });
    });
  connect(result_psi, &QAction::triggered, this, [this] { handle([this] { show_psi_window(ctx_); }); });
  connect(Exit1, &QAction::triggered, this, [this] { handle([this] { Exit1Click(); }); });
  connect(set_tem, &QAction::triggered, this, [this] { handle([this] { Menu_Click(set_tem); }); });
  connect(N9, &QAction::triggered, this, [this] { handle([this] { Menu_Click(N9); }); });
}

void TForm_QZ1::handle(const std::function<void()>& command) {
  run_handler(ctx_, this, command);
}

// ---- refresh ----------------------------------------------------------------

void TForm_QZ1::refresh() {
  const MainFormState& f = ctx_.form;
  // While a calculation runs, nothing that changes the model or calculates
  // can be used; showing, saving and printing the results before can.
  const bool idle = !ctx_.doc.calculating();
  set_text_if_changed(Edit1, f.Edit1);
  set_text_if_changed(Edit2, f.Edit2);
  set_text_if_changed(Edit3, f.Edit3);
  set_text_if_changed(Edit4, f.Edit4);
  set_text_if_changed(Edit5, f.Edit5);
  for (QLineEdit* e : {Edit1, Edit2}) {
    e->setReadOnly(f.counts_read_only || !idle);
    e->setToolTip(f.counts_read_only ? QString::fromUtf8(kCountsHint) : QString());
  }
  for (QLineEdit* e : {Edit3, Edit4, Edit5}) e->setReadOnly(!idle);
  Label3->setVisible(f.pitch_visible);
  Edit3->setVisible(f.pitch_visible);
  Label4->setVisible(f.section_visible);
  Edit4->setVisible(f.section_visible);
  Label5->setVisible(f.model_type_visible);
  Edit5->setVisible(f.model_type_visible);

  BitBtn1->setVisible(f.BitBtn1_visible);
  BitBtn2->setVisible(f.BitBtn2_visible);
  BitBtn3->setVisible(f.BitBtn3_visible);
  BitBtn4->setVisible(f.BitBtn4_visible);
  BitBtn5->setVisible(f.BitBtn5_visible);

  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5}) b->setEnabled(idle);
  for (QToolButton* b : {SB_new, SB_open, SB_open_dxf}) b->setEnabled(idle);
  for (QAction* a : {N2, N1, DXF1}) a->setEnabled(idle);

  SB_save->setEnabled(f.SB_save_enabled);
  SB_disp->setEnabled(f.SB_disp_enabled);
  SB_modify->setEnabled(f.SB_modify_enabled && idle);
  SB_cal_AU->setEnabled(f.SB_cal_AU_enabled && idle);
  SB_cal_tbc->setEnabled(f.SB_cal_tbc_enabled && idle);
  SB_help->setVisible(false);
  // Saving needs a model; the menu item follows whether one exists.
  Save1->setEnabled(ctx_.st.model_alloc);
  result_disp->setEnabled(f.result_disp_enabled);
  result_save->setEnabled(f.result_save_enabled);
  result_psi->setEnabled(f.result_disp_enabled);
  result_field_csv->setEnabled(f.result_save_enabled);
  result_field_vtk->setEnabled(f.result_save_enabled);

  bool rebuilt = ctx_.form.StringGrid1.col_count() != grid1_cols_ || ctx_.form.StringGrid1.row_count() != grid1_rows_ ||
                 ctx_.form.StringGrid2.col_count() != grid2_cols_ || ctx_.form.StringGrid2.row_count() != grid2_rows_ ||
                 ctx_.form.StringGrid3.col_count() != grid3_cols_ || ctx_.form.StringGrid3.row_count() != grid3_rows_;
  for (TextGridView* g : {StringGrid1, StringGrid2, StringGrid3}) {
    g->sync();
    g->setVisible(f.grids_visible);
    g->set_editing(f.grids_editable && idle);
  }
  StringGrid1->setToolTip(f.grid_hints_shown ? QString::fromUtf8(kDimensionHint) : QString());
  StringGrid2->setToolTip(f.grid_hints_shown ? QString::fromUtf8(kDimensionHint) : QString());
  StringGrid3->setToolTip(f.grid_hints_shown ? QString::fromUtf8(kModelHint) : QString());
  lay_out_grids(rebuilt);
  if (rebuilt) StringGrid2->select_cell(f.grid2_col, f.grid2_row);
}

void TForm_QZ1::lay_out_grids(bool rebuilt) {
  const TextGrid& g1 = ctx_.form.StringGrid1;
  const TextGrid& g2 = ctx_.form.StringGrid2;
  const TextGrid& g3 = ctx_.form.StringGrid3;
  if (rebuilt) {
    // The border ring of the model grid: rows 1 and M + 2, columns 1 and N + 2.
    if (g3.col_count() >= 3 && g3.row_count() >= 3) {
      StringGrid3->set_col_width(1, kModelBorderCell);
      StringGrid3->set_col_width(g3.col_count() - 1, kModelBorderCell);
      StringGrid3->set_row_height(1, kModelBorderCell);
      StringGrid3->set_row_height(g3.row_count() - 1, kModelBorderCell);
    }
    grid1_cols_ = g1.col_count();
    grid1_rows_ = g1.row_count();
    grid2_cols_ = g2.col_count();
    grid2_rows_ = g2.row_count();
    grid3_cols_ = g3.col_count();
    grid3_rows_ = g3.row_count();
  }
  // A grid whose columns are wider together than its frame shows a
  // horizontal scroll bar, which takes its height from the rows: the grid
  // gets that height as well, so that its last row stays in sight.
  auto scroll_bar_room = [](TextGridView* g, int rows) {
    if (rows <= 0) return 0;
    int width = 2 * g->frameWidth();
    for (int c = 0; c < g->model()->columnCount(); ++c) width += g->columnWidth(c);
    if (g->verticalHeader()->isVisible()) width += g->verticalHeader()->width();
    return width > kGridWidth ? g->horizontalScrollBar()->sizeHint().height() : 0;
  };
  const GridHeights h = fit_grid_heights(g1.row_count() * kGridRowPitch + scroll_bar_room(StringGrid1, g1.row_count()),
                                         g2.row_count() * kGridRowPitch + scroll_bar_room(StringGrid2, g2.row_count()),
                                         centralWidget() ? centralWidget()->height() - kPanel1Height : 0);
  StringGrid1->setGeometry(kGridLeft, kGrid1Top, kGridWidth, h.x_grid);
  int top2 = h.x_grid + kGrid2Gap;
  StringGrid2->setGeometry(kGridLeft, top2, kGridWidth, h.y_grid);
  // Panel2 reaches to the bottom of the Y grid once the grids have been built.
  int panel2 = g2.row_count() > 0 ? top2 + h.y_grid : kPanel2InitialHeight;
  if (Panel2->height() != panel2) Panel2->resize(Panel2->width(), panel2);
  lay_out_panels();
}

void TForm_QZ1::lay_out_panels() {
  QWidget* c = centralWidget();
  if (!c) return;
  int w = c->width();
  Panel1->setGeometry(0, 0, w, kPanel1Height);
  Panel2->setGeometry(0, kPanel1Height, w, Panel2->height());
  int top3 = kPanel1Height + Panel2->height();
  const int panel3 = std::max(0, c->height() - top3);
  Panel3->setGeometry(0, top3, w, panel3);
  // The model grid keeps its height while the panel has room for it and
  // shrinks with a smaller panel, so that its scroll bars stay in sight.
  StringGrid3->setGeometry(kGridLeft, 1, kGridWidth,
                           std::clamp(panel3 - 2, std::min(kMinModelGridHeight, kModelGridHeight), kModelGridHeight));
}

bool TForm_QZ1::eventFilter(QObject* watched, QEvent* event) {
  // A new window height shares the room between the grids afresh.
  if (watched == centralWidget() && event->type() == QEvent::Resize && StringGrid3) lay_out_grids(false);
  return QMainWindow::eventFilter(watched, event);
}

// ---- window events -------------------------------------------------------------

void TForm_QZ1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || !Form_mat) return;
  // The material table always comes up beside the main window.
  if (!mat_window_placed_) {
    QRect frame = frameGeometry();
    Form_mat->move(frame.right() + 8, frame.top());
    mat_window_placed_ = true;
  }
  Form_mat->show();
}

void TForm_QZ1::closeEvent(QCloseEvent* event) {
  if (!may_quit()) {
    event->ignore();
    return;
  }
  event->accept();
  ctx_.exit_program(0);
}

bool TForm_QZ1::may_quit() {
  if (!ctx_.doc.calculating()) return true;
  if (ctx_.dialogs.question(this, kQuitWhileCalculatingQuestion) != Reply::Yes) return false;
  // The calculation may have ended while the question was open.
  ctx_.doc.cancel_and_wait();
  return true;
}

// ---- commands -------------------------------------------------------------------

bool TForm_QZ1::may_replace_model() {
  if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return false;
  if (!model_changed(ctx_.st, ctx_.form)) return true;
  switch (ctx_.dialogs.question(this, kSaveChangesQuestion)) {
    case Reply::Yes:
      return save_entered();
    case Reply::No:
      return true;
    case Reply::Cancel:
      break;
  }
  return false;
}

bool TForm_QZ1::save_entered() {
  FileRequest request;
  request.filter = kModelFilter;
  request.default_ext = "qz1";
  request.confirm_overwrite = true;
  std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
  // A cancelled save keeps the model, and the command that asked stops.
  if (!path) return false;
  // A model that cannot be saved throws: its message is shown and the
  // command that asked stops with the model as it is.
  std::vector<std::string> lost = save_entered_model(ctx_.st, ctx_.form, *path);
  mark_entries_saved(ctx_.st, ctx_.form);
  if (!lost.empty()) ctx_.dialogs.message(this, values_lost_as_zero_message(*path, lost));
  return true;
}

void TForm_QZ1::New_model() {
  if (!may_replace_model()) return;
  new_model(ctx_.st, ctx_.form);
  mark_entries_saved(ctx_.st, ctx_.form);
  psi_model_changed();
  // Probe points belong to the model they were put on.
  if (Form_output) Form_output->clear_probes();
  QApplication::clipboard()->clear();
}

void TForm_QZ1::Open_model() {
  if (!may_replace_model()) return;
  if (Form_output) Form_output->hide();
  FileRequest request;
  request.filter = kModelFilter;
  std::optional<std::string> path = ctx_.dialogs.open_file(this, request);
  // Cancelling keeps the model that is shown.
  if (!path) return;
  open_model_file(ctx_.st, ctx_.form, *path);
  mark_entries_saved(ctx_.st, ctx_.form);
  psi_model_changed();
  if (Form_output) Form_output->clear_probes();
}

std::string about_text() {
  return std::string("QZ1 ") + QZ1_VERSION +
         "\n壁の断面の二次元定常熱流と熱橋係数（KA、K、βl、β、ψ）の計算\n"
         "ライセンス：MIT License\nCopyright (c) 2026 The QZ1 developers";
}

std::string about_text(const std::string& material_file) {
  return about_text() + "\n\n" + material_file_note(material_file);
}

std::string material_file_note(const std::string& material_file) {
  return material_file.empty() ? std::string("既定の物性値ファイルは読み込まれていません。")
                               : "既定の物性値ファイル：" + material_file;
}

namespace {

std::function<bool(const std::string&)>& document_opener() {
  static std::function<bool(const std::string&)> opener = [](const std::string& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
  };
  return opener;
}

}  // namespace

void set_document_opener(std::function<bool(const std::string&)> opener) {
  document_opener() = opener ? std::move(opener) : [](const std::string& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
  };
}

std::string installed_documentation_folder() {
  const QString exe = QCoreApplication::applicationDirPath();
  if (exe.isEmpty()) return "";
  return QDir::cleanPath(exe + "/" + QZ1_BINDIR_TO_DATADIR + "/doc/qz1").toStdString();
}

std::vector<std::string> documentation_folders() {
  std::vector<std::string> folders;
  if (std::string installed = installed_documentation_folder(); !installed.empty()) folders.push_back(installed);
#ifdef QZ1_SOURCE_DOC_DIR
  // A developer build (QZ1_DOCS_FROM_SOURCE) also shows its source tree's.
  folders.push_back(QZ1_SOURCE_DOC_DIR);
#endif
  return folders;
}

std::string documentation_file(const std::vector<std::string>& folders) {
  for (const std::string& f : folders) {
    // The folder itself may be reached through links (/usr/local as a link,
    // say); what is opened must be a regular Markdown file inside it, however
    // README.md is reached.
    const QString folder = QFileInfo(QString::fromStdString(f)).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
    const QString target = QFileInfo(folder + "/README.md").canonicalFilePath();
    if (target.isEmpty()) continue;
    const QFileInfo info(target);
    if (!info.isFile() || info.isSymLink()) continue;
    if (!target.startsWith(folder + "/")) continue;
    if (info.suffix().compare("md", Qt::CaseInsensitive) != 0) continue;
    return target.toStdString();
  }
  return "";
}

std::string documentation_file() {
  return documentation_file(documentation_folders());
}

void TForm_QZ1::show_documentation() {
  const std::string file = documentation_file();
  if (file.empty()) {
    const std::string where = installed_documentation_folder();
    ctx_.dialogs.message(
        this, "ドキュメントを開けません。" +
                  (where.empty() ? std::string("インストール先のドキュメントが見つかりません。")
                                 : "インストール先のドキュメント「" + where + "/README.md」が見つかりません。") +
                  "\nドキュメントはソースの README.md と docs フォルダにもあります。");
    return;
  }
  if (!document_opener()(file))
    ctx_.dialogs.message(this, "ドキュメントを開けません。「" + file + "」を開くアプリケーションがありません。");
}

void TForm_QZ1::open_model_path(const std::string& path) {
  handle([this, &path] {
    if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return;
    open_model_file(ctx_.st, ctx_.form, path);
    mark_entries_saved(ctx_.st, ctx_.form);
    psi_model_changed();
    if (Form_output) Form_output->clear_probes();
  });
}

void TForm_QZ1::DXF1Click() {
  if (!Form_cal2d) return;
  if (!may_replace_model()) return;
  Form_cal2d->show();
  Form_cal2d->raise();
  const int models_before = ctx_.form.models_built;
  Form_cal2d->DXFopen();
  if (ctx_.form.models_built != models_before) {
    // The drawing replaced the model: the results shown belong to the one
    // released, as after opening a model file.
    if (Form_output) Form_output->hide();
    psi_model_changed();
    if (Form_output) Form_output->clear_probes();
  }
}

void TForm_QZ1::Save_model() {
  if (!ctx_.st.model_alloc) return;
  FileRequest request;
  request.filter = kModelFilter;
  request.default_ext = "qz1";
  request.confirm_overwrite = true;
  std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
  if (!path) return;
  // The file is written as always; values it cannot hold are pointed out.
  std::vector<std::string> lost = save_model_file(ctx_.st, *path);
  note_model_saved(ctx_.st, ctx_.form);
  if (!lost.empty()) ctx_.dialogs.message(this, values_lost_as_zero_message(*path, lost));
}

void TForm_QZ1::BitBtn1Click() {
  if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return;
  model_input(ctx_.st, ctx_.form);
}

void TForm_QZ1::BitBtn2Click() {
  if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return;
  model_check(ctx_.st, ctx_.form);
  psi_model_changed();
}

void TForm_QZ1::show_results_window() {
  if (!Form_output) return;
  Form_output->show();
  Form_output->raise();
  // The mode may have changed while the window was already open.
  Form_output->update();
}

void TForm_QZ1::BitBtnClick(QObject* sender) {
  const bool calculation = sender == BitBtn5 || sender == SB_cal_tbc;
  if ((calculation || sender == BitBtn3 || sender == SB_cal_AU) &&
      ctx_.doc.refuse_while_calculating(ctx_.dialogs, this))
    return;
  // A calculation switches the results window to the model view when its
  // outcome comes: until then the results it shows stay in sight.
  if (Form_output && !calculation) Form_output->disp_mode = 7;

  if (sender == BitBtn3 || sender == SB_cal_AU) {
    // Lengths that look typed in millimetres: go on only when the user says so.
    const std::string warning = unit_mistake_warning(ctx_.st, ctx_.form.Edit3);
    if (!warning.empty() && ctx_.dialogs.question(this, warning + "\n" + kGoOnQuestion) != Reply::Yes) return;
    average_transmittance_step(ctx_.st, ctx_.form);
    psi_model_changed();
  }

  if (sender == BitBtn4 || sender == SB_disp || sender == result_disp) show_results_window();

  if (calculation) start_calculation();

  if (sender == result_disp && Form_output) {
    Form_output->disp_mode = 6;
    show_results_window();
  }
}

// ---- the calculation -----------------------------------------------------------
//
// The thermal-bridge calculation runs off the GUI thread on values copied at
// its start: the indicator computation before it works on a copy of the model
// (`prepared`), and only the outcome, back on the GUI thread, changes the
// document: first what the indicator computation gave, then the results. A
// cancelled calculation therefore leaves the model and the results as they
// were.

struct TForm_QZ1::Outcome {
  ModelState prepared;  // the model after the indicator computation
  bool automatic = false;
  // The single calculation's result, or the refinement study with the
  // result it ended with.
  std::optional<CalcResult> result;
  std::optional<RefinementRun> run;
  std::exception_ptr error;  // what the calculation threw (a refusal)
};

void TForm_QZ1::start_calculation() {
  auto outcome = std::make_shared<Outcome>();
  outcome->prepared = working_copy(ctx_.st);
  outcome->automatic = ctx_.refine_auto;
  try {
    indicator_computation(outcome->prepared);
  } catch (...) {
    if (Form_output) Form_output->disp_mode = 7;
    throw;
  }
  if (Form_cg) Form_cg->show_for_calculation();
  // The input, read here: material texts that are no numbers and a model
  // that cannot be calculated are refused before any thread starts.
  CalcInput input;
  try {
    input = calc_input_of(outcome->prepared);
  } catch (...) {
    outcome->error = std::current_exception();
    begin_outcome(*outcome);
    // The study starts from r = 1 whatever refuses it.
    if (outcome->automatic) {
      ctx_.st.refine = 1;
      if (Form_cg) Form_cg->end_refinement_steps();
    }
    finish_calculation(*outcome);
    return;
  }
  // Error bars still running are stopped: the calculation needs the solver
  // library, which serves one thread at a time. A cancelled calculation
  // starts them again.
  const bool bars_were_running = ctx_.error_bars_running;
  ctx_.error_bar_job.cancel();

  const CoreCallbacks base = ctx_.st.cb;
  BackgroundJob::Work work;
  if (!outcome->automatic) {
    CalcSettings settings;
    settings.refine = ctx_.st.refine;
    settings.solver = ctx_.st.solver;
    work = [this, outcome, input = std::move(input), settings, base](const std::atomic<bool>& cancel,
                                                                     ProgressRelay& relay) {
      CalcSettings s = settings;
      s.cb = relay.callbacks(base);
      s.cancel = &cancel;
      try {
        outcome->result.emplace(calculate(input, s));
      } catch (const CalcCancelled&) {
        throw;
      } catch (const UserError&) {
        outcome->error = std::current_exception();
      }
      return [this, outcome] { handle([this, outcome] { delivered(*outcome); }); };
    };
  } else {
    RefinementOptions options;
    options.tolerance = ctx_.refine_tolerance;
    CalcSettings settings;
    settings.solver = ctx_.st.solver;
    work = [this, outcome, input = std::move(input), settings, options, base](const std::atomic<bool>& cancel,
                                                                              ProgressRelay& relay) {
      CalcSettings s = settings;
      s.cb = relay.callbacks(base);
      s.cancel = &cancel;
      try {
        outcome->run.emplace(
            run_refinement_study(input, s, options, [&relay](int refine, int index) { relay.step(refine, index); }));
      } catch (const CalcCancelled&) {
        throw;
      } catch (const UserError&) {
        outcome->error = std::current_exception();
      }
      return [this, outcome] { handle([this, outcome] { delivered(*outcome); }); };
    };
  }

  ProgressRelay::Sinks sinks;
  sinks.log = [this](const std::string& line) {
    if (ctx_.st.cb.log) ctx_.st.cb.log(line);
  };
  sinks.progress = [this](int position) {
    if (ctx_.st.cb.progress) ctx_.st.cb.progress(position);
  };
  sinks.step = [](int refine, int) {
    if (Form_cg) Form_cg->show_refinement_step(refine);
  };
  sinks.message = [this](const std::string& text) { ctx_.st.cb.show(text); };
  ctx_.doc.start_calculation(
      std::move(work), std::move(sinks),
      [this, outcome](std::exception_ptr e) {
        // Anything but a refusal (memory, for instance): its text is shown,
        // after the document has taken what the calculation got to.
        handle([this, outcome, e] {
          outcome->error = e;
          delivered(*outcome);
        });
      },
      [this, automatic = outcome->automatic, bars_were_running] {
        if (Form_cg) {
          Form_cg->append_log(kCancelledLogLine);
          if (automatic) Form_cg->end_refinement_steps();
        }
        if (bars_were_running) start_error_bars();
      });
}

void TForm_QZ1::begin_outcome(const Outcome& o) {
  if (Form_output) Form_output->disp_mode = 7;
  // What the indicator computation gave: the section values and the material
  // values of the material window's texts.
  ctx_.st.checked = o.prepared.checked;
  for (size_t i = 0; i < ctx_.st.input.mat_table.size(); ++i) {
    ctx_.st.input.mat_table[i].name = o.prepared.input.mat_table[i].name;
    ctx_.st.input.mat_table[i].value = o.prepared.input.mat_table[i].value;
  }
  // The status and the error bars of the results shown so far go with them.
  ctx_.has_study = false;
  ctx_.last_study = RefinementStudy{};
  ctx_.error_bar_job.cancel();
  ctx_.error_bars = MeshConverged{};
  ctx_.error_bars_running = false;
  ctx_.doc.set_calculation_status({});
}

void TForm_QZ1::delivered(Outcome& o) {
  begin_outcome(o);
  if (!o.automatic) {
    if (o.result) {
      std::exception_ptr refusal = o.result->refusal;
      install_result(ctx_.st, std::move(*o.result));
      o.result.reset();
      if (refusal && !o.error) o.error = refusal;
    }
  } else {
    // The document takes the factor the study ended at and its result; the
    // study is kept unless its first step was refused.
    ctx_.st.refine = 1;
    if (o.run) {
      ctx_.st.refine = o.run->result.refine;
      std::exception_ptr refusal = o.run->result.refusal;
      install_result(ctx_.st, std::move(o.run->result));
      if (refusal && !o.error) o.error = refusal;
      if (!o.error) {
        ctx_.last_study = std::move(o.run->study);
        ctx_.has_study = true;
      }
      o.run.reset();
    }
    if (Form_cg) Form_cg->end_refinement_steps();
  }
  finish_calculation(o);
}

void TForm_QZ1::finish_calculation(Outcome& o) {
  // The results are stamped with their inputs (or forgotten), and the windows
  // that show them hear of them.
  stamp_results(ctx_);
  ctx_.doc.notify_results_changed();
  if (o.error) std::rethrow_exception(o.error);
  if (!ctx_.st.solution.converged) {
    ctx_.has_study = false;
    // A calculation that did not converge leaves no results worth showing
    // or saving; its log in the progress window says so.
    ctx_.form.result_disp_enabled = false;
    ctx_.form.result_save_enabled = false;
    if (!ctx_.st.solution.failure_reason.empty())
      throw UserError("計算結果が検証を通らなかったため、結果を表示できません。\n" + ctx_.st.solution.failure_reason);
    throw UserError("計算が収束しなかったため、結果を表示できません。");
  }
  start_error_bars();
  show_calculation_status();
  if (Form_output) {
    Form_output->disp_mode = 6;
    show_results_window();
    Form_output->copyModelFigureToClipboard(320, 240, 0x000000);
  }
  ctx_.form.result_disp_enabled = true;
  ctx_.form.result_save_enabled = true;
}

void TForm_QZ1::show_calculation_status() {
  if (!ctx_.st.solution.converged) return;
  std::string text =
      calculation_status_text(ctx_.st, ctx_.has_study ? &ctx_.last_study : nullptr, ctx_.refine_tolerance);
  const std::string bars =
      error_bar_status_text(ErrorBarStatus{ctx_.error_bars_running, ctx_.error_bars_step, &ctx_.error_bars});
  if (!bars.empty()) text += "\n" + bars;
  ctx_.doc.set_calculation_status(text);
}

void TForm_QZ1::start_error_bars() {
  if (!ctx_.error_bars_enabled || !ctx_.st.solution.converged) return;
  ErrorBarOptions options;
  options.budget_nodes = ctx_.error_bars_budget;
  ctx_.error_bars_running = true;
  ctx_.error_bars_step = 0;
  ctx_.error_bar_job.start(
      ctx_.st, options,
      [this](const MeshConverged& m) {
        ctx_.error_bars = m;
        ctx_.error_bars_running = false;
        show_calculation_status();
        ctx_.doc.notify_error_bars_changed();
      },
      [this](int r) {
        ctx_.error_bars_step = r;
        show_calculation_status();
      });
}

void TForm_QZ1::result_saveClick() {
  if (!ctx_.st.calc_alloc) return;
  // Results that no longer match their model are saved only on はい.
  if (!confirm_results_use(ctx_, this, ResultsUse::Save)) return;
  FileRequest request;
  request.filter = kResultsFilter;
  request.default_ext = "out";
  request.confirm_overwrite = true;
  std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
  if (!path) return;
  save_results_report(ctx_.st, *path);
}

void TForm_QZ1::SpeedButtonClick() {
  if (!ctx_.st.model_alloc) return;
  if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return;
  modify_model(ctx_.form);
}

void TForm_QZ1::Menu_Click(QObject* sender) {
  if (sender == set_tem && Form_set_tem) {
    Form_set_tem->show();
    Form_set_tem->raise();
  }
  // The material table command brings the material window up.
  if (sender == N9 && Form_mat) {
    Form_mat->show();
    Form_mat->raise();
  }
}

void TForm_QZ1::Exit1Click() {
  if (!may_quit()) return;
  ctx_.exit_program(0);
}

}  // namespace qz1::ui
