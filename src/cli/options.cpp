#include "cli/options.h"

#include <algorithm>
#include <cmath>

#include "cli/option_table.h"
#include "model/errors.h"
#include "model/model_state.h"
#include "model/temperature_limits.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// The contour interval must give the page at most kMaxContourLines levels
// between the two air temperatures.
void check_contour_step(const std::string& text, double step, float t_in, float t_out) {
  // The widest step is tested first and needs no temperatures; the test on the number of lines
  // below catches the opposite mistake, a step too small for the range.
  if (step > kMaxContourStep)
    throw UsageError("--contour-step: '" + text + "' is above " + float_to_str(kMaxContourStep) +
                     " °C, more than the widest range of temperatures");
  // The outdoor air may be the warmer side, so the two temperatures are put in order before the
  // levels are counted. With 0 and 20 °C a step of 0.01 would mean roughly 2000 lines, far above
  // the limit, and the message then proposes a usable step for that same range.
  const double low = std::min(t_in, t_out);
  const double high = std::max(t_in, t_out);
  const double lines = contour_line_count(step, low, high);
  if (lines > kMaxContourLines)
    throw UsageError("--contour-step: '" + text + "' would draw " + float_to_str(lines) + " contour lines between " +
                     float_to_str(low) + " and " + float_to_str(high) + " °C (at most " +
                     std::to_string(kMaxContourLines) + "); use " + float_to_str(proposed_contour_step(low, high)) +
                     " or more");
}

// Reads the option at args[k] and its value into p; k moves on to the value
// when it is the next argument.
void read_option(const std::vector<std::string>& args, size_t& k, OptionParse& p) {
  const std::string& a = args[k];
  // A flag is only ever its name alone: "--json=1" is no option.
  if (const OptionRow* flag = find_option(a); flag && flag->kind == ArgKind::None) {
    flag->store(p, a, "");
    return;
  }
  std::string name = a;
  std::string value;
  bool has_value = false;
  const size_t eq = a.find('=');
  if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
    name = a.substr(0, eq);
    value = a.substr(eq + 1);
    has_value = true;
  }
  const OptionRow* entry = find_option(name);
  if (!entry || entry->kind == ArgKind::None) throw UsageError("unknown option '" + name + "' (see --help)");
  // A study passes every argument but the model files and --jobs on to each
  // model's run.
  const bool jobs = name == "--jobs";
  if (jobs) p.options.jobs_args.push_back(k);
  if (!has_value) {
    if (k + 1 >= args.size()) throw UsageError(name + " needs a value (see --help)");
    value = args[++k];
    if (jobs) p.options.jobs_args.push_back(k);
  }
  entry->store(p, name, value);
}

// The validation runs the models it carries: only its output's form can be
// chosen. The error bars belong to a model's indicators; their options change
// nothing here (the validation makes steps of its own).
void check_validation_alone(const std::vector<std::string>& args) {
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    const bool bars = a == "--no-error-bars" || a.rfind("--error-bars-budget", 0) == 0 ||
                      (k > 0 && args[k - 1] == "--error-bars-budget");
    if (a != "--validate" && a != "--json" && a != "--json-lines" && !bars)
      throw UsageError("--validate runs the models it carries and goes only with --json or --json-lines, not '" + a +
                       "'");
  }
}

// Standard output takes one document, and standard input is the model's.
void check_standard_streams(const BatchOptions& o) {
  const int to_stdout =
      (o.json ? 1 : 0) + (o.report_path == kStandardStream ? 1 : 0) + (o.csv_path == kStandardStream ? 1 : 0);
  if (to_stdout > 1) throw UsageError("only one of --json, --report - and --csv - can write to standard output");
  if (o.materials_path == kStandardStream)
    throw UsageError("--materials: '-' (standard input) is only for the model file; give the material file's name");
  if (o.dxf_path == kStandardStream || o.layers_path == kStandardStream)
    throw UsageError(std::string(o.dxf_path == kStandardStream ? "--dxf" : "--layers") +
                     ": '-' (standard input) is only for the model file; give the file's name");
}

// A drawing instead of a model file: it needs its materials, and the
// conditions a model file would carry.
void check_drawing(BatchOptions& o, const std::vector<std::string>& positional) {
  if (!positional.empty())
    throw UsageError("give either a model file or --dxf, not both ('" + positional[0] + "' and '" + o.dxf_path + "')");
  if (o.layers_path.empty())
    throw UsageError("--dxf needs --layers MAP.txt: the mapping of the drawing's layers to material symbols");
  if (!o.pitch) throw UsageError("--dxf needs --pitch: a drawing carries no thermal-bridge pitch");
  if (!o.rep_section) o.rep_section = "1";
  if (!o.model_type) o.model_type = "1";
}

