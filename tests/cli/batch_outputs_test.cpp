// The files qz1-batch writes: an output never replaces an input or another
// output, whatever spelling, link or extension names it; --force accepts only
// another report name; a write that fails says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "cli/batch_runner.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// The files of one case: a model file and a material file in a fresh folder.
struct Inputs {
  // Only a reference, so an Inputs must not outlive the TempDir it was made from; the tests
  // declare the TempDir first, so it is destroyed last.
  const TempDir& dir;
  std::string model;
  std::string materials;
};

Inputs make_inputs(const TempDir& dir) {
  Inputs in{dir, dir.file("wall.qz1"), dir.file("mats.mdf")};
  write_file(in.model, model_file_bytes(layered_wall({0.1, 0.05}, "12")));
  write_file(in.materials, material_file_bytes(standard_materials()));
  return in;
}

// Makes a link in the case's folder and returns its path, ready for an option. The overload
// without an error_code throws on failure, so a case cannot go on with a link that is not there.
std::string symlink_to(const Inputs& in, const std::string& target, const std::string& name) {
  const std::string link = in.dir.file(name);
  std::filesystem::create_symlink(target, link);
  return link;
}

// A hard link is a second name for the same file, with no target path to resolve. Comparing
// resolved paths would miss it; only the identity of the file on disk, its device and inode, shows
// that both names are one.
std::string hard_link_to(const Inputs& in, const std::string& target, const std::string& name) {
  const std::string link = in.dir.file(name);
  std::filesystem::create_hard_link(target, link);
  return link;
}

// The options are a function rather than a ready list because GoogleTest builds the parameters
// before any test body runs, when the temporary folder does not exist yet.
struct OverwriteCase {
  // Also the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  // The output options, given the case's files (links made here).
  std::function<std::vector<std::string>(const Inputs&)> outputs;
  const char* expected;  // on stderr
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchInputOverwrite : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(BatchInputOverwrite, IsRefusedAndTheInputsStayAsTheyWere) {
  TempDir dir;
  const Inputs in = make_inputs(dir);
  // Read before the run, as the reference for the comparison at the end. A program that opened an
  // output for writing before its check would already have truncated the input, and the message
  // alone would not show it.
  const std::string model_bytes = read_bytes(in.model);
  const std::string material_bytes = read_bytes(in.materials);
  std::vector<std::string> args = {in.model, "--materials", in.materials};
  // The call creates the links of the case as a side effect. The loop evaluates it once; a second
  // call would throw, since the link's name would be taken.
  for (const std::string& a : GetParam().outputs(in)) args.push_back(a);
  BatchOutput r = run_batch(args);
  // Status 2 stands for a refused command line; a run that starts and then fails to write ends
  // with 1, as the write failure tests below expect.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(in.model), model_bytes) << "the model file was changed";
  EXPECT_EQ(read_bytes(in.materials), material_bytes) << "the material file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, BatchInputOverwrite,
    ::testing::Values(
        OverwriteCase{"report_is_the_model",
                      [](const Inputs& in) {
                        // wall.qz1 lacks the .out ending as well, so the expected text makes sure
                        // that the complaint names the input and not merely the extension.
                        return std::vector<std::string>{"--report", in.model};
                      },
                      "is the model file"},
        // --force accepts another extension, never an input.
        OverwriteCase{"report_is_the_model_forced",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--force", "--report", in.model};
                      },
                      "is the model file"},
        OverwriteCase{"report_is_the_model_spelled_otherwise",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--report", in.dir.path() + "/./wall.qz1"};
                      },
                      "is the model file"},
        OverwriteCase{"report_is_a_symlink_to_the_model",
                      [](const Inputs& in) {
                        // The name ends in .out, so the extension rule has no reason to refuse it
                        // and the link itself must be followed.
                        return std::vector<std::string>{"--report", symlink_to(in, in.model, "link.out")};
                      },
                      "is the model file"},
        OverwriteCase{"report_is_a_hard_link_to_the_model",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--report", hard_link_to(in, in.model, "hard.out")};
                      },
                      "is the model file"},
        OverwriteCase{"page_is_a_symlink_to_the_model",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--page", symlink_to(in, in.model, "link.png")};
                      },
                      "is the model file"},
        OverwriteCase{"report_is_the_materials",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--report", in.materials};
                      },
                      "is the material file (--materials)"},
        OverwriteCase{"report_is_the_materials_spelled_otherwise",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--force", "--report", in.dir.path() + "//mats.mdf"};
                      },
                      "is the material file (--materials)"},
        OverwriteCase{"report_is_a_symlink_to_the_materials",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--report", symlink_to(in, in.materials, "m.out")};
                      },
                      "is the material file (--materials)"},
        OverwriteCase{"page_is_a_hard_link_to_the_materials",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--page", hard_link_to(in, in.materials, "m.pdf")};
                      },
                      "is the material file (--materials)"},
        // Two outputs into one file: the second would replace the first.
        OverwriteCase{
            "two_pages_into_one_file",
            [](const Inputs& in) {
              // p.png does not exist yet, so there is no file on disk whose identity could be
              // compared; the two spellings must be matched as paths.
              return std::vector<std::string>{"--page", in.dir.file("p.png"), "--page", in.dir.path() + "/./p.png"};
            },
            "name the same file"},
        OverwriteCase{"report_and_page_into_one_file",
                      [](const Inputs& in) {
                        return std::vector<std::string>{"--force", "--report", in.dir.file("r.pdf"), "--page",
                                                        in.dir.file("r.pdf")};
                      },
                      "name the same file"},
        OverwriteCase{"page_into_a_hard_link_of_the_report",
                      [](const Inputs& in) {
                        // The file has to exist before it can be hard linked. old.out and old.png
                        // are then different paths with fitting extensions, yet one file, so the
                        // page would overwrite the report.
                        write_file(in.dir.file("old.out"), "old");
                        return std::vector<std::string>{"--report", in.dir.file("old.out"), "--page",
                                                        hard_link_to(in, in.dir.file("old.out"), "old.png")};
                      },
                      "name the same file"}),
    [](const ::testing::TestParamInfo<OverwriteCase>& i) { return std::string(i.param.name); });

