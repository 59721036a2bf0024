// Bad input in the main window: every message and the field or grid cell it
// points the user to, with the window kept in the state it had before.
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "indicators/average_transmittance.h"
#include "model/model_check.h"
#include "ui/main_window.h"
#include "ui/results/results_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Spoiler = std::function<void(UiTest&, TForm_QZ1&)>;

// The returned closure runs only inside the test body, where the fixture's window exists, so the
// grid is held as a pointer to member and resolved against `w` then. `text` is captured as a bare
// pointer and must outlive the case table, as string literals do. A failing ASSERT_TRUE leaves
// only the closure, so the caller has to check for fatal failures itself.
Spoiler cell(TextGridView* TForm_QZ1::*grid, int col, int row, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.set_cell(w.*grid, col, row, text)); };
}

Spoiler field(QLineEdit* TForm_QZ1::*edit, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.type(w.*edit, text)); };
}

// Check clicks BitBtn2 on a wall that is only entered; Average clicks BitBtn3 and needs a wall
// that has already passed the check.
enum class Step { Check, Average };

struct BadInputCase {
  const char* name;
  Step step;
  Spoiler spoil;        // applied to the plain wall before the step
  const char* message;  // the exact text shown
  const char* focus;    // objectName of the control that gets the focus
  // Cases that spoil a line edit leave both at -1, which skips the grid assertions.
  int col = -1;         // the selected grid cell, for a grid
  int row = -1;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

class BadInput : public UiTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, ShowsItsMessageAndFocusesTheFaultyPlace) {
  const BadInputCase& c = GetParam();
  TForm_QZ1& w = main_window();
  MainWindowView before;
  if (c.step == Step::Check) {
    ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  } else {
    ASSERT_NO_FATAL_FAILURE(check_plain_wall());
    // Both fields are filled before the spoiler runs, so it replaces just one of them:
    // "PitchShorterThanModel" turns the 2 into 0.5 and leaves the 1 in Edit4.
    ASSERT_TRUE(type(w.Edit3, "2"));
    ASSERT_TRUE(type(w.Edit4, "1"));
  }
  ASSERT_NO_FATAL_FAILURE(c.spoil(*this, w));
  // Taken after the spoiler and before the click, so the bad entry itself does not count as a
  // change in the comparison at the end.
  before = read_main_window(w);

  click(c.step == Step::Check ? w.BitBtn2 : w.BitBtn3);

  // Comparing the whole list also fails the case if a second message follows the expected one.
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  // The window's own focusWidget() is asked, not the application's, so the result does not depend
  // on the window being active.
  ASSERT_NE(w.focusWidget(), nullptr);
  EXPECT_EQ(w.focusWidget()->objectName().toStdString(), c.focus);
  if (c.col >= 0) {
    // The cast gives null when the focus landed on something other than a grid, and the assertion
    // stops the test before it is dereferenced.
    auto* grid = qobject_cast<TextGridView*>(w.focusWidget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->current_col(), c.col);
    EXPECT_EQ(grid->current_row(), c.row);
    // A current cell need not be a selected one in Qt, so the selection is tested separately.
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->currentIndex()));
  }
  // The step stopped: the window shows what it showed before.
  EXPECT_EQ(read_main_window(w), before);
}

// For grids, the column and row handed to `cell` are repeated as the expected position. The symbol
// "1" is refused at column 1 here, though CorrectedInputPassesAfterAnError enters it at column 2,
// row 2 and passes. GoogleTest needs the case names to be unique and alphanumeric, since they
// become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, BadInput,
    ::testing::Values(BadInputCase{"EmptyWidth", Step::Check, cell(&TForm_QZ1::StringGrid1, 2, 1, ""),
                                   kZeroDimensionMessage, "StringGrid1", 2, 1},
                      BadInputCase{"ZeroHeight", Step::Check, cell(&TForm_QZ1::StringGrid2, 1, 1, "0"),
                                   kZeroDimensionMessage, "StringGrid2", 1, 1},
                      BadInputCase{"UndefinedSymbol", Step::Check, cell(&TForm_QZ1::StringGrid3, 3, 2, "?"),
                                   kUndefinedSymbolMessage, "StringGrid3", 3, 2},
                      BadInputCase{"SymbolZero", Step::Check, cell(&TForm_QZ1::StringGrid3, 2, 2, "0"),
                                   kUndefinedSymbolMessage, "StringGrid3", 2, 2},
                      BadInputCase{"EmptySymbol", Step::Check, cell(&TForm_QZ1::StringGrid3, 4, 3, ""),
                                   kUndefinedSymbolMessage, "StringGrid3", 4, 3},
                      BadInputCase{"MaterialInLeftBorder", Step::Check, cell(&TForm_QZ1::StringGrid3, 1, 2, "1"),
                                   kBorderSymbolMessage, "StringGrid3", 1, 2},
                      BadInputCase{"AirLayerInTopBorder", Step::Check, cell(&TForm_QZ1::StringGrid3, 3, 1, "R"),
                                   kBorderSymbolMessage, "StringGrid3", 3, 1},
                      BadInputCase{"PitchShorterThanModel", Step::Average, field(&TForm_QZ1::Edit3, "0.5"),
                                   kPitchShorterMessage, "Edit3"},
                      BadInputCase{"SectionZero", Step::Average, field(&TForm_QZ1::Edit4, "0"), kRepSectionMessage,
                                   "Edit4"},
                      BadInputCase{"SectionBeyondTheModel", Step::Average, field(&TForm_QZ1::Edit4, "5"),
                                   kRepSectionMessage, "Edit4"}),
    [](const auto& row) { return std::string(row.param.name); });

class MainWindowErrors : public UiTest {};

TEST_F(MainWindowErrors, DimensionThatIsNoNumberNamesTheText) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // A decimal comma is not accepted as a number; the message must quote the text exactly as typed.
  ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "0,5"));
  click(w.BitBtn2);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("'0,5'"), std::string::npos) << messages()[0];
  // BitBtn2 alone means the window is still at the check step; a passed check shows BitBtn3 and
  // BitBtn4 instead.
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn2");
}

TEST_F(MainWindowErrors, PitchThatIsNoNumberKeepsTheStep) {
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(type(w.Edit3, "abc"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  click(w.BitBtn3);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("'abc'"), std::string::npos) << messages()[0];
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
  EXPECT_FALSE(w.SB_cal_tbc->isEnabled());
}

TEST_F(MainWindowErrors, CorrectedInputPassesAfterAnError) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(set_cell(w.StringGrid3, 2, 2, "#"));
  click(w.BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{kUndefinedSymbolMessage});
  // The grid stays editable: the user types the right symbol and checks again.
  ASSERT_TRUE(set_cell(w.StringGrid3, 2, 2, "1"));
  click(w.BitBtn2);
  // The message list is not cleared between the clicks, so a size of 1 means the second check
  // added none.
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
}

}  // namespace
}  // namespace qz1::ui::test
