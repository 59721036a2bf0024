/*
 * Builds the whole text report of a batch run in memory and hands it back as one string. Small
 * helpers turn one part of the run each into finished lines, nearly all returning a string that
 * ends in a newline or is empty, and text_results joins them in reading order. What is known
 * before solving (source, wall type, section U-values, pitch, KA, temperatures) comes first;
 * calculation_lines adds the rest when the solve has converged, and the log closes the report in
 * either case. The helpers keep no state and only read the run and the options, so the order of
 * the page is set entirely by the two joining functions.
 */
#include <cmath>
#include <string>

#include "cli/results_output.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// Indexed together with the letters "VWXY" and rows 0 to 3 of balance64 in balance_lines, so the
// three must keep the same order.
const char* const kBalanceLabels[4] = {"室内側熱伝達境界１", "室内側熱伝達境界２", "外気側熱伝達境界１",
                                       "外気側熱伝達境界２"};

// Appends to `out` instead of returning a string. The index printed is the position in the list,
// counted from 0, and skipped entries still use up a number, so the printed indexes can have gaps.
void section_lines(std::string& out, const char* kind, const Array1D<w_section>& list, const char* pattern) {
  for (int k = 0; k < list.size(); ++k) {
    const w_section& s = list[k];
    if (s.u < 0.0f) continue;  // not a through-section
    out += strprintf("  %-6s %4d  number %4d  type %d  U %s\n", kind, k, s.number, s.type,
                     format_pattern(s.u, pattern).c_str());
  }
}

std::string refinement_lines(const BatchRun& run, const BatchOptions& o) {
  const ModelState& st = run.st;
  const RefinementStudy& study = run.study;
  std::string out;
  // With a fixed mesh the factor is mentioned just when it differs from 1; an ordinary run gets no
  // line here.
  if (!o.refine_auto) {
    if (st.refine != 1) out += strprintf("mesh refinement factor r = %d\n", st.refine);
  } else {
    // Tolerance and changes are stored as fractions and printed as percentages: 0.005 becomes 0.5
    // %.
    out += "mesh refinement study (tolerance " + format_pattern(o.refine_tolerance * 100.0, "#0.0##") + " %):\n";
    out += strprintf("  %4s %12s %16s %12s\n", "r", "nodes", "flow [W/m]", "change");
    // The first step has no coarser mesh to compare with, so its change column stays blank. The
    // temporary string behind c_str() lives until the end of the statement, long enough for
    // strprintf to read it.
    for (size_t k = 0; k < study.steps.size(); ++k) {
      const RefinementStep& s = study.steps[k];
      out += strprintf("  %4d %12d %16.6f %12s\n", s.refine, s.nnode, s.flow,
                       k == 0 ? "" : (format_pattern(s.change * 100.0, "#0.000") + " %").c_str());
    }
    out += "  stopped: " + study.stop_reason + "\n";
    // An extrapolation needs three flows. With one or two steps neither branch prints, because the
    // explanation about the last three flows would not apply.
    if (study.extrapolated)
      out += strprintf(
          "  extrapolated flow %.6f W/m (observed order %.2f), error estimate of the last step %.3g W/m (%.3g %%)\n",
          study.extrapolated_flow, study.observed_order, study.error_estimate,
          study.error_estimate / std::fabs(study.extrapolated_flow) * 100.0);
    else if (study.steps.size() >= 3)
      out += "  no extrapolation: the last three flows do not change monotonically with shrinking changes\n";
  }
  // Printed for fixed and automatic refinement alike, as the heat balance can be judged on a
  // single mesh.
  const double be = balance_error(st);
  out += strprintf("criteria: heat balance |gain + loss| / gain = %.2e (1e-4: %s)", be,
                   be <= kBalanceCriterion ? "met" : "not met");
  // A change exists from the second step on. A small change alone does not count as met: the flows
  // must also be in the asymptotic range, and the text tells the two failures apart. Without a
  // study the line points to the error bars if they ran, or else says the criterion was not
  // tested.
  if (study.steps.size() >= 2) {
    const bool change_met = study.steps.back().change < kMeshChangeTolerance;
    out += strprintf(", flow change on the last doubling %.3f %% (1 %%: %s)", study.steps.back().change * 100.0,
                     change_met && flows_asymptotic(study) ? "met"
                     : change_met                          ? "not met: the steps are not in the asymptotic range"
                                                           : "not met");
  } else if (run.bars.run) {
    out += ", mesh error: see the error bars";
  } else {
    out += ", mesh criterion not tested (use --refine auto, or leave the error bars on)";
  }
  out += "\n";
  return out;
}

