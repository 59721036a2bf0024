// The names a study gives its outputs: {name} is always one safe file name,
// two models never write one file, and a failed model keeps its line in the
// JSON lines and the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/example_runs.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// ---- two models, one output ------------------------------------------------------

struct CollisionCase {
  const char* name;
  std::vector<std::string> models;    // paths in the test's folder, copies of corner.qz1
  std::vector<std::string> outputs;   // DIR stands for the test's folder
  std::vector<std::string> expected;  // each on stderr (DIR likewise)
};
void PrintTo(const CollisionCase& c, std::ostream* os) {
  *os << c.name;
}

class StudyCollisions : public ::testing::TestWithParam<CollisionCase> {};

// Each model path gets a real copy of corner.qz1, so the shared output name is what the run has to
// refuse. Status 2, an empty stdout and an empty out folder together show that the command stopped
// before it printed or wrote a result.
TEST_P(StudyCollisions, AreRefusedBeforeAnyModelRuns) {
  const CollisionCase& c = GetParam();
  TempDir dir;
  // Works on its own copy of the string and searches from the front again after each replacement
  // until no DIR is left, so the folder's path must not itself contain DIR.
  auto in_dir = [&dir](std::string s) {
    for (size_t at; (at = s.find("DIR")) != std::string::npos;) s.replace(at, 3, dir.path());
    return s;
  };
  std::vector<std::string> args;
  for (const std::string& m : c.models) args.push_back(copy_example(dir, "corner.qz1", m));
  // Made before the run because is_empty below throws on a path that does not exist.
  std::filesystem::create_directories(dir.file("out"));
  for (const std::string& a : c.outputs) args.push_back(in_dir(a));
  const BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  // The expected text goes through in_dir just as the arguments did, so the message has to name
  // the full paths.
  for (const std::string& e : c.expected) EXPECT_NE(r.err.find(in_dir(e)), std::string::npos) << e << "\n" << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("out"))) << "nothing was written";
}

// {name} is the model file's name without folder and extension: a/wall.qz1 and b/wall.qz1 both
// give wall, hence out/wall.out twice. one_model_twice copies the example to the same place two
// times and passes that one path twice.
INSTANTIATE_TEST_SUITE_P(
    Studies, StudyCollisions,
    ::testing::Values(
        CollisionCase{
            "one_name_in_two_folders",
            {"a/wall.qz1", "b/wall.qz1"},
            {"--report", "DIR/out/{name}.out"},
            {"--report: the models 'DIR/a/wall.qz1' and 'DIR/b/wall.qz1' would both write 'DIR/out/wall.out'"}},
        CollisionCase{"one_model_twice",
                      {"a/wall.qz1", "a/wall.qz1"},
                      {"--field", "DIR/out/{name}.vtk"},
                      {"--field: the models 'DIR/a/wall.qz1' and 'DIR/a/wall.qz1' would both write"}},
        CollisionCase{"own_table_each",
                      {"a/wall.qz1", "b/wall.qz1"},
                      {"--csv", "DIR/out/{name}.csv"},
                      {"--csv: the models", "'DIR/out/wall.csv'"}},
        // "...qz1" and "..qz1.qz1" differ, but both names are made of dots.
        CollisionCase{"names_of_dots",
                      {"a/...qz1", "b/...qz1"},
                      {"--report", "DIR/out/{name}.out"},
                      {"the models 'DIR/a/...qz1' and 'DIR/b/...qz1' would both write 'DIR/out/__.out'"}},
        CollisionCase{"extension_in_capitals",
                      {"a/wall.qz1", "b/wall.QZ1"},
                      {"--report", "DIR/out/{name}.out"},
                      {"the models 'DIR/a/wall.qz1' and 'DIR/b/wall.QZ1' would both write 'DIR/out/wall.out'"}}),
    [](const ::testing::TestParamInfo<CollisionCase>& i) { return std::string(i.param.name); });

// ---- {name} as a file name -----------------------------------------------------

