/*
 * Carries one model through a fixed sequence: read or convert the input, lay the option overrides
 * over it, check it, take the average transmittance step, solve, then derive the results and write
 * the output files. Everything gathers in the caller's BatchRun, and run.stage is renewed along
 * the way, so when an exception leaves the function the caller still holds what was reached and
 * the name of the step that failed. A solve that does not converge ends the run early without an
 * exception.
 */
#include "cli/batch_run.h"

#include <cstdio>

#include "cli/page_output.h"
#include "dxf/drawing_convert.h"
#include "dxf/layer_map.h"
#include "indicators/average_transmittance.h"
#include "indicators/coldest_point.h"
#include "indicators/field_export.h"
#include "indicators/heat_field.h"
#include "indicators/results_report.h"
#include "materials/material_file.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"
#include "text/text_file.h"

namespace qz1::cli {

std::string read_standard_input() {
  std::string bytes;
  char buf[65536];
  size_t n = 0;
  // fread returns 0 both at the end of the input and on an error, so ferror has to be asked after
  // the loop. The size test comes before the append, which keeps bytes from growing past the
  // limit; an input of exactly 64 MiB is still accepted.
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
    // A model file is a few hundred kilobytes at most.
    if (bytes.size() + n > kMaxStandardInput)
      throw UserError("標準入力のモデルが大きすぎます（" + std::to_string(kMaxStandardInput / (1024 * 1024)) +
                      " MB まで）。");
    bytes.append(buf, n);
  }
  if (std::ferror(stdin)) throw UserError("標準入力からモデルを読み込めません。");
  return bytes;
}

