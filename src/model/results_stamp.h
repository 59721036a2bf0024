// What the results of a thermal-bridge calculation were computed from, and
// whether the model and its settings still match them.
//
// At the end of a successful calculation the desktop program takes a stamp of
// every input the results depend on, in five parts: the model (its grids as
// typed and the dimensions and symbols as checked), the material values, the
// average-transmittance conditions (pitch, representative section, model
// type), the temperatures, and the mesh and solver settings. Whenever results
// are shown, printed or saved, a stamp of the inputs as the windows hold them
// now is compared with it part by part. The results themselves stay as they
// are; a part that changed only tells which of them no longer belong to the
// model.
//
// The conditions are taken as the results used them (st.input.pitch, rep_section,
// model_type) when the results are stamped, and as the main window's fields
// give them (Edit3, Edit4, Edit5 converted as the average-transmittance step
// converts them) when the inputs are compared: a pitch typed but not yet
// taken by the average-transmittance step already makes the results stale,
// while "4.0" where "4" stood changes nothing.
//
// Each part holds its values' exact bytes (numbers by their bit patterns,
// texts with their lengths), and parts are compared for equality: a change of
// any value, however small, changes the part.
#pragma once

#include <cstdint>
#include <string>

namespace qz1 {

struct ModelState;
struct MainFormState;

// The mark that results no longer matching their model carry in the heading
// of the results page.
inline constexpr const char* kStaleResultsMark = "（再計算が必要です）";
// What the results page names when the model has no file of its own (made
// new, typed in, or made from a drawing, and not saved yet).
inline constexpr const char* kUnsavedModelName = "（未保存のモデル）";
// The questions before results that no longer match their model are printed
// or saved.
inline constexpr const char* kStalePrintQuestion =
    "計算結果は現在のモデルと一致しません（再計算が必要です）。このまま印刷しますか？";
inline constexpr const char* kStaleSaveQuestion =
    "計算結果は現在のモデルと一致しません（再計算が必要です）。このまま保存しますか？";

// How the calculation mesh is refined besides st.refine: in the automatic
// mode a refinement study picks the factor itself, ending at the tolerance.
struct RefinementMode {
  bool automatic = false;
  double tolerance = 0;
};

// The stamp of the inputs of one set of results.
struct ResultsStamp {
  bool recorded = false;     // false: no results have been stamped
  std::string model;         // grid texts; nx, ny, xl, yl and model as checked
  std::string materials;     // material values as used and as the material window shows them
  std::string conditions;    // pitch, representative section, model type
  std::string temperatures;  // t_in, t_in2, t_out, t_out2
  std::string mesh;          // refinement factor or automatic mode and tolerance, solver choice
  bool operator==(const ResultsStamp&) const = default;
};

// Which parts of the inputs differ between the stamp of the results and now.
struct ResultsChanges {
  bool model = false;
  bool materials = false;
  bool conditions = false;
  bool temperatures = false;
  bool mesh = false;

  bool any() const { return model || materials || conditions || temperatures || mesh; }
  // The section U-values, the wall data and KA depend on the model, the
  // material values and the conditions only; temperatures, mesh and solver
  // leave them as they are.
  bool sections() const { return model || materials || conditions; }
  bool operator==(const ResultsChanges&) const = default;
};

// The stamp of the results in st as a calculation leaves them: the inputs it
// used, the conditions from the model state.
ResultsStamp stamp_of_results(const ModelState& st, const MainFormState& form, const RefinementMode& mode);

// The stamp of the inputs as the windows hold them now, the conditions from
// the main window's fields (a field that is no number differs from every
// value).
ResultsStamp stamp_of_inputs(const ModelState& st, const MainFormState& form, const RefinementMode& mode);

// The parts of `now` that differ from `then`; nothing when `then` was never
// recorded (there are no stamped results to be stale).
ResultsChanges results_changes(const ResultsStamp& then, const ResultsStamp& now);

// The changes of the inputs now (stamp_of_inputs) against st.results_stamp.
ResultsChanges results_changes(const ModelState& st, const MainFormState& form, const RefinementMode& mode);

// The changed parts in the words of the windows, joined with "、" in the order
// model, material values, conditions, temperatures, mesh: "モデル、温度条件";
// empty for none.
std::string results_changes_words(const ResultsChanges& changes);

// The name the results page gives the model: its file (the path it was read
// from or last saved to), or kUnsavedModelName when it has none.
std::string model_display_name(const ModelState& st);

}  // namespace qz1
