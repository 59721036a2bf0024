// Saving respects what stands at the target path: files keep their mode,
// links stay links, pipes and devices are written through, what cannot be
// saved to is refused with a message naming the path and the cause, and no
// temporary file outlives a failed or interrupted save.
#include "text/atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace qz1 {
namespace {

namespace fs = std::filesystem;

// Every entry under `root` whose name is one of the save's temporary files.
std::vector<std::string> leftover_temps(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    // Both naming schemes count, the current prefix and the earlier .tmp suffix. A test that uses
    // this check must not give its own files such names.
    if (name.rfind(kSaveTempPrefix, 0) == 0 || name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Follows links, so for a link this is the mode of its target. The mask keeps the set-id and
// sticky bits along with the permissions, so an unexpected one shows up in the comparison.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// lstat looks at the link itself, which also makes a dangling link count as one. A missing path
// gives false.
bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A process id that has certainly ended: a child that exited and was reaped.
pid_t dead_pid() {
  const pid_t child = fork();
  // _exit leaves out the exit handlers and stream buffers the child inherited from the test
  // process, which would otherwise run or be flushed twice.
  if (child == 0) _exit(0);
  int status = 0;
  // Until it is reaped, an ended child remains in the process table as a zombie, and its id would
  // still look like that of an existing process.
  waitpid(child, &status, 0);
  return child;
}

// Sets the file creation mask for one scope. The mask belongs to the whole process, so it is put
// back in the destructor, which also runs when an ASSERT leaves the test early.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t m) : old_(umask(m)) {}
  ~UmaskScope() { umask(old_); }

 private:
  mode_t old_;
};

// ---- targets that are saved ------------------------------------------------

struct SaveCase {
  const char* name;
  // Prepares the folder and returns the path to save to.
  std::function<std::string(const test::TempDir&)> setup;
  // Relative to the temporary folder. Where setup returns a link, this names the file at the end
  // of the chain, not the link.
  const char* lands_in;            // the file that must hold the new content
  mode_t mode;                     // its permission bits afterwards
  std::vector<const char*> links;  // names that must still be symbolic links
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter; without
// it the raw bytes of the struct would be printed.
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

// 255 bytes is the longest file name common Linux file systems take, so a temporary name made by
// appending to the target's name would not fit. Defined ahead of kSaveCases, which keeps a pointer
// into this string.
const std::string kLongName(255, 'n');

// The modes assume the umask 022 that the test sets: a new file gets 0666 & ~022 = 0644, while a
// file that already exists must come out with the bits it had.
const SaveCase kSaveCases[] = {
    {"NoFileYet", [](const test::TempDir& d) { return d.file("new.qz1"); }, "new.qz1", 0644, {}},
    {"RegularFile",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("a.qz1"), "old");
       // The umask would clear the group's write bit, so a replacement file that did not take over
       // the old mode would show 0644 here.
       chmod(d.file("a.qz1").c_str(), 0664);
       return d.file("a.qz1");
     },
     "a.qz1",
     0664,
     {}},
    {"PrivateFileKeepsMode0600",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("a.qz1"), "old");
       chmod(d.file("a.qz1").c_str(), 0600);
       return d.file("a.qz1");
     },
     "a.qz1",
     0600,
     {}},
    {"ExecutableBitsKept",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("a.sh"), "old");
       chmod(d.file("a.sh").c_str(), 0750);
       return d.file("a.sh");
     },
     "a.sh",
     0750,
     {}},
    {"LinkToFile",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("real.qz1"), "old");
       chmod(d.file("real.qz1").c_str(), 0640);
       fs::create_symlink("real.qz1", d.file("link.qz1"));
       return d.file("link.qz1");
     },
     "real.qz1",
     0640,
     {"link.qz1"}},
    {"DanglingLinkCreatesItsTarget",
     [](const test::TempDir& d) {
       // Nothing named made.qz1 exists yet. The save has to create it behind the link and not put
       // a file in the link's place.
       fs::create_symlink("made.qz1", d.file("link.qz1"));
       return d.file("link.qz1");
     },
     "made.qz1",
     0644,
     {"link.qz1"}},
    {"ChainOfLinks",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("real.qz1"), "old");
       fs::create_symlink("real.qz1", d.file("l2"));
       fs::create_symlink(d.file("l2"), d.file("l1"));  // absolute, then relative
       return d.file("l1");
     },
     "real.qz1",
     0644,
     {"l1", "l2"}},
    {"RelativeLinkResolvedFromItsOwnFolder",
     [](const test::TempDir& d) {
       fs::create_directory(d.file("a"));
       fs::create_directory(d.file("b"));
       test::write_bytes(d.file("b/real.qz1"), "old");
       // Read from a, the folder that holds the link, this leads to b/real.qz1. Resolved against
       // the working directory it would lead somewhere else.
       fs::create_symlink("../b/real.qz1", d.file("a/link"));
       return d.file("a/link");
     },
     "b/real.qz1",
     0644,
     {"a/link"}},
    {"NameOf255Bytes", [](const test::TempDir& d) { return d.file(kLongName); }, kLongName.c_str(), 0644, {}},
};

