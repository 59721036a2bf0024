// One run of the batch command: the same road as the main window, from the
// model file to the thermal-bridge coefficients, without windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/probe.h"
#include "dxf/dxf_read.h"
#include "indicators/coldest_point.h"
#include "indicators/condensation.h"
#include "indicators/mesh_converged.h"
#include "indicators/psi.h"
#include "model/main_form_state.h"
#include "model/model_state.h"
#include "solver/refinement_study.h"

namespace qz1::cli {

struct BatchRun {
  ModelState st;
  MainFormState form;
  std::vector<std::string> log;       // calculation log lines, in order
  std::vector<std::string> messages;  // messages after which the run went on
  bool calculated = false;            // runQZ2D has run
  std::optional<ColdestPoint> coldest;
  std::vector<ProbeResult> probes;
  bool report_written = false;
  std::vector<std::string> field_files;  // the --field files written, in order
  PsiResult psi;                         // L2D and ψ (after a converged calculation)
  CondensationResult condensation;       // dew point, fRsi and, when asked for, the check
  bool check_failed = false;             // the check was asked for and its calculation failed
  RefinementStudy study;                 // the steps of --refine auto (empty otherwise)
  MeshConverged bars;                    // the error bars (run = false with --no-error-bars)
  // What the run was doing last, for error messages ("model check", ...).
  std::string stage;
  // The model came from a drawing (--dxf): what its reading found, the units
  // used among it.
  bool from_drawing = false;
  DxfReadInfo drawing;
  bool model_saved = false;  // --save-model was written
  // The material file whose values the run took: --materials, or for a
  // drawing the default material file found (the working folder comes
  // first); empty when the model file's own materials stand.
  std::string material_file;
  bool material_file_is_default = false;
};

// What the run tells its caller while it goes.
struct RunHooks {
  std::function<void(const std::string&)> message;  // a message; the run goes on
  std::function<void(int)> progress;                // solver progress 0..100
};

// Opens the model file into run.st / run.form (or converts the drawing of
// --dxf with its layer map, and writes it with --save-model after the average
// transmittance), applies --materials, the
// temperatures and the field overrides, then runs the model check, the
// average-transmittance step and the calculation. After a converged
// calculation it finds the coldest surface point, evaluates the probes and
// writes the report; then computes L2D and ψ, runs the condensation check when
// the options ask for it, and writes the pages and the field files. Errors of
// the core (UserError, ConversionError, FileError, EncodingError) propagate
// with the state reached so far.
// run.st.solution.converged tells whether the solver converged.
void run_batch(BatchRun& run, const BatchOptions& options, const RunHooks& hooks);

// The model file "-" is read from standard input, up to kMaxStandardInput
// bytes (UserError beyond, or when the read fails); the results name it
// kStandardInputName.
inline constexpr size_t kMaxStandardInput = 64u * 1024u * 1024u;
inline constexpr const char* kStandardInputName = "(標準入力)";
std::string read_standard_input();

}  // namespace qz1::cli
