// New model, Open and reading a drawing over a model with entries that were
// not saved: the question, and what each answer does with the model, the
// command and the file.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "model/workflow.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Kind = ScriptedDialogService::Kind;

const std::string kPlainWall = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1";
const std::string kTJunction = std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1";
const std::string kDrawing = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.dxf";
// Kept as text because edited_model_shown() compares it with the cell's text, not with a number.
const char* const kEditedWidth = "0.06";  // the example's first width is 0.05

// A command that replaces the model: `script` scripts the dialogs it asks
// once it goes on, `run` starts it from its tool button or menu item.
struct Command {
  const char* name;
  // Called only when the command is expected to reach its own dialog. It is empty for a new model,
  // which opens none.
  std::function<void(ScriptedDialogService&)> script;
  std::function<void(UiTest&, TForm_QZ1&)> run;
};

// Each command is listed twice, from its tool button and from its menu item, so that neither way
// can go past the question.
const Command kCommands[] = {
    {"new_model", [](ScriptedDialogService&) {}, [](UiTest& t, TForm_QZ1& w) { t.click(w.SB_new); }},
    {"new_model_menu", [](ScriptedDialogService&) {}, [](UiTest& t, TForm_QZ1& w) { t.trigger(w.N2); }},
    {"open", [](ScriptedDialogService& d) { d.answer_open(kTJunction); },
     [](UiTest& t, TForm_QZ1& w) { t.click(w.SB_open); }},
    {"open_menu", [](ScriptedDialogService& d) { d.answer_open(kTJunction); },
     [](UiTest& t, TForm_QZ1& w) { t.trigger(w.N1); }},
    {"drawing", [](ScriptedDialogService& d) { d.answer_open(kDrawing); },
     [](UiTest& t, TForm_QZ1& w) { t.click(w.SB_open_dxf); }},
    {"drawing_menu", [](ScriptedDialogService& d) { d.answer_open(kDrawing); },
     [](UiTest& t, TForm_QZ1& w) { t.trigger(w.DXF1); }},
};

class UnsavedModel : public UiTest {
 public:
  // The example opened and one width edited in the grid, as a user does.
  void open_and_edit() {
    TForm_QZ1& w = main_window();
    dialogs.answer_open(kPlainWall);
    click(w.SB_open);
    // A fatal failure in a helper only leaves the helper, so callers wrap open_and_edit() in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(messages(), std::vector<std::string>{});
    ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, kEditedWidth));
  }

  // The edited model is still the one shown.
  bool edited_model_shown() {
    // Takes the content from form() and the visibility from the widget, so a model kept in memory
    // behind a hidden grid does not count as shown. The 11 columns and the edited text together
    // tell it from a fresh model and from the example as opened.
    return st().model_alloc && form().StringGrid1.col_count() == 11 && form().StringGrid1.cell(1, 1) == kEditedWidth &&
           main_window().StringGrid1->isVisibleTo(&main_window());
  }

  // Gives the texts in the order asked, for comparison with a whole list; a surplus question then
  // fails too.
  std::vector<std::string> question_texts() const {
    std::vector<std::string> out;
    for (const auto& q : dialogs.questions()) out.push_back(q.text);
    return out;
  }
};

// ---- every answer for every command ----

struct AnswerCase {
  const char* name;
  // Scripts the answer and what follows up to the command's own dialogs.
  std::function<void(UnsavedModel&)> script;
  // True for いいえ, and for はい only when the save succeeds.
  bool command_goes_on;
  bool file_written;
  bool message_shown;  // the save failed and says why
};

