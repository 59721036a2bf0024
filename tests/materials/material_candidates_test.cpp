// Where the programs look for the default material file, above all the data
// folder of the installation they run from, wherever it was installed to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "materials/material_file.h"

namespace qz1 {
namespace {

namespace fs = std::filesystem;

const std::string kBinDir = QZ1_TEST_INSTALL_BINDIR;             // as configured, e.g. "bin"
const std::string kDataDir = QZ1_TEST_INSTALL_DATADIR;           // e.g. "share"
const std::string kFullBinDir = QZ1_TEST_INSTALL_FULL_BINDIR;    // e.g. "/usr/local/bin"
const std::string kFullDataDir = QZ1_TEST_INSTALL_FULL_DATADIR;  // e.g. "/usr/local/share"

std::string program_folder() {
  return fs::read_symlink("/proc/self/exe").parent_path().string();
}

struct InstalledCase {
  const char* name;
  std::string exe_folder;
  std::string want;
};

// The programs installed under the configured prefix, under another prefix,
// or staged below a DESTDIR: the data folder is found from the program's own
// folder by the install layout's relative step.
TEST(InstalledMaterialFile, FollowsTheInstallLayoutWhereverTheProgramsAre) {
  std::vector<InstalledCase> cases = {
      {"configured prefix", kFullBinDir, kFullDataDir + "/qz1/material.mdf"},
      {"staged under DESTDIR", "/tmp/stage" + kFullBinDir, "/tmp/stage" + kFullDataDir + "/qz1/material.mdf"},
      {"staged under a DESTDIR with a blank", "/tmp/my stage" + kFullBinDir,
       "/tmp/my stage" + kFullDataDir + "/qz1/material.mdf"},
  };
  if (fs::path(kBinDir).is_relative() && fs::path(kDataDir).is_relative()) {
    cases.push_back({"another prefix", "/opt/qz1-test/" + kBinDir, "/opt/qz1-test/" + kDataDir + "/qz1/material.mdf"});
    cases.push_back({"a prefix in the home folder", "/home/user/.local/" + kBinDir,
                     "/home/user/.local/" + kDataDir + "/qz1/material.mdf"});
  }
  for (const InstalledCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(installed_material_file(c.exe_folder), fs::path(c.want).lexically_normal().string());
  }
}

TEST(InstalledMaterialFile, NamesAPlainPathWithoutDotSteps) {
  const std::string p = installed_material_file("/opt/qz1-test/bin");
  EXPECT_EQ(p.find("/./"), std::string::npos) << p;
  EXPECT_EQ(p.find("/../"), std::string::npos) << p;
  EXPECT_EQ(fs::path(p).filename(), "material.mdf");
  EXPECT_EQ(fs::path(p).parent_path().filename(), "qz1");
}

TEST(InstalledMaterialFile, NoFolderGivesNoCandidate) {
  EXPECT_EQ(installed_material_file(""), "");
}

// The working directory and the program's folder keep their precedence; the
// installation's own data folder comes before the configured one, so that an
// installation moved to another prefix does not read a file another
// installation left at the configured place.
TEST(DefaultMaterialCandidates, TheInstallationsDataFolderComesBeforeTheConfiguredOne) {
  const std::string exe = program_folder();
  const std::vector<std::string> want = {
      "material.mdf",
      exe + "/material.mdf",
      installed_material_file(exe),
      std::string(QZ1_DATA_DIR) + "/material.mdf",
      std::string(QZ1_SOURCE_DATA_DIR) + "/material.mdf",
  };
  EXPECT_EQ(default_material_candidates(), want);
  EXPECT_FALSE(want[2].empty());
}

}  // namespace
}  // namespace qz1