class SaveTarget : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTarget, NewContentLandsInTheFileAndWhatStoodThereKeepsItsKind) {
  const SaveCase& c = GetParam();
  // In force before setup runs, because the files setup creates without a chmod also take their
  // mode from it.
  UmaskScope mask(022);
  test::TempDir dir;
  const std::string path = c.setup(dir);
  // The length is given because the text holds a zero byte: 3 + 1 + 7 = 11. Built from the literal
  // alone the string would end after "new", and a save that stops at a zero byte would go
  // unnoticed.
  write_file_atomic(path, std::string("new\0content", 11));
  const std::string file = dir.file(c.lands_in);
  EXPECT_EQ(test::read_bytes(file), std::string("new\0content", 11));
  // Needed beside the mode check, since mode_of follows links and would not notice that the file
  // had become one.
  EXPECT_FALSE(is_link(file));
  EXPECT_EQ(mode_of(file), c.mode);
  for (const char* link : c.links) EXPECT_TRUE(is_link(dir.file(link))) << link << " was replaced";
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Targets, SaveTarget, ::testing::ValuesIn(kSaveCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A file with a second hard link is replaced like any other: the saved name
// gets a new file with the new content, the other name keeps the old file.
// Writing in place would keep the link but could leave a half-written file,
// so the save stays whole and the break is the documented cost.
TEST(WriteFileAtomicHardLink, SavedNameGetsANewFileAndTheOtherNameKeepsTheOld) {
  test::TempDir dir;
  const std::string saved = dir.file("m.qz1");
  const std::string other = dir.file("other.qz1");
  write_file_atomic(saved, "old");
  ASSERT_EQ(::link(saved.c_str(), other.c_str()), 0);
  write_file_atomic(saved, "new");
  EXPECT_EQ(test::read_bytes(saved), "new");
  EXPECT_EQ(test::read_bytes(other), "old");
  struct stat s_saved {
  }, s_other{};
  ASSERT_EQ(::stat(saved.c_str(), &s_saved), 0);
  ASSERT_EQ(::stat(other.c_str(), &s_other), 0);
  // Both files exist at this moment, so differing inode numbers prove two files; a number freed by
  // a deletion cannot blur the comparison.
  EXPECT_NE(s_saved.st_ino, s_other.st_ino);
  // The link made above raised the count to 2. Replacing one name takes it away from the old file,
  // which leaves each file with a single name.
  EXPECT_EQ(s_saved.st_nlink, 1u);
  EXPECT_EQ(s_other.st_nlink, 1u);
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

TEST(WriteFileAtomicOwner, SuperuserKeepsTheOwnerOfTheReplacedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to someone else";
  test::TempDir dir;
  const std::string p = dir.file("theirs.qz1");
  test::write_bytes(p, "old");
  // User and group differ from each other, so swapped ids would fail the test too. The numbers
  // need no account, since chown takes any id from the superuser.
  ASSERT_EQ(chown(p.c_str(), 12345, 23456), 0);
  write_file_atomic(p, "new");
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(test::read_bytes(p), "new");
}

// ---- targets that are refused ----------------------------------------------

struct RefusedCase {
  const char* name;
  std::function<std::string(const test::TempDir&)> setup;
  const char* cause;  // part of the message
};

const RefusedCase kRefusedCases[] = {
    {"WriteProtectedFile",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("ro.qz1"), "old");
       // The mode bits alone do not stop a replacement: a rename needs write access to the folder
       // only, and the superuser can open the file anyway. The refusal therefore has to come from
       // looking at the file itself.
       chmod(d.file("ro.qz1").c_str(), 0444);
       return d.file("ro.qz1");
     },
     "書き込み禁止"},
    {"LinkToWriteProtectedFile",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("ro.qz1"), "old");
       chmod(d.file("ro.qz1").c_str(), 0444);
       fs::create_symlink("ro.qz1", d.file("link"));
       return d.file("link");
     },
     "書き込み禁止"},
    {"Directory",
     [](const test::TempDir& d) {
       fs::create_directory(d.file("sub"));
       return d.file("sub");
     },
     "フォルダです"},
    {"DirectoryWithSlash",
     [](const test::TempDir& d) {
       fs::create_directory(d.file("sub"));
       return d.file("sub/");
     },
     "フォルダです"},
    {"DotOfAFolder", [](const test::TempDir& d) { return d.file("."); }, "フォルダです"},
    {"MissingNameAfterSlash", [](const test::TempDir& d) { return d.file("nosuch/"); }, "ファイル名がありません"},
    {"MissingFolder", [](const test::TempDir& d) { return d.file("no/such/out.qz1"); }, "フォルダがありません"},
    {"FileUsedAsFolder",
     [](const test::TempDir& d) {
       test::write_bytes(d.file("plain"), "old");
       return d.file("plain/out.qz1");
     },
     "フォルダではありません"},
    {"LinkLoop",
     [](const test::TempDir& d) {
       // A link may point to a name that does not exist yet, so the loop can be closed by the
       // second call: a leads to b and b back to a.
       fs::create_symlink("b", d.file("a"));
       fs::create_symlink("a", d.file("b"));
       return d.file("a");
     },
     "循環"},
    {"Socket",
     [](const test::TempDir& d) {
       const std::string p = d.file("sock");
       const int s = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       // sun_path is a short fixed array. Copying at most its size less one leaves the last byte
       // of the zeroed struct as the terminator.
       p.copy(addr.sun_path, sizeof addr.sun_path - 1);
       if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "bind " << p;
       // Closing the descriptor does not remove the name bind created, so the path still leads to
       // a socket when the save looks at it.
       close(s);
       return p;
     },
     "ソケット"},
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

