#include "cli/options.h"

#include <algorithm>
#include <cmath>

#include "indicators/average_transmittance.h"
#include "indicators/field_export.h"
#include "model/errors.h"
#include "model/model_state.h"
#include "model/temperature_limits.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// Options that take a value.
const char* const kValueOptions[] = {"--materials",   "--t-in",       "--t-out",  "--pitch",
                                     "--rep-section", "--model-type", "--report", "--probe",
                                     "--page", "--page-size", "--contour-step", "--rh",
                                     "--rsi-check", "--csv", "--refine", "--solver",
                                     "--dxf", "--layers", "--units", "--save-model", "--jobs",
                                     "--field", "--view", "--colour-scale", "--color-scale",
                                     "--error-bars-budget"};

bool takes_value(const std::string& name) {
  for (const char* o : kValueOptions)
    if (name == o) return true;
  return false;
}

float parse_temperature(const std::string& option, const std::string& text) {
  float t = 0;
  try {
    t = str_to_float32(text);
  } catch (const ConversionError& e) {
    throw UsageError(option + ": " + e.what());
  }
  if (!temperature_in_range(t))
    throw UsageError(option + ": '" + text + "' °C is outside the temperatures the calculation accepts (" +
                     float_to_str(kTemperatureMin) + ".." + float_to_str(kTemperatureMax) + " °C)");
  return t;
}

// The texts of --pitch, --rep-section and --model-type go into the main
// window's fields. The calculation converts them later; a text that would not
// convert there is a command line that cannot be used, so it is refused here
// with the same conversion message.
std::string field_text(const std::string& option, const std::string& text, bool integer) {
  try {
    if (integer) str_to_int(trim(text));
    else str_to_float32(trim(text));
  } catch (const ConversionError& e) {
    throw UsageError(option + ": " + e.what());
  }
  return text;
}

// The pitch is refused above the calculation's limit, with its message.
std::string pitch_text(const std::string& option, const std::string& text) {
  field_text(option, text, false);
  try {
    check_pitch_length(str_to_float32(text), trim(text));
  } catch (const UserError& e) {
    throw UsageError(option + ": " + e.what());
  }
  return text;
}

// The contour interval must give the page at most kMaxContourLines levels
// between the two air temperatures.
void check_contour_step(const std::string& text, double step, float t_in, float t_out) {
  if (step > kMaxContourStep)
    throw UsageError("--contour-step: '" + text + "' is above " + float_to_str(kMaxContourStep) +
                     " °C, more than the widest range of temperatures");
  const double low = std::min(t_in, t_out);
  const double high = std::max(t_in, t_out);
  const double lines = contour_line_count(step, low, high);
  if (lines > kMaxContourLines)
    throw UsageError("--contour-step: '" + text + "' would draw " + float_to_str(lines) + " contour lines between " +
                     float_to_str(low) + " and " + float_to_str(high) + " °C (at most " +
                     std::to_string(kMaxContourLines) + "); use " + float_to_str(proposed_contour_step(low, high)) +
                     " or more");
}

ProbePoint parse_probe(const std::string& text) {
  size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    throw UsageError("--probe: '" + text + "' is not a point X,Y (two numbers in metres separated by a comma)");
  ProbePoint p;
  p.text = text;
  try {
    p.x = str_to_float(std::string_view(text).substr(0, comma));
    p.y = str_to_float(std::string_view(text).substr(comma + 1));
  } catch (const ConversionError& e) {
    throw UsageError("--probe: '" + text + "': " + e.what());
  }
  return p;
}

PageRequest parse_page(const std::string& path) {
  if (path.empty()) throw UsageError("--page needs a file name");
  PageRequest r;
  r.path = path;
  r.pdf = has_extension(path, ".pdf");
  return r;
}