// One way to refuse, one to discard and four ways はい can end. In the last three the save is
// cancelled or fails, and the edited model has to survive.
const AnswerCase kAnswers[] = {
    {"cancel", [](UnsavedModel& t) { t.dialogs.answer_question(Reply::Cancel); }, false, false, false},
    {"no", [](UnsavedModel& t) { t.dialogs.answer_question(Reply::No); }, true, false, false},
    {"yes",
     [](UnsavedModel& t) {
       t.dialogs.answer_question(Reply::Yes);
       // The name is given without an extension, while the test looks for kept.qz1, so the save
       // has to add it.
       t.dialogs.answer_save(t.dir.file("kept"));
     },
     true, true, false},
    {"yes_but_the_save_is_cancelled",
     [](UnsavedModel& t) {
       t.dialogs.answer_question(Reply::Yes);
       t.dialogs.cancel_next(Kind::SaveFile);
     },
     false, false, false},
    {"yes_but_the_model_does_not_check",
     [](UnsavedModel& t) {
       // An emptied symbol cell makes the model fail its check. The width edit stays, so
       // edited_model_shown() still applies.
       ASSERT_TRUE(t.set_cell(t.main_window().StringGrid3, 4, 4, ""));
       t.dialogs.answer_question(Reply::Yes);
       t.dialogs.answer_save(t.dir.file("kept"));
     },
     false, false, true},
    {"yes_but_the_file_cannot_be_written",
     [](UnsavedModel& t) {
       t.dialogs.answer_question(Reply::Yes);
       // The model itself is in order here; the save fails because the folder does not exist.
       t.dialogs.answer_save(t.dir.file("no_such_folder/kept"));
     },
     false, false, true},
};

// Runs each of the 6 commands with each of the 6 answers, 36 tests in all.
class UnsavedModelAnswer : public UnsavedModel,
                           public ::testing::WithParamInterface<std::tuple<Command, AnswerCase>> {};

