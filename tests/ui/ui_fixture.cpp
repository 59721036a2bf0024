/*
 * Drives the real windows as a user would, with key presses, mouse clicks and cell edits sent
 * through Qt, while file dialogs are answered from the script. Clicks and menu actions return once
 * the calculation has ended, so the next step sees its result. The wall helpers are stages:
 * calculating runs averaging, which runs checking, which runs entering. Helpers that use ASSERT
 * leave only themselves on failure, so a caller has to pass the failure on with
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "ui/ui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "materials/material_file.h"
#include "support/fixtures.h"
#include "ui/main_window.h"
#include "ui/text_grid_view.h"

namespace qz1::ui::test {

// Lets gtest print the whole view in a failure message, so that the differing field can be read
// off.
std::ostream& operator<<(std::ostream& os, const MainWindowView& v) {
  os << "{action [" << v.action_buttons << "], fields pitch " << v.pitch_field << " section " << v.section_field
     << " type " << v.model_type_field << ", SB_save " << v.SB_save << " SB_disp " << v.SB_disp << " SB_modify "
     << v.SB_modify << " SB_cal_AU " << v.SB_cal_AU << " SB_cal_tbc " << v.SB_cal_tbc << ", grids shown "
     << v.grids_shown << " editable " << v.grids_editable << ", result menu " << v.result_menu << ", counts read-only "
     << v.counts_read_only << "}";
  return os;
}

// Visibility is taken relative to the window, so the result is the same whether or not the window
// itself is on screen.
MainWindowView read_main_window(const TForm_QZ1& w) {
  MainWindowView v;
  auto shown = [&w](const QWidget* c) { return c->isVisibleTo(&w); };
  // Joins the names of the shown buttons with single spaces, in the fixed order of the list; with
  // no button shown the text is empty.
  std::string buttons;
  for (const QPushButton* b : {w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5})
    if (shown(b)) buttons += (buttons.empty() ? "" : " ") + b->objectName().toStdString();
  v.action_buttons = buttons;
  // A field counts only together with its label; if just one of the two is shown, the flag is
  // false.
  v.pitch_field = shown(w.Edit3) && shown(w.Label3);
  v.section_field = shown(w.Edit4) && shown(w.Label4);
  v.model_type_field = shown(w.Edit5) && shown(w.Label5);
  v.SB_save = w.SB_save->isEnabled();
  v.SB_disp = w.SB_disp->isEnabled();
  v.SB_modify = w.SB_modify->isEnabled();
  v.SB_cal_AU = w.SB_cal_AU->isEnabled();
  v.SB_cal_tbc = w.SB_cal_tbc->isEnabled();
  // True only when all three grids agree, so a mixed state reads the same as none.
  v.grids_shown = shown(w.StringGrid1) && shown(w.StringGrid2) && shown(w.StringGrid3);
  v.grids_editable = w.StringGrid1->editing() && w.StringGrid2->editing() && w.StringGrid3->editing();
  v.result_menu = w.result_disp->isEnabled() && w.result_save->isEnabled();
  v.counts_read_only = w.Edit1->isReadOnly() && w.Edit2->isReadOnly();
  return v;
}

// Fills a throwaway model and saves it with the program's own writer, so no material file has to
// be kept beside the tests.
void write_test_material_file(const std::string& path) {
  ModelState tmp;
  qz1::test::set_test_materials(tmp);
  write_material_file(tmp, path);
}

void UiTest::SetUp() {
  ctx = std::make_unique<AppContext>(dialogs);
  // Records the exit code instead of ending the process that runs the tests.
  ctx->exit_program = [this](int code) { exit_codes.push_back(code); };
  // The error bars run on a thread of their own after every calculation and
  // change the status line when they come back: only the tests of them turn
  // them on, so that every other test sees one settled window.
  ctx->error_bars_enabled = false;
  const std::string material = dir.file("material.mdf");
  write_test_material_file(material);
  // The generated file is the only candidate, so the result does not depend on material files
  // installed on the machine.
  ctx->material_candidates = {material};
  // A fixture that clears this flag can change the state first and then call create_windows()
  // itself; that matters for values the windows read when they are built.
  if (create_windows_in_setup_) create_windows();
}

void UiTest::create_windows() {
  windows = std::make_unique<WindowSet>(*ctx);
  windows->show_main_window();
}

void UiTest::TearDown() {
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(dialogs.script_faults().empty()) << dialogs.script_faults().front();
  EXPECT_EQ(dialogs.unused_answers(), 0u) << "scripted dialog answers were never asked for";
  // The windows were built on the context, so they have to go before it.
  windows.reset();
  ctx.reset();
}

TForm_QZ1& UiTest::main_window() {
  return *Form_QZ1;
}

namespace {

// Types text into a widget: ASCII as key presses, anything else the way an
// input method commits it.
void type_text(QWidget* target, const QString& text) {
  // ASCII is collected and sent in one go. The flush before each other character keeps the order:
  // "a温b" becomes key a, a commit of 温, then key b.
  QString ascii;
  auto flush = [&] {
    if (!ascii.isEmpty()) QTest::keyClicks(target, ascii);
    ascii.clear();
  };
  for (QChar ch : text) {
    if (ch.unicode() < 0x80) {
      ascii += ch;
      continue;
    }
    flush();
    QInputMethodEvent commit;
    commit.setCommitString(QString(ch));
    QApplication::sendEvent(target, &commit);
  }
  // Sends the ASCII left at the end of the text, which no later character would flush.
  flush();
}

}  // namespace

// Clears the field by keyboard, as a user would, so an empty text leaves it empty. Returns false
// when the field does not end up with exactly the given text, for example because it rejected a
// character.
bool UiTest::type(QLineEdit* field, const std::string& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  type_text(field, QString::fromStdString(text));
  return field->text() == QString::fromStdString(text);
}

// Input sent to a disabled button has no effect, so without these checks a test would carry on as
// if it had been pressed.
void UiTest::click(QAbstractButton* button) {
  ASSERT_TRUE(button->isVisibleTo(button->window())) << button->objectName().toStdString() << " is hidden";
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
  QTest::mouseClick(button, Qt::LeftButton);
  wait_until_idle();
}

void UiTest::trigger(QAction* action) {
  ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString() << " is disabled";
  action->trigger();
  wait_until_idle();
}

// qWaitFor keeps processing events while it polls, so the calculation can report its end. The
// limit is 600000 ms, ten minutes.
void UiTest::wait_until_idle() {
  ASSERT_TRUE(QTest::qWaitFor([this] { return !ctx->doc.calculating(); }, 600000)) << "the calculation did not end";
}

// Column 0 and row 0 are the headings, so the first data cell is (1, 1). Returns false if the cell
// cannot be selected or no editor opens.
bool UiTest::set_cell(TextGridView* grid, int col, int row, const std::string& text) {
  grid->select_cell(col, row);
  if (grid->current_col() != col || grid->current_row() != row) return false;
  QTest::keyClick(grid, Qt::Key_F2);
  // The grid's own open editor: not a field of another window that kept the
  // focus (the window may not be the active one), nor the editor of an
  // earlier edit that waits for its deletion hidden in the viewport.
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  if (!editor) return false;
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  type_text(editor, QString::fromStdString(text));
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text to the grid through a queued call.
  QApplication::processEvents();
  // Says only that the text was sent; whether the grid kept it has to be read back with cell().
  return true;
}

// Uses the same numbering as set_cell, one more than the model's: column 2, row 1 reads model row
// 0, column 1.
std::string UiTest::cell(TextGridView* grid, int col, int row) const {
  if (col == 0 && row == 0) return grid->corner_text().toStdString();
  if (row == 0) return grid->model()->headerData(col - 1, Qt::Horizontal).toString().toStdString();
  if (col == 0) return grid->model()->headerData(row - 1, Qt::Vertical).toString().toStdString();
  return grid->model()->index(row - 1, col - 1).data().toString().toStdString();
}

void UiTest::enter_plain_wall() {
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit1, "2"));
  ASSERT_TRUE(type(w.Edit2, "1"));
  click(w.BitBtn1);
  ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "0.5"));
  ASSERT_TRUE(set_cell(w.StringGrid1, 2, 1, "0.5"));
  ASSERT_TRUE(set_cell(w.StringGrid2, 1, 1, "0.2"));
  // The pattern covers the 2 by 1 cells entered above plus a border of one on every side: 2 + 2 =
  // 4 columns and 1 + 2 = 3 rows.
  const char* rows[] = {"ZXXZ", "Z11Z", "ZVVZ"};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(set_cell(w.StringGrid3, i + 1, j + 1, std::string(1, rows[j][i])));
}

void UiTest::check_plain_wall() {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  click(main_window().BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{});
}

void UiTest::average_plain_wall() {
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit3, "2"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  click(w.BitBtn3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
}

void UiTest::calculate_example(const std::string& file) {
  calculate_file(std::string(QZ1_EXAMPLES_DIR) + "/" + file);
}

void UiTest::calculate_file(const std::string& path) {
  TForm_QZ1& w = main_window();
  // Has to be queued before the menu action, which asks for the file while it runs.
  dialogs.answer_open(path);
  trigger(w.N1);
  click(w.BitBtn2);
  click(w.BitBtn3);
  click(w.BitBtn5);
  // Messages pile up, so this one check covers the loading and all three buttons.
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(st().solution.converged);
}

// Does not look at convergence, unlike calculate_file; a test that relies on it has to assert it.
void UiTest::calculate_plain_wall() {
  ASSERT_NO_FATAL_FAILURE(average_plain_wall());
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace qz1::ui::test