// A study of several models: each output needs a file of its own.
void check_study(const BatchOptions& o, const std::vector<std::string>& models) {
  for (const std::string& m : models)
    if (m == kStandardStream) throw UsageError("'-' (standard input) can only be the one model file");
  if (o.json && !o.json_lines)
    throw UsageError("--json prints one document; with several models use --json-lines (one document a line)");
  if (o.report_path == kStandardStream || o.csv_path == kStandardStream)
    throw UsageError(std::string(o.report_path == kStandardStream ? "--report" : "--csv") +
                     " -: several models cannot share standard output; give a file");
  if (!o.report_path.empty() && o.report_path.find("{name}") == std::string::npos)
    throw UsageError("--report: with several models the name needs {name} (for example --report {name}.out)");
  for (const PageRequest& p : o.pages)
    if (p.path.find("{name}") == std::string::npos)
      throw UsageError("--page: with several models the name needs {name} (for example --page {name}.png)");
  for (const std::string& f : o.field_paths)
    if (f.find("{name}") == std::string::npos)
      throw UsageError("--field: with several models the name needs {name} (for example --field {name}.vtk)");
}

// {name} in the outputs' names stands for the one model's name.
void name_outputs(BatchOptions& o) {
  const std::string name = model_name(o.model_path);
  o.report_path = with_model_name(o.report_path, name);
  for (PageRequest& p : o.pages) p.path = with_model_name(p.path, name);
  for (std::string& f : o.field_paths) f = with_model_name(f, name);
  if (o.csv_path != kStandardStream) o.csv_path = with_model_name(o.csv_path, name);
}

// One model file or several, and what goes only with a drawing.
void take_model_files(const OptionParse& p, const std::vector<std::string>& positional, BatchOptions& o) {
  if (!o.layers_path.empty()) throw UsageError("--layers only goes with --dxf");
  if (p.units_given) throw UsageError("--units only goes with --dxf");
  if (positional.empty())
    throw UsageError(
        "no model file given (usage: qz1-batch MODEL.qz1 [options] or qz1-batch --dxf DRAWING.dxf "
        "--layers MAP.txt --pitch P [options], see --help)");
  if (positional.size() > 1) {
    check_study(o, positional);
    o.model_paths = positional;
  } else {
    o.model_path = positional[0];
    name_outputs(o);
  }
}

// Every indicator divides by the temperature difference, so equal
// temperatures cannot give a result; and the contour interval is judged
// against the range between them.
void check_temperatures(const OptionParse& p) {
  const BatchOptions& o = p.options;
  const ModelState defaults;
  float t_in = o.t_in.value_or(defaults.input.t_in);
  float t_out = o.t_out.value_or(defaults.input.t_out);
  if (t_in == t_out)
    throw UsageError("the indoor and outdoor temperatures are equal (" + float_to_str(t_in) +
                     " °C); the indicators divide by their difference, so they must differ");
  if (!p.contour_step_text.empty()) check_contour_step(p.contour_step_text, o.contour_step, t_in, t_out);
}

}  // namespace

// Compares the end of the path with the extension, dot included, without regard to letter case:
// "PLAN.PDF" matches ".pdf".
bool has_extension(const std::string& path, const char* ext) {
  const std::string e(ext);
  // Without this test the subtraction below would wrap around for a path shorter than the
  // extension, and substr would throw.
  if (path.size() < e.size()) return false;
  return upper_case(path.substr(path.size() - e.size())) == upper_case(e);
}

BatchOptions parse_options(const std::vector<std::string>& args) {
  OptionParse p;
  BatchOptions& o = p.options;
  std::vector<std::string> positional;
  bool options_end = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options_end || a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
      o.model_args.push_back(k);
    } else if (a == "--") {
      options_end = true;
    } else {
      read_option(args, k, p);
    }
  }
  if (o.help || o.version) return o;
  if (o.validate) {
    check_validation_alone(args);
    return o;
  }
  check_standard_streams(o);
  if (!o.dxf_path.empty())
    check_drawing(o, positional);
  else
    take_model_files(p, positional, o);
  check_temperatures(p);
  return o;
}

