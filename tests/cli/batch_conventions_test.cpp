// The batch command's conventions on the command line: --version, "-" for
// standard input and output, Qt's own notes kept off stderr, lengths that
// look typed in millimetres refused unless --force, and a pitch equal to the
// model length accepted up to the rounding of the sums.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// ---- standard input and output ------------------------------------------------

struct StreamCase {
  const char* name;
  std::vector<std::string> args;  // EXAMPLE stands for examples/plain_wall.qz1
  // When false, the run gets no input file, which is what model_from_empty_stdin relies on.
  bool model_on_stdin;
  int status;
  const char* out_starts;  // stdout begins with this
  const char* err_part;    // stderr holds this ("" : stderr is empty)
};
// GoogleTest finds this through the argument's namespace and prints the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class StandardStreams : public ::testing::TestWithParam<StreamCase> {};

// Replaces EXAMPLE by the example's path, runs the command once and checks its status and both
// streams. The status and stdout checks print stderr or the start of stdout on failure, so that
// the cause can be read from the log.
TEST_P(StandardStreams, GiveTheirOutputAndStatus) {
  const StreamCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a == "EXAMPLE" ? example("plain_wall.qz1") : a);
  RunSetup setup;
  if (c.model_on_stdin) setup.stdin_file = example("plain_wall.qz1");
  const BatchOutput r = run_batch(args, setup);
  EXPECT_EQ(r.status, c.status) << r.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test. An empty
  // out_starts matches whatever was written: the cases with "" say nothing about stdout.
  EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out.substr(0, 200);
  if (*c.err_part)
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  else
    EXPECT_EQ(r.err, "");
}

// The expected statuses fall into three groups: 0 for a run that succeeds, 1 when the model cannot
// be read and 2 when the command line itself is refused. The lambda at the end turns the case
// names into test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StandardStreams,
    ::testing::Values(
        StreamCase{"version", {"--version"}, false, 0, "qz1-batch 1.", ""},
        StreamCase{"model_from_stdin", {"-"}, true, 0, "", ""},
        StreamCase{"model_from_empty_stdin", {"-"}, false, 1, "", "error (reading the model from standard input)"},
        StreamCase{"csv_to_stdout", {"EXAMPLE", "--csv", "-"}, false, 0, "model_file,wall_type,", ""},
        StreamCase{"json_from_stdin", {"-", "--json"}, true, 0, "{", ""},
        StreamCase{"two_documents_on_stdout",
                   {"EXAMPLE", "--json", "--report", "-"},
                   false,
                   2,
                   "",
                   "only one of --json, --report - and --csv - can write to standard output"},
        StreamCase{"page_to_stdout",
                   {"EXAMPLE", "--page", "-"},
                   false,
                   2,
                   "",
                   "--page: '-' (standard output) is only for --report and --csv"},
        StreamCase{"materials_from_stdin",
                   {"-", "--materials", "-"},
                   true,
                   2,
                   "",
                   "--materials: '-' (standard input) is only for the model file"}),
    [](const ::testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.name); });

// The values are compared exactly and without a tolerance: where the model's bytes come from must
// not change a single digit of the results.
TEST(StandardStreams, TheModelFromStdinGivesTheFilesResults) {
  RunSetup setup;
  setup.stdin_file = example("plain_wall.qz1");
  const JsonValue piped = parse_json(run_batch({"-", "--json"}, setup).out);
  const JsonValue read = run_json({example("plain_wall.qz1")});
  for (const char* key : {"ka", "k_eff", "beta_l", "l2d"}) EXPECT_EQ(piped[key].number(), read[key].number()) << key;
}