// What stands at a path before and after a refused save. The content is recorded for regular files
// only; for folders, links and sockets the type has to do.
struct Snapshot {
  bool exists = false;
  mode_t type = 0;
  std::string bytes;
};

Snapshot snapshot(const std::string& path) {
  Snapshot s;
  struct stat st {};
  // A path that cannot be looked up, through a missing folder or a file used as one, gives the
  // default snapshot. Equality afterwards then means that nothing was created there.
  if (lstat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.type = st.st_mode & S_IFMT;
  if (S_ISREG(st.st_mode)) s.bytes = test::read_bytes(path);
  return s;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {};

// Takes a snapshot on both sides of the refused save. An exception of another type is not caught
// here and fails the test through GoogleTest.
TEST_P(RefusedTarget, GivesAMessageNamingPathAndCauseAndChangesNothing) {
  const RefusedCase& c = GetParam();
  test::TempDir dir;
  const std::string path = c.setup(dir);
  const Snapshot before = snapshot(path);
  try {
    write_file_atomic(path, "new");
    ADD_FAILURE() << "saved to " << path;
  } catch (const FileError& e) {
    const std::string msg = e.what();
    // The message must hold the path as the caller gave it. For a link that is the link's own
    // name, not the target it was resolved to.
    EXPECT_NE(msg.find(path), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.cause), std::string::npos) << msg;
    EXPECT_FALSE(e.reason.empty());
  }
  const Snapshot after = snapshot(path);
  EXPECT_EQ(after.exists, before.exists);
  EXPECT_EQ(after.type, before.type);
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTarget, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WriteFileAtomicRefused, BlockDeviceIsNotReplaced) {
  test::TempDir dir;
  const std::string p = dir.file("blk");
  // Making a device node takes privileges that an ordinary user or a container may lack, so
  // failure here skips the test and does not fail it.
  if (mknod(p.c_str(), S_IFBLK | 0600, makedev(7, 200)) != 0) GTEST_SKIP() << "no block device can be made here";
  try {
    write_file_atomic(p, "new");
    ADD_FAILURE() << "saved to a block device";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("ブロックデバイス"), std::string::npos) << e.what();
  }
  struct stat st {};
  ASSERT_EQ(lstat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISBLK(st.st_mode));
}

