// qz1-batch: runs the thermal-bridge calculation of a model file without
// windows and prints the results as text or JSON.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "cli/csv_output.h"
#include "cli/error_text.h"
#include "cli/options.h"
#include "cli/output_paths.h"
#include "cli/progress_bar.h"
#include "cli/results_output.h"
#include "indicators/results_report.h"
#include "model/errors.h"
#include "model/matrix_qz1.h"
#include "text/convert.h"
#include "text/sjis.h"

namespace {

using namespace qz1;
using namespace qz1::cli;

void print_error(const std::string& stage, const std::string& message, const std::string& where = "",
                 const std::string& note = "") {
  std::string line = "qz1-batch: error";
  if (!stage.empty()) line += " (" + stage + ")";
  line += ": " + message + "\n";
  if (!where.empty()) line += "qz1-batch:   at " + where + "\n";
  if (!note.empty()) line += "qz1-batch:   " + note + "\n";
  std::fputs(line.c_str(), stderr);
}

// ---- out of memory ---------------------------------------------------------
// The array helpers call the out-of-memory handler and cannot go on after it,
// so the handler ends the process itself, with the command's own status. It
// writes piece by piece: there may be no memory left to build a line in.

const std::string* g_stage = nullptr;  // what the run was doing
ProgressBar* g_bar = nullptr;

[[noreturn]] void out_of_memory_exit() {
  if (g_bar) g_bar->finish();
  std::fputs("qz1-batch: error", stderr);
  if (g_stage && !g_stage->empty()) {
    std::fputs(" (", stderr);
    std::fputs(g_stage->c_str(), stderr);
    std::fputs(")", stderr);
  }
  std::fputs(": メモリ確保失敗\n", stderr);
  std::fputs(
      "qz1-batch:   the run needs more memory than this process may use; free memory or raise its limit "
      "(ulimit -v), or use a smaller model\n",
      stderr);
  std::fflush(stderr);
  std::_Exit(kExitOutOfMemory);
}

// Writes the whole text to stdout; on failure returns the errno of the
// failed write (or EIO when the C library left none).
int write_stdout(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

int run(const std::vector<std::string>& args) {
  auto batch = std::make_unique<BatchRun>();
  g_stage = &batch->stage;
  set_out_of_memory_handler([](const std::string&) { out_of_memory_exit(); });

  batch->stage = "command line";
  BatchOptions options;
  try {
    options = parse_options(args);
    if (!options.help) check_output_paths(options);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qz1-batch: %s\n", e.what());
    return kExitUsage;
  }
  if (options.help || options.version) {
    if (int err = write_stdout(options.help ? help_text() : version_text())) {
      print_error("", std::string("the help could not be written to standard output (") + std::strerror(err) + ")");
      return kExitFailure;
    }
    return kExitOk;
  }

  ProgressBar bar(stderr, isatty(fileno(stderr)) != 0);
  g_bar = &bar;
  RunHooks hooks;
  hooks.message = [&bar](const std::string& m) {
    bar.interrupt();
    std::fprintf(stderr, "qz1-batch: %s\n", m.c_str());
  };
  hooks.progress = [&bar](int p) { bar.update(p); };

  int status = kExitOk;
  try {
    run_batch(*batch, options, hooks);
  } catch (const UserError& e) {
    bar.finish();
    print_error(batch->stage, e.what(), describe_focus(e.focus()));
    status = kExitFailure;
  } catch (const ConversionError& e) {
    bar.finish();
    print_error(batch->stage, e.what());
    status = kExitFailure;
  } catch (const FileError& e) {
    bar.finish();
    print_error(batch->stage, e.what());
    status = kExitFailure;
  } catch (const EncodingError& e) {
    bar.finish();
    print_error(batch->stage, e.what());
    status = kExitFailure;
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  } catch (const std::exception& e) {
    bar.finish();
    print_error(batch->stage, e.what());
    status = kExitFailure;
  }
  bar.finish();
  if (status != kExitOk) return status;

  if (!batch->st.converged) {
    const std::string no_results = std::string("the heat balance and the coefficients are not available") +
                                   (options.report_path.empty() ? "" : " and no report was written");
    if (!batch->st.failure_reason.empty())
      print_error("calculation", "計算失敗！ " + batch->st.failure_reason, "", no_results);
    else
      print_error("calculation", "計算失敗！", "",
                  "the solver stopped after " + std::to_string(batch->st.iterations) +
                      " iterations without reaching its tolerance; " + no_results);
    status = kExitNotConverged;
  } else if (batch->check_failed) {
    print_error("condensation check", "計算失敗！ " + batch->condensation.check.failure, "",
                "the energy indicators stand; the surface temperatures of the check and its verdict are not available");
    status = kExitNotConverged;
  }
  // The table gets a line for every run that reached the calculation, a
  // failed one included (its status column says so).
  if (!options.csv_path.empty() && options.csv_path != kStandardStream && batch->calculated) {
    batch->stage = "appending to the table";
    try {
      append_csv_row(options.csv_path, csv_row(*batch));
    } catch (const FileError& e) {
      print_error(batch->stage, e.what());
      if (status == kExitOk) status = kExitFailure;
    }
  }
  batch->stage = "writing the results";
  std::string out;
  try {
    if (options.json) out = json_results(*batch, options);
    else if (options.report_path == kStandardStream) out = batch->st.converged ? results_report_bytes(batch->st) : "";
    else if (options.csv_path == kStandardStream)
      out = batch->calculated ? csv_header() + "\r\n" + csv_row(*batch) + "\r\n" : "";
    else out = text_results(*batch, options);
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }
  if (int err = write_stdout(out)) {
    print_error(batch->stage,
                std::string("the results could not be written to standard output (") + std::strerror(err) + ")");
    return kExitFailure;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args);
  } catch (const std::bad_alloc&) {
    // The run's state and progress bar are gone by now.
    g_stage = nullptr;
    g_bar = nullptr;
    out_of_memory_exit();
  }
}
