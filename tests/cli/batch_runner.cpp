/*
 * Starts the batch executable as a child process, collects its stdout and stderr through two
 * pipes, and returns them with the exit status; small file and text helpers let tests inspect what
 * a run left behind. A run goes through fixed stages: describe the child's descriptors, build its
 * argument list, spawn, drain both pipes until they close or the guard time ends, then reap the
 * child. A test that fails to start a process gets an exception rather than a status.
 */
#include "cli/batch_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qz1::test {

namespace {
// Far above any run of the test models; only there to turn a hang into a
// failure.
constexpr auto kGuard = std::chrono::seconds(120);
}  // namespace

BatchOutput run_batch(const std::vector<std::string>& args, const RunSetup& setup) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // The child carries out these actions in the order they are added, so each pipe end has to be
  // duplicated onto 1 or 2 before later actions close descriptors.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, setup.stdin_file.empty() ? "/dev/null" : setup.stdin_file.c_str(), O_RDONLY,
                                   0);
  if (setup.stdout_file.empty())
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, setup.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&fa, out_pipe[0]);
  posix_spawn_file_actions_addclose(&fa, err_pipe[0]);

  std::vector<std::string> argv_s;
  std::string program = QZ1_BATCH_EXE;
  if (setup.memory_limit_kib != 0) {
    // The shell sets the limit and then becomes the command.
    program = "/bin/sh";
    // sh takes the first word after the script as $0 and the rest as "$@", so the executable's
    // path pushed next becomes the command. exec keeps the same pid, so kill and waitpid still
    // reach the batch process itself.
    argv_s = {"sh", "-c", "ulimit -v " + std::to_string(setup.memory_limit_kib) + " && exec \"$0\" \"$@\""};
  }
  argv_s.push_back(QZ1_BATCH_EXE);
  // The error bars run by default and would refine every model of the suite
  // to millions of nodes: unless a test sets them itself, they stay on a
  // small budget, so their road is still taken on every run.
  bool bars_set = false;
  // The prefix match accepts both "--error-bars-budget=500" and the option with its value as a
  // separate argument.
  for (const std::string& a : args)
    bars_set = bars_set || a.rfind("--error-bars-budget", 0) == 0 || a == "--no-error-bars";
  if (!bars_set) argv_s.push_back("--error-bars-budget=" + std::to_string(kTestErrorBarsBudget));
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The pointers refer into argv_s, so it must be complete before this loop and stay unchanged
  // until the spawn.
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its own write ends, or the reads below would never see end of file and
  // every run would last until the guard time.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program);
  }

  BatchOutput r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  bool killed = false;
  // Both pipes are drained together: a child blocked on a full stderr pipe would never finish
  // while the parent waited on stdout alone.
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Checking here also keeps a negative timeout from poll, which would wait without limit.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    int n = poll(fds, 2, static_cast<int>(left.count()));
    // An interrupted poll is retried; the deadline is worked out anew, so retries do not extend
    // it.
    if (n < 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = read(fds[k].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[k]->append(buf, static_cast<size_t>(got));
      } else {
        close(fds[k].fd);
        // poll ignores negative descriptors, so a finished pipe stays in the array without being
        // reported again.
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int wstatus = 0;
  // Reaps the child after a kill too, so no zombie is left.
  waitpid(pid, &wstatus, 0);
  r.status = (!killed && WIFEXITED(wstatus)) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "qz1_cli_XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0;
}

// A final line end adds no extra line, but blank lines inside are kept: "a\r\n\r\nb\n" gives "a",
// "", "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// Starts with one empty field, so the count is the number of commas plus one: "a,,b," gives "a",
// "", "b", "".
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == ',')
      f.emplace_back();
    else
      f.back() += c;
  }
  return f;
}

}  // namespace qz1::test
