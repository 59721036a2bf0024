/*
 * Turns the batch command line's options into data: one table row holds an option's names, value,
 * help lines and a store function that checks the value and writes it into the options. The table
 * is built once, on first use, and both the lookup by name and the help text read it, so an
 * option's behaviour and its help stay in one place. The store functions call the small parsers
 * above the table, which turn a bad value into a UsageError whose message names the option. Checks
 * that need more than one option cannot be made here, because each store function is handed a
 * single value.
 */
#include "cli/option_table.h"

#include "indicators/average_transmittance.h"
#include "indicators/field_export.h"
#include "model/errors.h"
#include "model/model_state.h"
#include "model/solver_choice.h"
#include "model/temperature_limits.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1::cli {

namespace {

// ---- the values --------------------------------------------------------------

// A file name: any text but an empty one (whether it may be '-' is checked
// once the whole command line is read).
std::string file_name(const std::string& option, const std::string& text) {
  // Checks only for emptiness and returns the name as typed, without trimming. The option's name
  // is passed in because many rows share this function and the message must say which one was at
  // fault.
  if (text.empty()) throw UsageError(option + " needs a file name");
  return text;
}

// Takes one temperature at a time, so it cannot tell whether the indoor and outdoor values differ.
// The limits in the message come from named constants instead of typed numbers, so the text
// follows them when they change.
float parse_temperature(const std::string& option, const std::string& text) {
  float t = 0;
  try {
    t = str_to_float32(text);
  } catch (const ConversionError& e) {
    // The conversion's own message is kept and only prefixed with the option, so the user learns
    // both what is wrong and where.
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
  // The conversion is only a test: its number is dropped and an exception is the only outcome that
  // matters. Spaces are trimmed for the test alone, and the text goes back exactly as typed.
  try {
    if (integer)
      str_to_int(trim(text));
    else
      str_to_float32(trim(text));
  } catch (const ConversionError& e) {
    throw UsageError(option + ": " + e.what());
  }
  return text;
}

// The pitch is refused above the calculation's limit, with its message.
std::string pitch_text(const std::string& option, const std::string& text) {
  // Run first, so that a text which is no number is refused with the conversion message before the
  // length check looks at it. The returned copy is not needed, as the same text is returned below.
  field_text(option, text, false);
  try {
    // The check reports a pitch that is too long by throwing a UserError. It is rethrown as a
    // UsageError with the option in front, like the other refusals of the parsers here.
    check_pitch_length(str_to_float32(text), trim(text));
  } catch (const UserError& e) {
    throw UsageError(option + ": " + e.what());
  }
  return text;
}

// Splits at the comma and converts each side as a 64-bit number. With '0.5,1.2' the comma is at
// index 3, so x is read from '0.5' and y from '1.2'. Whether the point lies inside the model is
// not known here.
ProbePoint parse_probe(const std::string& text) {
  size_t comma = text.find(',');
  // Exactly one comma is required. A second one, as in '1,5,2,0' typed with decimal commas, would
  // leave it unclear where x ends, so it is refused before any conversion.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    throw UsageError("--probe: '" + text + "' is not a point X,Y (two numbers in metres separated by a comma)");
  ProbePoint p;
  // The text is kept beside the two numbers so that the point can still be named as the user wrote
  // it.
  p.text = text;
  try {
    p.x = str_to_float(std::string_view(text).substr(0, comma));
    p.y = str_to_float(std::string_view(text).substr(comma + 1));
  } catch (const ConversionError& e) {
    throw UsageError("--probe: '" + text + "': " + e.what());
  }
  return p;
}

// Only the .pdf extension is tested: every other name leaves pdf false and is accepted here,
// unlike a field file, whose extension must be a known one.
PageRequest parse_page(const std::string& path) {
  PageRequest r;
  r.path = file_name("--page", path);
  r.pdf = has_extension(path, ".pdf");
  return r;
}

// A field file: its extension chooses the format, so a name with another one
// is a mistake rather than a third format.
std::string parse_field(const std::string& path) {
  // The order of the three tests decides the message. An empty name is caught first, and '-' comes
  // before the extension test, which would otherwise refuse it with advice about .csv and .vtk
  // that misses the point.
  file_name("--field", path);
  if (path == kStandardStream)
    throw UsageError("--field: '-' (standard output) is only for --report and --csv; give a file name");
  if (!is_field_file_name(path))
    throw UsageError("--field: '" + path + "' must end in .csv (the table of the nodes) or .vtk (the VTK grid)");
  return path;
}

// Letter case is ignored by comparing in upper case, so 'Flux' and 'FLUX' are the same, while the
// message quotes the text as typed. The accepted words also stand in the row's list of choices, so
// a new view has to be added in both places.
PageView parse_view(const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "CONTOURS") return PageView::Contours;
  if (t == "COLOUR" || t == "COLOR") return PageView::Colour;
  if (t == "FLUX") return PageView::Flux;
  throw UsageError("--view: '" + text + "' is not one of contours, colour (or color), flux");
}

// Unlike the parser of the view, this one is given the option's name, because the option has two
// spellings and the message can then show the one that was passed in.
PageScale parse_scale(const std::string& option, const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "VIRIDIS") return PageScale::Viridis;
  if (t == "BLUE-RED") return PageScale::BlueRed;
  throw UsageError(option + ": '" + text + "' is not one of viridis, blue-red");
}

