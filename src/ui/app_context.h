// What every window of the program shares: the model state, the main
// window's workflow data, the dialog service and the program's exit, plus the
// handler boundary that turns an escaped error into a message box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "indicators/mesh_converged.h"
#include "model/main_form_state.h"
#include "model/model_state.h"
#include "solver/refinement_study.h"
#include "ui/dialogs.h"
#include "ui/document.h"
#include "ui/error_bar_job.h"

class QWidget;

namespace qz1 {
struct Focus;
}

namespace qz1::ui {

struct AppContext {
  explicit AppContext(DialogService& d);

  ModelState st;
  MainFormState form;
  DialogService& dialogs;
  // The document of st: what the windows listen to, and the calculations
  // that run off the GUI thread.
  Document doc{st};

  // Ends the program with an exit code (the Exit command, closing the main
  // window). The desktop program leaves the event loop with it.
  std::function<void(int)> exit_program;

  // Where the material window looks for the default material file at start;
  // empty: the usual places (working directory, program folder, data folder).
  std::vector<std::string> material_candidates;
  // The default material file the material window read at start (absolute),
  // empty when none could be read.
  std::string default_material_file;

  // Names of the windows in the order they were created.
  std::vector<std::string> creation_log;

  // Mesh refinement as the settings window sets it besides st.refine. The
  // automatic mode runs a refinement study r = 1, 2, 4, … until the total
  // heat flow changes by less than refine_tolerance (a fraction, 0.01 = 1 %)
  // and leaves st.refine at the study's last factor; the settings window
  // stores its factor again whenever it applies its fields, the only way to
  // leave the mode.
  bool refine_auto = false;
  double refine_tolerance = kMeshChangeTolerance;
  // The study of the last successful calculation in the automatic mode.
  RefinementStudy last_study;
  bool has_study = false;
  // The error bars of the last successful calculation: computed off the GUI
  // thread after it (error_bar_job), shown in the results window's status and
  // the ψ window when they come back.
  bool error_bars_enabled = true;
  int64_t error_bars_budget = kErrorBarDefaultBudget;
  MeshConverged error_bars;
  bool error_bars_running = false;
  int error_bars_step = 0;
  // Last, so that a running study is cancelled and joined before the state
  // it was copied from goes.
  ErrorBarJob error_bar_job;
};

// Runs one event handler of `window`. A UserError is shown with its exact text
// and then the control it names gets the focus (a grid also selects the named
// cell); any other error is shown with its text. The program goes on with the
// state the handler reached. The windows hear that the document may have
// changed in every case (Document::modelChanged) and refresh themselves.
void run_handler(AppContext& ctx, QWidget* window, const std::function<void()>& handler);

// Gives the focus to the child of `window` that the focus target names.
void apply_focus(QWidget* window, const Focus& focus);

// Tells every window that mirrors the shared data to refresh itself (main
// window, material window, the paint material of the drawing-to-model
// window, the ψ window and the marks of the results window).
void refresh_windows(AppContext& ctx);

}  // namespace qz1::ui
