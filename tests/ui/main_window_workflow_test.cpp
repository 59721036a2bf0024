// The main window's workflow driven through its widgets: after every step the
// visible and enabled controls must match the workflow table.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/progress_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Each view builder copies an earlier view and changes only the controls that differ: start,
// input, checked, and from checked both modified and averaged, then calculated. A control changed
// here therefore reaches every later view unless a builder sets it again. Fields left alone keep
// the defaults of MainWindowView.
MainWindowView start_view() {
  MainWindowView v;
  v.action_buttons = "BitBtn1";
  v.grids_editable = true;
  return v;
}

// The counts turn read-only here because the three grids have just been sized from them; a later
// change of a count would no longer fit the grids.
MainWindowView input_view() {
  MainWindowView v = start_view();
  v.action_buttons = "BitBtn2";
  v.grids_shown = true;
  v.counts_read_only = true;
  return v;
}

// SB_cal_tbc stays off although SB_cal_AU is on: the coefficient needs the average step first, so
// only averaged_view turns it on. Editing is off so that the model calculated is the one that was
// checked.
MainWindowView checked_view() {
  MainWindowView v = input_view();
  v.action_buttons = "BitBtn3 BitBtn4";
  v.pitch_field = v.section_field = v.model_type_field = true;
  v.SB_save = v.SB_disp = v.SB_modify = v.SB_cal_AU = true;
  v.grids_editable = false;
  return v;
}

// Built on checked_view, so the pitch, section and model type fields and SB_modify stay as they
// were. BitBtn2 takes the place of BitBtn3, which makes a new check the only way forward.
MainWindowView modified_view() {
  MainWindowView v = checked_view();
  v.action_buttons = "BitBtn2 BitBtn4";
  v.SB_save = v.SB_disp = false;
  // The indicator steps wait for the next check of the edited model.
  v.SB_cal_AU = v.SB_cal_tbc = false;
  v.grids_editable = true;
  return v;
}

// Starts from checked_view and not from modified_view, so the grids stay locked and SB_save,
// SB_disp and SB_cal_AU stay on.
MainWindowView averaged_view() {
  MainWindowView v = checked_view();
  v.action_buttons = "BitBtn4 BitBtn5";
  v.SB_cal_tbc = true;
  return v;
}

// Only the result menu tells this view from averaged_view; the action buttons are the same, so a
// calculation can be repeated.
MainWindowView calculated_view() {
  MainWindowView v = averaged_view();
  v.result_menu = true;
  return v;
}

class MainWindowWorkflow : public UiTest {};

TEST_F(MainWindowWorkflow, EveryStepShowsTheControlsOfTheWorkflowTable) {
  TForm_QZ1& w = main_window();
  // One row of the workflow table: the action to take and the view the window must show after it.
  struct Step {
    const char* name;
    std::function<void()> act;
    MainWindowView expected;
  };
  // The steps run on one window and each starts from the state the previous one left, so their
  // order is part of the test. The second average step expects calculated_view, not averaged_view:
  // averaging again after a calculation keeps the result menu on.
  const std::vector<Step> steps = {
      {"start", [] {}, start_view()},
      {"model input", [&] { enter_plain_wall(); }, input_view()},
      {"model check", [&] { click(w.BitBtn2); }, checked_view()},
      {"modify", [&] { click(w.SB_modify); }, modified_view()},
      {"model check again", [&] { click(w.BitBtn2); }, checked_view()},
      {"average transmittance",
       [&] {
         type(w.Edit3, "2");
         type(w.Edit4, "1");
         click(w.BitBtn3);
       },
       averaged_view()},
      {"thermal-bridge coefficient", [&] { click(w.BitBtn5); }, calculated_view()},
      {"average transmittance by tool button", [&] { click(w.SB_cal_AU); }, calculated_view()},
      {"new model", [&] { click(w.SB_new); }, start_view()},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A fatal failure inside a helper only leaves that helper. The assertion ends the loop as
    // well, since later steps would otherwise run on a state that was never reached.
    ASSERT_NO_FATAL_FAILURE(s.act());
    // Messages add up over the whole test, so one unexpected message also fails the steps after
    // it; the first trace name is the one to look at.
    EXPECT_EQ(messages(), std::vector<std::string>{});
    EXPECT_EQ(read_main_window(w), s.expected);
    // isVisibleTo asks whether the button would show if the main window did, so the answer does
    // not depend on the window being on the screen.
    EXPECT_FALSE(w.SB_help->isVisibleTo(&w)) << "the help button is never shown";
  }
}

