// Reading a drawing over a model that has gone through the workflow: the main
// window starts again at the model check, as after opening a model file, and
// the model converted from the drawing goes through the whole road.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/results/results_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

const std::string kDrawing = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.dxf";
const std::string kModel = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1";

struct ReachedStep {
  const char* name;
  std::function<void(UiTest&)> reach;
  bool fields_shown;  // the pitch, section and type fields of a checked plain wall
  bool modify_enabled;
  bool never_saved;  // a typed wall: reading the drawing asks first
};

const ReachedStep kSteps[] = {
    {"model_input", [](UiTest& t) { t.enter_plain_wall(); }, false, false, true},
    {"check", [](UiTest& t) { t.check_plain_wall(); }, true, true, true},
    {"average_transmittance", [](UiTest& t) { t.average_plain_wall(); }, true, true, true},
    {"calculation", [](UiTest& t) { t.calculate_plain_wall(); }, true, true, true},
    {"modify_after_the_check",
     [](UiTest& t) {
       t.check_plain_wall();
       t.click(t.main_window().SB_modify);
     },
     true, true, true},
    {"example_calculated", [](UiTest& t) { t.calculate_example("plain_wall.qz1"); }, true, true, false},
};

class DrawingOverAModel : public UiTest, public ::testing::WithParamInterface<ReachedStep> {};

TEST_P(DrawingOverAModel, StartsTheWorkflowAgainAtTheCheck) {
  const ReachedStep& step = GetParam();
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(step.reach(*this));
  ASSERT_EQ(messages(), std::vector<std::string>{});

  if (step.never_saved) dialogs.answer_question(Reply::No);
  dialogs.answer_open(kDrawing);
  click(w.SB_open_dxf);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(dialogs.questions().size(), step.never_saved ? 1u : 0u);
  ASSERT_EQ(w.Edit1->text(), "1") << "the drawing was read";

  MainWindowView expected;
  // One action button at the action place, and the model display as before.
  expected.action_buttons = step.name == std::string("model_input") ? "BitBtn2" : "BitBtn2 BitBtn4";
  expected.pitch_field = expected.section_field = step.fields_shown;
  expected.model_type_field = step.fields_shown;
  // Nothing that needs a checked model or a calculation.
  expected.SB_save = expected.SB_disp = false;
  expected.SB_cal_AU = expected.SB_cal_tbc = false;
  expected.SB_modify = step.modify_enabled;
  expected.result_menu = false;
  expected.grids_shown = true;
  expected.grids_editable = true;
  expected.counts_read_only = true;
  EXPECT_EQ(read_main_window(w), expected);
  EXPECT_TRUE(w.StringGrid3->toolTip().isEmpty()) << "no hint that the model cannot be changed";
  EXPECT_FALSE(w.result_psi->isEnabled());
  EXPECT_FALSE(Form_output->isVisible()) << "the results of the model given up are not shown";
}

INSTANTIATE_TEST_SUITE_P(Steps, DrawingOverAModel, ::testing::ValuesIn(kSteps),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiTest, DrawingLeavesTheControlsAModelFileLeavesButSaveAndDisplay) {
  TForm_QZ1& w = main_window();
  // Both roads after the same average-transmittance step of the example.
  auto after = [&](const std::string& path, QToolButton* command) {
    dialogs.answer_open(kModel);
    click(w.SB_open);
    click(w.BitBtn2);
    click(w.BitBtn3);
    dialogs.answer_open(path);
    click(command);
    EXPECT_EQ(messages(), std::vector<std::string>{});
    return read_main_window(w);
  };
  MainWindowView by_drawing = after(kDrawing, w.SB_open_dxf);
  MainWindowView by_file = after(kModel, w.SB_open);
  EXPECT_TRUE(dialogs.questions().empty()) << "nothing was changed";
  // A file fills the grids and can be saved and shown at once; the drawing's
  // grids stay empty until it is converted.
  EXPECT_TRUE(by_file.SB_save);
  EXPECT_FALSE(by_drawing.SB_save);
  by_drawing.SB_save = by_file.SB_save;
  by_drawing.SB_disp = by_file.SB_disp;
  EXPECT_EQ(by_drawing, by_file);
}

TEST_F(UiTest, DrawingReadOverAnAveragedModelGoesThroughTheWholeRoad) {
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(average_plain_wall());
  dialogs.answer_question(Reply::No);
  dialogs.answer_open(kDrawing);
  click(w.SB_open_dxf);
  trigger(Form_cal2d->convert);
  ASSERT_EQ(messages(), std::vector<std::string>{});

  // The converted grids take the symbols the drawing's regions stand for,
  // typed by a user who comes back to the main window.
  w.activateWindow();
  QApplication::processEvents();
  const std::vector<std::string> rows = {"ZXZ", "Z3Z", "Z1Z", "ZDZ", "Z9Z", "ZVZ"};
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < rows[j].size(); ++i)
      ASSERT_TRUE(set_cell(w.StringGrid3, static_cast<int>(i) + 1, static_cast<int>(j) + 1, std::string(1, rows[j][i])))
          << "the grids of the drawing's model take input";
  click(w.BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
  ASSERT_TRUE(type(w.Edit3, "0.91"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  click(w.BitBtn3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn4 BitBtn5");
  click(w.BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(st().solution.converged);
  EXPECT_TRUE(w.result_disp->isEnabled());
}

}  // namespace
}  // namespace qz1::ui::test
