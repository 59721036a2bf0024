// ヘルプ > ドキュメント: only a regular Markdown README inside the documentation
// folder is handed to the desktop's opener; a planted link (to a launcher, or
// out of the folder) is not, and without documentation a message says where
// it was looked for.
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ui/main_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string real_path(const fs::path& p) {
  return QFileInfo(QString::fromStdString(p.string())).canonicalFilePath().toStdString();
}

struct LookupCase {
  const char* name;
  // Builds the folders under `root` and returns the folders to search.
  std::function<std::vector<std::string>(const fs::path& root)> setup;
  const char* expected;  // relative to root, "" when nothing may be opened
};

const LookupCase kLookupCases[] = {
    {"RegularReadme",
     [](const fs::path& r) {
       write(r / "doc/README.md", "# QZ1\n");
       return std::vector<std::string>{(r / "doc").string()};
     },
     "doc/README.md"},
    {"LinkToALauncherInTheFolder",
     [](const fs::path& r) {
       write(r / "doc/run.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
       fs::create_symlink("run.desktop", r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     ""},
    {"LinkToALauncherElsewhere",
     [](const fs::path& r) {
       write(r / "elsewhere/run.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
       fs::create_directories(r / "doc");
       fs::create_symlink(r / "elsewhere/run.desktop", r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     ""},
    {"LinkToMarkdownOutOfTheFolder",
     [](const fs::path& r) {
       write(r / "elsewhere/README.md", "# not ours\n");
       fs::create_directories(r / "doc");
       fs::create_symlink("../elsewhere/README.md", r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     ""},
    {"LinkToMarkdownInsideTheFolder",
     [](const fs::path& r) {
       write(r / "doc/docs/start.md", "# start\n");
       fs::create_symlink("docs/start.md", r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     "doc/docs/start.md"},
    {"DanglingLink",
     [](const fs::path& r) {
       fs::create_directories(r / "doc");
       fs::create_symlink("gone.md", r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     ""},
    {"ReadmeIsAFolder",
     [](const fs::path& r) {
       fs::create_directories(r / "doc/README.md");
       return std::vector<std::string>{(r / "doc").string()};
     },
     ""},
    {"FolderReachedThroughALink",
     [](const fs::path& r) {
       write(r / "real/doc/README.md", "# QZ1\n");
       fs::create_symlink(r / "real", r / "prefix");
       return std::vector<std::string>{(r / "prefix/doc").string()};
     },
     "real/doc/README.md"},
    {"RefusedFolderFallsBackToTheNext",
     [](const fs::path& r) {
       write(r / "a/run.desktop", "[Desktop Entry]\n");
       fs::create_symlink("run.desktop", r / "a/README.md");
       write(r / "b/README.md", "# QZ1\n");
       return std::vector<std::string>{(r / "a").string(), (r / "b").string()};
     },
     "b/README.md"},
    {"NoFolder", [](const fs::path& r) { return std::vector<std::string>{(r / "missing").string()}; }, ""},
};

class DocumentationLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DocumentationLookup, OnlyARegularMarkdownFileInsideTheFolder) {
  qz1::test::TempDir dir;
  const fs::path root = dir.path();
  const std::vector<std::string> folders = GetParam().setup(root);
  const std::string expected = *GetParam().expected ? real_path(root / GetParam().expected) : "";
  EXPECT_EQ(documentation_file(folders), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, DocumentationLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& row) { return std::string(row.param.name); });

class HelpDocumentation : public UiTest {
 protected:
  void TearDown() override {
    set_document_opener(nullptr);
    UiTest::TearDown();
  }
};

// The test program has no installed documentation beside it: nothing is
// opened, and the message names the folder where it belongs.
TEST_F(HelpDocumentation, WithoutInstalledDocumentationTheMessageSaysWhere) {
  std::vector<std::string> opened;
  set_document_opener([&opened](const std::string& f) {
    opened.push_back(f);
    return true;
  });
  const std::string installed = installed_documentation_folder();
  ASSERT_FALSE(installed.empty());
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(installed + "/README.md")))
      << "a README.md beside the test program";
  trigger(main_window().docs1);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(installed + "/README.md"), std::string::npos) << messages()[0];
}

// The installed folder is the first place looked in, a developer build's
// source tree only after it.
TEST(DocumentationFolders, InstalledFolderComesFirst) {
  const std::vector<std::string> folders = documentation_folders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front(), installed_documentation_folder());
  EXPECT_EQ(QFileInfo(QString::fromStdString(folders.front())).fileName(), "qz1");
}

}  // namespace
}  // namespace qz1::ui::test

namespace qz1::ui::test {
namespace {

struct MaterialNoteCase {
  const char* name;
  bool first_exists;   // dir/first.mdf (as the working folder's file)
  bool second_exists;  // dir/second.mdf (as the installed one)
  const char* read;    // the file About names, "" for none
};

class MaterialFileNote : public UiTest, public ::testing::WithParamInterface<MaterialNoteCase> {
 protected:
  MaterialFileNote() { create_windows_in_setup_ = false; }
};

// Which default material file was read: the first candidate that exists, as
// the material window read it, named in About (and in the start-up line).
TEST_P(MaterialFileNote, AboutNamesTheFileRead) {
  const MaterialNoteCase& c = GetParam();
  if (c.first_exists) write_test_material_file(dir.file("first.mdf"));
  if (c.second_exists) write_test_material_file(dir.file("second.mdf"));
  ctx->material_candidates = {dir.file("first.mdf"), dir.file("second.mdf")};
  create_windows();
  dialogs.clear_messages();
  const std::string expected =
      *c.read ? QFileInfo(QString::fromStdString(dir.file(c.read))).absoluteFilePath().toStdString() : "";
  EXPECT_EQ(ctx->default_material_file, expected);
  trigger(main_window().about1);
  ASSERT_EQ(messages().size(), 1u);
  if (expected.empty())
    EXPECT_NE(messages()[0].find("読み込まれていません"), std::string::npos) << messages()[0];
  else
    EXPECT_NE(messages()[0].find("既定の物性値ファイル：" + expected), std::string::npos) << messages()[0];
}

INSTANTIATE_TEST_SUITE_P(Candidates, MaterialFileNote,
                         ::testing::Values(MaterialNoteCase{"FirstWins", true, true, "first.mdf"},
                                           MaterialNoteCase{"SecondWhenFirstMissing", false, true, "second.mdf"},
                                           MaterialNoteCase{"NoneRead", false, false, ""}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::ui::test
