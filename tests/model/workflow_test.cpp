// The main window's workflow on plain data: what makes a model changed and
// what a save records, saving a model as it is entered, and the reset of the
// workflow when a drawing replaces the model.
#include "model/workflow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dxf/drawing_model.h"
#include "dxf/dxf_writer.h"
#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "support/files.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

const std::string kPlainWallModel = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1";
const std::string kPlainWallDrawing = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.dxf";

using Step = std::function<void(ModelState&, MainFormState&)>;

// The program's start: materials in the window, New model, nothing to lose.
class Workflow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_test_materials(st);
    new_model(st, form);
    mark_entries_saved(st, form);
  }
  // Open as the main window does: the file, then its entries count as saved.
  void open_example() {
    open_model_file(st, form, kPlainWallModel);
    mark_entries_saved(st, form);
  }

  ModelState st;
  MainFormState form;
  test::TempDir dir;
};

void check(ModelState& st, MainFormState& form) {
  model_check(st, form);
}

// The example's own fields: pitch 0.91, section 1, type 2.
void check_and_average(ModelState& st, MainFormState& form) {
  model_check(st, form);
  average_transmittance_step(st, form);
}

// ---- changed or not ----

struct ChangeCase {
  const char* name;
  Step step;
  bool changed;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenedModelAfter : public Workflow, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(OpenedModelAfter, IsChangedOnlyByEntries) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  ASSERT_FALSE(model_changed(st, form)) << "a model just opened";
  GetParam().step(st, form);
  EXPECT_EQ(model_changed(st, form), GetParam().changed);
}

const ChangeCase kChangeCases[] = {
    {"a_width", [](ModelState&, MainFormState& f) { f.StringGrid1.cell(1, 1) = "0.06"; }, true},
    {"a_height", [](ModelState&, MainFormState& f) { f.StringGrid2.cell(6, 1) = "0.02"; }, true},
    {"a_symbol", [](ModelState&, MainFormState& f) { f.StringGrid3.cell(4, 4) = "2"; }, true},
    {"a_symbol_emptied", [](ModelState&, MainFormState& f) { f.StringGrid3.cell(4, 4).clear(); }, true},
    {"the_pitch_field", [](ModelState&, MainFormState& f) { f.Edit3 = "1.82"; }, true},
    {"the_section_field", [](ModelState&, MainFormState& f) { f.Edit4 = "2"; }, true},
    {"the_model_type_field", [](ModelState&, MainFormState& f) { f.Edit5 = "1"; }, true},
    {"a_material_name", [](ModelState& s, MainFormState&) { s.mat_rows[1].name = "普通コンクリート（改）"; }, true},
    {"a_material_value", [](ModelState& s, MainFormState&) { s.mat_rows[1].value = "1.7"; }, true},
    {"a_width_typed_and_typed_back",
     [](ModelState&, MainFormState& f) {
       const std::string was = f.StringGrid1.cell(1, 1);
       f.StringGrid1.cell(1, 1) = "0.06";
       f.StringGrid1.cell(1, 1) = was;
     },
     false},
    {"a_material_colour", [](ModelState& s, MainFormState&) { s.input.mat_table[1].colour = 0x123456; }, false},
    {"the_check", check, false},
    {"the_check_and_the_average_transmittance", check_and_average, false},
};
INSTANTIATE_TEST_SUITE_P(Edits, OpenedModelAfter, ::testing::ValuesIn(kChangeCases),
                         [](const auto& row) { return row.param.name; });

TEST_F(Workflow, WithoutAModelOrWithEmptyGridsNothingIsLost) {
  st.mat_rows[1].name = "変えた名前";
  EXPECT_FALSE(model_changed(st, form)) << "no model after New";

  form.Edit1 = "3";
  form.Edit2 = "2";
  ASSERT_TRUE(model_input(st, form));
  EXPECT_FALSE(model_changed(st, form)) << "a model just built holds no entry yet";

  form.StringGrid3.cell(1, 1) = "Z";
  EXPECT_TRUE(model_changed(st, form)) << "the first symbol typed";
}

TEST_F(Workflow, TypedModelIsChangedUntilSavedFromItsCheck) {
  test::build_layered_wall(st, form, {0.2}, {'1'});
  ASSERT_TRUE(model_changed(st, form));
  model_check(st, form);
  EXPECT_TRUE(model_changed(st, form)) << "checking saves nothing";
  save_model_file(st, dir.file("wall.qz1"));
  note_model_saved(st, form);
  EXPECT_FALSE(model_changed(st, form));
}

// ---- what the Save command records ----

