// qz1-batch: runs the thermal-bridge calculation of a model file without
// windows and prints the results as text or JSON.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch_run.h"
#include "cli/csv_output.h"
#include "cli/error_text.h"
#include "cli/json_writer.h"
#include "cli/options.h"
#include "cli/output_paths.h"
#include "cli/progress_bar.h"
#include "cli/results_output.h"
#include "cli/validate_output.h"
#include "indicators/results_report.h"
#include "model/errors.h"
#include "model/matrix_qz1.h"
#include "text/convert.h"
#include "text/sjis.h"
#include "text/text_file.h"

extern char** environ;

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

// The pretty-printed JSON document on one line: its line breaks and the
// indentation after them go (a string in it holds no raw line break).
std::string one_line(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\n') {
      out += json[i];
      continue;
    }
    while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
  }
  return out + "\n";
}

// ---- several models ----------------------------------------------------------

// A run's captured output; the temporary file goes.
std::string read_and_remove(const std::string& path) {
  std::string bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const FileError& e) {
    bytes = "qz1-batch: error: the run's output could not be read (" + e.reason + ")\n";
  }
  std::remove(path.c_str());
  return bytes;
}

std::string temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qz1-batch-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

struct ModelRun {
  std::string model;
  std::vector<std::string> args;
  std::string out_file, err_file;
  pid_t pid = -1;
  int status = kExitFailure;
  bool finished = false;  // its process was started and has ended
  std::string out, err;
};

// Starts the model's own run of this program with its stdout and stderr in
// temporary files. False (with run.err) when it cannot be started.
bool start_model_run(ModelRun& run, const std::string& program) {
  run.out_file = temporary_file();
  run.err_file = temporary_file();
  if (run.out_file.empty() || run.err_file.empty()) {
    run.err = std::string("qz1-batch: error: no temporary file for the run (") + std::strerror(errno) + ")\n";
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, run.out_file.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&fa, 2, run.err_file.c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& a : run.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&run.pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    run.err = std::string("qz1-batch: error: the run could not be started (") + std::strerror(rc) + ")\n";
    read_and_remove(run.out_file);
    read_and_remove(run.err_file);
    return false;
  }
  return true;
}

// The processors this process may run on (its affinity mask, which a job
// runner or taskset narrows), at least 1.
unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// What a failed run said: the step in the parentheses of its first error
// line (empty when none) and the message after it.
struct RunFailure {
  std::string stage;
  std::string message;
};

RunFailure run_failure(const std::string& err) {
  RunFailure f;
  size_t pos = 0;
  while (pos < err.size()) {
    size_t end = err.find('\n', pos);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(pos, end - pos);
    pos = end + 1;
    const std::string error = "qz1-batch: error";
    if (line.rfind(error, 0) == 0) {
      line.erase(0, error.size());
      if (line.rfind(" (", 0) == 0 && line.find("): ") != std::string::npos) {
        const size_t close = line.find("): ");
        f.stage = line.substr(2, close - 2);
        f.message = line.substr(close + 3);
      } else {
        f.message = line.rfind(": ", 0) == 0 ? line.substr(2) : line;
      }
      return f;
    }
    if (f.message.empty() && line.rfind("qz1-batch: ", 0) == 0 && line.rfind("qz1-batch:   ", 0) != 0)
      f.message = line.substr(11);
  }
  if (f.message.empty()) f.message = "the run ended without a message";
  return f;
}

// The --json-lines document of a model whose run printed none.
std::string failed_run_json(const std::string& model, int status, const RunFailure& f) {
  JsonWriter w;
  w.begin_object();
  w.key("model_file").value(model);
  w.key("exit_status").value(status);
  w.key("converged").value(false);
  w.key("stage");
  if (f.stage.empty())
    w.null();
  else
    w.value(f.stage);
  w.key("failure").value(f.message);
  w.end_object();
  return one_line(w.str());
}

