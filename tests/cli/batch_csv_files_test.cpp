// The table of results as a file: a run whose table cannot take its line
// fails with nothing on stdout, and the table stays UTF-8 whatever bytes the
// model's file name holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// ---- a failed output: nothing on stdout ----------------------------------------

struct FailedOutputCase {
  const char* name;
  // Makes the --csv target in the folder and returns its path.
  std::function<std::string(const TempDir&)> make;
  const char* expected;  // on stderr after "--csv: 'PATH': "
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const FailedOutputCase& c, std::ostream* os) {
  *os << c.name;
}

class FailedCsvOutput : public ::testing::TestWithParam<FailedOutputCase> {};

// Each case builds its own target in a fresh folder, then runs the command on it once for each
// output format. Status 1, an empty stdout and the reason on stderr must hold for both.
TEST_P(FailedCsvOutput, FailsTheRunWithNothingOnStdout) {
  const FailedOutputCase& c = GetParam();
  TempDir dir;
  const std::string csv = c.make(dir);
  struct stat before {};
  // stat follows symbolic links, so a link to a device counts as the device and not as a regular
  // file. The mode is read only after stat has succeeded.
  const bool regular = stat(csv.c_str(), &before) == 0 && S_ISREG(before.st_mode);
  // Only a regular file is read: opening a FIFO for reading would wait for a writer and hang the
  // test.
  const std::string bytes = regular ? read_bytes(csv) : "";
  // The first entry merely repeats an option already in the argument list, so that pass is the
  // plain text output; the second pass adds JSON.
  for (const char* format : {"--no-error-bars", "--json"}) {
    const BatchOutput r = run_batch({example("corner.qz1"), "--csv", csv, "--no-error-bars", format});
    EXPECT_EQ(r.status, 1) << format << "\n" << r.err;
    EXPECT_EQ(r.out, "") << format << ": a failed run prints no results";
    // Step, path and reason are searched for as one string, so a right reason beside a wrong path
    // does not pass.
    EXPECT_NE(r.err.find("(appending to the table): --csv: '" + csv + "': " + c.expected), std::string::npos) << r.err;
    // Compared after each run with the bytes from before the first one, so a partial line appended
    // by either format shows up.
    if (regular) {
      EXPECT_EQ(read_bytes(csv), bytes) << "the table was left as it was";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedCsvOutput,
                         ::testing::Values(FailedOutputCase{"fifo",
                                                            [](const TempDir& d) {
                                                              const std::string p = d.file("pipe.csv");
                                                              // EXPECT and not ASSERT: the fatal macros return
                                                              // without a value, which a lambda returning a string
                                                              // does not allow.
                                                              EXPECT_EQ(mkfifo(p.c_str(), 0644), 0);
                                                              return p;
                                                            },
                                                            "not a regular file"},
                                           FailedOutputCase{"device",
                                                            [](const TempDir& d) {
                                                              const std::string p = d.file("null.csv");
                                                              // The link keeps the target's path inside the
                                                              // folder, while opening it reaches a character
                                                              // device.
                                                              std::filesystem::create_symlink("/dev/null", p);
                                                              return p;
                                                            },
                                                            "not a regular file"},
                                           FailedOutputCase{"foreign_table",
                                                            [](const TempDir& d) {
                                                              const std::string p = d.file("other.csv");
                                                              // A regular, writable file with complete lines, so
                                                              // its header is the one thing that can be refused.
                                                              write_file(p, "name,value\r\nsomething,1\r\n");
                                                              return p;
                                                            },
                                                            "its first line is not the header"},
                                           // The superuser may open it; it is refused all the same.
                                           FailedOutputCase{"write_protected",
                                                            [](const TempDir& d) {
                                                              const std::string p = d.file("locked.csv");
                                                              // Left empty, so that no foreign header can be the
                                                              // ground for the refusal. It has to be written
                                                              // before the mode is taken away, since an ordinary
                                                              // user could not write it afterwards.
                                                              write_file(p, "");
                                                              EXPECT_EQ(chmod(p.c_str(), 0444), 0);
                                                              return p;
                                                            },
                                                            geteuid() == 0
                                                                ? "the file is write-protected"
                                                                : "the file could not be opened (Permission denied)"}),
                         [](const ::testing::TestParamInfo<FailedOutputCase>& i) { return std::string(i.param.name); });

// ---- the table is UTF-8 --------------------------------------------------------

struct FileNameCase {
  const char* name;
  const char* model;     // the model file's name, bytes as given
  const char* expected;  // the model_file column ends in this
};
void PrintTo(const FileNameCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvFileNames : public ::testing::TestWithParam<FileNameCase> {};

// Copies an example under the given name, runs it into a new table and compares the end of the
// first column with the expected bytes.
TEST_P(CsvFileNames, AreWrittenAsUtf8) {
  const FileNameCase& c = GetParam();
  TempDir dir;
  const std::string model = copy_example(dir, "corner.qz1", c.model);
  const std::string csv = dir.file("table.csv");
  const BatchOutput r = run_batch({model, "--csv", csv, "--no-error-bars"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> table = lines_of(read_bytes(csv));
  // A new table holds the header and one line for the run, so table[1] below is that line.
  ASSERT_EQ(table.size(), 2u);
  const std::string first = fields_of(table[1])[0];
  const std::string end = c.expected;
  // Guards the subtraction below: the sizes are unsigned, so a shorter field would wrap round and
  // make substr throw.
  ASSERT_GE(first.size(), end.size());
  // Only the end is compared because the folder's path differs from run to run. The expected text
  // starts with the slash, so the whole file name is covered.
  EXPECT_EQ(first.substr(first.size() - end.size()), end);
}

// Each invalid byte becomes one U+FFFD, written EF BF BD. E4 announces a three-byte sequence but
// an 'n' follows: one replacement. 95 cannot start a sequence and C7 lacks its second byte: two.
// E5 A3 is a three-byte sequence without its last byte, and gives two as well, one for each byte
// and not one for the sequence.
INSTANTIATE_TEST_SUITE_P(Outputs, CsvFileNames,
                         ::testing::Values(FileNameCase{"utf8_kept", "壁.qz1", "/壁.qz1"},
                                           FileNameCase{"latin1_byte", "w\xE4nde.qz1", "/w\xEF\xBF\xBDnde.qz1"},
                                           FileNameCase{"shift_jis", "\x95\xC7.qz1", "/\xEF\xBF\xBD\xEF\xBF\xBD.qz1"},
                                           FileNameCase{"cut_sequence", "w\xE5\xA3.qz1",
                                                        "/w\xEF\xBF\xBD\xEF\xBF\xBD.qz1"}),
                         [](const ::testing::TestParamInfo<FileNameCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
