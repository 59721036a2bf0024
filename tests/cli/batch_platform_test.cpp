// Pages drawn whatever Qt platform the environment names, and refused with a
// message naming the font package when no font has the page's characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "cli/batch_runner.h"

namespace qz1::test {
namespace {

const std::string kExample = std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.qz1";

// Sets (or with nullopt unsets) one environment variable for the child
// processes of one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PlatformCase {
  const char* name;
  const char* platform;
};

class BatchPagePlatform : public ::testing::TestWithParam<PlatformCase> {};

// Without a display these platforms cannot start; the page is drawn offscreen
// all the same, and the report beside it is written too.
TEST_P(BatchPagePlatform, DrawsThePageWithoutADisplay) {
  REQUIRE_PAGES();
  ScopedEnv platform("QT_QPA_PLATFORM", std::string(GetParam().platform));
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  TempDir dir;
  BatchOutput r = run_batch({kExample, "--report", dir.file("r.out"), "--page", dir.file("p.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Qt:"), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(dir.file("p.png")).compare(0, 4, "\x89PNG"), 0);
  EXPECT_FALSE(read_bytes(dir.file("r.out")).empty());
}

INSTANTIATE_TEST_SUITE_P(Platforms, BatchPagePlatform,
                         ::testing::Values(PlatformCase{"xcb", "xcb"}, PlatformCase{"wayland", "wayland"},
                                           PlatformCase{"misspelt", "xbc"}, PlatformCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<PlatformCase>& i) { return std::string(i.param.name); });

// A font configuration that lists no font: the page would show empty boxes,
// so it is refused with the package to install.
TEST(BatchPageFonts, RefusedWithoutAJapaneseFont) {
  REQUIRE_PAGES();
  TempDir dir;
  const std::string fonts = dir.file("fonts.conf");
  {
    std::ofstream conf(fonts);
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n<dir>" << dir.path()
         << "</dir>\n<cachedir>" << dir.path() << "/cache</cachedir>\n</fontconfig>\n";
  }
  ScopedEnv config("FONTCONFIG_FILE", fonts);
  ScopedEnv fontdir("QT_QPA_FONTDIR", dir.path());
  BatchOutput r = run_batch({kExample, "--report", dir.file("r.out"), "--page", dir.file("p.png")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("fonts-ipafont-gothic"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("p.png")));
  EXPECT_FALSE(read_bytes(dir.file("r.out")).empty());
}

}  // namespace
}  // namespace qz1::test