TEST_P(UnsavedModelAnswer, DecidesWhetherTheCommandReplacesTheModel) {
  const Command& command = std::get<0>(GetParam());
  const AnswerCase& answer = std::get<1>(GetParam());
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(open_and_edit());
  ASSERT_NO_FATAL_FAILURE(answer.script(*this));
  // Scripted after the answer, and only if the command goes on; a command that stops early would
  // leave the answer unused.
  if (answer.command_goes_on) command.script(dialogs);
  // Taken after open_and_edit(), whose own open dialog has already been requested, so that
  // anything beyond this count comes from the command.
  const size_t requests_before = dialogs.requests().size();

  command.run(*this, w);

  // Fatal, because the next lines read the first question. Exactly one also means that a failed
  // save does not ask again.
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].text, "モデルが変更されています。保存しますか？");
  EXPECT_EQ(dialogs.questions()[0].window, "Form_QZ1");
  // The edited model goes exactly when the command goes on, even if it was saved first.
  EXPECT_EQ(edited_model_shown(), !answer.command_goes_on);

  const std::string saved = dir.file("kept.qz1");
  EXPECT_EQ(std::filesystem::exists(saved), answer.file_written);
  if (answer.file_written) {
    // The file holds the edit, which no check had taken into the model yet.
    const ModelFileData d = parse_model_file(qz1::test::read_bytes(saved), saved);
    // Entry 0 of the widths is the cell in column 1, the one open_and_edit() changed from 0.05 to
    // 0.06.
    EXPECT_FLOAT_EQ(d.widths[0], 0.06f);
    EXPECT_EQ(d.n, 11);
  }
  if (answer.message_shown) {
    ASSERT_EQ(messages().size(), 1u);
    // Only that there is a text is checked, as the failed check and the failed write share this
    // branch.
    EXPECT_FALSE(messages()[0].empty());
  } else {
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  if (!answer.command_goes_on) {
    // The command stopped before its own dialog.
    const bool asked_only_save =
        dialogs.requests().size() == requests_before ||
        (dialogs.requests().size() == requests_before + 1 && dialogs.requests().back().kind == Kind::SaveFile);
    // No new request, or a single one for saving, is accepted. When the save dialog is cancelled
    // there is one more request, of kind SaveFile; an open dialog in its place would fail.
    EXPECT_TRUE(asked_only_save);
    // The model is still the opened one, in the state it was in.
    EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn2");
    // The save did not succeed in these cases, so the model must not take over the name offered
    // for it.
    EXPECT_EQ(st().model_file_name, kPlainWall);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandsAndAnswers, UnsavedModelAnswer,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kAnswers)),
                         [](const auto& row) {
                           // Joins both names, as in open_menu_cancel. GoogleTest needs them
                           // unique and made of letters, digits and underscores.
                           return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

TEST_F(UnsavedModel, SaveThatFailsSaysWhyAndFocusesTheCell) {
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(open_and_edit());
  // Column 2 is used so that column 1 keeps the edited width, which edited_model_shown() looks for
  // at the end.
  ASSERT_TRUE(set_cell(w.StringGrid1, 2, 1, "0"));
  dialogs.answer_question(Reply::Yes);
  dialogs.answer_save(dir.file("kept"));
  click(w.SB_new);
  EXPECT_EQ(messages(), std::vector<std::string>{"モデルを保存できません。\n寸法に0値があります"});
  // The cell with the zero, column 2 of row 1, becomes the current one, so the user lands on the
  // entry to correct.
  EXPECT_EQ(w.StringGrid1->current_col(), 2);
  EXPECT_EQ(w.StringGrid1->current_row(), 1);
  EXPECT_TRUE(edited_model_shown());
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn2") << "the save checked a model of its own";
}

// ---- when there is nothing to ask ----

class CommandOverAModel : public UnsavedModel, public ::testing::WithParamInterface<Command> {};

TEST_P(CommandOverAModel, AsksNothingWhenNothingWouldBeLost) {
  TForm_QZ1& w = main_window();
  struct Setup {
    const char* name;
    std::function<void()> act;
  };
  // The setups run one after another in the same main window, each from a new model, and must
  // leave nothing that would be lost.
  const std::vector<Setup> setups = {
      {"the example as opened",
       [&] {
         dialogs.answer_open(kPlainWall);
         click(w.SB_open);
       }},
      {"checked and calculated without an edit", [&] { calculate_example("plain_wall.qz1"); }},
      {"an edit typed back",
       [&] {
         dialogs.answer_open(kPlainWall);
         click(w.SB_open);
         ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, kEditedWidth));
         // The cell again holds the text it was opened with. A mark that merely noted some typing
         // would bring up the question here.
         ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "0.05"));
       }},
      {"a typed model saved after its check",
       [&] {
         check_plain_wall();
         dialogs.answer_save(dir.file("typed"));
         click(w.SB_save);
       }},
      {"a drawing read, not yet converted",
       [&] {
         dialogs.answer_open(kDrawing);
         click(w.SB_open_dxf);
       }},
      {"a model just built with empty grids",
       [&] {
         type(w.Edit1, "3");
         type(w.Edit2, "2");
         click(w.BitBtn1);
       }},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    // Back at the main window after the windows of the setup before.
    w.activateWindow();
    QApplication::processEvents();
    // Clears away what the row before left. That must ask nothing either, since the command run
    // last in that row was not followed by an edit.
    click(w.SB_new);
    ASSERT_EQ(question_texts(), std::vector<std::string>{}) << "New model before the setup asked";
    ASSERT_NO_FATAL_FAILURE(s.act());
    ASSERT_EQ(messages(), std::vector<std::string>{});
    // Scripted only after the setup has run, so that the setup's own dialogs do not take the
    // command's answer.
    GetParam().script(dialogs);
    GetParam().run(*this, w);
    EXPECT_EQ(question_texts(), std::vector<std::string>{});
    EXPECT_EQ(messages(), std::vector<std::string>{});
    dialogs.clear_messages();
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOverAModel, ::testing::ValuesIn(kCommands),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- what counts as changed ----