TEST(WriteFileAtomicRefused, EmptyPath) {
  EXPECT_THROW(write_file_atomic("", "x"), FileError);
}

// ---- written through -------------------------------------------------------

// Reads a descriptor to its end in a thread.
class Drain {
 public:
  // Reading has to happen in a thread of its own: a pipe holds a limited amount, and a writer with
  // more than that blocks until somebody reads.
  explicit Drain(int fd)
      : fd_(fd), thread_([this] {
          char buf[4096];
          ssize_t n;
          while ((n = read(fd_, buf, sizeof buf)) > 0) got_.append(buf, n);
        }) {}
  // Must be called once, after every write end is closed, because read reports the end only then
  // and the join would otherwise wait forever. The join also makes got_ safe to read here. Without
  // this call the destructor of the still joinable thread would terminate the program.
  std::string finish() {
    thread_.join();
    close(fd_);
    return got_;
  }

 private:
  int fd_;
  std::string got_;
  // Declared last, so that fd_ and got_ are initialised before the thread that uses them starts.
  std::thread thread_;
};

TEST(WriteFileAtomicThrough, FifoIsWrittenAndStaysAFifo) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens first (without waiting for a writer); a second writer
  // keeps it from seeing the end before the save has opened the FIFO.
  const int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  // A non-blocking open for writing fails with ENXIO while nobody has the FIFO open for reading,
  // so this has to come after the reader.
  const int hold = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(hold, 0);
  // Back to blocking reads: otherwise read would return −1 on an empty pipe, and the drain would
  // take that for the end.
  fcntl(rd, F_SETFL, fcntl(rd, F_GETFL) & ~O_NONBLOCK);
  Drain drain(rd);
  const std::string bytes(200000, 'q');  // more than the pipe holds at once
  // The exception is caught on the spot so that the lines below still run; leaving the test here
  // would destroy a Drain whose thread is running.
  EXPECT_NO_THROW(write_file_atomic(fifo, bytes));
  // The last writer has to go before finish, which waits for the end of the data.
  close(hold);
  EXPECT_EQ(drain.finish(), bytes);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

TEST(WriteFileAtomicThrough, FifoWithoutReaderGivesAMessageAtOnce) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  try {
    // A plain open for writing waits until a reader turns up, so a save that did that would hang
    // here and never reach the failure below.
    write_file_atomic(fifo, "x");
    ADD_FAILURE() << "wrote to a FIFO nobody reads";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(fifo), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("読み出し側がありません"), std::string::npos) << e.what();
  }
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(WriteFileAtomicThrough, ReaderThatGoesAwayGivesAMessageNotASignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Takes one byte, so that the save is under way for certain, and then closes the only read end.
  std::thread reader([rd = fds[0]] {
    char c;
    (void)!read(rd, &c, 1);
    close(rd);
  });
  try {
    // 1 << 20 is 1,048,576 bytes, far more than the 65,536 a Linux pipe holds by default. The save
    // is therefore still writing when the reader closes.
    write_file_atomic("/dev/fd/" + std::to_string(fds[1]), std::string(1 << 20, 'z'));
    ADD_FAILURE() << "the write outlived its reader";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("閉じられました"), std::string::npos) << e.what();
  }
  // Closed before the join: if the save never wrote a byte, the reader is still in read, and the
  // end of the data is what releases it.
  close(fds[1]);
  reader.join();
  sigset_t pending;
  sigpending(&pending);
  // A write to a pipe without a reader raises SIGPIPE, which by default ends the process. Getting
  // this far shows that it did not; this check adds that none is blocked and waiting to strike
  // later.
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a SIGPIPE is left pending";
}