std::string model_name(const std::string& model_path) {
  if (model_path == kStandardStream) return "stdin";
  std::string name = model_path.substr(model_path.rfind('/') == std::string::npos ? 0 : model_path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  // The name becomes part of output paths, so it must stay one file name in
  // the folder the pattern gives: no "", "." or ".." (every dot of a name of
  // dots becomes '_'), no leading '-' (it would read as an option).
  if (name.find_first_not_of('.') == std::string::npos) name = std::string(std::max<size_t>(name.size(), 1), '_');
  for (char& c : name)
    if (c == '/') c = '_';
  if (name[0] == '-') name[0] = '_';
  return name;
}

// Replaces every {name}, so "{name}/{name}.png" with "corner" gives "corner/corner.png"; a pattern
// without one comes back unchanged. run_study relies on that, as it passes all the common
// arguments through here, options included.
std::string with_model_name(const std::string& pattern, const std::string& name) {
  std::string out;
  size_t pos = 0;
  // The step of 6 is the length of "{name}". The search goes on in the pattern and not in the
  // result, so a model name that itself contains the placeholder is not expanded again.
  for (size_t at; (at = pattern.find("{name}", pos)) != std::string::npos; pos = at + 6)
    out += pattern.substr(pos, at - pos) + name;
  return out + pattern.substr(pos);
}

// run() prints this on standard output; when --help is given too, the help is printed in its
// place.
std::string version_text() {
  return std::string("qz1-batch ") + QZ1_VERSION +
         "\nThe batch command of QZ1: two-dimensional heat flow and thermal-bridge indicators.\n"
         "Licence: MIT.\n";
}

namespace {

// The parts of --help around the lists of options.
constexpr const char* kHelpHead =
    "Usage: qz1-batch MODEL.qz1 [options]   (MODEL '-': read the model from standard input)\n"
    "       qz1-batch MODEL.qz1 MODEL.qz1 ... [--jobs N] [options]\n"
    "       qz1-batch --dxf DRAWING.dxf --layers MAP.txt --pitch P [options]\n"
    "       qz1-batch --validate [--json]\n"
    "\n"
    "Runs the thermal-bridge calculation of a model file without windows: the\n"
    "model check, the average transmittance and the two-dimensional heat-flow\n"
    "calculation, then prints the section U-values, the wall type, KA, K, βl, β,\n"
    "the heat balance and the calculation log.\n"
    "\n";

constexpr const char* kDrawingsNote =
    "  With --dxf, --pitch is needed; --rep-section and --model-type default\n"
    "  to 1. Every layer of the drawing must be in the map, and every region\n"
    "  must get a material.\n";

constexpr const char* kHelpTail =
    "\n"
    "An option's value may also follow an equals sign: --t-in=22.5.\n"
    "ψ, L2D and the temperature factor are always computed; see docs/indicators.md\n"
    "for the length conventions.\n"
    "No output (--report, --page, --field, --csv) may name the model file, the\n"
    "material file, a folder, or the same file as another output. Only one of\n"
    "--json, --report - and --csv - can write to standard output.\n"
    "\n"
    "Messages of the calculation (for example the subdivision warning) go to\n"
    "stderr; when stderr is a terminal a progress bar shows the solver's\n"
    "convergence.\n"
    "\n"
    "Several model files make a study: each model runs as a process of its own,\n"
    "--jobs at a time; --report, --page and --field then need {name} in their\n"
    "names (the model's file name without extension, '_' for each dot of a name\n"
    "of dots and for a leading '-'; {name} works with one model and in --csv\n"
    "too), no two models may write one file, --csv collects every model's line\n"
    "in one file (a failed model's too), the text results\n"
    "(or the --json-lines documents) follow in the order of the files, each\n"
    "model's messages on stderr begin with its name, and the exit status is the\n"
    "highest of the models'. A failed model does not stop the others.\n"
    "\n"
    "Exit status:\n"
    "  0  the calculation finished\n"
    "  1  a file, model or indicator error, or an output that could not be\n"
    "     written (the message is on stderr); with --validate, a figure\n"
    "     outside its tolerance\n"
    "  2  the command line cannot be used\n"
    "  3  the calculation failed (計算失敗！): the solver did not converge or its\n"
    "     result did not pass the verification; also when the calculation of\n"
    "     the condensation check failed\n"
    "  4  memory ran out (メモリ確保失敗)\n";

}  // namespace

std::string help_text() {
  return std::string(kHelpHead) + "Drawings:\n" + section_help(OptionSection::Drawings) + kDrawingsNote +
         "\nOptions:\n" + section_help(OptionSection::Options) + kHelpTail;
}

}  // namespace qz1::cli