TEST_F(UnsavedModel, EveryKindOfEntryIsAskedAbout) {
  TForm_QZ1& w = main_window();
  struct Entry {
    const char* name;
    std::function<void()> edit;
  };
  // Each edit changes one kind of entry in a freshly opened example, so a kind that the comparison
  // overlooks fails under its own name.
  const std::vector<Entry> entries = {
      {"a width", [&] { ASSERT_TRUE(set_cell(w.StringGrid1, 3, 1, "0.07")); }},
      {"a height", [&] { ASSERT_TRUE(set_cell(w.StringGrid2, 1, 1, "0.03")); }},
      {"a symbol", [&] { ASSERT_TRUE(set_cell(w.StringGrid3, 4, 4, "2")); }},
      {"the pitch field",
       [&] {
         // The pitch field belongs to a checked model, so the check is run before typing into it.
         click(w.BitBtn2);
         ASSERT_TRUE(type(w.Edit3, "1.82"));
       }},
      {"a material name", [&] { ASSERT_TRUE(type(Form_mat->name_fields[1], "普通コンクリート２")); }},
      {"a material value", [&] { ASSERT_TRUE(type(Form_mat->value_fields[1], "1.7")); }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    dialogs.answer_open(kPlainWall);
    click(w.SB_open);  // the previous entry's model: asked, answered いいえ (unscripted)
    ASSERT_EQ(messages(), std::vector<std::string>{});
    // Counted after the opening, which may itself have asked about the previous entry. If the
    // first pass ends with one question, the second opening asks again, `asked` is 2 and three are
    // expected below.
    const size_t asked = dialogs.questions().size();
    ASSERT_NO_FATAL_FAILURE(e.edit());
    // Cancelling keeps the edited model, which the next pass then replaces by opening the example
    // again.
    dialogs.answer_question(Reply::Cancel);
    click(w.SB_new);
    EXPECT_EQ(dialogs.questions().size(), asked + 1);
    EXPECT_TRUE(st().model_alloc) << "キャンセル keeps the model";
  }
}

TEST_F(UnsavedModel, SaveCommandBeforeTheCheckLeavesTheEditToBeAskedAbout) {
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(open_and_edit());
  // The menu's 保存 writes the model of the last check or file, without the
  // edit in the grid.
  dialogs.answer_save(dir.file("before_check"));
  trigger(w.Save1);
  const std::string first = dir.file("before_check.qz1");
  ASSERT_TRUE(std::filesystem::exists(first));
  // The file has 0.05 although the grid shows 0.06, so this save must not count as saving the
  // edit.
  EXPECT_FLOAT_EQ(parse_model_file(qz1::test::read_bytes(first), first).widths[0], 0.05f);

  dialogs.answer_question(Reply::Yes);
  dialogs.answer_save(dir.file("with_edit"));
  click(w.SB_new);
  EXPECT_EQ(question_texts(), std::vector<std::string>{kSaveChangesQuestion});
  const std::string second = dir.file("with_edit.qz1");
  ASSERT_TRUE(std::filesystem::exists(second));
  // The save through the question reads the grids, unlike the menu command above, so the second
  // file has the edited width.
  EXPECT_FLOAT_EQ(parse_model_file(qz1::test::read_bytes(second), second).widths[0], 0.06f);
  EXPECT_FALSE(st().model_alloc);
}

TEST_F(UnsavedModel, ModelSavedThroughTheQuestionIsNotAskedAboutAgain) {
  TForm_QZ1& w = main_window();
  ASSERT_NO_FATAL_FAILURE(open_and_edit());
  dialogs.answer_question(Reply::Yes);
  dialogs.answer_save(dir.file("kept"));
  // The three scripted answers follow the order of the steps: the question, the save dialog, then
  // the open dialog.
  dialogs.cancel_next(Kind::OpenFile);
  click(w.SB_open);  // saved, then the open dialog cancelled: the model stays
  ASSERT_TRUE(edited_model_shown());
  dialogs.answer_open(kTJunction);
  click(w.SB_open);
  // The count covers both openings: the first asked, the second had nothing left to ask about.
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(st().model_file_name, kTJunction);
}

TEST_F(UnsavedModel, ConvertedDrawingIsAChangedModel) {
  TForm_QZ1& w = main_window();
  dialogs.answer_open(kDrawing);
  click(w.SB_open_dxf);
  // The conversion is what makes the difference: a drawing that has only been read is replaced
  // without a question, as the setups of CommandOverAModel show.
  trigger(Form_cal2d->convert);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  dialogs.answer_question(Reply::Cancel);
  click(w.SB_new);
  EXPECT_EQ(question_texts(), std::vector<std::string>{kSaveChangesQuestion});
  EXPECT_TRUE(st().model_alloc);
}

}  // namespace
}  // namespace qz1::ui::test