TEST(WriteFileAtomicThrough, DevNullStaysADevice) {
  write_file_atomic("/dev/null", "discarded");
  struct stat st {};
  // lstat shows what stands at the name itself. A rename over it, possible with rights on /dev,
  // would have left a regular file.
  ASSERT_EQ(lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// /dev/stdout and /dev/fd/N lead to this process's descriptors: a pipe gets
// the bytes, a regular file gets them after what it holds, and neither is
// replaced behind the descriptor's back.
TEST(WriteFileAtomicThrough, OwnDescriptors) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Drain drain(fds[0]);
  EXPECT_NO_THROW(write_file_atomic("/dev/fd/" + std::to_string(fds[1]), "to the pipe"));
  close(fds[1]);
  EXPECT_EQ(drain.finish(), "to the pipe");

  test::TempDir dir;
  const std::string p = dir.file("stdout.txt");
  const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "printed,", 8), 8);
  struct stat before {};
  ASSERT_EQ(fstat(fd, &before), 0);
  // On Linux, opening /proc/self/fd/N for a regular file starts at offset 0, not at the
  // descriptor's position 8. Written from there, "report" would cover the start of "printed,", so
  // the save has to put it behind the existing bytes.
  EXPECT_NO_THROW(write_file_atomic("/proc/self/fd/" + std::to_string(fd), "report"));
  struct stat after {};
  // Looked up while fd is still open: the descriptor keeps the old inode in use, so a replacement
  // file could not have been given the same number.
  ASSERT_EQ(stat(p.c_str(), &after), 0);
  close(fd);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file behind the descriptor was replaced";
  EXPECT_EQ(test::read_bytes(p), "printed,report");
}

TEST(WriteFileAtomicThrough, ClosedDescriptorGivesAMessage) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // The number is still in fds[1] but no longer leads to a descriptor. Nothing may be opened
  // between the close and this line, as the system hands out the lowest free number again.
  EXPECT_THROW(write_file_atomic("/dev/fd/" + std::to_string(fds[1]), "x"), FileError);
}

// ---- failures during the save ----------------------------------------------

struct FaultCase {
  const char* name;
  SaveStep step;
  int error;  // 0: the step throws instead
  const char* cause;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// The hook receives the step and nothing else, so the test hands it the chosen fault through these
// two. Both are set before the hook is installed.
SaveStep g_fault_step;
int g_fault_error;

// Returning 0 lets the step go ahead; any other value is the errno the step is to fail with. An
// error of 0 in the table stands for an exception thrown out of the step.
int fault_hook(SaveStep step) {
  if (step != g_fault_step) return 0;
  if (g_fault_error == 0) throw std::runtime_error("interrupted");
  return g_fault_error;
}

class SaveFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  // Runs even when the test body ends by an exception, so that the fault does not reach the saves
  // of later tests.
  void TearDown() override { set_save_fault_hook(nullptr); }
};

TEST_P(SaveFault, OldContentStaysAndNoTemporaryFileIsLeft) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  const std::string p = dir.file("model.qz1");
  test::write_bytes(p, "good old content");
  // Differs from the mode a new file would usually get, so the check below also notices an old
  // file that was put back with default permissions.
  chmod(p.c_str(), 0600);
  g_fault_step = c.step;
  g_fault_error = c.error;
  set_save_fault_hook(&fault_hook);
  try {
    write_file_atomic(p, "half");
    ADD_FAILURE() << "the save went through";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
  } catch (const std::runtime_error& e) {
    // Only the hook's own exception may arrive here. A row with an errno has to come out as a
    // FileError, which the clause above takes.
    EXPECT_EQ(c.error, 0) << e.what();
  }
  set_save_fault_hook(nullptr);
  EXPECT_EQ(test::read_bytes(p), "good old content");
  EXPECT_EQ(mode_of(p), 0600u);
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

