// The results page drawn by the batch command: PNG in the window's layout,
// PDF as the printed page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/batch_runner.h"

namespace qz1::test {
namespace {

// A build without the desktop program has no drawings: --page then fails
// with a message, which only the last test looks at.

const std::string kExample = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1";

// Width and height of a PNG from its IHDR chunk.
bool png_size(const std::string& bytes, int& w, int& h) {
  // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
  // then 4 each for width and height. Shorter or foreign data returns false and leaves w and h as
  // they were.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  // PNG stores numbers with the high byte first: 00 00 04 B0 gives 4 * 256 + 176 = 1200. The casts
  // matter where char is signed: B0 would become -80 and fill the upper bits with ones.
  auto be32 = [&bytes](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  w = static_cast<int>(be32(16));
  h = static_cast<int>(be32(20));
  return true;
}

TEST(BatchPage, WritesPngAtTheRequestedSizeAndPdf) {
  REQUIRE_PAGES();
  TempDir dir;
  BatchOutput r =
      run_batch({kExample, "--page", dir.file("page.png"), "--page-size", "800x600", "--page", dir.file("page.pdf")});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(read_bytes(dir.file("page.png")), w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  std::string pdf = read_bytes(dir.file("page.pdf"));
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
}

TEST(BatchPage, DefaultPngSizeIs1200By900) {
  REQUIRE_PAGES();
  TempDir dir;
  BatchOutput r = run_batch({kExample, "--page", dir.file("page.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(read_bytes(dir.file("page.png")), w, h));
  EXPECT_EQ(w, 1200);
  EXPECT_EQ(h, 900);
}

struct BadPageCase {
  const char* name;
  std::vector<std::string> extra;
};

class BatchPageUsage : public ::testing::TestWithParam<BadPageCase> {};

TEST_P(BatchPageUsage, IsRefusedBeforeAnythingRuns) {
  std::vector<std::string> args{kExample};
  // The model is a good one, so the refusal can only come from the options added here.
  for (const std::string& a : GetParam().extra) args.push_back(a);
  BatchOutput r = run_batch(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(r.err.empty());
}

// The size and contour cases come without --page and are refused all the same. 0x600 and 20000x600
// are well formed and fail by their width.
INSTANTIATE_TEST_SUITE_P(Options, BatchPageUsage,
                         ::testing::Values(BadPageCase{"unknown_extension", {"--page", "page.jpg"}},
                                           BadPageCase{"size_without_x", {"--page-size", "800"}},
                                           BadPageCase{"size_zero", {"--page-size", "0x600"}},
                                           BadPageCase{"size_too_large", {"--page-size", "20000x600"}},
                                           BadPageCase{"contour_step_zero", {"--contour-step", "0"}}),
                         [](const ::testing::TestParamInfo<BadPageCase>& i) { return std::string(i.param.name); });

// Needs no drawings, so REQUIRE_PAGES is left out: with them the missing folder makes the run
// fail, without them --page itself does. Both end in status 1, and the text looked for is loose
// enough to fit either message.
TEST(BatchPage, UnwritablePageFailsWithAMessage) {
  BatchOutput r = run_batch({kExample, "--page", "/nonexistent-folder/page.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("page"), std::string::npos) << r.err;
}

// The drawings are a module (qz1-pages.so) loaded beside the executable or
// from <libdir>/qz1 of its installation. A copy of the command alone in a
// folder has neither: --page fails like a page that cannot be written, with
// a message naming the module and the loader's reason, and the outputs
// written before the pages stay.
TEST(BatchPage, MissingPageModuleFailsNamingIt) {
  REQUIRE_PAGES();
  TempDir dir;
  namespace fs = std::filesystem;
  const fs::path exe(QZ1_BATCH_EXE);
  const std::string copy = dir.file("qz1-batch");
  fs::copy_file(exe, copy);
  fs::copy_file(exe.parent_path() / "material.mdf", dir.file("material.mdf"));
  const std::string cmd = "cd '" + dir.path() + "' && ./qz1-batch '" + kExample +
                          "' --no-error-bars --report report.out --page page.png >out.txt 2>err.txt";
  const int w = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(w));
  const std::string err = read_bytes(dir.file("err.txt"));
  EXPECT_EQ(WEXITSTATUS(w), 1) << err;
  EXPECT_NE(err.find("drawing the results page"), std::string::npos) << err;
  EXPECT_NE(err.find(dir.path() + "/qz1-pages.so"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot open shared object file"), std::string::npos) << err;
  EXPECT_FALSE(file_exists(dir.file("page.png")));
  EXPECT_TRUE(file_exists(dir.file("report.out")));
  EXPECT_TRUE(read_bytes(dir.file("out.txt")).empty());
  // Without --page the same copy runs as ever: the module is not needed.
  const int plain = std::system(
      ("cd '" + dir.path() + "' && ./qz1-batch '" + kExample + "' --no-error-bars >out.txt 2>err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(plain));
  EXPECT_EQ(WEXITSTATUS(plain), 0) << read_bytes(dir.file("err.txt"));
}

}  // namespace
}  // namespace qz1::test