// Runs the same report twice, to a file and to stdout, and compares the bytes, so a line end
// translated on the way out would show up.
TEST(StandardStreams, TheReportOnStdoutIsTheReportFile) {
  TempDir dir;
  const std::string path = dir.file("r.out");
  const BatchOutput to_file = run_batch({example("plain_wall.qz1"), "--report", path});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const BatchOutput to_stdout = run_batch({example("plain_wall.qz1"), "--report", "-"});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  // Would fail if "-" had been taken for a file name in the current folder.
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_EQ(to_stdout.out, read_bytes(path));
  EXPECT_NE(to_stdout.out.find("\r\n"), std::string::npos) << "the file's own CR LF line ends";
}

TEST(StandardStreams, TheCsvOnStdoutHasTheHeaderAndOneLine) {
  const BatchOutput r = run_batch({example("plain_wall.qz1"), "--csv", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t first = r.out.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  // The search for the second line end starts behind the first, and it must be the last two
  // characters. A one-letter header and a one-letter line make 6 characters with line ends at 1
  // and 4, and 4 = 6 - 2; a third line would move the end further on.
  EXPECT_EQ(r.out.find("\r\n", first + 2), r.out.size() - 2) << r.out;
  EXPECT_NE(r.out.find("plain_wall.qz1"), std::string::npos) << r.out;
}

// Drawing a page starts Qt on the offscreen platform; its notes on that
// (no XDG_RUNTIME_DIR and the like) do not reach the user.
TEST(QtNotes, StayOffStderrWhenAPageIsDrawn) {
  // Without the drawings in the build there is no page to draw, so the test is skipped and does
  // not fail.
  if (!QZ1_BATCH_PAGES) GTEST_SKIP() << "built without the desktop program's drawings";
  TempDir dir;
  const BatchOutput r = run_batch({example("plain_wall.qz1"), "--page", dir.file("p.png")});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir.file("p.png")));
}

// Asks the user whether the lengths were typed in millimetres; expected with the refusals and with
// the forced run alike.
const std::string kMillimetreHint = "ミリメートルで入力していませんか";

// A model file in the test's folder.
std::string model_file(TempDir& dir, const char* name, const ModelFileContent& content) {
  const std::string path = dir.file(name);
  write_file(path, model_file_bytes(content));
  return path;
}

// One run of the unit checks: the model is written to a file, args follow its path on the command
// line, and an empty on_stderr demands a silent run.
struct UnitCase {
  const char* name;
  ModelFileContent model;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> on_stderr;  // each must appear
};
void PrintTo(const UnitCase& c, std::ostream* os) {
  *os << c.name;
}

// A plain wall of two columns with the given widths: concrete and insulation.
ModelFileContent wall(double col_width, double pitch, std::vector<double> layers = {0.1, 0.05}) {
  // The two columns make the model 2 * col_width long, so wall(0.5, 1.0) has a pitch equal to its
  // length. The number of layers sets the number of rows.
  ModelFileContent m = layered_wall(layers, "12", 2, col_width);
  m.pitch = pitch;
  return m;
}

class UnitGuards : public ::testing::TestWithParam<UnitCase> {};

// Each message part is looked for on its own, so their order on stderr does not matter.
TEST_P(UnitGuards, RefuseLengthsInMillimetresUnlessForced) {
  const UnitCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {model_file(dir, "wall.qz1", c.model)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& part : c.on_stderr) EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  if (c.on_stderr.empty()) {
    EXPECT_EQ(r.err, "");
  }
}

