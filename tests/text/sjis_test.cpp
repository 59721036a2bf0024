#include "text/sjis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

// Texts that the program writes into its files or shows, among them the
// labels of the model file, the material heading and texts with the special
// characters of code page 932 (㎡, ～, full-width parentheses and digits).
const std::vector<std::string> kUiTexts = {
    "熱橋ピッチ　　＝",
    "代表断面　　　＝",
    "モデルのタイプ＝",
    "----------<物性値>----------",
    "物性値データmaterial.mdfの読み込みに失敗しました。物性値ファイルを指定してください。",
    "定義されていない記号があります。使用できる記号は1～9,A～Zです。",
    "境界条件に不正な記号があります。VWXYZのみ指定できます。",
    "材料の記号に０～９，Ａ～Ｚ（大文字）以外の文字が含まれています",
    "熱伝導率W/(㎡K)",
    "熱抵抗㎡K/W",
    "記号・色       　　   　  材料名",
    "ＭＳ Ｐゴシック",
    "押出法ポリスチレンフォーム3種",
    "メモリ確保失敗",
};

TEST(ShiftJis, UiTextsRoundTrip) {
  for (const std::string& t : kUiTexts) {
    std::string sjis = utf8_to_sjis(t);
    EXPECT_EQ(sjis_to_utf8(sjis), t);
    // No byte of a double-byte character can be taken for a blank or a line
    // end, so the labels stay one token for a reader of blank-separated words.
    for (size_t i = 0; i < sjis.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(sjis[i]);
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        ASSERT_LT(i + 1, sjis.size()) << t;
        EXPECT_GE(static_cast<unsigned char>(sjis[i + 1]), 0x40) << t;
        ++i;
      }
    }
  }
}

TEST(ShiftJis, KnownByteForms) {
  // Ideographic blank 81 40, full-width equals sign 81 81, square metre 87 75.
  EXPECT_EQ(utf8_to_sjis("　＝"), "\x81\x40\x81\x81");
  EXPECT_EQ(utf8_to_sjis("㎡"), "\x87\x75");
  EXPECT_EQ(utf8_to_sjis("材料"), "\x8d\xde\x97\xbf");
  EXPECT_EQ(utf8_to_sjis("a~\\b"), "a~\\b");
  // The file's half-width characters pass unchanged.
  EXPECT_EQ(sjis_to_utf8("nx= 10"), "nx= 10");
}

TEST(ShiftJis, UnrepresentableAndInvalidTextsThrow) {
  EXPECT_THROW(utf8_to_sjis("한국어"), EncodingError);
  EXPECT_THROW(utf8_to_sjis("\xF0\x9F\x98\x80"), EncodingError);  // an emoji
  EXPECT_THROW(utf8_to_sjis("\xC3"), EncodingError);              // cut UTF-8 sequence
  EXPECT_THROW(sjis_to_utf8("\x81"), EncodingError);              // lead byte without trail byte
  EXPECT_THROW(sjis_to_utf8("\xFF"), EncodingError);
}

TEST(LineEnds, ConvertBothWays) {
  EXPECT_EQ(to_crlf("a\nb\n\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(from_crlf("a\r\nb\r\n\r\n"), "a\nb\n\n");
  // A lone CR is kept, as text-mode reading keeps it.
  EXPECT_EQ(from_crlf("a\rb\r"), "a\rb\r");
  std::string sjis = utf8_to_sjis("熱橋\n");
  EXPECT_EQ(from_crlf(to_crlf(sjis)), sjis);
}

// ---- file reading and atomic writing ------------------------------------

TEST(ReadFileBytes, ReadsExactBytesAndRefusesMissingFilesAndDirectories) {
  test::TempDir dir;
  std::string bytes("a\r\n\0b\x81\x40", 7);
  test::write_bytes(dir.file("f"), bytes);
  EXPECT_EQ(read_file_bytes(dir.file("f")), bytes);
  EXPECT_THROW(read_file_bytes(dir.file("missing")), FileError);
  EXPECT_THROW(read_file_bytes(dir.path()), FileError);
}

// What is no regular file is refused before it is opened: /dev/zero would
// never end and a FIFO would block at opening until someone writes to it.
TEST(ReadFileBytes, RefusesDevicesAndFifosWithAMessageNamingThem) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo}) {
    try {
      read_file_bytes(path);
      ADD_FAILURE() << path << " was read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("通常のファイルではない"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

TEST(ReadFileBytes, RefusesAFileAboveTheLimit) {
  test::TempDir dir;
  const std::string bytes(100000, 'x');  // more than one piece of the reader
  test::write_bytes(dir.file("big"), bytes);
  EXPECT_EQ(read_file_bytes(dir.file("big"), bytes.size()), bytes);
  try {
    read_file_bytes(dir.file("big"), bytes.size() - 1);
    ADD_FAILURE() << "a file above the limit was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("大きすぎる"), std::string::npos) << e.what();
  }
}

TEST(WriteFileAtomic, WritesAndReplaces) {
  test::TempDir dir;
  std::string p = dir.file("out.txt");
  write_file_atomic(p, "first");
  EXPECT_EQ(test::read_bytes(p), "first");
  write_file_atomic(p, std::string("sec\0ond", 7));
  EXPECT_EQ(test::read_bytes(p), std::string("sec\0ond", 7));
  // Nothing but the target is left in the folder.
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1);
}

TEST(WriteFileAtomic, PathThatIsADirectoryFailsAndLeavesIt) {
  test::TempDir dir;
  std::string target = dir.file("sub");
  std::filesystem::create_directory(target);
  test::write_bytes(target + "/keep", "kept");
  EXPECT_THROW(write_file_atomic(target, "x"), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(test::read_bytes(target + "/keep"), "kept");
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1) << "no temporary file is left behind";
}

TEST(WriteFileAtomic, MissingFolderFails) {
  test::TempDir dir;
  EXPECT_THROW(write_file_atomic(dir.file("no/such/folder/out.txt"), "x"), FileError);
}

TEST(WriteFileAtomic, FolderWithoutWritePermissionLeavesTheOldFile) {
  test::TempDir dir;
  std::string p = dir.file("model.qz1");
  test::write_bytes(p, "old content");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(dir.path().c_str(), W_OK) == 0) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user may write into any folder (superuser)";
  }
  EXPECT_THROW(write_file_atomic(p, "new content"), FileError);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(test::read_bytes(p), "old content");
}

}  // namespace
}  // namespace qz1