// The table's line of a model whose run appended none: a run that stopped
// before its results (status 1, 2, 4, a signal, never started). A run whose
// failure was the table itself is not tried again.
void add_failed_row(ModelRun& r, const BatchOptions& o) {
  if (o.csv_path.empty() || r.status == kExitOk || r.status == kExitNotConverged) return;
  const RunFailure f = run_failure(r.err);
  if (f.stage == "appending to the table") return;
  const std::string status = (f.stage.empty() ? std::string("failed") : f.stage + " failed") + ": " + f.message;
  try {
    append_csv_row(with_model_name(o.csv_path, model_name(r.model)), csv_failed_row(r.model, status));
  } catch (const FileError& e) {
    r.err += std::string("qz1-batch: error (appending to the table): ") + e.what() + "\n";
    r.status = std::max(r.status, kExitFailure);
  }
}

// The arguments common to every model: all but the model files and --jobs,
// ending the options so that what follows is the model file.
std::vector<std::string> study_common_args(const std::vector<std::string>& args, const BatchOptions& o) {
  std::vector<std::string> common;
  bool has_end = false;
  for (size_t k = 0; k < args.size(); ++k) {
    if (std::find(o.model_args.begin(), o.model_args.end(), k) != o.model_args.end()) continue;
    if (std::find(o.jobs_args.begin(), o.jobs_args.end(), k) != o.jobs_args.end()) continue;
    if (args[k] == "--") has_end = true;
    common.push_back(args[k]);
  }
  if (!has_end) common.push_back("--");
  return common;
}

// A run per model: the common arguments with {name} as the model's, then
// the model file.
std::vector<ModelRun> study_runs(const std::vector<std::string>& common, const BatchOptions& o) {
  std::vector<ModelRun> runs(o.model_paths.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].model = o.model_paths[i];
    const std::string name = model_name(runs[i].model);
    for (const std::string& a : common) runs[i].args.push_back(with_model_name(a, name));
    runs[i].args.push_back(runs[i].model);
  }
  return runs;
}

// The run's process has ended with `wstatus`: its status and its output.
void finish_run(ModelRun& r, int wstatus, const BatchOptions& o) {
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : kExitFailure;
  if (WIFSIGNALED(wstatus))
    r.err += std::string("qz1-batch: error: the run ended on signal ") + std::to_string(WTERMSIG(wstatus)) + "\n";
  r.out = read_and_remove(r.out_file);
  r.err = read_and_remove(r.err_file) + r.err;
  r.pid = -1;
  r.finished = true;
  add_failed_row(r, o);
}

// Waits for one of the running processes to end and finishes its run; false
// when there is none left to wait for.
bool wait_for_run(std::vector<ModelRun>& runs, size_t& running, const BatchOptions& o) {
  int wstatus = 0;
  const pid_t pid = waitpid(-1, &wstatus, 0);
  if (pid < 0) return errno == EINTR;
  for (ModelRun& r : runs) {
    if (r.pid != pid) continue;
    finish_run(r, wstatus, o);
    --running;
  }
  return true;
}

// Runs every model, at most `jobs` processes at a time, until each has
// ended or could not start.
void run_all(std::vector<ModelRun>& runs, size_t jobs, const BatchOptions& o) {
  const std::string program = "/proc/self/exe";
  size_t next = 0, running = 0;
  while (next < runs.size() || running > 0) {
    while (next < runs.size() && running < jobs) {
      ModelRun& r = runs[next++];
      if (start_model_run(r, program)) ++running;
    }
    if (running == 0) continue;
    if (!wait_for_run(runs, running, o)) break;
  }
  for (ModelRun& r : runs)
    if (!r.finished) add_failed_row(r, o);  // never started
}

// The run's messages on stderr, each line beginning with its model.
void print_run_messages(const ModelRun& r) {
  size_t pos = 0;
  while (pos < r.err.size()) {
    size_t end = r.err.find('\n', pos);
    if (end == std::string::npos) end = r.err.size();
    std::fprintf(stderr, "%s: %s\n", r.model.c_str(), r.err.substr(pos, end - pos).c_str());
    pos = end + 1;
  }
}

// The study's standard output: each model's output in the order of the
// models, under its name in the text results.
std::string study_output(const std::vector<ModelRun>& runs, const BatchOptions& o) {
  std::string out;
  for (const ModelRun& r : runs) {
    if (!o.json) out += "== " + r.model + " ==\n";
    out += r.out;
    // A failed model keeps its line among the documents.
    if (o.json_lines && r.out.empty() && r.status != kExitOk)
      out += failed_run_json(r.model, r.status, run_failure(r.err));
  }
  return out;
}

