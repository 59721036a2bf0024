#include "cli/batch_run.h"

#include "cli/coldest_point.h"
#include "cli/page_output.h"
#include "indicators/average_transmittance.h"
#include "indicators/results_report.h"
#include "materials/material_file.h"
#include "materials/material_table.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"

namespace qz1::cli {

void run_batch(BatchRun& run, const BatchOptions& o, const RunHooks& hooks) {
  ModelState& st = run.st;
  MainFormState& form = run.form;
  st.cb.message = [&run, &hooks](const std::string& m) {
    run.messages.push_back(m);
    if (hooks.message) hooks.message(m);
  };
  st.cb.log = [&run](const std::string& line) { run.log.push_back(line); };
  st.cb.progress = [&hooks](int p) {
    if (hooks.progress) hooks.progress(p);
  };

  // Model files carry no colours: the drawings use the default ones.
  set_default_colours(st);

  // The model file fills the model arrays, the three input grids, the pitch,
  // representative-section and model-type fields and the material rows.
  run.stage = "reading the model file";
  open_model_file(st, form, o.model_path);
  if (!o.materials_path.empty()) {
    run.stage = "reading the material file";
    read_material_file(st, o.materials_path);
  }
  if (o.t_in) st.t_in = *o.t_in;
  if (o.t_out) st.t_out = *o.t_out;
  if (o.pitch) form.Edit3 = *o.pitch;
  if (o.rep_section) form.Edit4 = *o.rep_section;
  if (o.model_type) form.Edit5 = *o.model_type;

  run.stage = "model check";
  model_check(st, form);
  run.stage = "average transmittance";
  average_transmittance_step(st, form);
  run.stage = "calculation";
  st.refine = o.refine;
  st.solver = o.solver;
  if (o.refine_auto) {
    RefinementOptions ro;
    ro.tolerance = o.refine_tolerance;
    run.study = run_refinement_study(st, ro, [&run](int r, int) {
      run.stage = "calculation (mesh refinement r = " + std::to_string(r) + ")";
    });
    run.stage = "calculation";
  } else {
    runQZ2D(st);
  }
  run.calculated = true;
  if (!st.converged) return;

  run.stage = "results";
  run.coldest = find_coldest_point(st);
  for (const ProbePoint& p : o.probes) run.probes.push_back(probe_temperature(st, p.x, p.y));
  if (!o.report_path.empty()) {
    run.stage = "writing the report";
    save_results_report(st, o.report_path);
    run.report_written = true;
  }
  for (const PageRequest& page : o.pages) {
    run.stage = "drawing the results page " + page.path;
    write_results_page(st, page, o);
  }

  run.stage = "linear thermal transmittance";
  run.psi = compute_psi(st);
  SurfaceCheck check;
  if (o.condensation) {
    run.stage = "condensation check";
    check = run_surface_check(st, o.rsi_check);
    run.check_failed = !check.converged;
  }
  run.condensation = evaluate_condensation(st, o.rh, check);
}

}  // namespace qz1::cli