namespace {

// The file the model came from, without its folder, to name it in the field
// files.
std::string source_file_name(const BatchOptions& o) {
  // A drawing's path wins when there is one. "walls/a.dxf" gives "a.dxf", and a path without a
  // slash is returned whole.
  const std::string& path = o.dxf_path.empty() ? o.model_path : o.dxf_path;
  if (path == kStandardStream) return "standard input";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void run_batch(BatchRun& run, const BatchOptions& o, const RunHooks& hooks) {
  ModelState& st = run.st;
  MainFormState& form = run.form;
  // The callbacks hold run and hooks by reference, so both must still exist whenever st reports
  // something. A hook may be left empty; messages are recorded in run either way.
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
  if (o.dxf_path.empty() && o.model_path == kStandardStream) {
    run.stage = "reading the model from standard input";
    const std::string bytes = read_standard_input();
    apply_model_file(st, form, parse_model_file(bytes, kStandardInputName), kStandardInputName);
  } else if (o.dxf_path.empty()) {
    run.stage = "reading the model file";
    open_model_file(st, form, o.model_path);
  } else {
    // A drawing carries no materials: the default material file's, unless
    // --materials names others (read below).
    if (o.materials_path.empty()) {
      run.stage = "reading the default material file";
      const std::string defaults = find_default_material_file();
      if (defaults.empty())
        throw UserError(
            "既定の材料ファイル（material.mdf）が見つかりません。--materials で材料ファイルを指定してください。");
      read_material_file(st, defaults);
      run.material_file = defaults;
      run.material_file_is_default = true;
    }
    run.stage = "reading the layer map";
    const LayerMap map = read_layer_map_file(o.layers_path);
    run.stage = "reading the drawing";
    std::string bytes;
    try {
      bytes = read_file_bytes(o.dxf_path);
    } catch (const std::exception& e) {
      throw UserError(std::string("図面「") + o.dxf_path + "」を読み込めません：" + e.what());
    }
    run.stage = "converting the drawing";
    DxfReadOptions ro;
    ro.units = o.dxf_units;
    run.drawing = convert_drawing(st, form, bytes, map, ro).info;
    run.from_drawing = true;
  }
  // Read after the model file, so that these values are the last ones taken.
  if (!o.materials_path.empty()) {
    run.stage = "reading the material file";
    read_material_file(st, o.materials_path);
    run.material_file = o.materials_path;
    run.material_file_is_default = false;
  }
  // The overrides come after the input is read, which would otherwise overwrite them, and before
  // the model check, which then sees the final values. Each test asks whether the option was
  // given, not what it holds, so a temperature of 0 counts.
  if (o.t_in) st.input.t_in = *o.t_in;
  if (o.t_out) st.input.t_out = *o.t_out;
  if (o.pitch) form.Edit3 = *o.pitch;
  if (o.rep_section) form.Edit4 = *o.rep_section;
  if (o.model_type) form.Edit5 = *o.model_type;

  run.stage = "model check";
  model_check(st, form);
  run.stage = "average transmittance";
  // Lengths that look typed in millimetres: refused unless --force, then noted.
  const std::string unit_warning = unit_mistake_warning(st, form.Edit3);
  if (!unit_warning.empty()) {
    if (!o.force) throw UserError(unit_warning + "\n(--force calculates all the same)");
    st.cb.message(unit_warning);
  }
  average_transmittance_step(st, form);
  // Saved before the solve, so a model whose calculation fails is on disk all the same.
  if (!o.save_model_path.empty()) {
    run.stage = "writing the model file";
    for (const std::string& m : save_model_file(st, o.save_model_path)) st.cb.message(m);
    run.model_saved = true;
  }
  run.stage = "calculation";
  st.refine = o.refine;
  st.solver = o.solver;
  if (o.refine_auto) {
    RefinementOptions ro;
    ro.tolerance = o.refine_tolerance;
    run.study = run_refinement_study(
        st, ro, [&run](int r, int) { run.stage = "calculation (mesh refinement r = " + std::to_string(r) + ")"; });
    run.stage = "calculation";
  } else {
    runQZ2D(st);
  }
  // Set for a solve that did not converge as well: calculated says that the solver ran,
  // st.solution.converged whether its result counts. After the early return below, the coldest
  // point, probes, ψ and condensation keep their initial values.
  run.calculated = true;
  if (!st.solution.converged) return;

  run.stage = "results";
  run.coldest = find_coldest_point(st);
  // One result per requested probe, in the order of the request; the JSON output pairs the two
  // lists by index.
  for (const ProbePoint& p : o.probes) run.probes.push_back(probe_temperature(st, p.x, p.y));
  if (!o.report_path.empty() && o.report_path != kStandardStream) {
    run.stage = "writing the report";
    save_results_report(st, o.report_path);
    run.report_written = true;
  }

  run.stage = "linear thermal transmittance";
  run.psi = compute_psi(st);
  SurfaceCheck check;
  if (o.condensation) {
    run.stage = "condensation check";
    ErrorBarOptions eo;
    eo.budget_nodes = o.error_bars_budget;
    try {
      check = run_surface_check(st, o.rsi_check, o.error_bars ? &eo : nullptr);
    } catch (const UserError& e) {
      // The check's own mesh refused (memory): the check failed, the
      // calculation's results stand.
      check = SurfaceCheck{};
      check.run = true;
      check.rsi = o.rsi_check;
      check.failure = e.what();
    }
    run.check_failed = !check.converged;
  }
  // Runs without the check too: check is then still default-constructed, and the dew point can be
  // had all the same.
  run.condensation = evaluate_condensation(st, o.rh, check);
  if (o.error_bars) {
    run.stage = "error bars";
    ErrorBarOptions eo;
    eo.budget_nodes = o.error_bars_budget;
    run.bars = run_error_bars(
        st, eo, [&run](int r, int) { run.stage = "error bars (mesh refinement r = " + std::to_string(r) + ")"; });
  }

  // The pages come after the check, whose dew point the maps mark; the check
  // leaves st as it was, so the drawings are those of the calculation.
  std::optional<double> dew_point;
  if (o.condensation && run.condensation.available) dew_point = run.condensation.dew_point;
  for (const PageRequest& page : o.pages) {
    run.stage = "drawing the results page " + page.path;
    write_results_page(st, page, o, dew_point);
  }
  if (!o.field_paths.empty()) {
    run.stage = "the temperature and heat-flux field";
    // Computed once and shared by all the field files. A path joins run.field_files only after its
    // write returned, so a failure part way leaves the list of the files that were completed.
    const HeatField field = compute_heat_field(st);
    const std::string title = "QZ1 temperature and heat-flux field of " + source_file_name(o);
    for (const std::string& path : o.field_paths) {
      run.stage = "writing the field file " + path;
      write_field_file(field, path, title);
      run.field_files.push_back(path);
    }
  }
}

}  // namespace qz1::cli