struct ReportNameCase {
  const char* name;
  const char* file;
  bool force;
};

void PrintTo(const ReportNameCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchReportName : public ::testing::TestWithParam<ReportNameCase> {};

TEST_P(BatchReportName, IsWritten) {
  TempDir dir;
  const Inputs in = make_inputs(dir);
  const std::string report = dir.file(GetParam().file);
  std::vector<std::string> args = {in.model, "--report", report};
  if (GetParam().force) args.push_back("--force");
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The report's lines end in CR LF, so finding one shows that text was written, where a check for
  // existence would accept an empty file.
  EXPECT_NE(read_bytes(report).find("\r\n"), std::string::npos) << "no report in " << report;
}

INSTANTIATE_TEST_SUITE_P(Names, BatchReportName,
                         ::testing::Values(ReportNameCase{"out", "r.out", false},
                                           ReportNameCase{"out_in_capitals", "R.OUT", false},
                                           ReportNameCase{"another_extension_forced", "r.txt", true}),
                         [](const ::testing::TestParamInfo<ReportNameCase>& i) { return std::string(i.param.name); });

TEST(BatchReportName, WithoutForceAnotherExtensionIsRefusedBeforeTheCalculation) {
  TempDir dir;
  const Inputs in = make_inputs(dir);
  // Results would appear on standard output if the calculation ran to its end, so an empty r.out
  // shows that the refusal came first.
  BatchOutput r = run_batch({in.model, "--report", dir.file("r.txt"), "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("'" + dir.file("r.txt") + "' does not end in .out"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("r.txt")));
}

// Output that cannot be written, from the help to the report, says so on
// stderr; a silent status 1 leaves the user guessing.
TEST(BatchWriteFailure, HelpToAFullDeviceGivesAMessage) {
  // /dev/full is a Linux device that can be opened but fails each write with "no space left".
  // Systems without it skip the test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // The first field names where the child's standard output goes. Buffered output may meet the
  // error only at the flush, so the program has to check that too.
  BatchOutput r = run_batch({"--help"}, RunSetup{"/dev/full", 0, ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("qz1-batch: error: the help could not be written to standard output"), std::string::npos)
      << r.err;
}

TEST(BatchWriteFailure, ResultsToAFullDeviceGiveAMessage) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const Inputs in = make_inputs(dir);
  // Text and JSON are separate forms of output, so each is tried against the full device.
  for (bool json : {false, true}) {
    std::vector<std::string> args = {in.model};
    if (json) args.push_back("--json");
    BatchOutput r = run_batch(args, RunSetup{"/dev/full", 0, ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("qz1-batch: error (writing the results): the results could not be written to standard "
                         "output"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace qz1::test
