#include "cli/csv_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "cli/json_writer.h"
#include "text/format.h"
#include "text/text_file.h"

namespace qz1::cli {

namespace {

const char* const kColumns[] = {
    "model_file", "wall_type", "status", "t_in", "t_out", "pitch", "model_type", "ka", "k_eff", "beta_l", "beta", "l2d",
    "psi_method", "psi_internal", "psi_external", "psi_overall_internal", "theta_si_min", "f_rsi", "rh", "rsi_check",
    "theta_si_min_check", "f_rsi_check", "dew_point", "mould_threshold", "f_rsi_min", "verdict", "refine",
    "balance_error",
    // The error bars: the mesh-converged value and its uncertainty.
    "k_eff_converged", "k_eff_uncertainty", "beta_l_converged", "beta_l_uncertainty", "beta_converged",
    "beta_uncertainty", "l2d_converged", "l2d_uncertainty", "psi_method_converged", "psi_method_uncertainty",
    "psi_method_declared", "psi_internal_converged", "psi_internal_uncertainty", "psi_internal_declared",
    "psi_external_converged", "psi_external_uncertainty", "psi_external_declared", "psi_overall_internal_converged",
    "psi_overall_internal_uncertainty", "psi_overall_internal_declared", "theta_si_min_converged",
    "theta_si_min_uncertainty", "f_rsi_converged", "f_rsi_uncertainty", "error_bars_steps", "error_bars_converged"};

// The field as UTF-8 (bytes of another encoding become U+FFFD, as in the
// JSON), quoted when it holds a comma, a quote or a line break.
std::string quoted(const std::string& text) {
  const std::string s = valid_utf8(text);
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// The shortest text that reads back as the same float, as in the JSON.
std::string num(float v) {
  // NaN and infinity become an empty field, the same as a value not produced.
  if (!std::isfinite(v)) return "";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string num(double v) {
  if (!std::isfinite(v)) return "";
  return strprintf("%.6g", v);
}

std::string num(int v) {
  return std::to_string(v);
}

[[noreturn]] void fail(const std::string& path, const std::string& why) {
  throw FileError("--csv: '" + path + "': " + why);
}

// Writes all of data at the file's end (the descriptor is in append mode).
// A write that fails part way cuts the file back to `size`, its length
// before, so the table never keeps half a line.
void write_all(int fd, const std::string& path, const std::string& data, off_t size) {
  // write may take only part of the data, so the loop goes on from done; after EINTR nothing was
  // taken and the call is repeated.
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before ftruncate, which may overwrite errno.
      const int err = errno;
      if (::ftruncate(fd, size) != 0) {
        // Nothing more can be done; the message says what happened.
      }
      fail(path,
           std::string("the line could not be written (") + std::strerror(err) + "); the table was left as before");
    }
    done += static_cast<size_t>(n);
  }
}

// Closes the descriptor on every way out of append_csv_row, exceptions from fail included; closing
// also gives up the flock.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The status column: ok, or why the calculation or its condensation check
// failed.
std::string run_status(const BatchRun& run, bool done) {
  const ModelState& st = run.st;
  std::string status = "ok";
  if (!done)
    status = st.solution.failure_reason.empty() ? "calculation failed: no convergence"
                                                : "calculation failed: " + st.solution.failure_reason;
  else if (run.check_failed)
    status = "condensation check failed: " + run.condensation.check.failure;
  return status;
}

// The model, the conditions and the indicators, empty without a finished
// calculation.
void indicator_fields(const BatchRun& run, bool done, std::vector<std::string>& f) {
  const ModelState& st = run.st;
  f.push_back(quoted(st.model_file_name));
  f.push_back(num(st.checked.wall_type));
  f.push_back(quoted(run_status(run, done)));
  f.push_back(num(st.input.t_in));
  f.push_back(num(st.input.t_out));
  f.push_back(num(st.input.pitch));
  f.push_back(num(st.input.model_type));
  f.push_back(num(st.checked.ka));
  f.push_back(done ? num(st.indicators.k_eff64) : "");
  f.push_back(done ? num(st.indicators.beta_l64) : "");
  f.push_back(done && st.indicators.beta > 0.0f ? num(st.indicators.beta64) : "");
  const PsiResult& p = run.psi;
  const bool psi = done && p.available;
  f.push_back(psi ? num(p.l2d) : "");
  for (const PsiConvention& c : p.conventions) f.push_back(psi ? num(c.psi) : "");
}

// The condensation figures, each empty where it does not exist.
void condensation_fields(const BatchRun& run, bool done, std::vector<std::string>& f) {
  const CondensationResult& c = run.condensation;
  const bool cond = done && c.available;
  f.push_back(cond && c.model_point.found ? num(c.model_point.temperature) : "");
  f.push_back(cond && c.model_point.found ? num(c.model_point.f_rsi) : "");
  f.push_back(cond ? num(c.rh) : "");
  f.push_back(cond && c.check.run ? num(c.check.rsi) : "");
  const bool checked = cond && c.check.run && c.check.converged && c.check.point.found;
  f.push_back(checked ? num(c.check.point.temperature) : "");
  f.push_back(checked ? num(c.check.point.f_rsi) : "");
  f.push_back(cond ? num(c.dew_point) : "");
  f.push_back(cond ? num(c.mould_threshold) : "");
  f.push_back(cond && c.f_min_defined ? num(c.f_rsi_min) : "");
  f.push_back(cond && c.verdict != Verdict::not_checked ? verdict_words(c.verdict) : "");
}

// The error bars: value and uncertainty of every figure, empty without them.
void error_bar_fields(const BatchRun& run, bool done, std::vector<std::string>& f) {
  const MeshConverged& m = run.bars;
  const bool bars = done && m.run;
  auto bar = [&](const ErrorBar& b) {
    f.push_back(bars && b.defined ? num(b.estimate.value) : "");
    f.push_back(bars && b.defined ? num(b.estimate.uncertainty) : "");
  };
  bar(m.k_eff);
  bar(m.beta_l);
  bar(m.beta);
  bar(m.l2d);
  for (const PsiErrorBar& pb : m.psi) {
    bar(pb.bar);
    f.push_back(bars && pb.bar.defined ? num(pb.declared) : "");
  }
  bar(m.theta_si_min);
  bar(m.f_rsi);
  f.push_back(bars ? num(static_cast<int>(m.steps.size())) : "");
  f.push_back(bars ? (m.target_met ? "yes" : "no") : "");
}

}  // namespace

std::string csv_header() {
  std::string h;
  for (const char* c : kColumns) {
    if (!h.empty()) h += ',';
    h += c;
  }
  return h;
}

std::string csv_row(const BatchRun& run) {
  const ModelState& st = run.st;
  const bool done = run.calculated && st.solution.converged;
  std::vector<std::string> f;
  indicator_fields(run, done, f);
  condensation_fields(run, done, f);
  f.push_back(num(st.refine));
  f.push_back(done ? num(balance_error(st)) : "");
  error_bar_fields(run, done, f);

  std::string row;
  for (size_t k = 0; k < f.size(); ++k) {
    if (k > 0) row += ',';
    row += f[k];
  }
  return row;
}

std::string csv_failed_row(const std::string& model_file, const std::string& status) {
  std::string row;
  for (const char* c : kColumns) {
    if (c != kColumns[0]) row += ',';
    if (std::strcmp(c, "model_file") == 0)
      row += quoted(model_file);
    else if (std::strcmp(c, "status") == 0)
      row += quoted(status);
  }
  return row;
}

void append_csv_row(const std::string& path, const std::string& row) {
  Fd f;
  f.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (f.fd < 0) fail(path, std::string("the file could not be opened (") + std::strerror(errno) + ")");
  struct stat sb;
  if (::fstat(f.fd, &sb) != 0) fail(path, std::string("the file could not be read (") + std::strerror(errno) + ")");
  if (!S_ISREG(sb.st_mode)) fail(path, "not a regular file");
  // A file without any write bit is write-protected, as for the other
  // outputs: the superuser could open it all the same.
  if ((sb.st_mode & 0222) == 0) fail(path, "the file is write-protected; the table was left as it is");
  while (::flock(f.fd, LOCK_EX) != 0) {
    if (errno != EINTR) fail(path, std::string("the file could not be locked (") + std::strerror(errno) + ")");
  }
  // The size again, under the lock: another run may have written meanwhile.
  if (::fstat(f.fd, &sb) != 0) fail(path, std::string("the file could not be read (") + std::strerror(errno) + ")");

  const std::string header = csv_header();
  std::string out;
  if (sb.st_size == 0) {
    out = header + "\r\n";
  } else {
    // The table must be one of ours: its first line is this header.
    std::string first(header.size() + 2, '\0');
    const ssize_t n = ::pread(f.fd, first.data(), first.size(), 0);
    if (n < 0) fail(path, std::string("the file could not be read (") + std::strerror(errno) + ")");
    first.resize(static_cast<size_t>(n));
    const bool ours = first.compare(0, header.size(), header) == 0 &&
                      (first.size() == header.size() || first[header.size()] == '\r' || first[header.size()] == '\n');
    if (!ours)
      fail(path,
           "its first line is not the header of this command's table; choose a new file (the file was left as it is)");
    char last = '\n';
    if (::pread(f.fd, &last, 1, sb.st_size - 1) != 1)
      fail(path, std::string("the file could not be read (") + std::strerror(errno) + ")");
    if (last != '\n') out = "\r\n";
  }
  out += row + "\r\n";
  write_all(f.fd, path, out, sb.st_size);
  if (::fsync(f.fd) != 0 && errno != EINVAL && errno != EROFS)
    fail(path, std::string("the line could not be written (") + std::strerror(errno) + ")");
}

}  // namespace qz1::cli