// Every model in a process of its own, `jobs` at a time; then their outputs
// in the order of the models, and the highest exit status.
int run_study(const std::vector<std::string>& args, const BatchOptions& o) {
  std::vector<ModelRun> runs = study_runs(study_common_args(args, o), o);
  const size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs) : usable_processors();
  run_all(runs, jobs, o);

  int status = kExitOk;
  for (const ModelRun& r : runs) {
    print_run_messages(r);
    status = std::max(status, r.status);
  }
  if (int err = write_stdout(study_output(runs, o))) {
    print_error("writing the results",
                std::string("the results could not be written to standard output (") + std::strerror(err) + ")");
    return std::max(status, kExitFailure);
  }
  return status;
}

int run(const std::vector<std::string>& args) {
  auto batch = std::make_unique<BatchRun>();
  g_stage = &batch->stage;
  set_out_of_memory_handler([](const std::string&) { out_of_memory_exit(); });

  batch->stage = "command line";
  BatchOptions options;
  try {
    options = parse_options(args);
    if (!options.help && !options.version && options.model_paths.empty()) check_output_paths(options);
    // Several models: the outputs of every model, and that no two models
    // write the same file, before any runs.
    if (!options.help && !options.version && !options.model_paths.empty()) {
      check_study_outputs(options);
      for (const std::string& m : options.model_paths) {
        BatchOptions one = options;
        const std::string name = model_name(m);
        one.model_path = m;
        one.report_path = with_model_name(one.report_path, name);
        for (PageRequest& p : one.pages) p.path = with_model_name(p.path, name);
        for (std::string& f : one.field_paths) f = with_model_name(f, name);
        one.csv_path = with_model_name(one.csv_path, name);
        check_output_paths(one);
      }
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qz1-batch: %s\n", e.what());
    return kExitUsage;
  }
  if (!options.help && !options.version && !options.model_paths.empty()) return run_study(args, options);
  if (options.help || options.version) {
    if (int err = write_stdout(options.help ? help_text() : version_text())) {
      print_error("", std::string("the help could not be written to standard output (") + std::strerror(err) + ")");
      return kExitFailure;
    }
    return kExitOk;
  }
  if (options.validate) {
    batch->stage = "validation";
    ValidationReport report;
    try {
      report = run_validation();
    } catch (const std::bad_alloc&) {
      out_of_memory_exit();
    } catch (const std::exception& e) {
      print_error(batch->stage, e.what());
      return kExitFailure;
    }
    std::string out = options.json ? validation_json(report) : validation_text(report);
    if (options.json_lines) out = one_line(out);
    if (int err = write_stdout(out)) {
      print_error(batch->stage,
                  std::string("the results could not be written to standard output (") + std::strerror(err) + ")");
      return kExitFailure;
    }
    return validation_exit_status(report);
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

  if (!batch->st.solution.converged) {
    const std::string no_results = std::string("the heat balance and the coefficients are not available") +
                                   (options.report_path.empty() ? "" : " and no report was written");
    if (!batch->st.solution.failure_reason.empty())
      print_error("calculation", "計算失敗！ " + batch->st.solution.failure_reason, "", no_results);
    else
      print_error("calculation", "計算失敗！", "",
                  "the solver stopped after " + std::to_string(batch->st.solution.iterations) +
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
      // A failed output fails the run: nothing goes to stdout.
      print_error(batch->stage, e.what());
      return std::max(status, kExitFailure);
    }
  }
  batch->stage = "writing the results";
  std::string out;
  try {
    if (options.json)
      out = options.json_lines ? one_line(json_results(*batch, options)) : json_results(*batch, options);
    else if (options.report_path == kStandardStream)
      out = batch->st.solution.converged ? results_report_bytes(batch->st) : "";
    else if (options.csv_path == kStandardStream)
      out = batch->calculated ? csv_header() + "\r\n" + csv_row(*batch) + "\r\n" : "";
    else
      out = text_results(*batch, options);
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
