/*
 * Checks creation, release and text dumps of one- and two-dimensional arrays and section records,
 * and the CR LF translation of the debug log. Most dump tests pass a lambda to a helper that hands
 * it a temporary stream and returns the text written, so expected output is compared byte for
 * byte, spaces included. Arrays are indexed column first, while a dump prints one line per row, so
 * the expected text is transposed against the assignments. The text-mode tests write real files in
 * a temporary folder and close them before reading them back.
 */
#include "model/matrix_qz1.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace qz1 {
namespace {

// The text a dump writes into a temporary file.
template <class Fn>
std::string dumped(Fn fn) {
  // tmpfile opens in binary update mode, so line feeds come back untranslated. The check below is
  // non-fatal because a fatal gtest assertion cannot be used in a function that returns a value.
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  fn(f);
  std::fflush(f);
  // A stream must be flushed or repositioned between writing and reading; rewinding also makes the
  // read start at the first byte.
  std::rewind(f);
  std::string s;
  char buf[256];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// T{} is zero for each element type used here, so one template serves int8_t, int32_t and float.
template <class T>
bool all_zero_2d(const Array2D<T>& a, int cols, int rows) {
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j)
      if (a[i][j] != T{}) return false;
  return true;
}

TEST(ArrayHelpers, TwoDimensionalCreationIsZeroFilledAndIndexedColumnRow) {
  Array2D<int8_t> c;
  Array2D<int32_t> n;
  Array2D<float> f;
  // Fill first, so that a re-creation has to clear again.
  alloc_char_2D(4, 3, c, "cmodel");
  c.fill(7);
  alloc_char_2D(4, 3, c, "cmodel");
  alloc_int_2D(4, 3, n, "ml");
  alloc_float_2D(4, 3, f, "tem2");
  EXPECT_EQ(c.cols(), 4);
  EXPECT_EQ(c.rows(), 3);
  EXPECT_TRUE(all_zero_2d(c, 4, 3));
  EXPECT_TRUE(all_zero_2d(n, 4, 3));
  EXPECT_TRUE(all_zero_2d(f, 4, 3));
  // [column][row]: distinct cells for every pair.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) n[i][j] = i * 10 + j;
  // Column 3, row 2 holds 3 * 10 + 2 = 32. Cell [0][2] is written before column 1, so with a
  // stride of 2 instead of 3 it would share storage with [1][0] and read 10, not 2.
  EXPECT_EQ(n[3][2], 32);
  EXPECT_EQ(n[0][2], 2);
  EXPECT_EQ(n[2][0], 20);
  de_alloc_char_2D(c, 4, "cmodel");
  de_alloc_int_2D(n, 4, "ml");
  de_alloc_float_2D(f, 4, "tem2");
  EXPECT_EQ(c.cols(), 0);
  EXPECT_EQ(n.rows(), 0);
  EXPECT_EQ(f.data(), nullptr);
}

TEST(ArrayHelpers, OneDimensionalCreationIsZeroFilled) {
  Array1D<int32_t> n;
  Array1D<float> f;
  alloc_int_1D(5, n, "nxl");
  n[4] = 9;
  alloc_int_1D(5, n, "nxl");
  alloc_float_1D(6, f, "xl");
  // The size checks are fatal because the loops below index up to these sizes.
  ASSERT_EQ(n.size(), 5);
  ASSERT_EQ(f.size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(n[i], 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], 0.0f);
  de_alloc_int_1D(n, "nxl");
  de_alloc_float_1D(f, "xl");
  EXPECT_TRUE(n.empty());
  EXPECT_TRUE(f.empty());
}

TEST(ArrayHelpers, NewSectionRecordsHaveNumberMinusOne) {
  Array1D<w_section> s;
  alloc_w_section_1D(4, s, "sc_x");
  ASSERT_EQ(s.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].type, 0);
    EXPECT_EQ(s[i].start, 0);
    EXPECT_EQ(s[i].end, 0);
    EXPECT_EQ(s[i].part, 0);
    EXPECT_EQ(s[i].number, -1);
  }
  de_alloc_w_section_1D(s, "sc_x");
  EXPECT_TRUE(s.empty());
}

TEST(ArrayHelpers, EmptyExtentsGiveEmptyArrays) {
  Array1D<float> f;
  Array2D<float> g;
  alloc_float_1D(0, f, "e");
  alloc_float_2D(0, 5, g, "e2");
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(g.cols(), 0);
}

// googletest runs suites whose name ends in DeathTest before the others. EXPECT_EXIT runs the
// statement in a child process and matches the text against its stderr.
TEST(ArrayHelpersDeathTest, OutOfMemoryStopsWithExitCodeMinusOne) {
  Array2D<float> huge;
  // An exit status keeps only its low eight bits, so -1 arrives as 255. The request is about
  // 1.8e19 bytes, just under 2^64, and the element count alone is far beyond the range of int.
  EXPECT_EXIT(alloc_float_2D(INT_MAX, INT_MAX, huge, "huge"), ::testing::ExitedWithCode(255), "メモリ確保失敗");
  Array2D<int32_t> huge_int;
  EXPECT_EXIT(alloc_int_2D(INT_MAX, INT_MAX, huge_int, "huge"), ::testing::ExitedWithCode(255), "メモリ確保失敗");
}

// ---- dumps ---------------------------------------------------------------