// One figure's bar: "value ± uncertainty (status)".
std::string bar_text(const ErrorBar& b, const char* pattern, const char* unit = "") {
  // The estimate is not read for an undefined bar, so callers can pass any bar without checking it
  // first.
  if (!b.defined) return "not defined";
  const GciEstimate& e = b.estimate;
  std::string t = format_pattern(e.value, pattern) + " ± " + format_uncertainty(e.uncertainty, pattern) + unit;
  // The relative part is left out for a value of exactly zero, which would be divided by. A value
  // of 0.5 with an uncertainty of 0.01 adds " (2 %)".
  if (e.value != 0.0) t += strprintf(" (%.2g %%)", e.uncertainty / std::fabs(e.value) * 100.0);
  if (e.status == GciStatus::not_converged) t += ", not converged: the spread of the steps";
  if (e.status == GciStatus::two_steps) t += ", two steps only";
  return t;
}

// Returns an empty string when no bars were calculated; calculation_lines relies on that to drop
// the blank line after the block as well.
std::string error_bar_lines(const BatchRun& run) {
  const MeshConverged& m = run.bars;
  if (!m.run) return "";
  std::string out = "error bars (grid-convergence index over refined meshes; the figures above are the r = " +
                    std::to_string(run.st.refine) + " mesh's):\n";
  out += strprintf("  %4s %12s %16s\n", "r", "nodes", "flow [W/m]");
  for (const ErrorBarStep& s : m.steps) out += strprintf("  %4d %12d %16.6f\n", s.refine, s.nnode, s.flow);
  out += "  stopped: " + m.stop_reason + "\n";
  // An observed order of exactly 0 stands for "not defined" and is never printed as a number.
  if (m.observed_order != 0.0)
    out += strprintf("  observed order of the flow %.2f (%s)\n", m.observed_order,
                     m.asymptotic ? "asymptotic range" : "not in the asymptotic range");
  else
    out += "  observed order of the flow: not defined\n";
  out += "  K                  " + bar_text(m.k_eff, "#0.0000", " W/(m²K)") + "\n";
  out += "  βl                 " + bar_text(m.beta_l, "#0.0000") + "\n";
  out += "  β                  " + bar_text(m.beta, "#0.0000") + "\n";
  out += "  L2D                " + bar_text(m.l2d, "#0.0000", " W/(m·K)") + "\n";
  // The loop index is cast to the convention, so the enumerators must run from 0 to
  // kLengthConventionCount - 1 and m.psi must be filled in that same order; otherwise a bar would
  // appear under another convention's key.
  for (int k = 0; k < kLengthConventionCount; ++k) {
    const PsiErrorBar& p = m.psi[static_cast<size_t>(k)];
    out += strprintf("  ψ %-16s ", convention_key(static_cast<LengthConvention>(k))) +
           bar_text(p.bar, "#0.0000", " W/(m·K)");
    // The declared value is the two-decimal figure, and it is shown only beside a bar that is
    // defined.
    if (p.bar.defined) out += ", declared " + format_pattern(p.declared, "#0.00");
    out += "\n";
  }
  out += "  θsi,min            " + bar_text(m.theta_si_min, "#0.000", " °C") + "\n";
  out += "  fRsi               " + bar_text(m.f_rsi, "#0.0000") + "\n";
  if (!m.target_met)
    out +=
        "  not every figure has converged within its target (1 %; ψ: or 0.002 W/(m·K)): the bars of those "
        "marked are wide bounds, not estimates\n";
  return out;
}

