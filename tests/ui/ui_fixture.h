// The window set under test: a temporary working folder with a material file,
// the nine windows created in order with a scripted dialog service, and
// helpers that drive the windows the way a user does (typing, clicking,
// menu commands).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "ui/app_context.h"
#include "ui/scripted_dialogs.h"
#include "ui/window_set.h"

class QAbstractButton;
class QAction;
class QLineEdit;

namespace qz1::ui {
class TForm_QZ1;
class TextGridView;
}  // namespace qz1::ui

namespace qz1::ui::test {

// The main window as the user sees it, in the columns of the workflow table.
struct MainWindowView {
  std::string action_buttons;     // the visible action buttons, e.g. "BitBtn3 BitBtn4"
  bool pitch_field = false;       // Label3 / Edit3
  bool section_field = false;     // Label4 / Edit4
  bool model_type_field = false;  // Label5 / Edit5
  bool SB_save = false;
  bool SB_disp = false;
  bool SB_modify = false;
  bool SB_cal_AU = false;
  bool SB_cal_tbc = false;
  bool grids_shown = false;
  bool grids_editable = false;
  bool result_menu = false;  // result_disp and result_save
  bool counts_read_only = false;

  bool operator==(const MainWindowView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const MainWindowView& v);

// Reads the view from the widgets (not from the data they mirror).
MainWindowView read_main_window(const TForm_QZ1& w);

// The material file written for the tests: the test table of names and values.
void write_test_material_file(const std::string& path);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Creates the window set; SetUp calls it unless a test wants to prepare
  // the context first (create_windows_in_setup_ = false).
  void create_windows();

  ModelState& st() { return ctx->st; }
  MainFormState& form() { return ctx->form; }
  TForm_QZ1& main_window();

  // ---- driving the widgets ----
  // Replaces the field's text by typing (an empty text deletes it). Returns
  // false when the field did not take the text (read-only).
  bool type(QLineEdit* field, const std::string& text);
  // A click or a menu command, then the event loop until a calculation it
  // started has come back (wait_until_idle), as a user waits for it.
  void click(QAbstractButton* button);
  void trigger(QAction* action);
  // Runs the event loop until no calculation runs (at once when none does).
  void wait_until_idle();
  // Edits one cell (grid column and row as the grid counts them) the way a
  // user does: F2, the new text, Return. Returns false when the grid did not
  // open an editor (editing is off).
  bool set_cell(TextGridView* grid, int col, int row, const std::string& text);
  std::string cell(TextGridView* grid, int col, int row) const;

  // ---- the plain wall: two columns of 0.5 m, one layer of material 1,
  // 0.2 m thick, indoor air below, outdoor air above, cut edges left and right.
  void enter_plain_wall();      // counts, model input, dimensions and symbols
  void check_plain_wall();      // ... and the model check
  void average_plain_wall();    // ... and the average transmittance (pitch 2, section 1)
  void calculate_plain_wall();  // ... and the thermal-bridge calculation
  // Opens an example model through the menu and runs the check, the average
  // transmittance and the thermal-bridge calculation with its settings.
  void calculate_example(const std::string& file);
  // The same for a model file anywhere.
  void calculate_file(const std::string& path);

  std::vector<std::string> messages() const { return dialogs.message_texts(); }

  qz1::test::TempDir dir;
  ScriptedDialogService dialogs;
  std::unique_ptr<AppContext> ctx;
  std::unique_ptr<WindowSet> windows;
  std::vector<int> exit_codes;
  bool create_windows_in_setup_ = true;
};

}  // namespace qz1::ui::test
