// Runs the built qz1-batch executable and captures what it writes.
#pragma once

#include <string>
#include <vector>

namespace qz1::test {

struct BatchOutput {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out;  // stdout
  std::string err;  // stderr
};

// How the process is started, where it differs from a plain run.
struct RunSetup {
  std::string stdout_file;             // non-empty: stdout goes to this file (out stays "")
  unsigned long memory_limit_kib = 0;  // non-zero: address-space limit (ulimit -v)
  std::string stdin_file;              // non-empty: stdin comes from this file (else /dev/null)
};

// The error bars' budget (nodes) of every run that does not set one.
inline constexpr int kTestErrorBarsBudget = 20000;

// Runs QZ1_BATCH_EXE with `args` (stdin from /dev/null unless the setup
// names a file). A process that is
// still running after a generous guard time is killed and reported with
// status -1, so a hang fails the test instead of blocking the suite.
BatchOutput run_batch(const std::vector<std::string>& args, const RunSetup& setup = {});

// A fresh empty directory for one test's files (removed by the caller's
// TempDir destructor).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// 1 when this batch command draws pages (built with the desktop program's
// drawings); a test that needs them skips itself otherwise.
#ifndef QZ1_BATCH_PAGES
#define QZ1_BATCH_PAGES 0
#endif
#define REQUIRE_PAGES() \
  if (!QZ1_BATCH_PAGES) GTEST_SKIP() << "built without the desktop program's drawings"

// The lines of a text, without their LF or CR LF ends.
std::vector<std::string> lines_of(const std::string& text);
// The comma-separated fields of one line (no quoting).
std::vector<std::string> fields_of(const std::string& line);

// Whole file as bytes ("" when it does not exist).
std::string read_bytes(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace qz1::test
