/*
 * Runs the validation cases and turns their results into a table for people, a JSON document or a
 * process exit status. run_validation collects the case results and the elapsed time in a
 * ValidationReport, and the other public functions only read that report, so one run can serve
 * them together. Verdicts are taken from the results as they stand; here they are counted and
 * printed, not judged again. The helpers in the unnamed namespace lay out the text table. A
 * missing converged figure or deviation shows as a dash in the table and as null in the JSON.
 */
#include "cli/validate_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cli/json_writer.h"
#include "cli/options.h"
#include "text/format.h"

namespace qz1::cli {

bool ValidationReport::passed() const {
  // all_of is true for an empty range, so without this test a report with no cases would count as
  // passed.
  if (cases.empty()) return false;
  return std::all_of(cases.begin(), cases.end(), [](const CaseResult& c) { return c.passed(); });
}

int ValidationReport::figure_count() const {
  int n = 0;
  for (const CaseResult& c : cases) n += static_cast<int>(c.checks.size());
  return n;
}

int ValidationReport::failed_count() const {
  int n = 0;
  // Counts failed checks only, whereas passed() asks each case for its own verdict.
  for (const CaseResult& c : cases)
    for (const CheckResult& k : c.checks) n += k.passed ? 0 : 1;
  return n;
}

ValidationReport run_validation(const ValidationOptions& options) {
  ValidationReport report;
  // The steady clock does not jump when the system time is adjusted, so the difference is a true
  // duration.
  const auto start = std::chrono::steady_clock::now();
  for (const ValidationCase& c : validation_cases()) report.cases.push_back(run_validation_case(c, options));
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

int validation_exit_status(const ValidationReport& report) {
  // A report without cases gives kExitFailure too, because passed() is false for it.
  return report.passed() ? kExitOk : kExitFailure;
}

namespace {

// Display width of UTF-8 text: its code points (the texts hold no wide
// characters).
size_t width_of(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The sign ± takes two bytes,
  // C2 B1, and only the first is counted, so it is one column wide.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string pad(const std::string& s, size_t width, bool right = false) {
  const size_t w = width_of(s);
  // Text that is already wide enough is returned uncut: a long entry pushes the rest of its row to
  // the right instead of losing characters.
  if (w >= width) return s;
  const std::string fill(width - w, ' ');
  return right ? fill + s : s + fill;
}

// The decimals a figure is shown with: three past the tolerance's first digit.
int decimals_for(double tolerance) {
  // Written as a negation so that NaN is caught along with zero and negative values, before the
  // logarithm is taken.
  if (!(tolerance > 0.0)) return 4;
  // For a tolerance of 0.005 the logarithm is about -2.3, its floor -3, and the result 3 + 3 = 6
  // decimals. For 5 it is 0 + 3 = 3. A tolerance of 1000 or more gives 0, the lower bound of the
  // clamp.
  return std::clamp(static_cast<int>(-std::floor(std::log10(tolerance))) + 3, 0, 12);
}

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  return strprintf("%.*f", decimals, v);
}

std::string short_number(double v) {
  if (!std::isfinite(v)) return "-";
  // Two significant digits: 0.0123 becomes 0.012, and very small values switch to exponent form.
  return strprintf("%.2g", v);
}

// Words wrapped at `width` columns after `indent`.
std::string wrapped(const std::string& text, size_t width, const std::string& indent) {
  std::string out, line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos, end - pos);
    // The indent counts towards the width. The test for an empty line lets a word wider than the
    // limit stand on a line of its own, and prevents a blank line before it.
    if (!line.empty() && width_of(indent + line + " " + word) > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    pos = end + 1;
  }
  // The loop writes a line only when the next word does not fit, so the last line is still pending
  // here. Empty text yields no output at all.
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

std::string estimate_words(const GciEstimate& e) {
  // The order p is shown only when it is positive; an asymptotic estimate without such an order
  // reads "steady".
  if (e.status == GciStatus::asymptotic)
    return e.observed_order > 0.0 ? strprintf("p = %.2f", e.observed_order) : "steady";
  if (e.status == GciStatus::two_steps) return "two steps";
  if (e.status == GciStatus::not_converged) return "not monotonic";
  if (e.status == GciStatus::single) return "one step";
  return "-";
}

std::string steps_line(const CaseResult& c) {
  std::string s = "steps: ";
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const ValidationStep& st = c.steps[i];
    s += (i ? ", " : "") + strprintf("r = %d (%d nodes, %.2f s)", st.refine, st.nodes, st.seconds);
  }
  if (c.steps.empty()) s += "none";
  return s;
}

// Case 2: how close the figures come to the best published ones.
std::string iso_case_2_summary(const CaseResult& c) {
  // Starts below any absolute deviation, so that a deviation of exactly 0 still registers as a
  // point, and a value left negative means that no temperature was found.
  double worst = -1.0;
  std::string worst_name;
  double flow = NAN;
  for (const CheckResult& k : c.checks) {
    if (k.check.kind == QuantityKind::TotalFlow) flow = k.estimate.value;
    if (k.check.kind != QuantityKind::Temperature || !std::isfinite(k.deviation)) continue;
    if (std::fabs(k.deviation) > worst) {
      worst = std::fabs(k.deviation);
      // Keeps the name up to its first space. For a name without a space, find returns npos and
      // substr keeps it whole.
      worst_name = k.check.name.substr(0, k.check.name.find(' '));
    }
  }
  // Both parts of the sentence are needed; with no finite temperature deviation or no finite flow
  // the summary is left out.
  if (worst < 0.0 || !std::isfinite(flow)) return "";
  return strprintf(
      "  largest point deviation %.3f K (%s), flow %.4f W/m; the best published results: every point within "
      "%.2f K, %.3f W/m (%+.4f W/m from it)\n",
      worst, worst_name.c_str(), flow, kIsoCase2BestPointDeviation, kIsoCase2BestFlow, flow - kIsoCase2BestFlow);
}

}  // namespace

