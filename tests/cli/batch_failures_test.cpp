// Runs of qz1-batch that must fail: a non-zero status, nothing on stdout, and
// the system's message (with what it points at) on stderr.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "cli/batch_runner.h"
#include "cli/model_files.h"
#include "solver/mesh.h"
#include "solver/s_div.h"

namespace qz1::test {
namespace {

// A plain wall of two 0.5 m columns: 0.1 m concrete, 0.05 m insulation.
ModelFileContent base_wall() {
  return layered_wall({0.1, 0.05}, "12");
}

struct FailureCase {
  const char* name;
  // Produces the model file's bytes ("" with `missing` set: no file at all).
  std::function<std::string()> bytes;
  std::vector<std::string> extra_args;
  std::vector<std::string> expected;  // each must appear on stderr
  bool missing = false;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BatchFailure, ExitsNonZeroWithTheMessage) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string model = dir.file("model.qz1");
  if (!c.missing) write_file(model, c.bytes());
  std::vector<std::string> args = {model};
  args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
  for (std::string& a : args)
    if (a == "MATERIALS_WITH_a") {
      // The standard materials with row 1's symbol written as 'a'.
      std::string bytes = material_file_bytes(standard_materials());
      bytes[bytes.find("\r\n") + 2] = 'a';
      a = dir.file("materials.mdf");
      write_file(a, bytes);
    }
  for (bool json : {false, true}) {
    std::vector<std::string> a = args;
    if (json) a.push_back("--json");
    BatchOutput r = run_batch(a);
    EXPECT_EQ(r.status, 1) << (json ? "--json" : "text") << "\n" << r.err;
    EXPECT_EQ(r.out, "") << "a failed run prints no results";
    for (const std::string& e : c.expected)
      EXPECT_NE(r.err.find(e), std::string::npos) << "missing: " << e << "\n" << r.err;
  }
}

ModelFileContent with_row(ModelFileContent s, size_t row, size_t col, char c) {
  s.rows[row][col] = c;
  return s;
}

ModelFileContent with_widths(ModelFileContent s, std::vector<double> w) {
  s.widths = std::move(w);
  return s;
}

std::string truncated_after(const std::string& bytes, const std::string& marker) {
  return bytes.substr(0, bytes.find(marker) + marker.size());
}

INSTANTIATE_TEST_SUITE_P(
    Models, BatchFailure,
    ::testing::Values(
        FailureCase{"missing_file", nullptr, {}, {"model.qz1"}, true},
        FailureCase{"empty_file", [] { return std::string(); }, {}, {"qz1-batch: error (reading the model file): "}},
        FailureCase{"truncated_in_the_grid",
                    [] { return truncated_after(model_file_bytes(base_wall()), "<model>---------\r\nZXXZ\r\n"); },
                    {},
                    {"qz1-batch: error (reading the model file): "}},
        FailureCase{"not_a_model_file",
                    [] { return std::string("hello\r\nworld\r\n"); },
                    {},
                    {"qz1-batch: error (reading the model file): "}},
        FailureCase{"zero_width",
                    [] {
                      return model_file_bytes(with_widths(base_wall(), {0.5, 0.0}));
                    },
                    {},
                    {"qz1-batch: error (model check): 寸法に0値があります", "column width no. 2 from the left"}},
        FailureCase{"undefined_symbol",
                    [] { return model_file_bytes(with_row(base_wall(), 2, 1, '?')); },
                    {},
                    {"定義されていない記号があります。使用できる記号は1～9,A～Zです。",
                     "symbol grid line 3 from the top, character 2"}},
        FailureCase{"material_in_the_border_ring",
                    [] { return model_file_bytes(with_row(base_wall(), 0, 1, '1')); },
                    {},
                    {"境界条件に不正な記号があります。VWXYZのみ指定できます。",
                     "symbol grid line 1 from the top, character 2"}},
        FailureCase{"wall_type_not_computable",
                    [] {
                      ModelFileContent s = base_wall();
                      for (std::string& r : s.rows) r[0] = 'X';  // no cut edge on the left
                      return model_file_bytes(s);
                    },
                    {},
                    {"計算できない壁タイプです。"}},
        FailureCase{"pitch_shorter_than_the_model",
                    [] { return model_file_bytes(base_wall()); },
                    {"--pitch", "0.5"},
                    {"熱橋ピッチがモデルよりも短い値になっています。", "熱橋ピッチ, --pitch"}},
        FailureCase{"representative_section_out_of_range",
                    [] { return model_file_bytes(base_wall()); },
                    {"--rep-section", "0"},
                    {"代表断面の断面番号を正しく入力してください。", "代表断面, --rep-section"}},
        // Texts of --pitch and --model-type that do not convert are refused
        // as usage errors (batch_options_test.cpp); the values themselves are
        // checked with the model.
        // Widths typed in millimetres (refused unless --force), and a
        // material file whose rows carry other symbols than their own:
        // refused with the row or column named.
        FailureCase{"widths_in_millimetres",
                    [] {
                      return model_file_bytes(with_widths(base_wall(), {50, 50}));
                    },
                    {},
                    {"qz1-batch: error (average transmittance): ", "X方向寸法 1列目 50.0 mが10 mを超えています。",
                     "ミリメートルで入力していませんか", "(--force calculates all the same)"}},
        FailureCase{"material_file_with_a_symbol_out_of_place",
                    [] { return model_file_bytes(base_wall()); },
                    {"--materials", "MATERIALS_WITH_a"},
                    {"物性値データの2行目を読み込めません（記号が「a」になっています。この行の記号は「1」です。"}},
        FailureCase{"missing_material_file",
                    [] { return model_file_bytes(base_wall()); },
                    {"--materials", "/nonexistent/materials.mdf"},
                    {"qz1-batch: error (reading the material file): ", "/nonexistent/materials.mdf"}},
        // A 0.2 mm column beside a 1 m one: the thick column would need more
        // pieces than the subdivision holds. The warning goes to stderr and
        // the model is refused.
        FailureCase{"subdivision_overflow",
                    [] {
                      return model_file_bytes(with_widths(base_wall(), {0.0002, 1.0}));
                    },
                    {"--pitch", "2"},
                    {std::string("qz1-batch: ") + kDivOverflowMessage, kMeshOverflowMessage}}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// Memory that runs out ends the run with the command's own message, the step
// it was in, a hint and status 4. Each case reads a sparse file of 250 MB,
// under the 256 MB the readers accept, with an address-space limit of 300 MB
// that the command starts well within but cannot hold the file's bytes in.
struct OutOfMemoryCase {
  const char* name;
  bool huge_model;  // else the --materials file is the huge one
  const char* stage;
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchOutOfMemory : public ::testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(BatchOutOfMemory, EndsWithItsOwnMessageAndStatus4) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
#endif
  const OutOfMemoryCase& c = GetParam();
  TempDir dir;
  const std::string model = dir.file("wall.qz1");
  const std::string huge = dir.file("huge");
  write_file(model, model_file_bytes(base_wall()));
  write_file(huge, "");
  std::filesystem::resize_file(huge, std::uintmax_t{250} << 20);
  std::vector<std::string> args =
      c.huge_model ? std::vector<std::string>{huge} : std::vector<std::string>{model, "--materials", huge};
  BatchOutput r = run_batch(args, RunSetup{"", 300000, ""});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(std::string("qz1-batch: error (") + c.stage + "): メモリ確保失敗\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("qz1-batch:   the run needs more memory than this process may use"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, BatchOutOfMemory,
                         ::testing::Values(OutOfMemoryCase{"model_file", true, "reading the model file"},
                                           OutOfMemoryCase{"material_file", false, "reading the material file"}),
                         [](const ::testing::TestParamInfo<OutOfMemoryCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1::test