TEST(Dumps, CharTwoDimensionalWritesOneLinePerRow) {
  Array2D<int8_t> a;
  alloc_char_2D(3, 2, a, "model");
  a[0][0] = 31;
  a[1][0] = 1;
  a[2][0] = 33;
  a[0][1] = 35;
  // A negative value shows that int8_t cells are printed as signed numbers, not as characters.
  a[1][1] = -2;
  a[2][1] = 0;
  EXPECT_EQ(dumped([&](std::FILE* f) { dump_char_2D(3, 2, "model", a, f); }),
            "model \n"
            "    0   31    1   33\n"
            "    1   35   -2    0\n"
            "\n");
}

TEST(Dumps, IntAndFloatTwoDimensional) {
  Array2D<int32_t> n;
  Array2D<float> f;
  alloc_int_2D(2, 2, n, "ml");
  alloc_float_2D(2, 1, f, "ft");
  n[0][0] = -1;
  // Five digits fill the whole field of width five, so the number follows -1 without a space: "
  // -1" and "12345" give "   -112345". Cell [1][1] is never set and prints the 0 from creation.
  n[1][0] = 12345;
  n[0][1] = 7;
  f[0][0] = 1.5f;
  f[1][0] = -0.25f;
  EXPECT_EQ(dumped([&](std::FILE* o) { dump_int_2D(2, 2, "ml", n, o); }), "ml \n    0   -112345\n    1    7    0\n\n");
  EXPECT_EQ(dumped([&](std::FILE* o) { dump_float_2D(2, 1, "ft", f, o); }), "ft \n    0  1.500000 -0.250000\n\n");
}

TEST(Dumps, OneDimensionalAndSections) {
  int32_t iv[3] = {4, -5, 60};
  float fv[2] = {0.05f, 12.125f};
  EXPECT_EQ(dumped([&](std::FILE* o) { dump_int_1D(3, "nzu", iv, o); }),
            "nzu \n    0    4\n    1   -5\n    2   60\n\n");
  EXPECT_EQ(dumped([&](std::FILE* o) { dump_float_1D(2, "tl_s", fv, o); }),
            "tl_s \n    0  0.050000\n    1 12.125000\n\n");
  w_section s[2];
  // The dump prints the line index and then the fields in the order of this initializer, u last
  // with five decimals in a width of ten.
  s[0] = w_section{3, 1, 4, 0, 1, 0.82869f};
  s[1] = w_section{};
  s[1].u = -1.0f;
  EXPECT_EQ(dumped([&](std::FILE* o) { dump_w_section_1D(2, "sc_x", s, o); }),
            "sc_x \n"
            "    0    3    1    4    0    1   0.82869\n"
            "    1    0    0    0    0   -1  -1.00000\n"
            "\n");
}

TEST(Dumps, SwitchedOffBuildOpensNoDebugFile) {
  if (debug_on) GTEST_SKIP() << "built with the debug dumps switched on";
  test::TempDir dir;
  EXPECT_TRUE(open_debug_file(dir.file("debug.out").c_str()));
  EXPECT_EQ(debug_file, nullptr);
  Array1D<float> f;
  alloc_float_1D(3, f, "xl");  // logs nothing, still creates
  EXPECT_EQ(f.size(), 3);
  // Checked after the allocation, so a file created only at the first log entry would be noticed
  // too.
  EXPECT_FALSE(std::filesystem::exists(dir.file("debug.out")));
  int32_t iv[1] = {1};
  dump_int_1D(1, "x", iv);  // goes to the absent debug file: nothing happens
}

// ---- the text-mode file of the debug log ----

TEST(TextModeFile, EveryLineEndIsWrittenAsCrLf) {
  test::TempDir dir;
  const std::string path = dir.file("debug.out");
  std::FILE* f = open_text_file(path.c_str());
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "alloc_float_1D %s \n", "xl");
  Array2D<int8_t> a;
  alloc_char_2D(2, 1, a, "model");
  a[1][0] = 33;
  dump_char_2D(2, 1, "model", a, f);
  std::fputs("no line end", f);
  // Closing pushes the buffered text to the file, so it must come before the read below.
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(test::read_bytes(path),
            "alloc_float_1D xl \r\n"
            "model \r\n"
            "    0    0   33\r\n"
            "\r\n"
            "no line end");
}

TEST(TextModeFile, LongDumpsKeepEveryByteAndNoBareLineFeed) {
  // More than any stream buffer holds, so the text reaches the file in many
  // pieces, some of them ending just before or after a line end.
  test::TempDir dir;
  const std::string path = dir.file("big.out");
  std::FILE* f = open_text_file(path.c_str());
  ASSERT_NE(f, nullptr);
  // With LF only the dump is about 338,000 characters. Lines grow from 16 to 17 characters once
  // values reach 1000, at index 2000, so line ends fall at shifting positions in the buffer.
  std::vector<float> v(20000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) * 0.5f;
  dump_float_1D(static_cast<int>(v.size()), "tem", v.data(), f);
  ASSERT_EQ(std::fclose(f), 0);
  const std::string bytes = test::read_bytes(path);
  // The same dump with LF only, every LF then turned into CR LF.
  const std::string lf = dumped([&](std::FILE* o) { dump_float_1D(static_cast<int>(v.size()), "tem", v.data(), o); });
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(bytes.size(), crlf.size());
  // Compared as a boolean, so a mismatch does not print both long strings; the size check above
  // reports the lengths.
  EXPECT_TRUE(bytes == crlf);
}

TEST(TextModeFile, FolderThatDoesNotExistGivesNoFile) {
  test::TempDir dir;
  // The parent folder is not created on demand; the caller gets a null pointer and has to test for
  // it.
  EXPECT_EQ(open_text_file(dir.file("missing/debug.out").c_str()), nullptr);
}

}  // namespace
}  // namespace qz1
