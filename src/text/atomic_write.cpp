#include "text/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace qz1 {

namespace {

std::atomic<SaveFaultHook> g_fault_hook{nullptr};

int injected_fault(SaveStep step) {
  SaveFaultHook hook = g_fault_hook.load();
  return hook ? hook(step) : 0;
}

// Linux follows at most 40 links in one path.
constexpr int kMaxLinks = 40;

const char* const kCannotSave = "ファイルを保存できません";
const char* const kCannotCreate = "ファイルを作成できません";
const char* const kCannotWrite = "ファイルに書き込めません";

std::string cause_of(int e) {
  switch (e) {
    case EACCES:
      return "アクセスが許可されていません";
    case EPERM:
      return "操作が許可されていません";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    case ENOSPC:
      return "ディスクの空き容量が足りません";
    case EDQUOT:
      return "ディスク使用量の上限に達しました";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case ELOOP:
      return "シンボリックリンクが多すぎるか循環しています";
    case ENOTDIR:
      return "途中の名前がフォルダではありません";
    case ENOENT:
      return "ファイルまたはフォルダがありません";
    case EISDIR:
      return "フォルダです";
    case EIO:
      return "入出力エラーが起きました";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EPIPE:
      return "読み出し側が閉じられました";
    case ENXIO:
      return "装置がありません";
    case EBUSY:
      return "使用中です";
    case ETXTBSY:
      return "実行中のプログラムのファイルです";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    default:
      return std::strerror(e);
  }
}

// The path as the user gave it, and where it leads when that is elsewhere.
std::string where(const std::string& given, const std::string& target) {
  return target == given ? given : given + " -> " + target;
}

[[noreturn]] void fail(const char* what, const std::string& given, const std::string& target,
                       const std::string& cause) {
  throw FileError(std::string(what) + ": " + where(given, target) + " (" + cause + ")", cause);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool on_procfs(const std::string& folder) {
  struct statfs fs {};
  return statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool process_is_gone(long pid) {
  if (pid <= 0 || pid > INT_MAX || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Digits only, the whole of `s`.
bool parse_pid(std::string_view s, long& pid) {
  if (s.empty() || s.size() > 10) return false;
  pid = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  return true;
}

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ".qz1-<pid>-XXXXXX" -> pid
bool parse_temp_name(std::string_view name, long& pid) {
  const std::string_view prefix = kSaveTempPrefix;
  if (name.size() < prefix.size() + 8 || name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = name.substr(prefix.size());
  const size_t dash = rest.size() - 7;
  if (rest[dash] != '-') return false;
  for (char c : rest.substr(dash + 1))
    if (!is_alnum(c)) return false;
  return parse_pid(rest.substr(0, dash), pid);
}

// A symbolic link's content, or "" when it cannot be read.
std::string read_link(const std::string& path) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
    if (buf.size() >= 65536) return {};
    buf.resize(buf.size() * 2);
  }
}

struct Target {
  std::string path;  // what is written: the end of any chain of links
  bool exists = false;
  bool own_descriptor = false;  // reached through /proc (/dev/stdout, /dev/fd/N)
  struct stat st {};
};

Target resolve(const std::string& given) {
  Target t;
  t.path = given;
  for (int hops = 0;; ++hops) {
    if (lstat(t.path.c_str(), &t.st) != 0) {
      const int e = errno;
      if (e != ENOENT) fail(kCannotSave, given, t.path, cause_of(e));
      return t;
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return t;
    }
    if (hops >= kMaxLinks) fail(kCannotSave, given, t.path, cause_of(ELOOP));
    // The links of /proc/<pid>/fd lead to open descriptors, some of which
    // (pipes, sockets, deleted files) have no path at all: they are opened
    // as they are.
    if (on_procfs(folder_of(t.path))) {
      if (stat(t.path.c_str(), &t.st) != 0) fail(kCannotSave, given, t.path, cause_of(errno));
      t.exists = true;
      t.own_descriptor = true;
      return t;
    }
    std::string next = read_link(t.path);
    if (next.empty()) fail(kCannotSave, given, t.path, "シンボリックリンクを読めません");
    if (next[0] != '/' && t.path.find('/') != std::string::npos) {
      const std::string folder = folder_of(t.path);
      next = (folder == "/" ? folder : folder + "/") + next;
    }
    t.path = std::move(next);
  }
}

// Writes all of `bytes` to fd; 0 or the errno.
int write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// SIGPIPE is held back while a pipe is written, so that a reader that goes
// away gives EPIPE (a message) instead of ending the program. A SIGPIPE that
// the write itself raised is taken from the pending set again.
class PipeSignalHold {
 public:
  PipeSignalHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
  }
  ~PipeSignalHold() {
    if (!held_) return;
    if (raised_ && !was_pending_) {
      const struct timespec zero {};
      while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHold(const PipeSignalHold&) = delete;
  PipeSignalHold& operator=(const PipeSignalHold&) = delete;
  void note_broken_pipe() { raised_ = true; }

 private:
  sigset_t pipe_{};
  sigset_t old_{};
  bool was_pending_ = false;
  bool held_ = false;
  bool raised_ = false;
};

// A FIFO, a character device or a descriptor of this process: opened as it
// is and written, never replaced or created.
void write_through(const std::string& given, const Target& t, std::string_view bytes) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  // A regular file behind /dev/stdout holds what the program printed before.
  if (t.own_descriptor && S_ISREG(t.st.st_mode)) flags |= O_APPEND;
  // Opened without waiting: a FIFO without a reader would block for ever.
  const int fd = open(t.path.c_str(), flags);
  if (fd < 0) {
    const int e = errno;
    if (e == ENXIO && S_ISFIFO(t.st.st_mode))
      fail(kCannotWrite, given, t.path, "パイプ（FIFO）の読み出し側がありません");
    fail(kCannotWrite, given, t.path, cause_of(e));
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  int e = 0;
  {
    PipeSignalHold hold;
    e = injected_fault(SaveStep::kWrite);
    if (e == 0) e = write_all(fd, bytes);
    if (e == EPIPE) hold.note_broken_pipe();
  }
  if (close(fd) != 0 && e == 0 && errno != EINTR) e = errno;
  if (e != 0) fail(kCannotWrite, given, t.path, cause_of(e));
}

mode_t current_umask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The temporary file of one save: closed and removed unless it was renamed
// into place, whichever way the save ends.
class TempFile {
 public:
  TempFile(const std::string& folder, const std::string& given, const std::string& target) {
    path_ = (folder == "/" ? folder : folder + "/") + kSaveTempPrefix + std::to_string(static_cast<long>(getpid())) +
            "-XXXXXX";
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int e = errno;
      path_.clear();
      fail(kCannotCreate, given, target, "保存先のフォルダに一時ファイルを作れません: " + cause_of(e));
    }
    // Held until the file is closed, so that no other save takes it for a
    // leftover.
    flock(fd_, LOCK_EX | LOCK_NB);
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int close_file() {
    const int r = close(fd_);
    fd_ = -1;
    return r == 0 || errno == EINTR ? 0 : errno;
  }
  void renamed() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

void sync_folder(const std::string& given, const std::string& target, const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const int r = fsync(fd);
  const int e = errno;
  close(fd);
  // Some file systems cannot sync a folder at all.
  if (r != 0 && e != EINVAL && e != EROFS)
    fail(kCannotSave, given, target, "書き込みましたが、フォルダの更新を確定できません: " + cause_of(e));
}

// A file that may not be written is not replaced either, though its folder
// would allow it. The superuser passes every access check, so for it a file
// without any write bit counts as write-protected.
void require_writable_file(const std::string& given, const Target& t) {
  if (faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
    const int e = errno;
    fail(kCannotSave, given, t.path, e == EACCES || e == EPERM ? "書き込み禁止のファイルです" : cause_of(e));
  }
  if (geteuid() == 0 && (t.st.st_mode & 0222) == 0) fail(kCannotSave, given, t.path, "書き込み禁止のファイルです");
}

// A new file needs a folder to be made in.
void require_folder(const std::string& given, const Target& t, const std::string& folder) {
  struct stat fs {};
  if (stat(folder.c_str(), &fs) != 0) {
    const int e = errno;
    fail(kCannotSave, given, t.path, e == ENOENT ? "保存先のフォルダがありません" : cause_of(e));
  }
  if (!S_ISDIR(fs.st_mode))
    fail(kCannotSave, given, t.path, "保存先のフォルダ " + folder + " はフォルダではありません");
}

// The temporary file takes the replaced file's owner and mode, or for a new
// file the mode a newly created one gets.
void set_owner_and_mode(const std::string& given, const Target& t, const TempFile& tmp) {
  if (t.exists) {
    // The owner only where the system allows it (the superuser); then the
    // mode, as a change of owner clears the set-id bits.
    if (t.st.st_uid != geteuid() || t.st.st_gid != getegid()) {
      if (fchown(tmp.fd(), t.st.st_uid, t.st.st_gid) != 0) (void)!fchown(tmp.fd(), static_cast<uid_t>(-1), t.st.st_gid);
    }
    if (fchmod(tmp.fd(), t.st.st_mode & 07777) != 0) fail(kCannotWrite, given, t.path, cause_of(errno));
  } else if (fchmod(tmp.fd(), 0666 & ~current_umask()) != 0) {
    fail(kCannotWrite, given, t.path, cause_of(errno));
  }
}

// The written temporary file synced, closed and renamed over the target,
// then the folder synced.
void rename_into_place(const std::string& given, const Target& t, TempFile& tmp, const std::string& folder) {
  int e = injected_fault(SaveStep::kSync);
  if (e == 0 && fsync(tmp.fd()) != 0) e = errno;
  if (e != 0) fail(kCannotWrite, given, t.path, cause_of(e));
  if ((e = tmp.close_file()) != 0) fail(kCannotWrite, given, t.path, cause_of(e));

  e = injected_fault(SaveStep::kRename);
  if (e == 0 && rename(tmp.path().c_str(), t.path.c_str()) != 0) e = errno;
  if (e != 0) fail(kCannotSave, given, t.path, cause_of(e));
  tmp.renamed();
  sync_folder(given, t.path, folder);
}

void replace(const std::string& given, const Target& t, std::string_view bytes) {
  const std::string folder = folder_of(t.path);
  if (t.exists)
    require_writable_file(given, t);
  else
    require_folder(given, t, folder);

  remove_stale_save_temps(folder, name_of(t.path));
  if (t.path != given) remove_stale_save_temps(folder_of(given), name_of(given));

  TempFile tmp(folder, given, t.path);
  int e = injected_fault(SaveStep::kWrite);
  if (e == 0) e = write_all(tmp.fd(), bytes);
  if (e != 0) fail(kCannotWrite, given, t.path, cause_of(e));
  set_owner_and_mode(given, t, tmp);
  rename_into_place(given, t, tmp, folder);
}

}  // namespace

void set_save_fault_hook(SaveFaultHook hook) {
  g_fault_hook.store(hook);
}

void remove_stale_save_temps(const std::string& folder, const std::string& target_name) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const int dfd = dirfd(d);
  const std::string old_prefix = target_name + ".tmp";
  while (const struct dirent* ent = readdir(d)) {
    const std::string_view name = ent->d_name;
    long pid = 0;
    if (parse_temp_name(name, pid)) {
      if (!process_is_gone(pid)) continue;
      // A save of another machine on a shared folder may use a pid that is
      // free here: its lock keeps the file.
      const int fd = openat(dfd, ent->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
        unlinkat(dfd, ent->d_name, 0);
      close(fd);
    } else if (!target_name.empty() && name.size() > old_prefix.size() &&
               name.substr(0, old_prefix.size()) == old_prefix && parse_pid(name.substr(old_prefix.size()), pid) &&
               process_is_gone(pid)) {
      struct stat st {};
      if (fstatat(dfd, ent->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        unlinkat(dfd, ent->d_name, 0);
    }
  }
  closedir(d);
}

void write_file_atomic(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw FileError(std::string(kCannotSave) + ": (ファイル名がありません)", "ファイル名がありません");
  const Target t = resolve(path);
  if (!t.exists) {
    if (t.path.back() == '/' || on_procfs(folder_of(t.path)))
      fail(kCannotSave, path, t.path, t.path.back() == '/' ? "ファイル名がありません" : cause_of(ENOENT));
    replace(path, t, bytes);
    return;
  }
  const mode_t type = t.st.st_mode & S_IFMT;
  if (type == S_IFDIR) fail(kCannotSave, path, t.path, "フォルダです");
  if (type == S_IFSOCK) fail(kCannotSave, path, t.path, "ソケットです。通常のファイルではありません");
  if (type == S_IFBLK) fail(kCannotSave, path, t.path, "ブロックデバイスです。通常のファイルではありません");
  if (type == S_IFIFO || type == S_IFCHR || t.own_descriptor) {
    write_through(path, t, bytes);
    return;
  }
  replace(path, t, bytes);
}

}  // namespace qz1