TEST_F(MainWindowWorkflow, NewModelEmptiesTheFieldsAndClearsTheClipboard) {
  // Starts after the average step so that the pitch and section fields hold something to empty.
  ASSERT_NO_FATAL_FAILURE(average_plain_wall());
  TForm_QZ1& w = main_window();
  // Text is put on the clipboard first; without it an already empty clipboard would pass the check
  // below.
  QApplication::clipboard()->setText("something");
  click(w.SB_new);
  for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4}) EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
  // The model type is the exception among the fields: it goes back to 1 instead of becoming empty.
  EXPECT_EQ(w.Edit5->text(), "1");
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_FALSE(st().model_alloc);
  // Nothing that needs a model can be reached now, the menu's 保存 included.
  EXPECT_FALSE(w.Save1->isEnabled());
  EXPECT_FALSE(w.SB_save->isEnabled());
  // The count fields take input again.
  EXPECT_TRUE(type(w.Edit1, "3"));
}

// Each edit is made in the widget `w` and read from `form()`, the data behind it, so the test
// covers the path from the control to the data and not just the control's own text.
TEST_F(MainWindowWorkflow, EditsAreWrittenBackToTheMainWindowData) {
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit1, "12"));
  ASSERT_TRUE(type(w.Edit2, "3"));
  EXPECT_EQ(form().Edit1, "12");
  EXPECT_EQ(form().Edit2, "3");
  click(w.BitBtn1);
  // Arguments are column, then row. With 12 columns the X grid wraps after ten values, so column 2
  // of row 2, the row labelled 10+, is value 10 + 2 = 12, the last one.
  ASSERT_TRUE(set_cell(w.StringGrid1, 2, 2, "0.125"));
  // The border takes column 1 and row 1 of the model grid, so column 3, row 4 is element 2 across
  // and element 3 down, the last row of the three. The letter stays in lower case until a model
  // check.
  ASSERT_TRUE(set_cell(w.StringGrid3, 3, 4, "a"));
  EXPECT_EQ(form().StringGrid1.cell(2, 2), "0.125");
  EXPECT_EQ(form().StringGrid3.cell(3, 4), "a");
  // Read-only count fields refuse typing and show why.
  EXPECT_FALSE(type(w.Edit1, "5"));
  EXPECT_EQ(form().Edit1, "12");
  EXPECT_EQ(w.Edit1->toolTip().toStdString(), "要素数は変更できません。");
}

TEST_F(MainWindowWorkflow, CellTextCountsWhileTheCellIsStillBeingEdited) {
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit1, "1"));
  ASSERT_TRUE(type(w.Edit2, "1"));
  click(w.BitBtn1);
  // The cell must be current before F2, because the key opens the editor on the current cell.
  w.StringGrid1->select_cell(1, 1);
  QTest::keyClick(w.StringGrid1, Qt::Key_F2);
  // Qt's item views create the cell editor as a child of the viewport, so it can be found only
  // while the edit is open. The assertion keeps the next line from typing into a null pointer.
  auto* editor = w.StringGrid1->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "0.25");
  // No Return: a tool button or menu command may come next without ending the edit.
  EXPECT_EQ(form().StringGrid1.cell(1, 1), "0.25");
}

