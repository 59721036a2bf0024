#include "cli/options.h"

#include <cmath>

#include "model/model_state.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// Options that take a value.
const char* const kValueOptions[] = {"--materials",   "--t-in",       "--t-out",  "--pitch",
                                     "--rep-section", "--model-type", "--report", "--probe"};

bool takes_value(const std::string& name) {
  for (const char* o : kValueOptions)
    if (name == o) return true;
  return false;
}

float parse_temperature(const std::string& option, const std::string& text) {
  try {
    return str_to_float32(text);
  } catch (const ConversionError& e) {
    throw UsageError(option + ": " + e.what());
  }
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

}  // namespace

BatchOptions parse_options(const std::vector<std::string>& args) {
  BatchOptions o;
  std::vector<std::string> positional;
  bool options_end = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options_end || a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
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
    if (a == "--json") {
      o.json = true;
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
    if (!has_value) {
      if (k + 1 >= args.size()) throw UsageError(name + " needs a value (see --help)");
      value = args[++k];
    }
    if (name == "--materials") {
      if (value.empty()) throw UsageError("--materials needs a file name");
      o.materials_path = value;
    } else if (name == "--t-in") {
      o.t_in = parse_temperature(name, value);
    } else if (name == "--t-out") {
      o.t_out = parse_temperature(name, value);
    } else if (name == "--pitch") {
      o.pitch = value;
    } else if (name == "--rep-section") {
      o.rep_section = value;
    } else if (name == "--model-type") {
      o.model_type = value;
    } else if (name == "--report") {
      if (value.empty()) throw UsageError("--report needs a file name");
      o.report_path = value;
    } else if (name == "--probe") {
      o.probes.push_back(parse_probe(value));
    }
  }
  if (o.help) return o;
  if (positional.empty()) throw UsageError("no model file given (usage: qz1-batch MODEL.qz1 [options], see --help)");
  if (positional.size() > 1) throw UsageError("more than one model file given: '" + positional[1] + "' (see --help)");
  o.model_path = positional[0];

  // Every indicator divides by the temperature difference, so equal
  // temperatures cannot give a result.
  const ModelState defaults;
  float t_in = o.t_in.value_or(defaults.t_in);
  float t_out = o.t_out.value_or(defaults.t_out);
  if (t_in == t_out)
    throw UsageError("the indoor and outdoor temperatures are equal (" + float_to_str(t_in) +
                     " °C); the indicators divide by their difference, so they must differ");
  return o;
}

std::string help_text() {
  return "Usage: qz1-batch MODEL.qz1 [options]\n"
         "\n"
         "Runs the thermal-bridge calculation of a model file without windows: the\n"
         "model check, the average transmittance and the two-dimensional heat-flow\n"
         "calculation, then prints the section U-values, the wall type, KA, K, βl, β,\n"
         "the heat balance and the calculation log.\n"
         "\n"
         "Options:\n"
         "  --materials FILE.mdf  use the materials of FILE instead of those stored in\n"
         "                        the model file\n"
         "  --t-in X              indoor air temperature in °C (default 20)\n"
         "  --t-out Y             outdoor air temperature in °C (default 0); the two\n"
         "                        temperatures must differ\n"
         "  --pitch P             thermal-bridge pitch in m (default: the model file's)\n"
         "  --rep-section N       representative section number (default: the model\n"
         "                        file's)\n"
         "  --model-type N        how often the modelled wall occurs in one pitch\n"
         "                        (default: the model file's)\n"
         "  --report FILE.out     write the results report to FILE\n"
         "  --json                print every result as one JSON document on stdout\n"
         "  --probe X,Y           also give the temperature at the point X,Y in metres\n"
         "                        from the model's lower-left corner (repeatable)\n"
         "  -h, --help            show this help and exit\n"
         "\n"
         "An option's value may also follow an equals sign: --t-in=22.5.\n"
         "\n"
         "Messages of the calculation (for example the subdivision warning) go to\n"
         "stderr; when stderr is a terminal a progress bar shows the solver's\n"
         "convergence.\n"
         "\n"
         "Exit status:\n"
         "  0  the calculation finished\n"
         "  1  a file, model, indicator or number error (the message is on stderr)\n"
         "  2  the command line cannot be used\n"
         "  3  the solver did not converge (計算失敗！)\n";
}

}  // namespace qz1::cli