// The limits are 50 m for the pitch and the model's width and 10 m for a single column or row.
// wall(50, 100, {20, 15}) breaks several at once (2 * 50 = 100 m wide) and must have them all
// reported in one run. With --force the same finding about the pitch becomes a note and the status
// is 0. The last case sits exactly on the limits, 10 and 50, and passes silently: only larger
// values are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitGuards,
    ::testing::Values(UnitCase{"metres", wall(0.5, 1.0), {}, 0, {}},
                      UnitCase{"pitch_in_millimetres",
                               wall(0.5, 1.0),
                               {"--pitch", "2900"},
                               1,
                               {"error (average transmittance): 熱橋ピッチ「2900」が50 mを超えています。",
                                kMillimetreHint, "(--force calculates all the same)"}},
                      UnitCase{"pitch_in_millimetres_forced",
                               wall(0.5, 1.0),
                               {"--pitch", "2900", "--force"},
                               0,
                               {"qz1-batch: 熱橋ピッチ「2900」が50 mを超えています。", kMillimetreHint}},
                      UnitCase{"widths_in_millimetres",
                               wall(50, 100, {20, 15}),
                               {},
                               1,
                               {"モデルの幅（X方向寸法の合計）100.0 mが50 mを超えています。",
                                "X方向寸法 1列目 50.0 mが10 mを超えています。",
                                "Y方向寸法 2行目 20.0 mが10 mを超えています。", kMillimetreHint}},
                      UnitCase{"pitch_of_50_m_and_columns_of_10_m", wall(10, 50), {}, 0, {}}),
    [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

TEST(PitchEquality, APitchEqualToTheModelLengthIsAcceptedAfterHalvingEveryCell) {
  // The plain-wall example's columns, every one halved: 22 widths whose float
  // sum is 0.45500004 m; the pitch typed is the model length, 0.455 m.
  TempDir dir;
  ModelFileContent m;
  for (double w : {0.05, 0.05, 0.05, 0.04, 0.015, 0.045, 0.015, 0.04, 0.05, 0.05, 0.05}) {
    m.widths.push_back(w / 2);
    m.widths.push_back(w / 2);
  }
  m.heights = {0.15, 0.05};
  const std::string inner(m.widths.size(), '1');
  // The rows carry a border cell at each end and a border row above and below: 22 widths make
  // strings of 24 characters, and 2 heights make 4 rows. A string of another length would not fit
  // the widths.
  m.rows = {"Z" + std::string(m.widths.size(), 'X') + "Z", "Z" + inner + "Z",
            "Z" + std::string(m.widths.size(), '2') + "Z", "Z" + std::string(m.widths.size(), 'V') + "Z"};
  const BatchOutput r = run_batch({model_file(dir, "halved.qz1", m), "--pitch", "0.455", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue j = parse_json(r.out);
  // Both sides are compared as float, because 0.455 read as a double differs from 0.455f.
  EXPECT_EQ(static_cast<float>(j["pitch"].number()), 0.455f);
  // Shorter than the model by more than the rounding: refused.
  const BatchOutput shorter = run_batch({dir.file("halved.qz1"), "--pitch", "0.4549"});
  EXPECT_EQ(shorter.status, 1);
  EXPECT_NE(shorter.err.find("error (average transmittance)"), std::string::npos) << shorter.err;
}

}  // namespace
}  // namespace qz1::test

namespace qz1::test {
namespace {

// ---- studies of several models ------------------------------------------------------

TEST(Studies, EveryModelGetsItsOutputsInTheOrderOfTheFiles) {
  TempDir dir;
  const std::vector<std::string> models = {example("plain_wall.qz1"), example("t_junction.qz1"), example("corner.qz1")};
  const BatchOutput r = run_batch({models[0], models[1], models[2], "--jobs", "2", "--json-lines", "--report",
                                   dir.file("{name}.out"), "--csv", dir.file("all.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> docs = lines_of(r.out);
  // Has to be an ASSERT: the loop below uses the line's number as an index into models, so extra
  // lines would read past its end.
  ASSERT_EQ(docs.size(), 3u) << r.out.substr(0, 300);
  for (size_t i = 0; i < docs.size(); ++i) {
    const JsonValue j = parse_json(docs[i]);
    EXPECT_EQ(j["model_file"].string(), models[i]);
    // The same results as the model's run on its own.
    EXPECT_EQ(j["k_eff"].number(), run_json({models[i]})["k_eff"].number()) << models[i];
  }
  // {name} stands for the model's file name without folder and extension, so each model gets a
  // report of its own.
  for (const char* name : {"plain_wall", "t_junction", "corner"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string(name) + ".out"))) << name;
  const std::vector<std::string> table = lines_of(read_bytes(dir.file("all.csv")));
  // 1 header + 3 models = 4 lines, so the header is not repeated for each model.
  ASSERT_EQ(table.size(), 4u) << "the header and one line a model";
  EXPECT_EQ(table[0].rfind("model_file,", 0), 0u);
}

// The bad model stands between two good ones, so the one after it shows that the study went on.
// The good models alone would give 0; the failure raises the status of the whole run to 1.
TEST(Studies, AFailedModelDoesNotStopTheOthersAndGivesTheHighestStatus) {
  TempDir dir;
  const std::string bad = dir.file("bad.qz1");
  write_file(bad, "not a model\r\n");
  const BatchOutput r = run_batch({example("plain_wall.qz1"), bad, example("corner.qz1"), "--jobs", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("== " + example("plain_wall.qz1") + " =="), std::string::npos);
  EXPECT_NE(r.out.find("== " + example("corner.qz1") + " =="), std::string::npos);
  // The first and the last place of the text differ only when it occurs at least twice. If it were
  // missing, both searches would give npos and the check would fail as well.
  EXPECT_NE(r.out.find("※実質熱貫流率 K"), r.out.rfind("※実質熱貫流率 K")) << "both good models have their K";
  // The failure's message names its model.
  EXPECT_NE(r.err.find(bad + ": qz1-batch: error (reading the model file)"), std::string::npos) << r.err;
  // A good model must not be named on stderr as the source of a message.
  EXPECT_EQ(r.err.find(example("corner.qz1") + ":"), std::string::npos) << r.err;
}

// The placeholder is filled in for a single model as well, so a script need not treat that case
// apart: corner.qz1 gives corner-report.out.
TEST(Studies, NameInAnOutputNameWorksWithOneModelToo) {
  TempDir dir;
  const BatchOutput r = run_batch({example("corner.qz1"), "--report", dir.file("{name}-report.out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("corner-report.out")));
}

// A command line that is wrong for a study: extra is put behind two good models, and message must
// appear on stderr.
struct StudyUsage {
  const char* name;
  std::vector<std::string> extra;
  const char* message;
};
void PrintTo(const StudyUsage& c, std::ostream* os) {
  *os << c.name;
}

class StudyUsages : public ::testing::TestWithParam<StudyUsage> {};

// The two models are good, so a refusal can only come from the extra arguments. Status 2 together
// with an empty stdout shows that no result was written before the refusal.
TEST_P(StudyUsages, AreRefusedBeforeAnyModelRuns) {
  const StudyUsage& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {example("plain_wall.qz1"), example("corner.qz1")};
  for (const std::string& a : c.extra) args.push_back(a == "DIR" ? dir.path() : a);
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Some of these arguments are accepted with a single model, such as "--json" or "--report -", and
// are refused here only because there are two. "-" comes third, behind two files, and 0 jobs lies
// just below the smallest number allowed. "--jobs=many" also covers the spelling with an equals
// sign.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StudyUsages,
    ::testing::Values(
        StudyUsage{"report_without_name", {"--report", "r.out"}, "--report: with several models the name needs {name}"},
        StudyUsage{"page_without_name", {"--page", "p.png"}, "--page: with several models the name needs {name}"},
        StudyUsage{"one_json_document", {"--json"}, "with several models use --json-lines"},
        StudyUsage{"stdin_among_several", {"-"}, "'-' (standard input) can only be the one model file"},
        StudyUsage{"report_to_stdout", {"--report", "-"}, "several models cannot share standard output"},
        StudyUsage{"no_jobs", {"--jobs", "0"}, "--jobs: '0' is not between 1 and 1024"},
        StudyUsage{"jobs_not_a_number", {"--jobs=many"}, "--jobs needs a whole number"}),
    [](const ::testing::TestParamInfo<StudyUsage>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
