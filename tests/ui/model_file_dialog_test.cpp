// Model files and the results report through the main window's dialogs.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "materials/material_file.h"
#include "model/model_file.h"
#include "support/files.h"
#include "text/sjis.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/results/results_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Kind = ScriptedDialogService::Kind;

// The test paths are UTF-8 strings, which fromStdString converts before Qt looks for the file.
bool exists(const std::string& path) {
  return QFileInfo::exists(QString::fromStdString(path));
}

// Shared by the tests for typed models, unreadable files and examples, which compare the window
// with opened_view and the model grid with model_grid_rows.
class ModelFileDialogs : public UiTest {
 protected:
  // The main window after a model file was opened following New model.
  static MainWindowView opened_view() {
    // The view differs from the one after typing the counts: SB_save and SB_disp are on at once.
    // The pitch, section and model type fields stay off until the model check, although the file
    // already supplies their values.
    MainWindowView v;
    v.action_buttons = "BitBtn2";
    v.SB_save = v.SB_disp = true;
    v.grids_shown = v.grids_editable = true;
    v.counts_read_only = true;
    return v;
  }

  // Joins each row of the model grid into one string, border ring included but without the label
  // column and title row. The 2 by 1 plain wall gives ZXXZ, Z11Z and ZVVZ.
  std::vector<std::string> model_grid_rows() {
    std::vector<std::string> rows;
    TForm_QZ1& w = main_window();
    for (int r = 1; r < form().StringGrid3.row_count(); ++r) {
      std::string row;
      for (int c = 1; c < form().StringGrid3.col_count(); ++c) row += cell(w.StringGrid3, c, r);
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(ModelFileDialogs, SavedModelOpensAgainWithEverythingTheUserEntered) {
  ASSERT_NO_FATAL_FAILURE(average_plain_wall());
  TForm_QZ1& w = main_window();
  // Renamed so that the material block of this file can be told from the default materials.
  ASSERT_TRUE(type(Form_mat->name_fields[1], "壁材"));

  dialogs.answer_save(dir.file("wall"));
  click(w.SB_save);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const std::string path = dir.file("wall.qz1");
  ASSERT_TRUE(exists(path)) << "the default extension is added";
  const auto& save = dialogs.requests().back();
  EXPECT_EQ(save.file.filter, "QZ1_Model files (*.qz1)|*.qz1");
  EXPECT_EQ(save.file.default_ext, "qz1");
  EXPECT_TRUE(save.file.confirm_overwrite);
  EXPECT_EQ(save.window, "Form_QZ1");

  click(w.SB_new);
  // Another name is typed after the save; the first one can then return only out of the file.
  ASSERT_TRUE(type(Form_mat->name_fields[1], "別の材料"));
  // Opened on purpose, because a window that was never shown could not prove that opening a model
  // hides it.
  Form_output->show();

  dialogs.answer_open(path);
  click(w.SB_open);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(dialogs.requests().back().file.filter, "QZ1_Model files (*.qz1)|*.qz1");
  EXPECT_FALSE(Form_output->isVisible()) << "opening a model hides the results window";
  EXPECT_EQ(read_main_window(w), opened_view());
  EXPECT_EQ(w.Edit1->text(), "2");
  EXPECT_EQ(w.Edit2->text(), "1");
  // The pitch comes back as written in the file, with a decimal, while the section and model type
  // return as whole numbers.
  EXPECT_EQ(w.Edit3->text(), "2.0");
  EXPECT_EQ(w.Edit4->text(), "1");
  EXPECT_EQ(w.Edit5->text(), "1");
  EXPECT_EQ(w.Edit1->toolTip().toStdString(), "要素数は変更できません。");
  EXPECT_EQ(cell(w.StringGrid1, 1, 1), "0.5");
  EXPECT_EQ(cell(w.StringGrid1, 2, 1), "0.5");
  EXPECT_EQ(cell(w.StringGrid2, 1, 1), "0.2");
  EXPECT_EQ(model_grid_rows(), (std::vector<std::string>{"ZXXZ", "Z11Z", "ZVVZ"}));
  // The material block of the file comes back into the material window.
  EXPECT_EQ(Form_mat->name_fields[1]->text().toStdString(), "壁材");
  EXPECT_EQ(st().model_file_name, path);

  // The opened model checks like the typed one.
  click(w.BitBtn2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
}

TEST_F(ModelFileDialogs, CancelledOpenKeepsTheModelShown) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // Taken before the command so that the whole view can be compared, not just single controls.
  const MainWindowView before = read_main_window(w);
  dialogs.cancel_next(Kind::OpenFile);
  click(w.SB_open);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w), before);
  // The model must still be allocated: the current one may be given up only after a file has been
  // chosen.
  EXPECT_TRUE(st().model_alloc);
  EXPECT_EQ(model_grid_rows(), (std::vector<std::string>{"ZXXZ", "Z11Z", "ZVVZ"}));
  // The kept model still checks.
  click(w.BitBtn2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

struct BadFileCase {
  const char* name;
  const char* file;     // relative to the test folder
  const char* content;  // nullptr: the file does not exist
};
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadModelFile : public ModelFileDialogs, public ::testing::WithParamInterface<BadFileCase> {};

// The file is read while another model is shown. Whatever goes wrong, one message names the file
// and the shown model stays complete, its grid text and counts included.
TEST_P(BadModelFile, IsReportedAndTheModelStays) {
  const BadFileCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  const std::string path = dir.file(c.file);
  // Without content nothing is written, so the path names a file that does not exist.
  if (c.content) qz1::test::write_bytes(path, c.content);
  const MainWindowView before = read_main_window(w);

  dialogs.answer_open(path);
  trigger(w.N1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(c.file), std::string::npos) << "the message names the file: " << messages()[0];
  EXPECT_EQ(read_main_window(w), before);
  EXPECT_EQ(model_grid_rows(), (std::vector<std::string>{"ZXXZ", "Z11Z", "ZVVZ"}));
  EXPECT_EQ(w.Edit1->text(), "2");
}

// The file named on the command line at start-up: opened without a dialog
// or a question; a bad one gets the same message and leaves the new model.
TEST_P(BadModelFile, NamedAtStartUpIsReportedAndTheNewModelStays) {
  const BadFileCase& c = GetParam();
  TForm_QZ1& w = main_window();
  const std::string path = dir.file(c.file);
  if (c.content) qz1::test::write_bytes(path, c.content);
  // The start view serves as the reference here, since no model has been entered before the file
  // is opened.
  const MainWindowView before = read_main_window(w);
  w.open_model_path(path);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(c.file), std::string::npos) << messages()[0];
  EXPECT_EQ(read_main_window(w), before);
  // A file that fails half way must not leave an allocated model behind.
  EXPECT_FALSE(st().model_alloc);
  EXPECT_TRUE(dialogs.requests().empty()) << "no file dialog";
}

TEST_F(ModelFileDialogs, FileNamedAtStartUpOpensWithoutADialog) {
  TForm_QZ1& w = main_window();
  w.open_model_path(std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1");
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(dialogs.requests().empty());
  // No question may appear either, because nothing has been entered that opening could replace.
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_EQ(read_main_window(w), opened_view());
  EXPECT_EQ(st().model_file_name, std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1");
  click(w.BitBtn2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// CutShort has a readable header with 2 by 1 elements and ends there, so reading fails only after
// it has begun. That case shows that a partly read file does not reach the window.
INSTANTIATE_TEST_SUITE_P(
    Open, BadModelFile,
    ::testing::Values(BadFileCase{"Missing", "missing.qz1", nullptr},
                      BadFileCase{"NotAModel", "notes.qz1", "just some words\r\nand more words\r\n"},
                      BadFileCase{"CutShort", "short.qz1", "---------<x>-----------\r\nnx= 2 ny= 1\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// The folder does not exist, so the write itself fails after the dialog has returned a path. The
// message only has to be there; its wording is left open.
TEST_F(ModelFileDialogs, SaveThatCannotBeWrittenIsReported) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  const std::string path = dir.file("no-such-folder/wall.qz1");
  dialogs.answer_save(path);
  trigger(main_window().Save1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(messages()[0].empty());
  EXPECT_FALSE(exists(path));
}

TEST_F(ModelFileDialogs, SaveOverAnExistingFileReplacesIt) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  const std::string path = dir.file("wall.qz1");
  // Different content is put there first, so the file is known to exist and the comparison below
  // shows that it was replaced and not kept.
  qz1::test::write_bytes(path, "old content");
  dialogs.answer_save(path);
  trigger(main_window().Save1);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const std::string bytes = qz1::test::read_bytes(path);
  EXPECT_NE(bytes, "old content");
  // The header gives the counts of the plain wall, 2 across and 1 down, with the line end the file
  // uses.
  EXPECT_NE(bytes.find("nx= 2 ny= 1\r\n"), std::string::npos);
}

TEST_F(ModelFileDialogs, SaveNamesAWidthTheFileWritesAsZero) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  // Widths are written with four decimals, so 0.00004 becomes 0.0000. Column 2 of row 1 is the
  // second X width, which is the position the message names.
  ASSERT_TRUE(set_cell(w.StringGrid1, 2, 1, "0.00004"));
  click(w.BitBtn2);
  // The thin width passes the model check; the loss appears only in the file, so the warning has
  // to come from the save.
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const std::string path = dir.file("thin.qz1");
  dialogs.answer_save(path);
  trigger(w.Save1);
  ASSERT_EQ(messages(), std::vector<std::string>{values_lost_as_zero_message(
                            path, {"X方向寸法の2番目の値 0.00004（ファイルでは 0.0000）"})});
  EXPECT_EQ(dialogs.messages().back().window, "Form_QZ1");
  // Saved all the same, in the file's own format.
  EXPECT_EQ(qz1::test::read_bytes(path), model_file_bytes(st(), path));
}

// A cancelled dialog is a choice and not an error, so no message appears.
TEST_F(ModelFileDialogs, CancelledSaveWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  dialogs.cancel_next(Kind::SaveFile);
  trigger(main_window().Save1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FALSE(exists(dir.file("wall.qz1")));
}

TEST_F(ModelFileDialogs, SaveNeedsAModel) {
  TForm_QZ1& w = main_window();
  EXPECT_FALSE(w.Save1->isEnabled());
  EXPECT_FALSE(w.SB_save->isEnabled());
  ASSERT_TRUE(type(w.Edit1, "2"));
  ASSERT_TRUE(type(w.Edit2, "1"));
  click(w.BitBtn1);
  // The menu command is on as soon as the grids are built, before any check. The tool button
  // SB_save follows the workflow table and waits for the model check.
  EXPECT_TRUE(w.Save1->isEnabled());
}

TEST_F(ModelFileDialogs, ResultsReportIsWrittenAfterACalculation) {
  TForm_QZ1& w = main_window();
  // Off before the calculation, so that the command works below only because results exist.
  EXPECT_FALSE(w.result_save->isEnabled());
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  dialogs.answer_save(dir.file("result"));
  trigger(w.result_save);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const auto& save = dialogs.requests().back();
  EXPECT_EQ(save.file.filter, "QZ1 output files (*.out)|*.out");
  EXPECT_EQ(save.file.default_ext, "out");
  EXPECT_TRUE(save.file.confirm_overwrite);
  const std::string bytes = qz1::test::read_bytes(dir.file("result.out"));
  // The report is written in Shift-JIS, so the expected title is converted before it is compared
  // with the first bytes of the file.
  EXPECT_EQ(bytes.rfind(utf8_to_sjis("モデルパターン\r\n"), 0), 0u);
}

// The calculation has succeeded and only the write fails, so the one message belongs to the
// report.
TEST_F(ModelFileDialogs, ResultsReportThatCannotBeWrittenIsReported) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  const std::string path = dir.file("no-such-folder/result.out");
  dialogs.answer_save(path);
  trigger(main_window().result_save);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(exists(path));
}

}  // namespace
}  // namespace qz1::ui::test

namespace qz1::ui::test {
namespace {

struct ExampleCase {
  const char* name;
  const char* file;
  bool model_type_field;  // shown for a plain wall only
};
void PrintTo(const ExampleCase& c, std::ostream* os) {
  *os << c.name;
}

// Derives from ModelFileDialogs so that the examples can use opened_view.
class ExampleModel : public ModelFileDialogs, public ::testing::WithParamInterface<ExampleCase> {};

// Runs open, check, average and coefficient in the order of the action buttons. Nothing is typed
// on the way, so each example must hold all the values the steps need; a message at any step stops
// the case there.
TEST_P(ExampleModel, RunsTheWholeWorkflowFromTheFile) {
  const ExampleCase& c = GetParam();
  TForm_QZ1& w = main_window();
  dialogs.answer_open(std::string(QZ1_EXAMPLES_DIR) + "/" + c.file);
  click(w.SB_open);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w), opened_view());

  click(w.BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(w.Edit3->isVisibleTo(&w));
  EXPECT_TRUE(w.Edit4->isVisibleTo(&w));
  // The model type field depends on the shape found by the check, while the pitch and section
  // fields appear for all three examples.
  EXPECT_EQ(w.Edit5->isVisibleTo(&w), c.model_type_field);

  // The pitch, section and model type come from the file.
  click(w.BitBtn3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  click(w.BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(st().solution.converged);
  EXPECT_TRUE(w.result_save->isEnabled());
  // Only the sign is checked, so the test proves that the indicators were filled in and not that
  // their values are exact.
  EXPECT_GT(st().indicators.k_eff, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleModel,
                         ::testing::Values(ExampleCase{"PlainWall", "plain_wall.qz1", true},
                                           ExampleCase{"TJunction", "t_junction.qz1", false},
                                           ExampleCase{"Corner", "corner.qz1", false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::ui::test