// The rows at kRename strike when the temporary file is already written, the last moment at which
// the old content still has to be intact.
const FaultCase kFaultCases[] = {
    {"DiskFullWhileWriting", SaveStep::kWrite, ENOSPC, "空き容量"},
    {"IoErrorAtSync", SaveStep::kSync, EIO, "入出力エラー"},
    {"RenameRefused", SaveStep::kRename, EPERM, "許可されていません"},
    {"ExceptionWhileWriting", SaveStep::kWrite, 0, ""},
    {"ExceptionBeforeRename", SaveStep::kRename, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Steps, SaveFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A process killed in the middle of a save cannot tidy up; the next save
// into the folder does.
TEST(WriteFileAtomicStale, SaveAfterAKilledSaveRemovesItsTemporaryFile) {
  test::TempDir dir;
  const std::string p = dir.file("model.qz1");
  test::write_bytes(p, "old");
  const pid_t child = fork();
  if (child == 0) {
    // The child has its own copy of the memory after fork, so this hook does not exist in the
    // parent, whose save below runs undisturbed.
    set_save_fault_hook([](SaveStep s) -> int {
      // _exit runs no destructors, so neither the save's tidying up nor TempDir's removal of the
      // folder takes place, just as after a kill.
      if (s == SaveStep::kRename) _exit(0);  // dies holding a written temporary file
      return 0;
    });
    write_file_atomic(p, "never renamed");
    // Reached when the save returned without coming to the rename. The status 1 lets the parent
    // tell this from the planned death with status 0.
    _exit(1);
  }
  int status = 0;
  // Waiting also reaps the child, so its process id no longer belongs to an existing process when
  // the next save looks at what is left.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::read_bytes(p), "old");
  ASSERT_EQ(leftover_temps(dir.path()).size(), 1u) << "the killed save left no file: the test shows nothing";

  write_file_atomic(p, "new");
  EXPECT_EQ(test::read_bytes(p), "new");
  EXPECT_TRUE(leftover_temps(dir.path()).empty());
}

TEST(WriteFileAtomicStale, RemovesOnlyFilesOfSavesThatNoLongerRun) {
  test::TempDir dir;
  const std::string dead = std::to_string(dead_pid());
  // The parent process stands for a program that is running and is not this one.
  const std::string alive = std::to_string(getppid());
  const std::string own = std::to_string(getpid());
  struct Entry {
    std::string name;
    bool kept;
  };
  // The pattern is the prefix, a process id, a dash and six characters: a1B2c3 and locked have
  // six, short has five. The file named locked would thus be removed like the first entry if it
  // were not for the lock taken below.
  const std::vector<Entry> entries = {
      {".qz1-" + dead + "-a1B2c3", false},  // a dead save's
      {".qz1-" + alive + "-a1B2c3", true},  // a running process's
      {".qz1-" + own + "-a1B2c3", true},    // maybe another thread's save in this process
      {".qz1-" + dead + "-locked", true},   // held by a save elsewhere (see below)
      {".qz1-notes", true},                 // not of the pattern
      {".qz1-" + dead + "-short", true},    // not of the pattern
      {"out.txt.tmp" + dead, false},        // the earlier scheme, for this target
      {"out.txt.tmp" + alive, true},        // the earlier scheme, running
      {"other.txt.tmp" + dead, true},       // the earlier scheme, another target
      {"out.txt.tmp" + dead + "x", true},   // not of the pattern
  };
  for (const Entry& e : entries) test::write_bytes(dir.file(e.name), "leftover");
  const int lock = open(dir.file(".qz1-" + dead + "-locked").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  // A flock belongs to the opened file, not to the process, so the save's own attempt on a second
  // descriptor meets it even though both run in this process.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  write_file_atomic(dir.file("out.txt"), "saved");
  // Released only after the save, which has to find the file locked while it looks through the
  // folder.
  close(lock);

  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir.file(e.name)), e.kept) << e.name;
  EXPECT_EQ(test::read_bytes(dir.file("out.txt")), "saved");
}

}  // namespace
}  // namespace qz1