// Writes straight into the caller's two numbers, and does so before the range test, so they may
// already be changed when this throws. After an exception the options must not be used.
void parse_page_size(const std::string& text, int& w, int& h) {
  size_t x = text.find_first_of("xX");
  try {
    // A missing 'x' is thrown as a conversion error so that it lands in the handler below and gets
    // the same message as a side that is no number. Without this test, npos + 1 would wrap to 0
    // and the whole text would be read as the height.
    if (x == std::string::npos) throw ConversionError(text, true);
    // For '1200x900' the 'x' is at index 4: the width is read from '1200' and the height from
    // '900'.
    w = str_to_int(std::string_view(text).substr(0, x));
    h = str_to_int(std::string_view(text).substr(x + 1));
  } catch (const ConversionError&) {
    throw UsageError("--page-size: '" + text + "' is not a size WxH in pixels (for example 1200x900)");
  }
  if (w < 1 || h < 1 || w > 10000 || h > 10000)
    throw UsageError("--page-size: '" + text + "' is outside 1..10000 pixels in a direction");
}

// The interval alone; whether it gives too many lines between the two
// temperatures is known once both are read.
double parse_contour_step(const std::string& text) {
  double step = 0;
  try {
    step = str_to_float(text);
  } catch (const ConversionError&) {
    throw UsageError("--contour-step needs a number, not '" + text + "'");
  }
  // Written as a negated comparison so that NaN is refused as well: every comparison with NaN is
  // false, and a plain 'step <= 0' would let it through.
  if (!(step > 0)) throw UsageError("--contour-step must be greater than 0, not '" + text + "'");
  return step;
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
  // The lower bound is excluded and the upper one included: with 0 and 100, a value of 0 is
  // refused and 100 is accepted. The negated form also refuses NaN. The last parameter finishes
  // the sentence of the message, so it must read well after 'is outside'.
  if (!(v > low && v <= high)) throw UsageError(option + ": '" + text + "' is outside " + what);
  return v;
}