// A field file: its extension chooses the format, so a name with another one
// is a mistake rather than a third format.
std::string parse_field(const std::string& path) {
  if (path.empty()) throw UsageError("--field needs a file name");
  if (path == kStandardStream)
    throw UsageError("--field: '-' (standard output) is only for --report and --csv; give a file name");
  if (!is_field_file_name(path))
    throw UsageError("--field: '" + path + "' must end in .csv (the table of the nodes) or .vtk (the VTK grid)");
  return path;
}

PageView parse_view(const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "CONTOURS") return PageView::Contours;
  if (t == "COLOUR" || t == "COLOR") return PageView::Colour;
  if (t == "FLUX") return PageView::Flux;
  throw UsageError("--view: '" + text + "' is not one of contours, colour (or color), flux");
}

PageScale parse_scale(const std::string& option, const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "VIRIDIS") return PageScale::Viridis;
  if (t == "BLUE-RED") return PageScale::BlueRed;
  throw UsageError(option + ": '" + text + "' is not one of viridis, blue-red");
}

void parse_page_size(const std::string& text, int& w, int& h) {
  size_t x = text.find_first_of("xX");
  try {
    if (x == std::string::npos) throw ConversionError(text, true);
    w = str_to_int(std::string_view(text).substr(0, x));
    h = str_to_int(std::string_view(text).substr(x + 1));
  } catch (const ConversionError&) {
    throw UsageError("--page-size: '" + text + "' is not a size WxH in pixels (for example 1200x900)");
  }
  if (w < 1 || h < 1 || w > 10000 || h > 10000)
    throw UsageError("--page-size: '" + text + "' is outside 1..10000 pixels in a direction");
}

// A number of --rh or --rsi-check, refused with the same message as the
// desktop program's field when out of range.
double parse_check_value(const std::string& option, const std::string& text, double low, double high,
                         const char* what) {
  double v = 0;
  try {
    v = str_to_float(trim(text));
  } catch (const ConversionError& e) {
    throw UsageError(option + ": " + e.what());
  }
  if (!(v > low && v <= high))
    throw UsageError(option + ": '" + text + "' is outside " + what);
  return v;
}

void parse_refine(const std::string& text, BatchOptions& o) {
  if (text == "auto" || text.rfind("auto:", 0) == 0) {
    o.refine_auto = true;
    if (text.size() > 5) {
      double tol = 0;
      try {
        tol = str_to_float(text.substr(5));
      } catch (const ConversionError&) {
        throw UsageError("--refine: '" + text + "': the tolerance after 'auto:' must be a number (0.01 is 1 %)");
      }
      if (!(tol > 0.0 && tol < 1.0))
        throw UsageError("--refine: '" + text + "': the tolerance must lie between 0 and 1 (0.01 is 1 %)");
      o.refine_tolerance = tol;
    }
    return;
  }
  int r = 0;
  try {
    r = str_to_int(trim(text));
  } catch (const ConversionError&) {
    throw UsageError("--refine: '" + text + "' is neither a whole number nor 'auto' or 'auto:TOL'");
  }
  if (r < 1) throw UsageError("--refine: '" + text + "': the refinement factor must be 1 or more");
  o.refine = r;
  o.refine_auto = false;
}

DxfUnits parse_units(const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "MM") return DxfUnits::Millimetre;
  if (t == "CM") return DxfUnits::Centimetre;
  if (t == "M") return DxfUnits::Metre;
  if (t == "IN" || t == "INCH") return DxfUnits::Inch;
  throw UsageError("--units: '" + text + "' is not one of mm, cm, m, in");
}

}  // namespace

bool has_extension(const std::string& path, const char* ext) {
  const std::string e(ext);
  if (path.size() < e.size()) return false;
  return upper_case(path.substr(path.size() - e.size())) == upper_case(e);
}