struct SaveCase {
  const char* name;
  Step before_save;
  bool changed_after;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveCommandAfter : public Workflow, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCommandAfter, RecordsWhatTheFileGot) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  GetParam().before_save(st, form);
  save_model_file(st, dir.file("saved.qz1"));
  note_model_saved(st, form);
  EXPECT_EQ(model_changed(st, form), GetParam().changed_after);
}

const SaveCase kSaveCases[] = {
    // The check brought the edit into the state that the file is written from.
    {"a_width_edited_and_checked",
     [](ModelState& s, MainFormState& f) {
       f.StringGrid1.cell(1, 1) = "0.06";
       model_check(s, f);
     },
     false},
    // The file holds the model of the last check (here: the file opened), not
    // the grids being edited.
    {"a_width_edited_and_not_checked", [](ModelState&, MainFormState& f) { f.StringGrid1.cell(1, 1) = "0.06"; }, true},
    // The material rows go into the file as they stand.
    {"a_material_name_edited", [](ModelState& s, MainFormState&) { s.mat_rows[1].name = "別名"; }, false},
    // The file holds the pitch of the last average-transmittance step.
    {"the_pitch_typed_after_the_average_step",
     [](ModelState& s, MainFormState& f) {
       check_and_average(s, f);
       f.Edit3 = "1.5";
     },
     true},
    {"the_pitch_typed_again_in_another_form",
     [](ModelState& s, MainFormState& f) {
       check_and_average(s, f);
       f.Edit3 = "0.910";
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Edits, SaveCommandAfter, ::testing::ValuesIn(kSaveCases),
                         [](const auto& row) { return row.param.name; });

// ---- saving a model as it is entered ----

TEST_F(Workflow, EnteredModelIsSavedWithItsUncheckedEditsAndTheShownModelStays) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  form.StringGrid1.cell(1, 1) = "0.06";
  form.StringGrid3.cell(4, 4) = "d";  // lower case, as typed
  form.Edit3 = "1.82";
  const MainFormState form_before = form;
  const float xl_before = st.input.xl[1];
  const std::string path = dir.file("entered.qz1");

  EXPECT_TRUE(save_entered_model(st, form, path).empty());

  const ModelFileData d = parse_model_file(test::read_bytes(path), path);
  EXPECT_FLOAT_EQ(d.widths[0], 0.06f);
  EXPECT_EQ(d.rows[3][3], 'D');
  EXPECT_EQ(d.rows[3][2], '1');
  EXPECT_FLOAT_EQ(d.pitch, 1.82f);
  EXPECT_EQ(d.rep_section, 1);
  EXPECT_EQ(d.model_type, 2);
  // Nothing of the model shown or of its workflow moved.
  EXPECT_EQ(st.input.xl[1], xl_before);
  EXPECT_TRUE(form.grids_editable);
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_EQ(form.StringGrid3, form_before.StringGrid3);
  EXPECT_EQ(st.input.pitch, 0.91f);
}

TEST_F(Workflow, EnteredModelWithEmptyFieldsKeepsTheIndicatorValuesOfTheState) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  form.Edit3.clear();
  form.Edit4 = " ";
  const std::string path = dir.file("entered.qz1");
  save_entered_model(st, form, path);
  const ModelFileData d = parse_model_file(test::read_bytes(path), path);
  EXPECT_FLOAT_EQ(d.pitch, 0.91f);
  EXPECT_EQ(d.rep_section, 1);
}

struct UnsavableCase {
  const char* name;
  Step step;
  const char* focus;  // control that gets the focus, "" for none
};
void PrintTo(const UnsavableCase& c, std::ostream* os) {
  *os << c.name;
}

class EnteredModelThatCannotBeSaved : public Workflow, public ::testing::WithParamInterface<UnsavableCase> {};