std::string psi_lines(const PsiResult& r) {
  std::string out;
  if (!r.available) return "linear thermal transmittance ψ: not available (" + r.reason + ")\n";
  out +=
      "linear thermal transmittance ψ [W/(m·K)], L2D = G / |ΔT| = " + format_pattern(r.l2d, "#0.0000") + " W/(m·K):\n";
  for (const PsiConvention& c : r.conventions) {
    // The number is formatted first and then padded to 8 characters, so that the ψ column lines
    // up: a six-character "0.0500" gets two leading spaces.
    out += strprintf("  %-17s ψ = %s  ", convention_key(c.convention),
                     strprintf("%8s", format_pattern(c.psi, "#0.0000").c_str()).c_str());
    out += convention_words(c.convention);
    out += ": ";
    // Writes the elements as a sum of U × length terms, with " + " before each term but the first.
    for (size_t k = 0; k < c.elements.size(); ++k) {
      const PsiElement& e = c.elements[k];
      if (k > 0) out += " + ";
      out += e.name + " U " + format_pattern(e.u, "#0.0000") + " × " + format_pattern(e.length, "#0.0000") + " m";
    }
    out += "\n";
  }
  return out;
}

// Shared by the point at the model's own surface resistances and the point of the separate check,
// so both read alike.
std::string point_text(const SurfacePoint& p) {
  if (!p.found) return "no indoor surface point found";
  return "θsi,min " + format_pattern(p.temperature, "#0.00") + " °C at x " + format_pattern(p.x, "#0.0000") + " m, y " +
         format_pattern(p.y, "#0.0000") + " m, fRsi " + format_pattern(p.f_rsi, "#0.000");
}

// Adds the plus sign that a non-negative number lacks; a margin of exactly zero counts as
// positive, so 1.25 reads "+1.25 K".
std::string signed_kelvin(double v) {
  return (v >= 0 ? "+" : "") + format_pattern(v, "#0.00") + " K";
}

std::string condensation_lines(const CondensationResult& r) {
  if (!r.available) return "surface condensation: not available (" + r.reason + ")\n";
  std::string out = "surface condensation (indoor " + format_pattern(r.t_in, "#0.00") + " °C, RH " +
                    format_pattern(r.rh, "##0.0") + " %):\n";
  out += "  dew point " + format_pattern(r.dew_point, "#0.0") + " °C, mould threshold (80 % at the surface) " +
         format_pattern(r.mould_threshold, "#0.0") + " °C";
  if (r.f_min_defined)
    out += ", fRsi,min " + format_pattern(r.f_rsi_min, "#0.000") + " (mould), " +
           format_pattern(r.f_rsi_dew, "#0.000") + " (dew point)";
  out += "\n";
  out += "  at the model's surface resistances: " + point_text(r.model_point) + "\n";
  // The check has its own surface resistance and its own convergence. If it fails, its failure
  // text takes the place of the point and the report carries on.
  if (r.check.run) {
    out += "  check at Rsi " + format_pattern(r.check.rsi, "#0.00##") + " m²K/W: ";
    out += r.check.converged ? point_text(r.check.point) : "計算失敗！ " + r.check.failure;
    out += "\n";
    if (r.check.bars.run && r.check.bars.theta_si_min.defined)
      out += "    mesh-converged: θsi,min " + bar_text(r.check.bars.theta_si_min, "#0.000", " °C") + ", fRsi " +
             bar_text(r.check.bars.f_rsi, "#0.0000") + "\n";
  }
  out += "  verdict: ";
  out += verdict_words(r.verdict);
  // Margins mean something only once a verdict exists. The hint about options appears when no
  // check was run; a check that ran and failed already has its reason above.
  if (r.verdict != Verdict::not_checked)
    out += " (" + signed_kelvin(r.margin_dew) + " from the dew point, " + signed_kelvin(r.margin_mould) +
           " from the mould threshold)";
  else if (!r.check.run)
    out += " (run with --condensation, --rh or --rsi-check)";
  out += "\n";
  // Tested separately from the first verdict, since the mesh-converged temperature can lead to a
  // different one.
  if (r.verdict_converged != Verdict::not_checked) {
    out += "  verdict of the mesh-converged θsi,min: ";
    out += verdict_words(r.verdict_converged);
    out += r.verdict_within_bar ? " (the same over its whole bar)\n" : " (its bar reaches another verdict)\n";
  }
  return out;
}

}  // namespace