TEST_F(MainWindowWorkflow, CellSizesLastUntilTheGridIsBuiltAgain) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // The user widens a column of the model grid; the commands that follow keep
  // it and the border ring.
  w.StringGrid3->horizontalHeader()->resizeSection(1, 30);
  click(w.BitBtn2);
  click(w.SB_modify);
  // Header sections leave out the fixed label column, so section 1, widened to 30 above, is grid
  // column 2, the first element.
  EXPECT_EQ(w.StringGrid3->col_width(2), 30);
  EXPECT_EQ(w.StringGrid3->col_width(1), 18);
  // The plain wall has 2 by 1 elements, so the far border is column 2 + 2 = 4 and row 1 + 2 = 3.
  // The ring keeps its 18 pixels beside the widened column.
  EXPECT_EQ(w.StringGrid3->col_width(4), 18);
  EXPECT_EQ(w.StringGrid3->row_height(1), 18);
  EXPECT_EQ(w.StringGrid3->row_height(3), 18);
  EXPECT_EQ(w.StringGrid1->col_width(1), 45);
}

TEST_F(MainWindowWorkflow, CheckedModelLocksTheGridsWithHints) {
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  TForm_QZ1& w = main_window();
  // The refused edit must fail in the widget and also leave the data at the old symbol, which the
  // next line checks.
  EXPECT_FALSE(set_cell(w.StringGrid3, 2, 2, "2"));
  EXPECT_EQ(form().StringGrid3.cell(2, 2), "1");
  EXPECT_EQ(w.StringGrid1->toolTip().toStdString(), "寸法は変更できません。");
  EXPECT_EQ(w.StringGrid2->toolTip().toStdString(), "寸法は変更できません。");
  EXPECT_EQ(w.StringGrid3->toolTip().toStdString(), "モデルは変更できません。");
  click(w.SB_modify);
  // SB_modify must undo both halves of the lock: the cell takes input again and the hint that
  // explained the refusal is gone.
  EXPECT_TRUE(set_cell(w.StringGrid3, 2, 2, "2"));
  EXPECT_TRUE(w.StringGrid3->toolTip().isEmpty());
}

TEST_F(MainWindowWorkflow, LowerCaseSymbolsAreAcceptedAndShownInUpperCase) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // The plain wall already has Z in this corner and V at column 2 of the bottom border. The test
  // enters the same symbols in lower case, so the model stays valid and the check can fail only
  // over the case of the letters.
  ASSERT_TRUE(set_cell(w.StringGrid3, 1, 1, "z"));
  ASSERT_TRUE(set_cell(w.StringGrid3, 2, 3, "v"));
  click(w.BitBtn2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // The cells are read from the widget after the check, which shows that the upper-case form is
  // written back to the grid and not just used internally.
  EXPECT_EQ(cell(w.StringGrid3, 1, 1), "Z");
  EXPECT_EQ(cell(w.StringGrid3, 2, 3), "V");
}

// ---- model input ----

struct CountCase {
  const char* name;
  const char* edit1;
  const char* edit2;
};
// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay beside the struct.
// Failure output then shows the case name instead of raw bytes and pointers.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