std::string validation_text(const ValidationReport& report) {
  std::string out =
      "Validation of the heat-flow calculation: ISO 10211 cases 1 and 2 and two closed forms.\n"
      "Each case is solved at r = 1, 2, 4, ... (every piece of the mesh cut in r); the converged figure and its\n"
      "uncertainty are the grid-convergence estimate of the steps (Richardson extrapolation, GCI). A figure passes\n"
      "when converged ± uncertainty lies within reference ± tolerance.\n";
  for (const CaseResult& c : report.cases) {
    out += "\n== " + c.id + ": " + c.title + " ==\n";
    out += wrapped(c.description, 100, "  ");
    out += wrapped(steps_line(c), 100, "  ");
    if (!c.stop_reason.empty()) out += "  stopped: " + c.stop_reason + "\n";
    if (!c.failure.empty()) out += "  FAILED: " + c.failure + "\n";
    out += "\n";
    // The column starts at the width of its heading and grows to the longest name in this case, so
    // each case has its own width. The 2 added below keeps a gap before the unit.
    size_t name_width = width_of("quantity");
    for (const CheckResult& k : c.checks) name_width = std::max(name_width, width_of(k.check.name));
    name_width += 2;
    out += "  " + pad("quantity", name_width) + pad("unit", 9) + pad("reference", 12, true) + pad("r = 1", 12, true) +
           "  " + pad("converged ± uncertainty", 25) + pad("deviation", 10, true) + pad("tolerance", 10, true) + "  " +
           pad("estimate", 15) + "result\n";
    for (const CheckResult& k : c.checks) {
      // Reference, first step and converged value share the decimals derived from the tolerance,
      // so that they can be compared digit by digit.
      const int d = decimals_for(k.check.tolerance);
      // The first entry of values fills the "r = 1" column; NAN makes fixed() print a dash when no
      // step gave a value.
      const double first = k.values.empty() ? NAN : k.values.front();
      const std::string converged = fixed(k.estimate.value, d) + " ± " + short_number(k.estimate.uncertainty);
      out += "  " + pad(k.check.name, name_width) + pad(k.check.unit, 9) + pad(fixed(k.check.reference, d), 12, true) +
             pad(fixed(first, d), 12, true) + "  " + pad(k.estimate.defined() ? converged : "-", 25) +
             pad(std::isfinite(k.deviation) ? strprintf("%+.2g", k.deviation) : "-", 10, true) +
             pad(short_number(k.check.tolerance), 10, true) + "  " + pad(estimate_words(k.estimate), 15) +
             (k.passed ? "pass" : "FAIL (" + k.reason + ")") + "\n";
    }
    if (c.id == "iso-2") out += iso_case_2_summary(c);
  }
  const int n = report.figure_count();
  const int failed = report.failed_count();
  out += "\n";
  if (report.passed())
    out += strprintf("Result: all %d figures within their tolerances (%.1f s).\n", n, report.seconds);
  else
    out += strprintf("Result: %d of %d figures outside their tolerances (%.1f s).\n", failed, n, report.seconds);
  return out;
}