BatchOptions parse_options(const std::vector<std::string>& args) {
  BatchOptions o;
  std::string contour_step_text;  // as given, when given
  bool units_given = false;
  std::vector<std::string> positional;
  bool options_end = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options_end || a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
      o.model_args.push_back(k);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      o.help = true;
      continue;
    }
    if (a == "--version") {
      o.version = true;
      continue;
    }
    if (a == "--validate") {
      o.validate = true;
      continue;
    }
    if (a == "--json") {
      o.json = true;
      continue;
    }
    if (a == "--json-lines") {
      o.json = true;
      o.json_lines = true;
      continue;
    }
    if (a == "--force") {
      o.force = true;
      continue;
    }
    if (a == "--condensation") {
      o.condensation = true;
      continue;
    }
    if (a == "--no-isotherms") {
      o.isotherms = false;
      continue;
    }
    if (a == "--no-arrows") {
      o.flux_arrows = false;
      continue;
    }
    if (a == "--no-error-bars") {
      o.error_bars = false;
      continue;
    }
    std::string name = a;
    std::string value;
    bool has_value = false;
    size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    if (!takes_value(name)) throw UsageError("unknown option '" + name + "' (see --help)");
    if (name == "--jobs") o.jobs_args.push_back(k);
    if (!has_value) {
      if (k + 1 >= args.size()) throw UsageError(name + " needs a value (see --help)");
      value = args[++k];
      if (name == "--jobs") o.jobs_args.push_back(k);
    }
    if (name == "--materials") {
      if (value.empty()) throw UsageError("--materials needs a file name");
      o.materials_path = value;
    } else if (name == "--t-in") {
      o.t_in = parse_temperature(name, value);
    } else if (name == "--t-out") {
      o.t_out = parse_temperature(name, value);
    } else if (name == "--pitch") {
      o.pitch = pitch_text(name, value);
    } else if (name == "--rep-section") {
      o.rep_section = field_text(name, value, true);
    } else if (name == "--model-type") {
      o.model_type = field_text(name, value, true);
    } else if (name == "--report") {
      if (value.empty()) throw UsageError("--report needs a file name");
      o.report_path = value;
    } else if (name == "--probe") {
      o.probes.push_back(parse_probe(value));
    } else if (name == "--page") {
      o.pages.push_back(parse_page(value));
    } else if (name == "--field") {
      o.field_paths.push_back(parse_field(value));
    } else if (name == "--view") {
      o.view = parse_view(value);
    } else if (name == "--colour-scale" || name == "--color-scale") {
      o.scale = parse_scale(name, value);
    } else if (name == "--page-size") {
      parse_page_size(value, o.page_width, o.page_height);
    } else if (name == "--contour-step") {
      double step = 0;
      try {
        step = str_to_float(value);
      } catch (const ConversionError&) {
        throw UsageError("--contour-step needs a number, not '" + value + "'");
      }
      if (!(step > 0)) throw UsageError("--contour-step must be greater than 0, not '" + value + "'");
      o.contour_step = step;
      contour_step_text = value;
    } else if (name == "--rh") {
      o.rh = parse_check_value(name, value, 0.0, 100.0, "the relative humidities the check accepts (greater than 0, at most 100 %)");
      o.condensation = true;
    } else if (name == "--rsi-check") {
      o.rsi_check = parse_check_value(name, value, 0.0, 10.0,
                                      "the indoor surface resistances the check accepts (greater than 0, at most 10 m²K/W)");
      o.condensation = true;
    } else if (name == "--refine") {
      parse_refine(value, o);
    } else if (name == "--error-bars-budget") {
      long long nodes = 0;
      try {
        nodes = std::stoll(trim(value));
      } catch (const std::exception&) {
        throw UsageError("--error-bars-budget needs a whole number of nodes, not '" + value + "'");
      }
      if (nodes < 1 || trim(value).find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--error-bars-budget: '" + value + "': the budget must be a whole number of nodes, 1 or more");
      o.error_bars_budget = nodes;
    } else if (name == "--solver") {
      if (!parse_solver_choice(value, o.solver))
        throw UsageError("--solver: '" + value + "' is not one of auto, iccg, hypre");
    } else if (name == "--csv") {
      if (value.empty()) throw UsageError("--csv needs a file name");
      o.csv_path = value;
    } else if (name == "--dxf") {
      if (value.empty()) throw UsageError("--dxf needs a file name");
      o.dxf_path = value;
    } else if (name == "--layers") {
      if (value.empty()) throw UsageError("--layers needs a file name");
      o.layers_path = value;
    } else if (name == "--units") {
      o.dxf_units = parse_units(value);
      units_given = true;
    } else if (name == "--jobs") {
      int n = 0;
      try {
        n = str_to_int(trim(value));
      } catch (const ConversionError&) {
        throw UsageError("--jobs needs a whole number, not '" + value + "'");
      }
      if (n < 1 || n > 1024) throw UsageError("--jobs: '" + value + "' is not between 1 and 1024");
      o.jobs = n;
    } else if (name == "--save-model") {
      if (value.empty()) throw UsageError("--save-model needs a file name");
      o.save_model_path = value;
    }
  }
  if (o.help || o.version) return o;
  if (o.validate) {
    // The validation runs the models it carries: only its output's form can
    // be chosen. The error bars belong to a model's indicators; their options
    // change nothing here (the validation makes steps of its own).
    for (size_t k = 0; k < args.size(); ++k) {
      const std::string& a = args[k];
      const bool bars = a == "--no-error-bars" || a.rfind("--error-bars-budget", 0) == 0 ||
                        (k > 0 && args[k - 1] == "--error-bars-budget");
      if (a != "--validate" && a != "--json" && a != "--json-lines" && !bars)
        throw UsageError("--validate runs the models it carries and goes only with --json or --json-lines, not '" +
                         a + "'");
    }
    return o;
  }
  // One document on standard output.
  const int to_stdout = (o.json ? 1 : 0) + (o.report_path == kStandardStream ? 1 : 0) + (o.csv_path == kStandardStream ? 1 : 0);
  if (to_stdout > 1)
    throw UsageError("only one of --json, --report - and --csv - can write to standard output");
  if (o.materials_path == kStandardStream)
    throw UsageError("--materials: '-' (standard input) is only for the model file; give the material file's name");
  if (o.dxf_path == kStandardStream || o.layers_path == kStandardStream)
    throw UsageError(std::string(o.dxf_path == kStandardStream ? "--dxf" : "--layers") +
                     ": '-' (standard input) is only for the model file; give the file's name");
  if (!o.dxf_path.empty()) {
    // A drawing instead of a model file: it needs its materials, and the
    // conditions a model file would carry.
    if (!positional.empty())
      throw UsageError("give either a model file or --dxf, not both ('" + positional[0] + "' and '" + o.dxf_path + "')");
    if (o.layers_path.empty())
      throw UsageError("--dxf needs --layers MAP.txt: the mapping of the drawing's layers to material symbols");
    if (!o.pitch)
      throw UsageError("--dxf needs --pitch: a drawing carries no thermal-bridge pitch");
    if (!o.rep_section) o.rep_section = "1";
    if (!o.model_type) o.model_type = "1";
  } else {
    if (!o.layers_path.empty()) throw UsageError("--layers only goes with --dxf");
    if (units_given) throw UsageError("--units only goes with --dxf");
    if (positional.empty())
      throw UsageError("no model file given (usage: qz1-batch MODEL.qz1 [options] or qz1-batch --dxf DRAWING.dxf "
                       "--layers MAP.txt --pitch P [options], see --help)");
    if (positional.size() > 1) {
      // A study of several models: each output needs a file of its own.
      for (const std::string& m : positional)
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
      o.model_paths = positional;
    } else {
      o.model_path = positional[0];
      // {name} in the outputs' names stands for the model's name.
      const std::string name = model_name(o.model_path);
      o.report_path = with_model_name(o.report_path, name);
      for (PageRequest& p : o.pages) p.path = with_model_name(p.path, name);
      for (std::string& f : o.field_paths) f = with_model_name(f, name);
      if (o.csv_path != kStandardStream) o.csv_path = with_model_name(o.csv_path, name);
    }
  }

  // Every indicator divides by the temperature difference, so equal
  // temperatures cannot give a result.
  const ModelState defaults;
  float t_in = o.t_in.value_or(defaults.input.t_in);
  float t_out = o.t_out.value_or(defaults.input.t_out);
  if (t_in == t_out)
    throw UsageError("the indoor and outdoor temperatures are equal (" + float_to_str(t_in) +
                     " °C); the indicators divide by their difference, so they must differ");
  if (!contour_step_text.empty()) check_contour_step(contour_step_text, o.contour_step, t_in, t_out);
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

