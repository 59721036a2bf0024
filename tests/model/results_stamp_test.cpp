// The stamp of the inputs of a set of results: which changes make results
// stale and in which part, which do not, and the name the results page gives
// the model.
#include "model/results_stamp.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/model_state.h"
#include "model/workflow.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/text_file.h"

namespace qz1 {

// Lets a failed EXPECT_EQ print the five flags by name. It stands in qz1 and not in the unnamed
// namespace below, because gtest finds it by argument-dependent lookup in the namespace of
// ResultsChanges.
std::ostream& operator<<(std::ostream& os, const ResultsChanges& c) {
  return os << "{model " << c.model << ", materials " << c.materials << ", conditions " << c.conditions
            << ", temperatures " << c.temperatures << ", mesh " << c.mesh << "}";
}

namespace {

// A checked T-junction with its average transmittance, as before a
// calculation.
struct Checked {
  ModelState st;
  MainFormState form;
  RefinementMode mode;

  // The order matters. The check needs the materials and the grids in place, and
  // average_transmittance_step takes Edit3 to Edit5 into the state, so the fields must be filled
  // before it runs. After that the fields and the state agree, and results() equals inputs() until
  // a test changes something.
  explicit Checked(bool automatic = false) {
    test::set_test_materials(st);
    test::build_t_junction(st, form);
    model_check(st, form);
    form.Edit3 = "4";
    form.Edit4 = "1";
    form.Edit5 = "1";
    average_transmittance_step(st, form);
    mode.automatic = automatic;
    mode.tolerance = 0.01;
  }
  // The stamp a calculation would leave now, and the inputs as they stand.
  ResultsStamp results() const { return stamp_of_results(st, form, mode); }
  // Differs from results() in where the pitch comes from: a pitch typed into Edit3 shows here at
  // once, but in results() not until average_transmittance_step has taken it.
  ResultsStamp inputs() const { return stamp_of_inputs(st, form, mode); }
};

// Builds the expected value with one part set. The member pointer picks the flag; the others keep
// the false of a default ResultsChanges.
ResultsChanges only(bool ResultsChanges::*part) {
  ResultsChanges c;
  c.*part = true;
  return c;
}

struct ChangeCase {
  const char* name;
  // Gets state, form and mode because an input may live in any of the three.
  std::function<void(ModelState&, MainFormState&, RefinementMode&)> change;
  ResultsChanges expected;
  // Mode the model starts in, before the first stamp. It can't be set inside `change`, since
  // switching the mode is itself a mesh change. Being last with a default, it can be left out of
  // the rows that start in the manual mode.
  bool automatic = false;
};
// Makes gtest show a case by its name; without it the parameter would be dumped as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ResultsStampChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ResultsStampChanges, NameThePartThatChanged) {
  const ChangeCase& k = GetParam();
  Checked m(k.automatic);
  const ResultsStamp then = m.results();
  // An unrecorded stamp reports no change whatever the inputs are, so the rows that expect {}
  // would pass without testing anything.
  ASSERT_TRUE(then.recorded);
  k.change(m.st, m.form, m.mode);
  // Compares with inputs() and not with a second results(): a typed pitch that no step has taken
  // would not show in the latter.
  const ResultsChanges c = results_changes(then, m.inputs());
  EXPECT_EQ(c, k.expected);
  EXPECT_EQ(c.any(), k.expected.any());
}

using MS = ModelState;
using MF = MainFormState;
using RM = RefinementMode;

// Model rows change either the grid text or the checked values, and each alone must count. Texts
// that hold numbers are compared by value: " 4.0" equals the "4" of the fixture, while "4m" is no
// number and counts as changed. The row names become test names, so they must be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ResultsStampChanges,
    ::testing::Values(
        ChangeCase{"NothingChanged", [](MS&, MF&, RM&) {}, {}},
        ChangeCase{"SymbolTypedInTheGrid", [](MS&, MF& f, RM&) { f.StringGrid3.cell(3, 2) = "2"; },
                   only(&ResultsChanges::model)},
        ChangeCase{"WidthTypedInTheGrid", [](MS&, MF& f, RM&) { f.StringGrid1.cell(1, 1) = "1.01"; },
                   only(&ResultsChanges::model)},
        ChangeCase{"SymbolChecked", [](MS& s, MF&, RM&) { s.input.model[2][2] = 3; }, only(&ResultsChanges::model)},
        ChangeCase{"HeightChecked", [](MS& s, MF&, RM&) { s.input.yl[1] = s.input.yl[1] * 1.0001f; },
                   only(&ResultsChanges::model)},
        ChangeCase{"ModelReleasedByNew", [](MS& s, MF&, RM&) { release_model(s); }, only(&ResultsChanges::model)},
        ChangeCase{"MaterialValueTyped", [](MS& s, MF&, RM&) { s.mat_rows[1].value = "1.7"; },
                   only(&ResultsChanges::materials)},
        ChangeCase{"SurfaceResistanceUsed", [](MS& s, MF&, RM&) { s.input.mat_table[kSymV].value = 0.13f; },
                   only(&ResultsChanges::materials)},
        ChangeCase{"MaterialNameAndColourOnly",
                   [](MS& s, MF&, RM&) {
                     // Changes the name in both tables, so that neither the typed rows nor the
                     // table in use can bring a label into the stamp.
                     s.mat_rows[1].name = "コンクリート";
                     s.input.mat_table[1].name = "コンクリート";
                     s.input.mat_table[1].colour = 0x123456;
                   },
                   {}},
        ChangeCase{"BlanksAroundAValueText", [](MS& s, MF&, RM&) { s.mat_rows[1].value = " " + s.mat_rows[1].value + " "; },
                   {}},
        ChangeCase{"PitchTyped", [](MS&, MF& f, RM&) { f.Edit3 = "2.5"; }, only(&ResultsChanges::conditions)},
        ChangeCase{"PitchRetypedAsTheSameValue", [](MS&, MF& f, RM&) { f.Edit3 = " 4.0"; }, {}},
        ChangeCase{"PitchFieldHoldsNoNumber", [](MS&, MF& f, RM&) { f.Edit3 = "4m"; },
                   only(&ResultsChanges::conditions)},
        ChangeCase{"RepresentativeSectionTyped", [](MS&, MF& f, RM&) { f.Edit4 = "2"; },
                   only(&ResultsChanges::conditions)},
        ChangeCase{"ModelTypeTyped", [](MS&, MF& f, RM&) { f.Edit5 = "2"; }, only(&ResultsChanges::conditions)},
        ChangeCase{"IndoorTemperature", [](MS& s, MF&, RM&) { s.input.t_in = 22.0f; }, only(&ResultsChanges::temperatures)},
        ChangeCase{"OutdoorTemperature", [](MS& s, MF&, RM&) { s.input.t_out = -5.0f; },
                   only(&ResultsChanges::temperatures)},
        ChangeCase{"RefinementFactor", [](MS& s, MF&, RM&) { s.refine = 2; }, only(&ResultsChanges::mesh)},
        ChangeCase{"SolverChoice", [](MS& s, MF&, RM&) { s.solver = SolverChoice::Iccg; }, only(&ResultsChanges::mesh)},
        ChangeCase{"AutomaticRefinementSwitchedOn", [](MS&, MF&, RM& r) { r.automatic = true; },
                   only(&ResultsChanges::mesh)},
        // The study leaves st.refine at its last factor, and the settings
        // window stores its own factor again when it applies its fields.
        ChangeCase{"FactorInTheAutomaticMode", [](MS& s, MF&, RM&) { s.refine = 4; }, {}, true},
        ChangeCase{"ToleranceInTheAutomaticMode", [](MS&, MF&, RM& r) { r.tolerance = 0.005; },
                   only(&ResultsChanges::mesh), true},
        ChangeCase{"ResultsAndFileNameAreNoInputs",
                   [](MS& s, MF& f, RM&) {
                     // Outputs, the file name and control flags: had one of them entered the
                     // stamp, saving a model or showing its results would make them stale.
                     s.indicators.k_eff = 9.0f;
                     s.checked.ka = 9.0f;
                     s.model_file_name = "/x/y.qz1";
                     f.result_disp_enabled = !f.result_disp_enabled;
                     f.grids_editable = !f.grids_editable;
                   },
                   {}},
        ChangeCase{"ModelAndTemperatures",
                   [](MS& s, MF& f, RM&) {
                     // Two edits in different parts must set two flags. The braces of the expected
                     // value run model, materials, conditions, temperatures, mesh, so the first
                     // and fourth are true.
                     f.StringGrid2.cell(1, 1) = "0.25";
                     s.input.t_in = 18.0f;
                   },
                   ResultsChanges{true, false, false, true, false}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsStamp, ChangingBackMakesTheResultsMatchAgain) {
  Checked m;
  const ResultsStamp then = m.results();
  const std::string old = m.form.StringGrid3.cell(3, 2);
  m.form.StringGrid3.cell(3, 2) = "2";
  m.st.input.t_in = 25.0f;
  EXPECT_TRUE(results_changes(then, m.inputs()).any());
  m.form.StringGrid3.cell(3, 2) = old;
  // 20 has to be the value the fixture leaves in t_in; with another default there the last
  // comparison fails.
  m.st.input.t_in = 20.0f;
  EXPECT_FALSE(results_changes(then, m.inputs()).any());
}

// The model check and the average transmittance computed again from the same
// inputs give the same stamp; with another pitch only the conditions differ.
TEST(ResultsStamp, StepsRepeatedWithTheSameInputsKeepTheResultsMatching) {
  Checked m;
  const ResultsStamp then = m.results();
  EXPECT_EQ(m.inputs(), then) << "the fields hold the values the step took";
  // Modify, check and average run again with no field touched, so the stamp must depend on values
  // and not on how often a step ran.
  modify_model(m.form);
  model_check(m.st, m.form);
  average_transmittance_step(m.st, m.form);
  EXPECT_EQ(m.inputs(), then);
  EXPECT_EQ(m.results(), then);

  m.form.Edit3 = "6";
  // The step takes the 6 into the state, so inputs() and results() both move away from the old
  // stamp.
  average_transmittance_step(m.st, m.form);
  EXPECT_EQ(results_changes(then, m.inputs()), only(&ResultsChanges::conditions));
  EXPECT_EQ(results_changes(then, m.results()), only(&ResultsChanges::conditions));

  // A symbol changed in the grid and checked: the model and, through the
  // conductivities, nothing else.
  m.form.Edit3 = "4";
  // Takes the pitch of 4 back first; with 6 still in the field the last comparison would report
  // the conditions beside the model.
  average_transmittance_step(m.st, m.form);
  modify_model(m.form);
  m.form.StringGrid3.cell(3, 3) = "1";
  model_check(m.st, m.form);
  EXPECT_EQ(results_changes(then, m.inputs()), only(&ResultsChanges::model));
}

// A calculation run with a pitch typed but not taken by the average
// transmittance (the thermal-bridge step reads the pitch the model state
// holds) does not match the field from the start.
TEST(ResultsStamp, PitchTypedButNotTakenDoesNotMatchTheResults) {
  Checked m;
  m.form.Edit3 = "8";
  // The field says 8 while the state still holds the 4 taken in the constructor, so this stamp
  // records 4.
  m.st.results_stamp = m.results();
  EXPECT_EQ(results_changes(m.st, m.form, m.mode), only(&ResultsChanges::conditions));
  // Now the state holds 8 as well, and a new stamp agrees with the field.
  average_transmittance_step(m.st, m.form);
  m.st.results_stamp = m.results();
  EXPECT_FALSE(results_changes(m.st, m.form, m.mode).any());
}

TEST(ResultsStamp, WithoutStampedResultsNothingIsStale) {
  Checked m;
  EXPECT_FALSE(m.st.results_stamp.recorded);
  m.st.input.t_in = 30.0f;
  m.form.StringGrid3.cell(3, 2) = "2";
  EXPECT_FALSE(results_changes(m.st, m.form, m.mode).any());
  // The overload on two stamps follows the same rule: an unrecorded first stamp gives no changes.
  EXPECT_FALSE(results_changes(ResultsStamp{}, m.inputs()).any());

  // Stamped after the edits, so the 30 and the typed symbol become the new baseline. The unchecked
  // symbol raises no difference, so the grid text enters this stamp as typed, unlike the pitch.
  m.st.results_stamp = m.results();
  EXPECT_FALSE(results_changes(m.st, m.form, m.mode).any());
  m.st.input.t_out = 1.0f;
  EXPECT_EQ(results_changes(m.st, m.form, m.mode), only(&ResultsChanges::temperatures));
}

TEST(ResultsStamp, SectionValuesDependOnModelMaterialsAndConditionsOnly) {
  EXPECT_FALSE(ResultsChanges{}.sections());
  // Temperatures and mesh are set here and sections() stays false. The extra parentheses keep the
  // macro from splitting its argument at the commas inside the braces.
  EXPECT_FALSE((ResultsChanges{false, false, false, true, true}.sections()));
  EXPECT_TRUE(only(&ResultsChanges::model).sections());
  EXPECT_TRUE(only(&ResultsChanges::materials).sections());
  EXPECT_TRUE(only(&ResultsChanges::conditions).sections());
}

// The parts are joined by "、" in the order of the flags, with none before the first or after the
// last. The conditions are one part although their words name three fields.
TEST(ResultsStamp, ChangesInWords) {
  EXPECT_EQ(results_changes_words({}), "");
  EXPECT_EQ(results_changes_words(only(&ResultsChanges::temperatures)), "温度条件");
  EXPECT_EQ(results_changes_words(ResultsChanges{true, false, false, true, false}), "モデル、温度条件");
  EXPECT_EQ(results_changes_words(ResultsChanges{true, true, true, true, true}),
            "モデル、物性値、熱橋ピッチ・代表断面・モデルのタイプ、温度条件、細分割・解法");
}

// ---- the model's own file ----

TEST(ModelDisplayName, TheFileOrUnsaved) {
  ModelState st;
  EXPECT_EQ(model_display_name(st), "（未保存のモデル）");
  // The whole path is expected back, not the bare file name.
  st.model_file_name = "/home/u/壁.qz1";
  EXPECT_EQ(model_display_name(st), "/home/u/壁.qz1");
}

// A model typed in and saved has that file from then on; saving under
// another name moves it there; a save that fails leaves the name alone.
TEST(ModelDisplayName, SavingGivesTheModelItsFile) {
  test::TempDir dir;
  ModelState st;
  MainFormState form;
  test::set_test_materials(st);
  test::build_t_junction(st, form);
  model_check(st, form);
  // Building and checking a model must not name it; otherwise the first save below would prove
  // nothing.
  ASSERT_TRUE(st.model_file_name.empty());

  const std::string first = dir.file("first.qz1");
  save_model_file(st, first);
  EXPECT_EQ(model_display_name(st), first);
  const std::string second = dir.file("second.qz1");
  save_model_file(st, second);
  EXPECT_EQ(st.model_file_name, second);

  // This save fails on the target, the next one on the content: "1,6" with a comma does not
  // convert to a number. The name may therefore be set only once nothing in the save can throw any
  // more, or the model would claim a file it was never written to.
  EXPECT_THROW(save_model_file(st, dir.path()), FileError) << "a folder is no file";
  EXPECT_EQ(st.model_file_name, second);
  st.mat_rows[1].value = "1,6";
  EXPECT_THROW(save_model_file(st, dir.file("third.qz1")), ConversionError);
  EXPECT_EQ(st.model_file_name, second);
}

}  // namespace
}  // namespace qz1
