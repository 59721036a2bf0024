// qz1-batch: runs the thermal-bridge calculation of a model file without
// windows and prints the results as text or JSON.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "cli/error_text.h"
#include "cli/options.h"
#include "cli/progress_bar.h"
#include "cli/results_output.h"
#include "model/errors.h"
#include "text/convert.h"
#include "text/sjis.h"

namespace {

using namespace qz1;
using namespace qz1::cli;

void print_error(const std::string& stage, const std::string& message, const std::string& where = "") {
  std::string line = "qz1-batch: error";
  if (!stage.empty()) line += " (" + stage + ")";
  line += ": " + message + "\n";
  if (!where.empty()) line += "qz1-batch:   at " + where + "\n";
  std::fputs(line.c_str(), stderr);
}

// Writes the whole text to stdout; false when it could not be written.
bool write_stdout(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
  return std::fflush(stdout) == 0;
}

int run(const std::vector<std::string>& args) {
  BatchOptions options;
  try {
    options = parse_options(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qz1-batch: %s\n", e.what());
    return kExitUsage;
  }
  if (options.help) return write_stdout(help_text()) ? kExitOk : kExitFailure;

  ProgressBar bar(stderr, isatty(fileno(stderr)) != 0);
  RunHooks hooks;
  hooks.message = [&bar](const std::string& m) {
    bar.interrupt();
    std::fprintf(stderr, "qz1-batch: %s\n", m.c_str());
  };
  hooks.progress = [&bar](int p) { bar.update(p); };

  auto batch = std::make_unique<BatchRun>();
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
    bar.finish();
    print_error(batch->stage, "メモリ確保失敗");
    status = kExitFailure;
  } catch (const std::exception& e) {
    bar.finish();
    print_error(batch->stage, e.what());
    status = kExitFailure;
  }
  bar.finish();
  if (status != kExitOk) return status;

  if (!batch->st.converged) {
    print_error(
        "calculation", "計算失敗！",
        "the solver stopped after " + std::to_string(batch->st.iterations) +
            " iterations without reaching its tolerance; the heat balance and the coefficients are not available" +
            (options.report_path.empty() ? std::string() : " and no report was written"));
    status = kExitNotConverged;
  }
  const std::string out = options.json ? json_results(*batch, options) : text_results(*batch, options);
  if (!write_stdout(out)) {
    std::fputs("qz1-batch: error: the results could not be written to standard output\n", stderr);
    return kExitFailure;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return run(args);
}