// Counts that are empty or zero count as not entered yet: the button does nothing and shows no
// message. Negative, too large or unreadable counts belong to ModelInputRefused.
class ModelInputIgnored : public UiTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ModelInputIgnored, NothingHappens) {
  TForm_QZ1& w = main_window();
  type(w.Edit1, GetParam().edit1);
  type(w.Edit2, GetParam().edit2);
  click(w.BitBtn1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // Equality with start_view also proves that no grid was shown and that the count fields did not
  // lock.
  EXPECT_EQ(read_main_window(w), start_view());
  EXPECT_FALSE(st().model_alloc);
}

// Every case leaves the other count valid, so the empty or zero field alone decides the outcome.
// The lambda turns the case name into the test name, which must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, ModelInputIgnored,
                         ::testing::Values(CountCase{"EmptyX", "", "3"}, CountCase{"EmptyY", "2", ""},
                                           CountCase{"ZeroX", "0", "3"}, CountCase{"ZeroY", "2", "0"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct BadCountCase {
  const char* name;
  const char* edit1;
  const char* edit2;
  const char* focus;  // the field that gets the focus, "" for none
  bool conversion;    // a text that is no number
};
void PrintTo(const BadCountCase& c, std::ostream* os) {
  *os << c.name;
}

// Counts that are entered but cannot be used: one message appears, and the window stays in its
// start state so the user can correct the field.
class ModelInputRefused : public UiTest, public ::testing::WithParamInterface<BadCountCase> {};

TEST_P(ModelInputRefused, ShowsAMessageAndKeepsTheWindow) {
  const BadCountCase& c = GetParam();
  TForm_QZ1& w = main_window();
  type(w.Edit1, c.edit1);
  type(w.Edit2, c.edit2);
  click(w.BitBtn1);
  ASSERT_EQ(messages().size(), 1u);
  if (c.conversion) {
    // Finds the text the message must quote. The valid count in a case with a bad Y is "2", so "2"
    // and "1.5" give '1.5', while "abc" and "3" give 'abc'. A new conversion case with a bad Y
    // needs "2" as its X count.
    const std::string bad = std::string(c.edit1) == "2" ? c.edit2 : c.edit1;
    EXPECT_NE(messages()[0].find("'" + bad + "'"), std::string::npos) << messages()[0];
  } else {
    EXPECT_EQ(messages()[0], "要素数は1～497の範囲で入力してください。");
  }
  // An empty `focus` skips the check; the conversion cases use it, so they say nothing about where
  // the focus goes.
  if (*c.focus) {
    EXPECT_EQ(w.focusWidget()->objectName().toStdString(), c.focus);
  }
  EXPECT_EQ(read_main_window(w), start_view());
  EXPECT_FALSE(st().model_alloc);
}

// 498 is the first count above the limit of 497 that the message names.
INSTANTIATE_TEST_SUITE_P(Counts, ModelInputRefused,
                         ::testing::Values(BadCountCase{"NegativeX", "-2", "3", "Edit1", false},
                                           BadCountCase{"NegativeY", "2", "-1", "Edit2", false},
                                           BadCountCase{"TooManyColumns", "498", "3", "Edit1", false},
                                           BadCountCase{"NotANumber", "abc", "3", "", true},
                                           BadCountCase{"NotAnIntegerY", "2", "1.5", "", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- grid construction ----

struct GridShapeCase {
  const char* name;
  int n;
  int m;
  // These column and row counts include the fixed label column and the fixed title row.
  int x_cols, x_rows;  // StringGrid1
  int y_cols, y_rows;  // StringGrid2
};
void PrintTo(const GridShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class GridConstruction : public UiTest, public ::testing::WithParamInterface<GridShapeCase> {};

// Dimension values wrap after ten per row while the model grid never wraps. For 11 by 21 elements
// the X grid needs 2 data rows and the Y grid 3, which with the title row gives 3 and 4 rows; the
// model grid has 14 columns and 24 rows.
TEST_P(GridConstruction, BuildsTheThreeGridsAndFitsThePanel) {
  const GridShapeCase& c = GetParam();
  TForm_QZ1& w = main_window();
  type(w.Edit1, std::to_string(c.n));
  type(w.Edit2, std::to_string(c.m));
  click(w.BitBtn1);
  ASSERT_EQ(messages(), std::vector<std::string>{});

  auto* m1 = w.StringGrid1->grid_model();
  auto* m2 = w.StringGrid2->grid_model();
  auto* m3 = w.StringGrid3->grid_model();
  // The Qt model holds only the data cells; the fixed column and row live outside it, so 1 is
  // added to compare with the grid's own numbering.
  EXPECT_EQ(m1->columnCount() + 1, c.x_cols);
  EXPECT_EQ(m1->rowCount() + 1, c.x_rows);
  EXPECT_EQ(m2->columnCount() + 1, c.y_cols);
  EXPECT_EQ(m2->rowCount() + 1, c.y_rows);
  // The 3 extra columns are the fixed label column and one border column on each side; the rows
  // follow the same rule.
  EXPECT_EQ(m3->columnCount() + 1, c.n + 3);
  EXPECT_EQ(m3->rowCount() + 1, c.m + 3);

  // Fixed cells: titles, data column numbers and the row labels 00+, 10+, ...
  EXPECT_EQ(cell(w.StringGrid1, 0, 0), "X方向寸法");
  EXPECT_EQ(cell(w.StringGrid2, 0, 0), "Y方向寸法");
  EXPECT_EQ(cell(w.StringGrid1, 1, 0), "1");
  EXPECT_EQ(cell(w.StringGrid1, c.x_cols - 1, 0), std::to_string(c.x_cols - 1));
  // The label gives the tens that the column number is added to: row 1 reads 00+, row 2 reads 10+,
  // so row 2 under column 1 is value 11.
  for (int r = 1; r < c.x_rows; ++r) EXPECT_EQ(cell(w.StringGrid1, 0, r), std::to_string(r - 1) + "0+");
  EXPECT_EQ(cell(w.StringGrid3, 1, 0), "境");
  EXPECT_EQ(cell(w.StringGrid3, c.n + 2, 0), "境");
  EXPECT_EQ(cell(w.StringGrid3, 0, 1), "境");
  EXPECT_EQ(cell(w.StringGrid3, 0, c.m + 2), "境");
  // Element numbers start at grid column 2, after the border, and the last row number m stands at
  // grid row m + 1.
  EXPECT_EQ(cell(w.StringGrid3, 2, 0), "1");
  EXPECT_EQ(cell(w.StringGrid3, 0, c.m + 1), std::to_string(c.m));

  // Sizes: dimension cells 45 × 18, model cells 15 × 15 with an 18-pixel border ring.
  EXPECT_EQ(w.StringGrid1->col_width(1), 45);
  EXPECT_EQ(w.StringGrid1->row_height(1), 18);
  EXPECT_EQ(w.StringGrid3->col_width(1), 18);
  EXPECT_EQ(w.StringGrid3->col_width(c.n + 2), 18);
  EXPECT_EQ(w.StringGrid3->row_height(1), 18);
  EXPECT_EQ(w.StringGrid3->row_height(c.m + 2), 18);
  // Column 2 and row 2 are the first element cells even in a 1 by 1 model, where the far border is
  // column 3 and row 3.
  EXPECT_EQ(w.StringGrid3->col_width(2), 15);
  EXPECT_EQ(w.StringGrid3->row_height(2), 15);

  // The grids are placed by their row counts and Panel2 reaches to the Y grid's bottom.
  EXPECT_EQ(w.StringGrid1->geometry(), QRect(5, 72, 514, c.x_rows * 21));
  // For 11 by 21 elements the X grid is 3 × 21 = 63 pixels high and ends at 72 + 63 = 135. The Y
  // grid starts at 63 + 92 = 155, 20 pixels lower, and ends at 155 + 84 = 239, which is the height
  // expected of Panel2.
  EXPECT_EQ(w.StringGrid2->geometry(), QRect(5, c.x_rows * 21 + 92, 514, c.y_rows * 21));
  EXPECT_EQ(w.Panel2->height(), c.x_rows * 21 + 92 + c.y_rows * 21);
  // Panel3 has to follow directly below Panel2, so it moves whenever the dimension grids gain a
  // row.
  EXPECT_EQ(w.Panel3->y(), w.Panel2->y() + w.Panel2->height());
  // The Y grid starts at its first data cell.
  EXPECT_EQ(w.StringGrid2->current_col(), 1);
  EXPECT_EQ(w.StringGrid2->current_row(), 1);
}

// Ten and eleven columns lie on either side of the wrap, and 21 rows fill two lines of ten and
// start a third.
INSTANTIATE_TEST_SUITE_P(Sizes, GridConstruction,
                         ::testing::Values(GridShapeCase{"OneByOne", 1, 1, 2, 2, 2, 2},
                                           GridShapeCase{"TenColumns", 10, 3, 11, 2, 4, 2},
                                           GridShapeCase{"ElevenColumns", 11, 21, 11, 3, 11, 4}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- display commands ----

TEST_F(MainWindowWorkflow, DisplayCommandsChooseTheDisplayMode) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  TForm_QZ1& w = main_window();
  // Mode 6 follows a calculation and the result_disp command, mode 7 follows SB_disp and BitBtn4.
  // They share one window, so each command must set the mode again.
  EXPECT_EQ(Form_output->disp_mode, 6);
  EXPECT_TRUE(Form_output->isVisible());

  // Hidden first, so that the visibility check after the click shows that the command opens the
  // window.
  Form_output->hide();
  click(w.SB_disp);
  EXPECT_EQ(Form_output->disp_mode, 7);
  EXPECT_TRUE(Form_output->isVisible());

  trigger(w.result_disp);
  EXPECT_EQ(Form_output->disp_mode, 6);

  click(w.BitBtn4);
  EXPECT_EQ(Form_output->disp_mode, 7);
}

TEST_F(MainWindowWorkflow, FailedAverageStepStillSelectsTheModelDisplay) {
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  TForm_QZ1& w = main_window();
  // Set to the other mode beforehand; the 7 expected below can then come only from the click on
  // BitBtn3.
  Form_output->disp_mode = 6;
  // 0.5 makes the step fail, where 2 with the same section value passes in the workflow test.
  type(w.Edit3, "0.5");
  type(w.Edit4, "1");
  click(w.BitBtn3);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(Form_output->disp_mode, 7);
  EXPECT_FALSE(Form_output->isVisible());
}

TEST_F(MainWindowWorkflow, CalculationShowsProgressLogResultsAndCopiesTheFigure) {
  // Emptied first so that the image found at the end can come only from this calculation.
  QApplication::clipboard()->clear();
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_TRUE(Form_cg->isVisible());
  const QStringList log = Form_cg->Memo1->toPlainText().split('\n');
  // An assertion and not an expectation, because the next lines index into the list.
  ASSERT_GE(log.size(), 3);
  EXPECT_EQ(log[0], "") << "the log starts with one empty line";
  EXPECT_TRUE(log[1].startsWith("計算開始時刻 ")) << log[1].toStdString();
  EXPECT_TRUE(log.contains("計算終了！"));
  EXPECT_TRUE(st().solution.converged);

  EXPECT_TRUE(Form_output->isVisible());
  EXPECT_EQ(Form_output->disp_mode, 6);
  // The figure reaches the clipboard without any copy command from the user; the calculation puts
  // it there.
  const QImage figure = QApplication::clipboard()->image();
  EXPECT_EQ(figure.size(), QSize(328, 248));
}

// A result that fails its verification is a failed calculation: the log
// names the cause, the message box says why nothing is shown, and the results
// commands stay off.
TEST_F(MainWindowWorkflow, ResultThatFailsItsVerificationIsNotShown) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // An air layer through the layer.
  ASSERT_TRUE(set_cell(w.StringGrid3, 2, 2, "R"));
  click(w.BitBtn2);
  // The check and the average step both have to pass without a message, so the single message
  // counted later belongs to the calculation.
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(type(w.Edit3, "2"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  click(w.BitBtn3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  // A value that no float system can carry next to ordinary ones: an air
  // layer of almost no resistance, some 2.5e15 W/(mK). No field takes it
  // (the row is read-only, the values of the table are refused above 1e4
  // W/(mK)), so it goes into the table's text directly.
  st().mat_rows[kSymR].value = "1e-16";
  // The window is hidden before the calculation so that a failed run which still opened it would
  // be noticed.
  Form_output->hide();
  click(w.BitBtn5);
  ASSERT_EQ(messages().size(), 1u);
  // rfind with position 0 tests only the start of the string, so this is a prefix check; the cause
  // follows after the line break.
  EXPECT_EQ(messages()[0].rfind("計算結果が検証を通らなかったため、結果を表示できません。\n", 0), 0u) << messages()[0];
  EXPECT_NE(messages()[0].find(st().solution.failure_reason), std::string::npos);
  EXPECT_FALSE(st().solution.converged);
  const QString log = Form_cg->Memo1->toPlainText();
  EXPECT_TRUE(log.contains("計算失敗！"));
  // The same reason must reach the solution state, the message box and the log, so the three
  // cannot drift apart.
  EXPECT_TRUE(log.contains(QString::fromStdString(st().solution.failure_reason)));
  EXPECT_FALSE(log.contains("計算終了！"));
  EXPECT_FALSE(form().result_disp_enabled);
  EXPECT_FALSE(form().result_save_enabled);
  EXPECT_FALSE(Form_output->isVisible());
}

TEST_F(MainWindowWorkflow, ProgressLogAccumulatesOverCalculations) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  const QString first = Form_cg->Memo1->toPlainText();
  // The tool button runs the same calculation as BitBtn5, so it must write to the log in the same
  // way.
  click(main_window().SB_cal_tbc);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const QString both = Form_cg->Memo1->toPlainText();
  // The first log must survive unchanged at the front; comparing only the number of end lines
  // would miss a log that was rewritten.
  EXPECT_TRUE(both.startsWith(first));
  EXPECT_EQ(both.count("計算終了！"), 2);
}

TEST_F(MainWindowWorkflow, WindowMenuShowsSettingsAndMaterialWindows) {
  TForm_QZ1& w = main_window();
  // Hidden first so that the menu command has something to show. The settings window must stay
  // closed until its own command comes.
  Form_mat->hide();
  trigger(w.N9);
  EXPECT_TRUE(Form_mat->isVisible());
  EXPECT_FALSE(Form_set_tem->isVisible());
  trigger(w.set_tem);
  EXPECT_TRUE(Form_set_tem->isVisible());
}

TEST_F(MainWindowWorkflow, DxfCommandShowsTheDrawingWindowAndStartsReading) {
  TForm_QZ1& w = main_window();
  const std::string drawing = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.dxf";
  // The two scripted answers are used in order: the tool button gets the drawing and the menu
  // command after it gets the cancel.
  dialogs.answer_open(drawing);
  dialogs.cancel_next(ScriptedDialogService::Kind::OpenFile);
  click(w.SB_open_dxf);
  EXPECT_TRUE(Form_cal2d->isVisible());
  // The drawing was read: its strips are the main window's new model.
  EXPECT_EQ(Form_cal2d->SText->text().toStdString(), drawing);
  EXPECT_EQ(w.Edit1->text(), "1");
  EXPECT_EQ(w.Edit2->text(), "4");
  trigger(w.DXF1);
  // Two requests prove that the tool button and the menu command both lead to the file dialog.
  ASSERT_EQ(dialogs.requests().size(), 2u);
  for (const auto& r : dialogs.requests()) EXPECT_EQ(r.file.filter, "DXF files (*.dxf)|*.dxf");
  EXPECT_EQ(w.Edit1->text(), "1") << "a cancelled dialog keeps the drawing";
}

TEST_F(MainWindowWorkflow, ExitEndsTheProgramWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  trigger(main_window().Exit1);
  // The exit code is recorded and the test process goes on, so the code can be compared here. The
  // unsaved model causes no message.
  EXPECT_EQ(exit_codes, std::vector<int>{0});
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qz1::ui::test