TEST_P(EnteredModelThatCannotBeSaved, SaysWhyAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  GetParam().step(st, form);
  const std::string path = dir.file("never.qz1");
  try {
    save_entered_model(st, form, path);
    FAIL() << "saved";
  } catch (const UserError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("モデルを保存できません。\n", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("モデルを保存できません。\n").size()) << "the reason follows";
    EXPECT_EQ(e.focus().control, GetParam().focus);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

const UnsavableCase kUnsavableCases[] = {
    {"an_empty_symbol_cell", [](ModelState&, MainFormState& f) { f.StringGrid3.cell(4, 4).clear(); }, "StringGrid3"},
    {"a_zero_width", [](ModelState&, MainFormState& f) { f.StringGrid1.cell(2, 1) = "0"; }, "StringGrid1"},
    {"a_width_that_is_no_number", [](ModelState&, MainFormState& f) { f.StringGrid1.cell(2, 1) = "5cm"; }, ""},
    {"a_pitch_that_is_no_number", [](ModelState&, MainFormState& f) { f.Edit3 = "abc"; }, "Edit3"},
    {"a_model_type_that_is_no_number", [](ModelState&, MainFormState& f) { f.Edit5 = "1.5"; }, "Edit5"},
};
INSTANTIATE_TEST_SUITE_P(Entries, EnteredModelThatCannotBeSaved, ::testing::ValuesIn(kUnsavableCases),
                         [](const auto& row) { return row.param.name; });

// ---- a drawing read over a model ----

struct ReachedStep {
  const char* name;
  Step step;
};
void PrintTo(const ReachedStep& c, std::ostream* os) {
  *os << c.name;
}

class DrawingReadAfter : public Workflow, public ::testing::WithParamInterface<ReachedStep> {};

TEST_P(DrawingReadAfter, StartsTheWorkflowAgainAtTheCheckAsAModelFileDoes) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  GetParam().step(st, form);

  Drawing d;
  ASSERT_TRUE(load_drawing(st, form, d, test::read_bytes(kPlainWallDrawing)));

  // The action button is the model check alone, the grids take input, and
  // nothing that needs a checked model or a calculation can be reached.
  EXPECT_FALSE(form.BitBtn1_visible);
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_FALSE(form.BitBtn5_visible);
  EXPECT_TRUE(form.grids_visible);
  EXPECT_TRUE(form.grids_editable);
  EXPECT_FALSE(form.grid_hints_shown);
  EXPECT_TRUE(form.counts_read_only);
  EXPECT_FALSE(form.SB_cal_AU_enabled);
  EXPECT_FALSE(form.SB_cal_tbc_enabled);
  EXPECT_FALSE(form.result_disp_enabled);
  EXPECT_FALSE(form.result_save_enabled);
  // The grids are empty until the drawing is converted: nothing to save or show.
  EXPECT_FALSE(form.SB_save_enabled);
  EXPECT_FALSE(form.SB_disp_enabled);
  EXPECT_FALSE(model_changed(st, form)) << "the new model holds no entries yet";

  // The same reset as opening a model file in every control both set.
  MainFormState opened = form;
  open_model_file(st, opened, kPlainWallModel);
  EXPECT_EQ(opened.BitBtn1_visible, form.BitBtn1_visible);
  EXPECT_EQ(opened.BitBtn2_visible, form.BitBtn2_visible);
  EXPECT_EQ(opened.BitBtn3_visible, form.BitBtn3_visible);
  EXPECT_EQ(opened.BitBtn5_visible, form.BitBtn5_visible);
  EXPECT_EQ(opened.grids_editable, form.grids_editable);
  EXPECT_EQ(opened.grid_hints_shown, form.grid_hints_shown);
  EXPECT_EQ(opened.SB_cal_AU_enabled, form.SB_cal_AU_enabled);
  EXPECT_EQ(opened.SB_cal_tbc_enabled, form.SB_cal_tbc_enabled);
  EXPECT_EQ(opened.result_disp_enabled, form.result_disp_enabled);
}

const ReachedStep kReachedSteps[] = {
    {"opening", [](ModelState&, MainFormState&) {}},
    {"the_check", check},
    {"the_average_transmittance", check_and_average},
    {"a_calculation",
     [](ModelState& s, MainFormState& f) {
       check_and_average(s, f);
       f.result_disp_enabled = f.result_save_enabled = true;  // as the window sets them after it
     }},
    {"modify_after_the_check",
     [](ModelState& s, MainFormState& f) {
       check(s, f);
       modify_model(f);
     }},
};
INSTANTIATE_TEST_SUITE_P(Steps, DrawingReadAfter, ::testing::ValuesIn(kReachedSteps),
                         [](const auto& row) { return row.param.name; });

TEST_F(Workflow, RefusedDrawingLeavesTheWorkflowAsItWas) {
  ASSERT_NO_FATAL_FAILURE(open_example());
  check_and_average(st, form);
  const MainFormState before = form;
  Drawing d;
  // Three x lines only: no strip of wall between the border strips.
  const std::string bytes = test::dxf_of({{0, 0, 100, 0},
                                          {0, 10, 100, 10},
                                          {0, 20, 100, 20},
                                          {0, 30, 100, 30},
                                          {0, 0, 0, 30},
                                          {50, 0, 50, 30},
                                          {100, 0, 100, 30}});
  EXPECT_THROW(load_drawing(st, form, d, bytes), UserError);
  EXPECT_EQ(form.BitBtn5_visible, before.BitBtn5_visible);
  EXPECT_EQ(form.SB_cal_tbc_enabled, before.SB_cal_tbc_enabled);
  EXPECT_EQ(form.grids_editable, before.grids_editable);
  EXPECT_EQ(form.models_built, before.models_built);
}

}  // namespace
}  // namespace qz1