// Handles two kinds of value: 'auto' with an optional tolerance, or a fixed whole factor. It
// writes to the options itself because one value can set several members.
void parse_refine(const std::string& text, BatchOptions& o) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It respects letter case, so 'AUTO' goes on to the whole-number branch below.
  if (text == "auto" || text.rfind("auto:", 0) == 0) {
    o.refine_auto = true;
    // 'auto' has 4 characters and 'auto:' has 5, so only a longer text carries a tolerance:
    // 'auto:0.05' gives '0.05' from index 5 and a tolerance of 0.05. The shorter forms leave the
    // tolerance already in the options unchanged.
    if (text.size() > 5) {
      double tol = 0;
      try {
        tol = str_to_float(text.substr(5));
      } catch (const ConversionError&) {
        throw UsageError("--refine: '" + text + "': the tolerance after 'auto:' must be a number (0.01 is 1 %)");
      }
      // Both ends are excluded, and NaN fails the test too. A tolerance typed in percent, such as
      // 1 for 1 %, is therefore refused instead of being taken as 100 %.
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
  // Clears the automatic mode, so a fixed factor stored after an 'auto' replaces it. Without this
  // line the earlier 'auto' would stay switched on beside the new factor.
  o.refine_auto = false;
}

long long parse_error_bars_budget(const std::string& text) {
  long long nodes = 0;
  try {
    // stoll throws one exception for text without a leading number and another for a number too
    // large for long long. Catching their common base gives both the same message.
    nodes = std::stoll(trim(text));
  } catch (const std::exception&) {
    throw UsageError("--error-bars-budget needs a whole number of nodes, not '" + text + "'");
  }
  // stoll stops at the first character that is not a digit ("12x", "1e6").
  if (nodes < 1 || trim(text).find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--error-bars-budget: '" + text + "': the budget must be a whole number of nodes, 1 or more");
  // Only plain digits get this far, apart from surrounding spaces. A sign is refused even where
  // the number would be valid: '+5' converts to 5, but its '+' fails the digit test.
  return nodes;
}

// The recognised names are decided by parse_solver_choice, which reports failure by its return
// value instead of an exception. The message repeats the names, so it has to be kept in step with
// that function.
SolverChoice parse_solver(const std::string& text) {
  SolverChoice c = SolverChoice::Auto;
  if (!parse_solver_choice(text, c)) throw UsageError("--solver: '" + text + "' is not one of auto, iccg, hypre");
  return c;
}

// Both 'in' and 'inch' give inches, and letter case does not matter, so 'M' is metres just as 'm'
// is. The row's list of choices repeats these spellings and must be changed together with them.
DxfUnits parse_units(const std::string& text) {
  const std::string t = upper_case(text);
  if (t == "MM") return DxfUnits::Millimetre;
  if (t == "CM") return DxfUnits::Centimetre;
  if (t == "M") return DxfUnits::Metre;
  if (t == "IN" || t == "INCH") return DxfUnits::Inch;
  throw UsageError("--units: '" + text + "' is not one of mm, cm, m, in");
}

int parse_jobs(const std::string& text) {
  int n = 0;
  try {
    n = str_to_int(trim(text));
  } catch (const ConversionError&) {
    throw UsageError("--jobs needs a whole number, not '" + text + "'");
  }
  // The upper bound catches a mistyped number before it could ask for an unreasonable number of
  // models at a time.
  if (n < 1 || n > 1024) throw UsageError("--jobs: '" + text + "' is not between 1 and 1024");
  return n;
}

// ---- the table ---------------------------------------------------------------

// The stores' parameters, for the rows below.
using P = OptionParse;
using S = const std::string;

// Each row names only the members it sets; the others keep their defaults,
// which the warning about members left out of an initializer does not know.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<OptionRow> make_table() {
  using enum ArgKind;
  // Short names for the two sections keep the rows readable. In a row, the members must be named
  // in the order in which OptionRow declares them, as the language requires of designated
  // initializers. The order of the rows is also the order of the help.
  constexpr OptionSection kDrawings = OptionSection::Drawings;
  constexpr OptionSection kOptions = OptionSection::Options;
  return {
      // ---- Drawings ----
      {.names = {"--dxf"},
       .arg = "FILE.dxf",
       .kind = File,
       .section = kDrawings,
       .help = {"make the model from a DXF drawing instead of a model",
                "file: every region takes the material of the closed",
                "outline of a layer that holds it (the innermost one)"},
       .store = [](P& p, S& n, S& v) { p.options.dxf_path = file_name(n, v); }},
      {.names = {"--layers"},
       .arg = "MAP.txt",
       .kind = File,
       .section = kDrawings,
       .help = {"the layers' materials, one 'LAYER = SYMBOL' a line", "(UTF-8 or Shift-JIS; '-' for a layer without",
                "material; '@indoor = bottom' makes the outermost", "strips V, X and Z); see docs/drawings.md"},
       .store = [](P& p, S& n, S& v) { p.options.layers_path = file_name(n, v); }},
      {.names = {"--units"},
       .arg = "U",
       .kind = Choice,
       .choices = {"mm", "cm", "m", "in", "inch"},
       .section = kDrawings,
       .help = {"the drawing's units: mm, cm, m or in (default: the", "file's $INSUNITS; mm when it has none)"},
       .store =
           [](P& p, S&, S& v) {
             // Parsed before the flag below is set, so a refused unit never counts as given. The
             // flag is needed because the stored unit alone does not show whether the user chose
             // it or it is only the initial value.
             p.options.dxf_units = parse_units(v);
             p.units_given = true;
           }},
      {.names = {"--save-model"},
       .arg = "F.qz1",
       .kind = File,
       .section = kDrawings,
       .help = {"also write the model made from the drawing"},
       .store = [](P& p, S& n, S& v) { p.options.save_model_path = file_name(n, v); }},

      // ---- Options ----
      {.names = {"--materials"},
       .arg = "FILE.mdf",
       .kind = File,
       .section = kOptions,
       .help = {"use the materials of FILE instead of those stored in", "the model file"},
       .store = [](P& p, S& n, S& v) { p.options.materials_path = file_name(n, v); }},
      {.names = {"--t-in"},
       .arg = "X",
       .kind = Number,
       .section = kOptions,
       .help = {"indoor air temperature in °C (default 20)"},
       .store = [](P& p, S& n, S& v) { p.options.t_in = parse_temperature(n, v); }},
      {.names = {"--t-out"},
       .arg = "Y",
       .kind = Number,
       .section = kOptions,
       .help = {"outdoor air temperature in °C (default 0); both lie", "within -100..100 °C and they must differ"},
       .store = [](P& p, S& n, S& v) { p.options.t_out = parse_temperature(n, v); }},
      {.names = {"--pitch"},
       .arg = "P",
       .kind = Number,
       .section = kOptions,
       .help = {"thermal-bridge pitch in m (default: the", "model file's)"},
       .store = [](P& p, S& n, S& v) { p.options.pitch = pitch_text(n, v); }},
      {.names = {"--rep-section"},
       .arg = "N",
       .kind = Integer,
       .section = kOptions,
       .help = {"representative section number (default: the model", "file's)"},
       .store = [](P& p, S& n, S& v) { p.options.rep_section = field_text(n, v, true); }},
      {.names = {"--model-type"},
       .arg = "N",
       .kind = Integer,
       .section = kOptions,
       .help = {"how often the modelled wall occurs in one pitch", "(default: the model file's)"},
       .store = [](P& p, S& n, S& v) { p.options.model_type = field_text(n, v, true); }},
      {.names = {"--report"},
       .arg = "FILE.out",
       .kind = File,
       .section = kOptions,
       .help = {"write the results report to FILE ('-': to standard", "output, in place of the text results)"},
       .store = [](P& p, S& n, S& v) { p.options.report_path = file_name(n, v); }},
      {.names = {"--force"},
       .section = kOptions,
       .help = {"calculate lengths that look typed in millimetres (a pitch or",
                "model above 50 m, a column or row above 10 m), and accept",
                "output names without their usual extension"},
       .store = [](P& p, S&, S&) { p.options.force = true; }},
      {.names = {"--json"},
       .section = kOptions,
       .help = {"print every result as one JSON document on stdout"},
       .store = [](P& p, S&, S&) { p.options.json = true; }},
      {.names = {"--json-lines"},
       .section = kOptions,
       .help = {"the same document on one line (one line a model)"},
       .store =
           [](P& p, S&, S&) {
             // Sets the JSON output as well, so --json-lines works alone and its order relative to
             // --json makes no difference.
             p.options.json = true;
             p.options.json_lines = true;
           }},
      {.names = {"--probe"},
       .arg = "X,Y",
       .kind = Text,
       .section = kOptions,
       .repeatable = true,
       .help = {"also give the temperature at the point X,Y in metres",
                "from the model's lower-left corner (repeatable)"},
       .store = [](P& p, S&, S& v) { p.options.probes.push_back(parse_probe(v)); }},
      {.names = {"--page"},
       .arg = "FILE.png|.pdf",
       .kind = File,
       .section = kOptions,
       .repeatable = true,
       .help = {"draw the results page: a PNG in the window's layout,", "a PDF as the printed page (repeatable)"},
       .store = [](P& p, S&, S& v) { p.options.pages.push_back(parse_page(v)); }},
      {.names = {"--page-size"},
       .arg = "WxH",
       .kind = Text,
       .section = kOptions,
       .help = {"size of a PNG page in pixels (default 1200x900)"},
       .store = [](P& p, S&, S& v) { parse_page_size(v, p.options.page_width, p.options.page_height); }},
      {.names = {"--contour-step"},
       .arg = "X",
       .kind = Number,
       .section = kOptions,
       .help = {"contour interval of the page in °C (default 2); at", "most 200 lines between the two temperatures"},
       .store =
           [](P& p, S&, S& v) {
             // The number is stored for the calculation and the typed text beside it, so that a
             // later message can quote the user's own spelling of the interval.
             p.options.contour_step = parse_contour_step(v);
             p.contour_step_text = v;
           }},
      {.names = {"--view"},
       .arg = "V",
       .kind = Choice,
       .choices = {"contours", "colour", "color", "flux"},
       .section = kOptions,
       .help = {"what the page's lower-left drawing shows: contours",
                "(default: the contour lines), colour (or color: the",
                "temperature map) or flux (the heat-flux map); the", "maps mark the --probe points and, with the",
                "condensation check, the dew point on their scale"},
       .store = [](P& p, S&, S& v) { p.options.view = parse_view(v); }},
      {.names = {"--colour-scale"},
       .aliases = {"--color-scale"},
       .arg = "S",
       .kind = Choice,
       .choices = {"viridis", "blue-red"},
       .section = kOptions,
       .help = {"colours of the maps: viridis (default) or blue-red", "(also --color-scale)"},
       .store = [](P& p, S& n, S& v) { p.options.scale = parse_scale(n, v); }},
      {.names = {"--no-isotherms"},
       .section = kOptions,
       .help = {"no contour lines over the temperature map"},
       .store = [](P& p, S&, S&) { p.options.isotherms = false; }},
      {.names = {"--no-arrows"},
       .section = kOptions,
       .help = {"no direction arrows over the heat-flux map"},
       .store = [](P& p, S&, S&) { p.options.flux_arrows = false; }},
      {.names = {"--field"},
       .arg = "FILE.csv|.vtk",
       .kind = File,
       .section = kOptions,
       .repeatable = true,
       .help = {"write the temperature and heat-flux field of the", "calculation: a CSV table of the nodes or a legacy",
                "VTK grid (ParaView); see docs/batch.md (repeatable)"},
       .store = [](P& p, S&, S& v) { p.options.field_paths.push_back(parse_field(v)); }},
      {.names = {"--condensation"},
       .section = kOptions,
       .help = {"also run the surface-condensation check: a second",
                "calculation with the indoor surface resistance of",
                "--rsi-check, judged against the dew point and the", "mould threshold of the indoor air at --rh"},
       .store = [](P& p, S&, S&) { p.options.condensation = true; }},
      {.names = {"--rh"},
       .arg = "P",
       .kind = Number,
       .section = kOptions,
       .help = {"indoor relative humidity in % for the check", "(default 60; implies --condensation)"},
       .store =
           [](P& p, S& n, S& v) {
             // The range is given here and not in the parser, because --rsi-check uses the same
             // parser with an upper limit of 10.
             p.options.rh = parse_check_value(
                 n, v, 0.0, 100.0, "the relative humidities the check accepts (greater than 0, at most 100 %)");
             // A humidity has a use only in the condensation check, so giving one switches the
             // check on. The same holds for --rsi-check, and the user need not type --condensation
             // with either.
             p.options.condensation = true;
           }},
      {.names = {"--rsi-check"},
       .arg = "R",
       .kind = Number,
       .section = kOptions,
       .help = {"indoor surface resistance in m²K/W for the check's",
                "surface temperatures (default 0.25, 0.13 the other", "usual value; implies --condensation)"},
       .store =
           [](P& p, S& n, S& v) {
             p.options.rsi_check = parse_check_value(
                 n, v, 0.0, 10.0,
                 "the indoor surface resistances the check accepts (greater than 0, at most 10 m²K/W)");
             p.options.condensation = true;
           }},
      {.names = {"--refine"},
       .arg = "R",
       .kind = Text,
       .section = kOptions,
       .help = {"cut every piece of the mesh's subdivision into R", "equal parts (default 1: the mesh as subdivided)"},
       .more_forms = {{"auto[:TOL]",
                       {"solve at R = 1, 2, 4, ... until the total heat flow",
                        "changes by less than TOL between two steps (default",
                        "0.01 = 1 %), up to R = 64 or 4 million nodes; prints",
                        "every step and a Richardson extrapolation"}}},
       .store = [](P& p, S&, S& v) { parse_refine(v, p.options); }},
      {.names = {"--no-error-bars"},
       .section = kOptions,
       .help = {"skip the error bars: by default the model is solved",
                "again at R = 2, 4, ... and every indicator gets its",
                "mesh-converged value and uncertainty (grid-convergence",
                "index) until each is within 1 % (psi: or 0.002)"},
       .store = [](P& p, S&, S&) { p.options.error_bars = false; }},
      {.names = {"--error-bars-budget"},
       .arg = "N",
       .kind = Integer,
       .section = kOptions,
       .help = {"the error bars' largest mesh: no step whose mesh", "would exceed N nodes (default 4000000)"},
       .store = [](P& p, S&, S& v) { p.options.error_bars_budget = parse_error_bars_budget(v); }},
      {.names = {"--solver"},
       .arg = "S",
       .kind = Choice,
       .choices = {"auto", "iccg", "hypre"},
       .section = kOptions,
       .help = {"solver of the node system: auto (default: the ICCG",
                "below 20000 nodes, hypre's BoomerAMG for larger and",
                "refined meshes), iccg (32-bit ICCG on every mesh),",
                "hypre (BoomerAMG-preconditioned conjugate gradients", "in 64 bits on every mesh)"},
       .store = [](P& p, S&, S& v) { p.options.solver = parse_solver(v); }},
      {.names = {"--csv"},
       .arg = "FILE.csv",
       .kind = File,
       .section = kOptions,
       .help = {"append one line of results to FILE (the header is",
                "written when the file is new), for studies of many",
                "models ('-': the header and the line to standard", "output, in place of the text results)"},
       .store = [](P& p, S& n, S& v) { p.options.csv_path = file_name(n, v); }},
      {.names = {"--jobs"},
       .arg = "N",
       .kind = Integer,
       .section = kOptions,
       .help = {"with several model files, run N at a time (default:", "one per processor the process may use)"},
       .store = [](P& p, S&, S& v) { p.options.jobs = parse_jobs(v); }},
      {.names = {"--validate"},
       .section = kOptions,
       .help = {"run the validation instead of a model: ISO 10211",
                "cases 1 and 2 and two closed forms, each solved at",
                "R = 1, 2, 4, ..., and print the table of reference,",
                "figure, converged figure and verdict (with --json as", "JSON); see docs/validation.md"},
       .store = [](P& p, S&, S&) { p.options.validate = true; }},
      {.names = {"-h", "--help"},
       .section = kOptions,
       .help = {"show this help and exit"},
       .store = [](P& p, S&, S&) { p.options.help = true; }},
      {.names = {"--version"},
       .section = kOptions,
       .help = {"show the version and exit"},
       .store = [](P& p, S&, S&) { p.options.version = true; }},
  };
}
#pragma GCC diagnostic pop

// ---- --help ------------------------------------------------------------------

// The help lines stand in a column of their own; the names and value stand
// left of it, with at least one space between.
constexpr size_t kHelpColumn = 24;

// Lays out one entry: the label and the first help line share a line, and the further lines are
// indented to the same column. Every help line gets its own line break, so entries can simply be
// joined. The lines are not wrapped here and must already be short enough in the table.
std::string help_entry(const std::string& label, const std::vector<std::string_view>& lines) {
  std::string out = "  " + label;
  // Pads to the help column: '  --units U' is 11 characters long and gets 13 spaces. A label that
  // already reaches column 24 gets one space, which also keeps the unsigned subtraction from going
  // below zero.
  out.append(out.size() < kHelpColumn ? kHelpColumn - out.size() : 1, ' ');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(kHelpColumn, ' ');
    out.append(lines[i]);
    out += '\n';
  }
  return out;
}

}  // namespace

