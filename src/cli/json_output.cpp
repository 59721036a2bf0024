/*
 * Builds the JSON text of one batch run, whether its calculation succeeded or not. json_results
 * opens the outer object and hands one JsonWriter to a row of helpers, each of which adds its
 * members in turn, so the order of the calls is the order of the members. A key must be followed
 * by exactly one value, which is why a missing figure is mostly written as null instead of being
 * skipped. One flag, done, meaning calculated and converged, decides whether the indicators carry
 * figures.
 */
#include "cli/json_writer.h"
#include "cli/results_output.h"

namespace qz1::cli {

namespace {

// index is the position in the list, counted from 0, while number is the one stored in the section
// itself.
void write_sections(JsonWriter& w, const Array1D<w_section>& list) {
  w.begin_array();
  for (int k = 0; k < list.size(); ++k) {
    const w_section& s = list[k];
    w.begin_object(true);
    w.key("index").value(k);
    w.key("number").value(static_cast<int>(s.number));
    w.key("type").value(static_cast<int>(s.type));
    w.key("u");
    // Only through-sections (types 3 and 4) have a U-value; the others hold -1.
    if (s.u >= 0.0f)
      w.value(s.u);
    else
      w.null();
    w.end_object();
  }
  w.end_array();
}

// The names follow the rows of balance64, with the total in the fifth row; column 0 is the gain
// and column 1 the loss. Reordering the names would mislabel the figures.
void write_balance(JsonWriter& w, const ModelState& st) {
  static const char* const kNames[5] = {"V", "W", "X", "Y", "total"};
  w.begin_object();
  for (int k = 0; k < 5; ++k) {
    w.key(kNames[k]);
    w.begin_object(true);
    w.key("gain").value(st.indicators.balance64[k][0]);
    w.key("loss").value(st.indicators.balance64[k][1]);
    w.end_object();
  }
  w.end_object();
}

// Writes exactly one value in either case, so a caller can write its key first without looking at
// p.found.
void write_point(JsonWriter& w, const SurfacePoint& p) {
  if (!p.found) {
    w.null();
    return;
  }
  w.begin_object(true);
  w.key("theta_si_min").value(p.temperature);
  w.key("f_rsi").value(p.f_rsi);
  w.key("x").value(p.x);
  w.key("y").value(p.y);
  w.end_object();
}

// The conventions become members named by their key, not an array, so a reader can pick one
// without knowing the order. Each carries the elements behind its sum_ul.
void write_psi(JsonWriter& w, const PsiResult& r) {
  if (!r.available) {
    w.null();
    return;
  }
  w.begin_object();
  for (const PsiConvention& c : r.conventions) {
    w.key(convention_key(c.convention));
    w.begin_object();
    w.key("lengths_used").value(convention_words(c.convention));
    w.key("elements");
    w.begin_array();
    for (const PsiElement& e : c.elements) {
      w.begin_object(true);
      w.key("element").value(e.key);
      w.key("u").value(e.u);
      w.key("length").value(e.length);
      w.end_object();
    }
    w.end_array();
    w.key("sum_ul").value(c.sum_ul);
    w.key("psi").value(c.psi);
    w.end_object();
  }
  w.end_object();
}

// Declared ahead because write_condensation uses both before their definitions. The default for
// declared may stand only here; C++ does not allow it to be repeated in the definition.
void write_bar(JsonWriter& w, const ErrorBar& b, const double* declared = nullptr);
void write_bar_steps(JsonWriter& w, const std::vector<ErrorBarStep>& steps);

// Once the figures are available the object has the same members whatever was asked for; those
// that do not apply are null.
void write_condensation(JsonWriter& w, const CondensationResult& r) {
  if (!r.available) {
    w.null();
    return;
  }
  w.begin_object();
  w.key("rh").value(r.rh);
  w.key("dew_point").value(r.dew_point);
  w.key("mould_threshold").value(r.mould_threshold);
  w.key("f_rsi_min");
  if (r.f_min_defined)
    w.value(r.f_rsi_min);
  else
    w.null();
  w.key("f_rsi_dew_point");
  if (r.f_min_defined)
    w.value(r.f_rsi_dew);
  else
    w.null();
  w.key("model_resistances");
  write_point(w, r.model_point);
  w.key("check");
  // A null check means that none was run. A check that was run and failed is an object whose
  // failure holds the reason, so the two cases stay apart.
  if (r.check.run) {
    w.begin_object();
    w.key("rsi").value(r.check.rsi);
    w.key("converged").value(r.check.converged);
    w.key("failure");
    if (r.check.failure.empty())
      w.null();
    else
      w.value(r.check.failure);
    w.key("iterations").value(r.check.iterations);
    w.key("coldest_point");
    write_point(w, r.check.point);
    // The check's θsi,min and fRsi with their error bars.
    w.key("mesh_converged");
    if (r.check.bars.run) {
      const MeshConverged& m = r.check.bars;
      w.begin_object();
      w.key("steps");
      write_bar_steps(w, m.steps);
      w.key("stop_reason").value(m.stop_reason);
      w.key("theta_si_min");
      write_bar(w, m.theta_si_min);
      w.key("f_rsi");
      write_bar(w, m.f_rsi);
      w.end_object();
    } else {
      w.null();
    }
    w.end_object();
  } else {
    w.null();
  }
  // The verdict and its text are written even when nothing was judged, as the key and words for
  // not_checked. The margins are null then, so that an unset number is not taken for a result.
  const bool judged = r.verdict != Verdict::not_checked;
  w.key("verdict").value(verdict_key(r.verdict));
  w.key("verdict_text").value(verdict_words_ja(r.verdict));
  w.key("margin_dew_point");
  if (judged)
    w.value(r.margin_dew);
  else
    w.null();
  w.key("margin_mould");
  if (judged)
    w.value(r.margin_mould);
  else
    w.null();
  // The mesh-converged verdict counts only beside an ordinary one: if either is not_checked, both
  // members below are null.
  const bool bars = judged && r.verdict_converged != Verdict::not_checked;
  w.key("verdict_mesh_converged");
  if (bars)
    w.value(verdict_key(r.verdict_converged));
  else
    w.null();
  w.key("verdict_within_bar");
  if (bars)
    w.value(r.verdict_within_bar);
  else
    w.null();
  w.end_object();
}

// Serves both modes: a fixed refinement gets the same members as the automatic study, with null
// for the tolerance, the outcome and the reason for stopping.
void write_refinement(JsonWriter& w, const BatchRun& run, const BatchOptions& o) {
  const ModelState& st = run.st;
  const RefinementStudy& study = run.study;
  w.begin_object();
  w.key("mode").value(o.refine_auto ? "auto" : "fixed");
  w.key("refine").value(st.refine);
  w.key("tolerance");
  if (o.refine_auto)
    w.value(o.refine_tolerance);
  else
    w.null();
  w.key("steps");
  w.begin_array();
  std::vector<RefinementStep> steps = study.steps;
  // A run with fixed refinement has no study, so its single step is made from the state at hand.
  // steps is a copy, which leaves run.study untouched.
  if (steps.empty()) steps.push_back(step_of(st));
  for (const RefinementStep& s : steps) {
    w.begin_object(true);
    w.key("refine").value(s.refine);
    w.key("cnx").value(s.cnx);
    w.key("cny").value(s.cny);
    w.key("nnode").value(s.nnode);
    w.key("flow").value(s.flow);  // the 64-bit heat balance
    w.key("change");
    // The first step has nothing before it to compare with. The test is by address, so s must stay
    // a reference into steps; with a copy in the loop no step would match.
    if (&s == &steps.front())
      w.null();
    else
      w.value(s.change);
    w.key("balance_error").value(s.balance_error);
    w.end_object();
  }
  w.end_array();
  w.key("reached_tolerance");
  if (o.refine_auto)
    w.value(study.reached_tolerance);
  else
    w.null();
  w.key("stop_reason");
  if (o.refine_auto)
    w.value(study.stop_reason);
  else
    w.null();
  w.key("extrapolated_flow");
  // These three depend on whether the study could extrapolate, not on the mode, so an automatic
  // study can leave them null as well.
  if (study.extrapolated)
    w.value(study.extrapolated_flow);
  else
    w.null();
  w.key("observed_order");
  if (study.extrapolated)
    w.value(study.observed_order);
  else
    w.null();
  w.key("error_estimate");
  if (study.extrapolated)
    w.value(study.error_estimate);
  else
    w.null();
  const double be = balance_error(st);
  w.key("balance_error").value(be);
  // The criteria of the standard: the balance closes to 1e-4, and doubling
  // the subdivisions changes the flow by less than 1 % (known only from a
  // study of at least two steps).
  w.key("criteria");
  w.begin_object(true);
  w.key("balance").value(be <= kBalanceCriterion);
  w.key("mesh");
  // A small last change is not enough by itself: the flows of the study must also pass as
  // asymptotic. This looks at study.steps, not at the local copy, which holds a made-up step for a
  // fixed run.
  if (study.steps.size() >= 2)
    w.value(study.steps.back().change < kMeshChangeTolerance && flows_asymptotic(study));
  else
    w.null();
  w.end_object();
  w.end_object();
}

// {value, uncertainty, status} of one figure's error bar; null when the
// figure does not exist for the model.
void write_bar(JsonWriter& w, const ErrorBar& b, const double* declared) {
  if (!b.defined) {
    w.null();
    return;
  }
  w.begin_object(true);
  w.key("value").value(b.estimate.value);
  w.key("uncertainty").value(b.estimate.uncertainty);
  // Present only when the caller passes a declared value, as the ψ bars do; the other figures have
  // no such member.
  if (declared) w.key("declared").value(*declared);
  w.key("status").value(gci_status_key(b.estimate.status));
  w.key("steps");
  w.begin_array();
  for (double v : b.steps) w.value(v);
  w.end_array();
  w.end_object();
}

void write_bar_steps(JsonWriter& w, const std::vector<ErrorBarStep>& steps) {
  w.begin_array();
  for (const ErrorBarStep& s : steps) {
    w.begin_object(true);
    w.key("refine").value(s.refine);
    w.key("nnode").value(s.nnode);
    w.key("flow").value(s.flow);
    w.end_object();
  }
  w.end_array();
}

void write_mesh_converged(JsonWriter& w, const MeshConverged& m) {
  w.begin_object();
  w.key("steps");
  write_bar_steps(w, m.steps);
  w.key("observed_order");
  // An order of exactly 0 stands for none observed and becomes null.
  if (m.observed_order != 0.0)
    w.value(m.observed_order);
  else
    w.null();
  w.key("asymptotic").value(m.asymptotic);
  w.key("target_met").value(m.target_met);
  w.key("stop_reason").value(m.stop_reason);
  w.key("k_eff");
  write_bar(w, m.k_eff);
  w.key("beta_l");
  write_bar(w, m.beta_l);
  w.key("beta");
  write_bar(w, m.beta);
  w.key("l2d");
  write_bar(w, m.l2d);
  w.key("theta_si_min");
  write_bar(w, m.theta_si_min);
  w.key("f_rsi");
  write_bar(w, m.f_rsi);
  w.key("psi");
  w.begin_object();
  // k serves both as the index into m.psi and as the enum value, so the array must be in the order
  // of LengthConvention and the enum must count up from 0 without gaps.
  for (int k = 0; k < kLengthConventionCount; ++k) {
    const PsiErrorBar& p = m.psi[static_cast<size_t>(k)];
    w.key(convention_key(static_cast<LengthConvention>(k)));
    write_bar(w, p.bar, &p.declared);
  }
  w.end_object();
  w.end_object();
}

// An empty list gives an empty array, not null.
void write_strings(JsonWriter& w, const std::vector<std::string>& lines) {
  w.begin_array();
  for (const std::string& l : lines) w.value(l);
  w.end_array();
}

// The member `key`: what write() writes when `present`, else null.
template <class Write>
void member_or_null(JsonWriter& w, const char* key, bool present, Write write) {
  // write is called at once and only when present holds, so a callable may dereference something
  // that exists only in that case. It has to write exactly one value, since the key is already
  // out.
  w.key(key);
  if (present)
    write();
  else
    w.null();
}

// Where the model and its materials came from.
void write_sources(JsonWriter& w, const BatchRun& run, const BatchOptions& o) {
  const ModelState& st = run.st;
  w.key("model_file").value(st.model_file_name);
  // Where the material values came from: the model file itself (null), the
  // file of --materials, or the default material file a drawing took.
  member_or_null(w, "material_file", !run.material_file.empty(), [&] { w.value(run.material_file); });
  w.key("material_file_is_default").value(run.material_file_is_default);
  // For a model file this member is absent, not null. The units are those recorded when the
  // drawing was read, not the option's.
  if (run.from_drawing) {
    w.key("drawing");
    w.begin_object();
    w.key("file").value(o.dxf_path);
    w.key("layers").value(o.layers_path);
    w.key("units").value(dxf_units_name(run.drawing.units));
    w.end_object();
  }
}

// The checked wall: its type, sections, lengths and the figures of the
// indicator step.
void write_wall(JsonWriter& w, const ModelState& st) {
  w.key("wall_type").value(st.checked.wall_type);
  w.key("wall_type_text").value(wall_type_words(st.checked.wall_type));
  w.key("sections");
  w.begin_object();
  w.key("columns");
  write_sections(w, st.checked.sc_x);
  w.key("rows");
  write_sections(w, st.checked.sc_y);
  w.end_object();

  w.key("pitch").value(st.input.pitch);
  w.key("model_type").value(st.input.model_type);
  w.key("rep_section").value(st.input.rep_section);
  w.key("model_len").value(st.checked.model_len);
  w.key("wall_len").value(st.checked.wall_len);
  w.key("tl_s");
  w.begin_array();
  for (float v : st.checked.tl_s) w.value(v);
  w.end_array();
  w.key("ka").value(st.checked.ka);
  w.key("ua_1m").value(st.checked.ua_1m);
  w.key("u_rep").value(st.checked.u_rep);
  w.key("t_in").value(st.input.t_in);
  w.key("t_out").value(st.input.t_out);
}

// The tolerances stand next to the figures, so the output shows the limits as well as the outcome.
void write_verification(JsonWriter& w, const Verification& v) {
  w.begin_object();
  w.key("passed").value(v.passed());
  w.key("balance_gap").value(v.gap);
  w.key("balance_tolerance").value(kVerifyBalanceTolerance);
  w.key("residual").value(v.residual);
  w.key("error_estimate").value(v.error_estimate);
  w.key("error_tolerance").value(kVerifyErrorTolerance);
  w.key("error_corrections").value(v.error_corrections);
  w.key("error_iterations").value(v.error_iterations);
  w.key("theta_min").value(v.x_min);
  w.key("theta_max").value(v.x_max);
  w.end_object();
}

// The mesh, the solver and how the solution fared.
void write_solution(JsonWriter& w, const BatchRun& run, const BatchOptions& o, bool done) {
  const ModelState& st = run.st;
  w.key("mesh");
  w.begin_object();
  w.key("cnx").value(st.mesh.cnx);
  w.key("cny").value(st.mesh.cny);
  w.key("nnode").value(st.mesh.nnode);
  w.end_object();
  w.key("iterations").value(st.solution.iterations);
  // The solver chosen and the one that solved (null before a calculation).
  w.key("solver");
  w.begin_object(true);
  // The choice comes from the options and the solver used from the solution, so the two can
  // differ.
  w.key("choice").value(solver_choice_name(o.solver));
  member_or_null(w, "used", run.calculated, [&] { w.value(solver_kind_name(st.solution.solver_used)); });
  w.end_object();
  // Three outcomes can be told apart here. A good run has converged true, failure null and a
  // verification. A failed verification has converged false, the reason and the verification's
  // figures. A solve that stopped without a reason has converged false and null for both.
  w.key("converged").value(done);
  // Why a calculation whose solve converged failed its verification.
  member_or_null(w, "failure", run.calculated && !st.solution.failure_reason.empty(),
                 [&] { w.value(st.solution.failure_reason); });
  w.key("corrections").value(st.solution.corrections);
  w.key("correction_iterations").value(st.solution.correction_iterations);
  // The verification of the solution (null when the solve did not converge).
  member_or_null(w, "verification", run.calculated && (done || !st.solution.failure_reason.empty()),
                 [&] { write_verification(w, st.solution.verification); });
}

// Has no null case of its own: the caller makes sure that the point exists.
void write_coldest(JsonWriter& w, const ColdestPoint& c) {
  w.begin_object(true);
  w.key("x").value(c.x);
  w.key("y").value(c.y);
  w.key("temperature").value(c.temperature);
  w.key("f_rsi").value(c.f_rsi);
  w.end_object();
}

// The indicators of a finished calculation, each null without one.
void write_indicators(JsonWriter& w, const BatchRun& run, const BatchOptions& o, bool done) {
  const ModelState& st = run.st;
  member_or_null(w, "heat_balance", done, [&] { write_balance(w, st); });
  member_or_null(w, "k_eff", done, [&] { w.value(st.indicators.k_eff64); });
  member_or_null(w, "beta_l", done, [&] { w.value(st.indicators.beta_l64); });
  // β is stored as -1 (shown as not defined) when the model is longer than 1 m.
  member_or_null(w, "beta", done && st.indicators.beta > 0.0f, [&] { w.value(st.indicators.beta64); });
  // The test uses the float beta, which carries the -1 mark, while the value written above is the
  // 64-bit one. With beta at -1 the member beta is null and this text explains it; after a failed
  // calculation beta is null without it.
  if (done && !(st.indicators.beta > 0.0f)) w.key("beta_undefined").value("モデルが１ｍより長いため定義できません。");

  member_or_null(w, "coldest_surface_point", done && run.coldest, [&] { write_coldest(w, *run.coldest); });

  // The mesh refinement, its steps and the accuracy criteria.
  member_or_null(w, "refinement", done, [&] { write_refinement(w, run, o); });

  // L2D, ψ in every length convention, and the condensation figures.
  member_or_null(w, "l2d", done && run.psi.available, [&] { w.value(run.psi.l2d); });
  // Null can arise in two ways: here without a finished calculation, or inside write_psi when the
  // calculation finished but ψ is not available. The condensation member below works alike.
  member_or_null(w, "psi", done, [&] { write_psi(w, run.psi); });
  member_or_null(w, "condensation", done, [&] { write_condensation(w, run.condensation); });
  // The error bars of the figures above (null with --no-error-bars).
  member_or_null(w, "mesh_converged", done && run.bars.run, [&] { write_mesh_converged(w, run.bars); });
}

// Why probe k has no temperature.
std::string probe_reason(const BatchRun& run, size_t k) {
  // After a failed solve run.probes is empty, so even k = 0 falls through to the solver's reason.
  // A probe that was evaluated gives its own reason.
  return k < run.probes.size()                    ? run.probes[k].reason
         : run.st.solution.failure_reason.empty() ? std::string("the solver did not converge")
                                                  : "the calculation failed: " + run.st.solution.failure_reason;
}

void write_probes(JsonWriter& w, const BatchRun& run, const BatchOptions& o) {
  w.key("probes");
  w.begin_array();
  // Goes through the points asked for, not the results, so each requested point appears even when
  // the run stopped before the probes. Result k belongs to request k because run_batch appends
  // them in that order.
  for (size_t k = 0; k < o.probes.size(); ++k) {
    w.begin_object();
    w.key("point").value(o.probes[k].text);
    w.key("x").value(o.probes[k].x);
    w.key("y").value(o.probes[k].y);
    w.key("temperature");
    if (k < run.probes.size() && run.probes[k].temperature) {
      w.value(*run.probes[k].temperature);
    } else {
      w.null();
      w.key("reason").value(probe_reason(run, k));
    }
    w.end_object();
  }
  w.end_array();
}

// The files written and what the run said.
void write_outputs(JsonWriter& w, const BatchRun& run, const BatchOptions& o) {
  // report_written is set only for a report saved to a file, so a report sent to standard output
  // leaves this null.
  member_or_null(w, "report", run.report_written, [&] { w.value(o.report_path); });
  // The field files written (none when the calculation failed); the member
  // is there only when --field asked for them.
  if (!o.field_paths.empty()) {
    w.key("field_files");
    write_strings(w, run.field_files);
  }
  w.key("messages");
  write_strings(w, run.messages);
  w.key("log");
  write_strings(w, run.log);
}

}  // namespace

// Needs the same options that run_batch was given: probes are matched by index, and the paths and
// modes are taken from o. A run that stopped early can be passed too; the calculated figures are
// then null.
std::string json_results(const BatchRun& run, const BatchOptions& o) {
  const bool done = run.calculated && run.st.solution.converged;
  JsonWriter w;
  w.begin_object();
  write_sources(w, run, o);
  write_wall(w, run.st);
  write_solution(w, run, o, done);
  write_indicators(w, run, o, done);
  write_probes(w, run, o);
  write_outputs(w, run, o);
  w.end_object();
  return w.str();
}

}  // namespace qz1::cli