// For a plain wall the sign gives the side of the indoor air. Any value not listed, 0 included,
// falls through to "not computable".
std::string wall_type_words(int wall_type) {
  switch (wall_type) {
    case 1:
      return "plain wall, indoor air below";
    case -1:
      return "plain wall, indoor air above";
    case 2:
      return "T-junction";
    case 3:
      return "corner";
    default:
      return "not computable";
  }
}

namespace {

// Where the model and its materials came from.
std::string source_lines(const BatchRun& run, const BatchOptions& o) {
  const ModelState& st = run.st;
  std::string out;
  // The note about a saved model file belongs to runs from a drawing; for a run from a model file
  // it is not looked at.
  if (run.from_drawing) {
    out +=
        "drawing: " + o.dxf_path + " (layers " + o.layers_path + ", units " + dxf_units_name(run.drawing.units) + ")\n";
    if (run.model_saved) out += "model file written: " + o.save_model_path + "\n";
  } else {
    out += "model file: " + st.model_file_name + "\n";
  }
  if (!run.material_file.empty())
    out += "materials: " + run.material_file +
           (run.material_file_is_default ? " (the default material file)\n" : " (--materials)\n");
  return out;
}

// The indicator lines of the checked model as the results window writes
// them: pitch, wall length and parts, KA and the temperatures.
std::string indicator_step_lines(const ModelState& st) {
  std::string out;
  out += "※熱橋ピッチ： " + format_pattern(st.input.pitch, "#0.0000") + " [m]\n";
  out += "  モデルの壁長＝ " + format_pattern(st.checked.wall_len, "#0.0000") + " [m] <代表断面： " +
         std::to_string(st.input.rep_section) + " >\n";
  // T-junctions and corners list their four part lengths. All lower types, the negative plain wall
  // and the not computable ones included, show one model length times the model type.
  if (st.checked.wall_type >= 2) {
    out += " ";
    for (int k = 0; k < 4; ++k)
      out += " " + std::to_string(k + 1) + ": " + format_pattern(st.checked.tl_s[k], "#0.0000");
    out += "\n";
  } else {
    out += "  (" + format_pattern(st.checked.model_len, "#0.000") + " x " + std::to_string(st.input.model_type) + ")\n";
  }
  out += "※平均熱貫流率 KA： " + format_pattern(st.checked.ka, "#0.0000") + " [W/(㎡K)]\n";
  out += "※温度条件 [℃]  室内: " + format_pattern(st.input.t_in, "#0.00") +
         "  室外: " + format_pattern(st.input.t_out, "#0.00") + "\n";
  return out;
}

// β, βl and K of a finished calculation, as the results window writes them.
std::string calculated_indicator_lines(const ModelState& st) {
  std::string out;
  out += "※基準熱橋係数 β： ";
  // A β of zero or less marks the undefined case, and the sentence that replaces it says the model
  // is longer than 1 m.
  out += st.indicators.beta > 0.0f ? format_pattern(st.indicators.beta, "#0.000")
                                   : std::string("モデルが１ｍより長いため定義できません。");
  out += "\n";
  out += "※熱橋係数 βl： " + format_pattern(st.indicators.beta_l, "#0.000") + "\n";
  out += "※実質熱貫流率 K： " + format_pattern(st.indicators.k_eff, "#0.000") + " [W/(㎡K)]\n\n";
  return out;
}

// The mesh, the solver, the balance correction and the verification.
std::string solution_lines(const ModelState& st) {
  std::string out;
  out += strprintf("mesh: %d x %d cells, %d nodes, %d iterations (%s)\n", st.mesh.cnx, st.mesh.cny, st.mesh.nnode,
                   st.solution.iterations,
                   st.solution.solver_used == SolverKind::Hypre ? "BoomerAMG-preconditioned CG, hypre" : "ICCG");
  if (st.solution.corrections > 0)
    out += strprintf("balance correction: %d step(s), %d iterations\n", st.solution.corrections,
                     st.solution.correction_iterations);
  const Verification& v = st.solution.verification;
  out += strprintf("verification: balance gap %.1e (limit %.0e), estimated error %.1e of the temperature difference",
                   v.gap, kVerifyBalanceTolerance, v.error_estimate);
  if (v.error_corrections > 0) out += strprintf(" after %d error correction(s)", v.error_corrections);
  out += "\n";
  return out;
}

std::string coldest_line(const BatchRun& run) {
  if (!run.coldest) return "coldest surface point: none found\n";
  const ColdestPoint& c = *run.coldest;
  return "coldest surface point: x " + format_pattern(c.x, "#0.0000") + " m, y " + format_pattern(c.y, "#0.0000") +
         " m, " + format_pattern(c.temperature, "#0.00") + " °C, fRsi " + format_pattern(c.f_rsi, "#0.000") + "\n";
}

std::string probe_lines(const BatchRun& run, const BatchOptions& o) {
  std::string out;
  // Results and requested points are paired by position. Stopping at the shorter list keeps both
  // indexes in range if the run holds fewer results than were asked for.
  for (size_t k = 0; k < run.probes.size() && k < o.probes.size(); ++k) {
    const ProbeResult& p = run.probes[k];
    out += "probe " + o.probes[k].text + ": ";
    out += p.temperature ? format_pattern(*p.temperature, "#0.000") + " °C" : "no temperature (" + p.reason + ")";
    out += "\n";
  }
  return out;
}

// The heat balance table, then the field files written.
std::string balance_lines(const BatchRun& run) {
  const ModelState& st = run.st;
  std::string out;
  // Every label is one letter and nine full-width characters wide, so the
  // numbers line up on a terminal.
  out += "\nheat balance [W/m]:\n";
  // The label column is 20 terminal columns wide: letter, space and nine full-width characters of
  // two columns each (1 + 1 + 18). The rows below print the label without a width, because printf
  // counts bytes, not columns.
  out += strprintf("  %20s%14s%14s\n", "", "gain", "loss");
  for (int k = 0; k < 4; ++k)
    out += strprintf("  %c %s%14.3f%14.3f\n", "VWXY"[k], kBalanceLabels[k], st.indicators.balance64[k][0],
                     st.indicators.balance64[k][1]);
  // Row 4 holds the totals of the four boundaries; column 0 is gain and column 1 is loss.
  out += strprintf("  %-20s%14.3f%14.3f\n", "total", st.indicators.balance64[4][0], st.indicators.balance64[4][1]);
  if (!run.field_files.empty()) out += "\n";
  for (const std::string& path : run.field_files) out += "field file written: " + path + "\n";
  return out;
}

// Everything a finished calculation gives.
std::string calculation_lines(const BatchRun& run, const BatchOptions& o) {
  std::string out = calculated_indicator_lines(run.st);
  out += solution_lines(run.st);
  out += coldest_line(run);
  out += refinement_lines(run, o);
  out += "\n" + psi_lines(run.psi);
  out += condensation_lines(run.condensation) + "\n";
  const std::string bars = error_bar_lines(run);
  if (!bars.empty()) out += bars + "\n";
  out += probe_lines(run, o);
  out += balance_lines(run);
  return out;
}

}  // namespace

std::string text_results(const BatchRun& run, const BatchOptions& o) {
  const ModelState& st = run.st;
  std::string out = source_lines(run, o);
  out += strprintf("wall type: %d (%s)\n", st.checked.wall_type, wall_type_words(st.checked.wall_type).c_str());
  out += "section U-values [W/(m²K)] (index, section number, type, U):\n";
  section_lines(out, "column", st.checked.sc_x, "#0.000");
  section_lines(out, "row", st.checked.sc_y, "#0.0000");
  out += "\n";
  out += indicator_step_lines(st);
  // Both conditions are needed: without a converged solution the indicators and temperatures are
  // not reported, and the log below is what remains to explain the run.
  if (run.calculated && st.solution.converged) out += calculation_lines(run, o);

  out += "\ncalculation log:\n";
  for (const std::string& line : run.log) out += "  " + line + "\n";
  return out;
}

}  // namespace qz1::cli