// The static local is built at the first call, and the language makes that initialization happen
// once even with several threads. The table is const and lives until the program ends, so
// references and pointers to its rows stay valid.
const std::vector<OptionRow>& batch_option_table() {
  static const std::vector<OptionRow> table = make_table();
  return table;
}

// Compares the whole name exactly, including dashes and letter case, so neither an abbreviation
// nor '--name=value' matches. The result points into the shared table and must not be deleted; an
// unknown name gives nullptr, which the caller has to test for.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& entry : batch_option_table()) {
    for (std::string_view n : entry.names)
      if (n == name) return &entry;
    // Aliases find the same row as the main names. They are kept apart because the help label is
    // built from the main names only, so an alias is shown there only if the help lines mention
    // it.
    for (std::string_view n : entry.aliases)
      if (n == name) return &entry;
  }
  return nullptr;
}

std::string option_help(const OptionRow& entry) {
  std::string names;
  // Joins the names with a comma and a space, as in '-h, --help'. The separator is left out while
  // the result is still empty, that is, before the first name.
  for (std::string_view n : entry.names) names += std::string(names.empty() ? "" : ", ") + std::string(n);
  std::string out = help_entry(entry.arg.empty() ? names : names + " " + std::string(entry.arg), entry.help);
  // Each further form of the value becomes an entry of its own under the same names. --refine
  // therefore gives two entries, '--refine R' and '--refine auto[:TOL]', each with its own help
  // lines.
  for (const OptionForm& form : entry.more_forms) out += help_entry(names + " " + std::string(form.arg), form.help);
  return out;
}

// Joins the entries of one section in table order and adds no heading. A section without rows
// gives an empty string.
std::string section_help(OptionSection section) {
  std::string out;
  for (const OptionRow& entry : batch_option_table())
    if (entry.section == section) out += option_help(entry);
  return out;
}

}  // namespace qz1::cli