std::string with_model_name(const std::string& pattern, const std::string& name) {
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = pattern.find("{name}", pos)) != std::string::npos; pos = at + 6)
    out += pattern.substr(pos, at - pos) + name;
  return out + pattern.substr(pos);
}

std::string version_text() {
  return std::string("qz1-batch ") + QZ1_VERSION +
         "\nThe batch command of QZ1: two-dimensional heat flow and thermal-bridge indicators.\n"
         "Licence: MIT.\n";
}

std::string help_text() {
  return "Usage: qz1-batch MODEL.qz1 [options]   (MODEL '-': read the model from standard input)\n"
         "       qz1-batch MODEL.qz1 MODEL.qz1 ... [--jobs N] [options]\n"
         "       qz1-batch --dxf DRAWING.dxf --layers MAP.txt --pitch P [options]\n"
         "       qz1-batch --validate [--json]\n"
         "\n"
         "Runs the thermal-bridge calculation of a model file without windows: the\n"
         "model check, the average transmittance and the two-dimensional heat-flow\n"
         "calculation, then prints the section U-values, the wall type, KA, K, βl, β,\n"
         "the heat balance and the calculation log.\n"
         "\n"
         "Drawings:\n"
         "  --dxf FILE.dxf        make the model from a DXF drawing instead of a model\n"
         "                        file: every region takes the material of the closed\n"
         "                        outline of a layer that holds it (the innermost one)\n"
         "  --layers MAP.txt      the layers' materials, one 'LAYER = SYMBOL' a line\n"
         "                        (UTF-8 or Shift-JIS; '-' for a layer without\n"
         "                        material; '@indoor = bottom' makes the outermost\n"
         "                        strips V, X and Z); see docs/drawings.md\n"
         "  --units U             the drawing's units: mm, cm, m or in (default: the\n"
         "                        file's $INSUNITS; mm when it has none)\n"
         "  --save-model F.qz1    also write the model made from the drawing\n"
         "  With --dxf, --pitch is needed; --rep-section and --model-type default\n"
         "  to 1. Every layer of the drawing must be in the map, and every region\n"
         "  must get a material.\n"
         "\n"
         "Options:\n"
         "  --materials FILE.mdf  use the materials of FILE instead of those stored in\n"
         "                        the model file\n"
         "  --t-in X              indoor air temperature in °C (default 20)\n"
         "  --t-out Y             outdoor air temperature in °C (default 0); both lie\n"
         "                        within -100..100 °C and they must differ\n"
         "  --pitch P             thermal-bridge pitch in m (default: the\n"
         "                        model file's)\n"
         "  --rep-section N       representative section number (default: the model\n"
         "                        file's)\n"
         "  --model-type N        how often the modelled wall occurs in one pitch\n"
         "                        (default: the model file's)\n"
         "  --report FILE.out     write the results report to FILE ('-': to standard\n"
         "                        output, in place of the text results)\n"
         "  --force               calculate lengths that look typed in millimetres (a pitch or\n"
         "                        model above 50 m, a column or row above 10 m), and accept\n"
         "                        output names without their usual extension\n"
         "  --json                print every result as one JSON document on stdout\n"
         "  --json-lines          the same document on one line (one line a model)\n"
         "  --probe X,Y           also give the temperature at the point X,Y in metres\n"
         "                        from the model's lower-left corner (repeatable)\n"
         "  --page FILE.png|.pdf  draw the results page: a PNG in the window's layout,\n"
         "                        a PDF as the printed page (repeatable)\n"
         "  --page-size WxH       size of a PNG page in pixels (default 1200x900)\n"
         "  --contour-step X      contour interval of the page in °C (default 2); at\n"
         "                        most 200 lines between the two temperatures\n"
         "  --view V              what the page's lower-left drawing shows: contours\n"
         "                        (default: the contour lines), colour (or color: the\n"
         "                        temperature map) or flux (the heat-flux map); the\n"
         "                        maps mark the --probe points and, with the\n"
         "                        condensation check, the dew point on their scale\n"
         "  --colour-scale S      colours of the maps: viridis (default) or blue-red\n"
         "                        (also --color-scale)\n"
         "  --no-isotherms        no contour lines over the temperature map\n"
         "  --no-arrows           no direction arrows over the heat-flux map\n"
         "  --field FILE.csv|.vtk write the temperature and heat-flux field of the\n"
         "                        calculation: a CSV table of the nodes or a legacy\n"
         "                        VTK grid (ParaView); see docs/batch.md (repeatable)\n"
         "  --condensation        also run the surface-condensation check: a second\n"
         "                        calculation with the indoor surface resistance of\n"
         "                        --rsi-check, judged against the dew point and the\n"
         "                        mould threshold of the indoor air at --rh\n"
         "  --rh P                indoor relative humidity in % for the check\n"
         "                        (default 60; implies --condensation)\n"
         "  --rsi-check R         indoor surface resistance in m²K/W for the check's\n"
         "                        surface temperatures (default 0.25, 0.13 the other\n"
         "                        usual value; implies --condensation)\n"
         "  --refine R            cut every piece of the mesh's subdivision into R\n"
         "                        equal parts (default 1: the mesh as subdivided)\n"
         "  --refine auto[:TOL]   solve at R = 1, 2, 4, ... until the total heat flow\n"
         "                        changes by less than TOL between two steps (default\n"
         "                        0.01 = 1 %), up to R = 64 or 4 million nodes; prints\n"
         "                        every step and a Richardson extrapolation\n"
         "  --no-error-bars       skip the error bars: by default the model is solved\n"
         "                        again at R = 2, 4, ... and every indicator gets its\n"
         "                        mesh-converged value and uncertainty (grid-convergence\n"
         "                        index) until each is within 1 % (psi: or 0.002)\n"
         "  --error-bars-budget N the error bars' largest mesh: no step whose mesh\n"
         "                        would exceed N nodes (default 4000000)\n"
         "  --solver S            solver of the node system: auto (default: the ICCG\n"
         "                        below 20000 nodes, hypre's BoomerAMG for larger and\n"
         "                        refined meshes), iccg (32-bit ICCG on every mesh),\n"
         "                        hypre (BoomerAMG-preconditioned conjugate gradients\n"
         "                        in 64 bits on every mesh)\n"
         "  --csv FILE.csv        append one line of results to FILE (the header is\n"
         "                        written when the file is new), for studies of many\n"
         "                        models ('-': the header and the line to standard\n"
         "                        output, in place of the text results)\n"
         "  --jobs N              with several model files, run N at a time (default:\n"
         "                        one per processor the process may use)\n"
         "  --validate            run the validation instead of a model: ISO 10211\n"
         "                        cases 1 and 2 and two closed forms, each solved at\n"
         "                        R = 1, 2, 4, ..., and print the table of reference,\n"
         "                        figure, converged figure and verdict (with --json as\n"
         "                        JSON); see docs/validation.md\n"
         "  -h, --help            show this help and exit\n"
         "  --version             show the version and exit\n"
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
}

}  // namespace qz1::cli
