// The command line of qz1-batch: what the user asked for, parsed and checked
// before anything is read.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf/dxf_read.h"
#include "model/solver_choice.h"

namespace qz1::cli {

// A command line that cannot be used. The message says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One --probe point, metres from the model's lower-left corner.
struct ProbePoint {
  double x = 0;
  double y = 0;
  std::string text;  // as typed, for the report
};

// One --page output: the results page as a PNG (the screen layout at the
// given size) or as a PDF (the printed page), chosen by the file extension.
struct PageRequest {
  std::string path;
  bool pdf = false;  // the path ends in .pdf (any case); else a PNG
};

// What the lower-left drawing of a --page shows (--view): the contour lines
// (the page as the window has always drawn it), the colour temperature map or
// the heat-flux map; and the colours of the two maps (--colour-scale).
enum class PageView { Contours, Colour, Flux };
enum class PageScale { Viridis, BlueRed };

// "-" for the model file reads standard input; for --report and --csv it
// writes standard output (as --json does), in place of the text results.
inline constexpr const char* kStandardStream = "-";

struct BatchOptions {
  bool help = false;
  bool version = false;
  // --validate: the validation cases that the command carries instead of a
  // model (cli/validate_output.h).
  bool validate = false;
  std::string model_path;
  // Several model files: each runs as a process of its own, at most `jobs`
  // at a time (0: one per processor). model_path is then empty.
  std::vector<std::string> model_paths;
  int jobs = 0;
  bool json_lines = false;  // --json-lines: every JSON document on one line
  // Where the model files stand in the arguments, and where --jobs does:
  // the arguments of each model's own run are the others.
  std::vector<size_t> model_args;
  std::vector<size_t> jobs_args;
  std::string materials_path;  // empty: keep the model file's materials
  std::optional<float> t_in;
  std::optional<float> t_out;
  // Overrides of the main window's pitch, representative-section and
  // model-type fields. They are passed on as texts, so the calculation reads
  // and checks them exactly as it reads the fields.
  std::optional<std::string> pitch;
  std::optional<std::string> rep_section;
  std::optional<std::string> model_type;
  std::string report_path;  // empty: no report
  bool force = false;       // accept a report name that does not end in .out
  bool json = false;
  std::vector<ProbePoint> probes;
  std::vector<PageRequest> pages;
  int page_width = 1200;  // size of a PNG page in pixels
  int page_height = 900;
  double contour_step = 2.0;  // contour interval of the page (deg C)
  PageView view = PageView::Contours;
  PageScale scale = PageScale::Viridis;
  bool isotherms = true;    // contour lines over the colour map (--no-isotherms)
  bool flux_arrows = true;  // direction arrows over the flux map (--no-arrows)
  // --field: the temperature and heat-flux field of the calculation, a CSV
  // table of the nodes or a VTK grid by the extension (.csv or .vtk).
  std::vector<std::string> field_paths;
  // The surface-condensation check: a second calculation with the indoor
  // surface resistance rsi_check, judged at the indoor relative humidity rh.
  // It runs when asked for (--condensation, --rh or --rsi-check).
  bool condensation = false;
  double rh = 60.0;         // %
  double rsi_check = 0.25;  // m²K/W
  std::string csv_path;     // empty: no CSV line
  // Mesh refinement: a fixed factor, or the automatic study r = 1, 2, 4, …
  // until the flow changes by less than refine_tolerance.
  int refine = 1;
  bool refine_auto = false;
  // The error bars of the indicators (indicators/mesh_converged.h): on unless
  // --no-error-bars; the largest mesh they may solve.
  bool error_bars = true;
  long long error_bars_budget = 4000000;
  double refine_tolerance = 0.01;
  // The solver of the node system (--solver auto|iccg|hypre).
  SolverChoice solver = SolverChoice::Auto;
  // A drawing converted into the model instead of a model file: its regions
  // take the materials of the layers' closed outlines (--layers), its units
  // are those of the file unless --units says otherwise, and --save-model
  // writes the model it gives.
  std::string dxf_path;  // empty: a model file is read
  std::string layers_path;
  DxfUnits dxf_units = DxfUnits::FromFile;
  std::string save_model_path;  // empty: the model is not saved
};

// Parses argv[1..argc-1]; the options and their checks are the rows of
// batch_option_table().
// --rh must lie in (0, 100] %, --rsi-check in (0, 10] m²K/W. --refine takes
// an integer of at least 1, "auto" or "auto:TOL" with 0 < TOL < 1. Options take their value either as the next
// argument or after '=' (--t-in=20). Throws UsageError for an unknown option,
// a missing value, a value that does not convert (the temperatures, the
// probes, the page size and contour step, and the texts of --pitch,
// --rep-section and --model-type, converted as the calculation converts
// them), a temperature outside kTemperatureMin..kTemperatureMax, equal
// temperatures, a --pitch above the calculation's limit (kMaxModelSize, with
// the calculation's message), a --contour-step above kMaxContourStep or one
// that gives more than kMaxContourLines levels between the two temperatures
// (the message proposes a step), a --field that does not end in .csv or .vtk
// or is '-', a --view or --colour-scale value that is not one of the accepted
// names, no model file or more than one. With --help nothing else is
// required. The output files are checked by check_output_paths.
BatchOptions parse_options(const std::vector<std::string>& args);

// True when path ends in ext (".out", ".png", ...), ignoring ASCII case.
bool has_extension(const std::string& path, const char* ext);

// The --help text: the rows of batch_option_table() (cli/option_table.h)
// under their headings, between the usage and the closing paragraphs.
std::string help_text();
// A model's name for the {name} of --report, --page, --field and --csv: its
// file name without folder and extension ("stdin" for "-"), made safe as a
// file name: a name of dots only ("." or ".." from "...qz1") or an empty one
// becomes as many '_' (at least one), and a leading '-' becomes '_'.
std::string model_name(const std::string& model_path);
// `pattern` with every "{name}" replaced by `name`.
std::string with_model_name(const std::string& pattern, const std::string& name);

// "qz1-batch VERSION" and the licence, for --version.
std::string version_text();

// Exit statuses of the command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // file, model or indicator error, or a failed write
inline constexpr int kExitUsage = 2;         // command line not usable
inline constexpr int kExitNotConverged = 3;  // calculation failed: no convergence or its verification failed
inline constexpr int kExitOutOfMemory = 4;   // memory ran out

}  // namespace qz1::cli