std::string validation_json(const ValidationReport& report) {
  JsonWriter w;
  // JSON has no notation for NaN or infinity, so such values are written as null.
  auto number_or_null = [&w](double v) {
    if (std::isfinite(v))
      w.value(v);
    else
      w.null();
  };
  w.begin_object();
  w.key("passed").value(report.passed());
  w.key("figures").value(report.figure_count());
  w.key("failed").value(report.failed_count());
  w.key("seconds").value(report.seconds);
  w.key("cases");
  w.begin_array();
  for (const CaseResult& c : report.cases) {
    w.begin_object();
    w.key("id").value(c.id);
    w.key("title").value(c.title);
    w.key("description").value(c.description);
    w.key("passed").value(c.passed());
    w.key("failure");
    if (c.failure.empty())
      w.null();
    else
      w.value(c.failure);
    // Written as a string even when empty, unlike failure above, which becomes null.
    w.key("stop_reason").value(c.stop_reason);
    w.key("steps");
    w.begin_array();
    for (const ValidationStep& s : c.steps) {
      w.begin_object(true);
      w.key("refine").value(s.refine);
      w.key("nodes").value(s.nodes);
      w.key("seconds").value(s.seconds);
      w.key("error_estimate").value(s.error_estimate);
      w.end_object();
    }
    w.end_array();
    w.key("figures");
    w.begin_array();
    for (const CheckResult& k : c.checks) {
      w.begin_object();
      w.key("name").value(k.check.name);
      w.key("unit").value(k.check.unit);
      w.key("reference").value(k.check.reference);
      w.key("tolerance").value(k.check.tolerance);
      w.key("values");
      w.begin_array();
      for (double v : k.values) number_or_null(v);
      w.end_array();
      w.key("default_mesh");
      number_or_null(k.values.empty() ? NAN : k.values.front());
      w.key("converged");
      // The estimate is tested before its numbers are used, so an undefined one gives null
      // whatever its fields hold.
      if (k.estimate.defined())
        number_or_null(k.estimate.value);
      else
        w.null();
      w.key("uncertainty");
      if (k.estimate.defined())
        number_or_null(k.estimate.uncertainty);
      else
        w.null();
      w.key("estimate").value(gci_status_key(k.estimate.status));
      w.key("observed_order");
      // The comparison is also false for NaN, so only a positive order is written as a number.
      if (k.estimate.observed_order > 0.0)
        w.value(k.estimate.observed_order);
      else
        w.null();
      w.key("deviation");
      number_or_null(k.deviation);
      w.key("passed").value(k.passed);
      w.key("reason");
      if (k.passed)
        w.null();
      else
        w.value(k.reason);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.str() + "\n";
}

}  // namespace qz1::cli