struct NameCase {
  const char* name;
  const char* model;     // the model file's name
  const char* expected;  // {name}
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelNames : public ::testing::TestWithParam<NameCase> {};

// {name} in --csv, with one model: the table is written at the pattern with
// the model's safe name, one folder below sub/ and never above it.
TEST_P(ModelNames, StayOneFileNameInTheGivenFolder) {
  const NameCase& c = GetParam();
  TempDir dir;
  const std::string model = copy_example(dir, "corner.qz1", c.model);
  // The expected folder exists before the run, so the test does not depend on the command creating
  // folders.
  std::filesystem::create_directories(dir.file(std::string("sub/") + c.expected));
  // {name} stands in the middle of the path, where a bare ".." or "." would act as a step between
  // folders instead of a name.
  const BatchOutput r = run_batch({model, "--csv", dir.file("sub/{name}/table.csv"), "--no-error-bars"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file(std::string("sub/") + c.expected + "/table.csv"))) << c.expected;
  // The table would land here if {name} became "..", since sub/../table.csv is this path.
  EXPECT_FALSE(file_exists(dir.file("table.csv")));
  // The same for a {name} of ".", which would add no folder below sub.
  EXPECT_FALSE(file_exists(dir.file("sub/table.csv")));
  // This path would exist if the pattern were used without filling in {name}.
  EXPECT_FALSE(file_exists(dir.file("sub/{name}/table.csv")));
}

// Without its extension, ...qz1 leaves "..", which becomes "__", and ..qz1 leaves ".", which
// becomes "_". A leading dash is replaced too. The file .qz1 keeps its whole name, because its
// only dot comes first and so starts no extension.
INSTANTIATE_TEST_SUITE_P(Studies, ModelNames,
                         ::testing::Values(NameCase{"plain", "wall.qz1", "wall"}, NameCase{"two_dots", "...qz1", "__"},
                                           NameCase{"one_dot", "..qz1", "_"},
                                           NameCase{"leading_dash", "-wall.qz1", "_wall"},
                                           NameCase{"hidden_file", ".qz1", ".qz1"}),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// ---- failed models keep their line ---------------------------------------------

struct FailedRowCase {
  const char* name;
  // Called with the path of bad.qz1 before the run; for missing_model it does nothing, so no file
  // exists there.
  std::function<void(const std::string& path)> make;  // writes the failing model (or not)
  // Expected twice: from the whole command and as exit_status in the failed model's JSON line.
  int status;
  const char* stage;    // of the JSON line; the table's status begins "<stage> failed: "
  const char* message;  // in the failure
};
void PrintTo(const FailedRowCase& c, std::ostream* os) {
  *os << c.name;
}

class StudyFailedRows : public ::testing::TestWithParam<FailedRowCase> {};

TEST_P(StudyFailedRows, StayInTheJsonLinesAndTheTable) {
  const FailedRowCase& c = GetParam();
  TempDir dir;
  const std::string bad = dir.file("bad.qz1");
  c.make(bad);
  const std::string csv = dir.file("study.csv");
  // The failing model sits between two good ones, so a run that stopped at the failure, or dropped
  // its line, would give too few lines.
  const std::vector<std::string> models = {example("plain_wall.qz1"), bad, example("corner.qz1")};
  const BatchOutput r =
      run_batch({models[0], models[1], models[2], "--jobs", "2", "--json-lines", "--csv", csv, "--no-error-bars"});
  EXPECT_EQ(r.status, c.status) << r.err;
  const std::vector<std::string> docs = lines_of(r.out);
  // Ends the test on a wrong count, because docs[1] is read below. The message shows only the
  // first 300 characters of the output.
  ASSERT_EQ(docs.size(), 3u) << r.out.substr(0, 300);
  // The lines follow the order of the arguments, whichever of the two jobs ends first.
  for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(parse_json(docs[i])["model_file"].string(), models[i]);
  const JsonValue failed = parse_json(docs[1]);
  EXPECT_EQ(failed["exit_status"].number(), c.status);
  EXPECT_FALSE(failed["converged"].boolean());
  EXPECT_EQ(failed["stage"].string(), c.stage);
  EXPECT_NE(failed["failure"].string().find(c.message), std::string::npos) << failed["failure"].string();

  const std::vector<std::string> table = lines_of(read_bytes(csv));
  ASSERT_EQ(table.size(), 4u) << "the header and one line a model";
  const std::vector<std::string> header = fields_of(table[0]);
  bool found = false;
  // Row 0 is the header. The failed model is found by its path in the first column, so this part
  // does not rely on the order of the rows.
  for (size_t k = 1; k < table.size(); ++k) {
    const std::vector<std::string> row = fields_of(table[k]);
    // A failed row has as many fields as the header, so its empty values still hold their columns.
    EXPECT_EQ(row.size(), header.size()) << table[k];
    if (row[0] != bad) continue;
    found = true;
    // Finding the text at position 0 makes this a prefix test: for zero_width the status must
    // begin with "model check failed: ".
    EXPECT_EQ(row[2].rfind(std::string(c.stage) + " failed: ", 0), 0u) << row[2];
    EXPECT_NE(row[2].find(c.message), std::string::npos) << row[2];
    EXPECT_EQ(row[8], "") << "no K for a failed model";
  }
  // The checks on the failed row are skipped for other rows, so without this a table lacking that
  // model could pass.
  EXPECT_TRUE(found) << "the failed model has its line";
}

INSTANTIATE_TEST_SUITE_P(
    Studies, StudyFailedRows,
    ::testing::Values(FailedRowCase{"unreadable_model", [](const std::string& p) { write_file(p, "not a model\r\n"); },
                                    1, "reading the model file", "読み込めません"},
                      FailedRowCase{"missing_model", [](const std::string&) {}, 1, "reading the model file", "bad.qz1"},
                      FailedRowCase{"zero_width",
                                    [](const std::string& p) {
                                      // Two layers, 0.1 and 0.05 thick, over two columns of 0.5.
                                      // Setting the first width to 0 afterwards leaves the file
                                      // readable, so the failure comes from the model check and
                                      // not from reading.
                                      ModelFileContent m = layered_wall({0.1, 0.05}, "12");
                                      m.widths[0] = 0;
                                      write_file(p, model_file_bytes(m));
                                    },
                                    1, "model check", "寸法に0値があります"}),
    [](const ::testing::TestParamInfo<FailedRowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
