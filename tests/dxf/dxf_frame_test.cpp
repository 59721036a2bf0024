// The frame of a drawing file (its EOF and the ENDSEC of every section), the
// segment limit counted after merging, and layer names written as escapes
// or in the drawing's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/dxf_groups.h"
#include "dxf/dxf_read.h"
#include "dxf_writer.h"
#include "text/convert.h"
#include "text/sjis.h"
#include "text/text_file.h"

#ifndef QZ1_EXAMPLES_DIR
#error "QZ1_EXAMPLES_DIR must name the examples folder"
#endif

namespace qz1 {
namespace {

using test::Seg;

// The outcome of one reading: the result code, the messages in the order they came, and the state
// and info it filled. Each reading gets a fresh one, so no case can lean on what another left
// behind.
struct Reading {
  int result = 0;
  std::vector<std::string> messages;
  ModelState st;
  DxfReadInfo info;
};

Reading read(const std::string& text) {
  Reading r;
  // Has to be set before read_dxf runs, because the messages arrive through this callback while it
  // reads.
  r.st.cb.message = [&r](const std::string& m) { r.messages.push_back(m); };
  r.result = read_dxf(r.st, text, DxfReadOptions{}, &r.info);
  return r;
}

// Two LINEs that share the origin, one along x and one along y. They cannot merge, so a complete
// reading gives a line_count of 2.
const std::string kLine = test::line_entities({{0, 0, 100, 0}, {0, 0, 0, 50}});
const std::string kEntities = "  0\nSECTION\n  2\nENTITIES\n" + kLine;

// ---- the end of the file ----

struct FrameCase {
  // Becomes part of the test's name, so it must be unique in its suite and keep to ASCII letters,
  // digits and underscores.
  const char* name;
  std::string text;
  const char* message;  // empty: the drawing reads
};

class DxfFrame : public ::testing::TestWithParam<FrameCase> {};

// An empty message in the case means success. Otherwise the one message expected is
// kDxfInvalidMessage with the case's text after it. In eof_cut, 40 lines plus 0, ENDSEC, 0 and the
// cut EO give the 44 that its text names.
TEST_P(DxfFrame, ReadsAWholeFileAndRefusesOneCutShortNamingTheLine) {
  const FrameCase& c = GetParam();
  const Reading r = read(c.text);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(r.result, 0) << (r.messages.empty() ? "" : r.messages.front());
    EXPECT_EQ(r.st.line_count, 2);
  } else {
    EXPECT_EQ(r.result, kDxfFailed);
    // Comparing the whole list also catches a second message.
    EXPECT_EQ(r.messages, std::vector<std::string>({std::string(kDxfInvalidMessage) + c.message}));
  }
}

// kLine takes 2 × 18 lines: the section begins at SECTION on line 2, its
// entities end on line 40.
const FrameCase kFrameCases[] = {
    {"whole", kEntities + "  0\nENDSEC\n  0\nEOF\n", ""},
    {"without_a_last_line_end", kEntities + "  0\nENDSEC\n  0\nEOF", ""},
    {"with_cr_lf", to_crlf(kEntities + "  0\nENDSEC\n  0\nEOF\n"), ""},
    {"with_bytes_after_eof", kEntities + "  0\nENDSEC\n  0\nEOF\n\x1a junk 12\n", ""},
    {"groups_run_together",
     "0\nSECTION\n2\nENTITIES\n0 LINE 8 W 10 0 20 0 11 100 21 0 0 LINE 8 W 10 0 20 0 11 0 21 50\n"
     "0\nENDSEC\n0\nEOF\n",
     ""},
    {"no_eof", kEntities + "  0\nENDSEC\n",
     "ファイルが 42 "
     "行目で終わっていて、最後の「0」「EOF」がありません。ファイルが途中で切れていないか確かめてください。"},
    {"eof_cut", kEntities + "  0\nENDSEC\n  0\nEO",
     "ファイルが 44 "
     "行目で終わっていて、最後の「0」「EOF」がありません。ファイルが途中で切れていないか確かめてください。"},
    {"no_endsec_before_eof", kEntities + "  0\nEOF\n",
     "2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、42 "
     "行目でファイルの終わり（EOF）になっています。"},
    {"no_endsec_before_the_next_section", kEntities + "  0\nSECTION\n  2\nOBJECTS\n  0\nENDSEC\n  0\nEOF\n",
     "2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、42 行目で次のセクションが始まっています。"},
    {"no_endsec_at_the_end", kEntities,
     "2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、40 行目でファイルが終わっています。"},
    // The last coordinate of a file cut short still makes a whole LINE.
    {"number_cut_at_the_end", kEntities + "  0\nLINE\n  8\n0\n 10\n0\n 20\n50\n 11\n100\n 21\n5",
     "2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、52 行目でファイルが終わっています。"},
};

INSTANTIATE_TEST_SUITE_P(Files, DxfFrame, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

// Every prefix of a drawing up to its EOF is refused with one message; from
// the end of "EOF" on, every prefix reads as the whole file does.
void expect_every_prefix_refused(const std::string& full) {
  // The newline in the pattern keeps a value that merely ends in EOF from matching, and rfind
  // takes the last match.
  const size_t eof = full.rfind("\nEOF");
  ASSERT_NE(eof, std::string::npos);
  // Steps over the newline and the three letters. A prefix of exactly this length ends with EOF
  // and no line end, and must already read.
  const size_t whole = eof + 4;
  const Reading all = read(full);
  ASSERT_EQ(all.result, 0) << (all.messages.empty() ? "" : all.messages.front());
  // Runs from the empty text to the full length. Each step copies and reads its prefix afresh, so
  // the time grows with the square of the file size: large drawings make this slow.
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE("first " + std::to_string(n) + " of " + std::to_string(full.size()) + " bytes");
    const Reading r = read(full.substr(0, n));
    if (n < whole) {
      // ASSERT leaves the helper at the first bad prefix, where EXPECT could report thousands of
      // them.
      ASSERT_EQ(r.result, kDxfFailed);
      ASSERT_EQ(r.messages.size(), 1u);
      // With a start of 0, rfind can match only at the beginning. What follows the prefix depends
      // on where the cut fell, so it is not compared.
      ASSERT_EQ(r.messages[0].rfind(kDxfInvalidMessage, 0), 0u) << r.messages[0];
    } else {
      ASSERT_EQ(r.result, 0);
      ASSERT_EQ(r.st.line_count, all.st.line_count);
      ASSERT_EQ(r.messages, all.messages);
    }
  }
}

TEST(DxfFrameCut, EveryPrefixOfASmallDrawingIsRefused) {
  // A cut inside a number such as 1.2275 can leave 1.22, which is still a number. The refusal then
  // has to come from the missing frame, not from the value.
  expect_every_prefix_refused(test::dxf_of({{0, 0, 100, 0}, {0, 0, 0, 1.2275}, {100, 0, 100, 1.2275}}));
}

TEST(DxfFrameCut, EveryPrefixOfTheLayeredExamplesIsRefused) {
  for (const char* name : {"plain_wall_layers.dxf", "t_junction_layers.dxf", "corner_layers.dxf"}) {
    SCOPED_TRACE(name);
    // Read as bytes, so that the cuts also fall between CR and LF or inside a multi-byte character
    // if the file has any.
    expect_every_prefix_refused(read_file_bytes(std::string(QZ1_EXAMPLES_DIR) + "/" + name));
  }
}

// ---- the segment limit after merging ----

// A grid of cols × rows adjacent rectangles, each drawn as its four LINEs.
std::vector<Seg> rectangles(int cols, int rows) {
  // An edge shared by two rectangles is drawn twice, in opposite directions. Going up each column
  // in turn lets each new piece touch what its line has gathered so far, which matters because the
  // merging is a single pass.
  std::vector<Seg> s;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      const double x0 = 10.0 * c, y0 = 10.0 * r, x1 = x0 + 10, y1 = y0 + 10;
      s.push_back({x0, y0, x1, y0});
      s.push_back({x1, y0, x1, y1});
      s.push_back({x1, y1, x0, y1});
      s.push_back({x0, y1, x0, y0});
    }
  return s;
}

struct LimitCase {
  const char* name;
  std::vector<Seg> segs;
  int lines;  // after merging; -1: refused
};

class DxfLineLimit : public ::testing::TestWithParam<LimitCase> {};

// The limit applies to what merging leaves, while info.segments still counts the pieces as drawn:
// the grid of 12 by 11 rectangles gives a line_count of 25 and 528 segments.
TEST_P(DxfLineLimit, CountsTheSegmentsLeftAfterMerging) {
  const LimitCase& c = GetParam();
  const Reading r = read(test::dxf_of(c.segs));
  if (c.lines < 0) {
    EXPECT_EQ(r.result, kDxfFailed);
    EXPECT_EQ(r.messages, std::vector<std::string>({kDxfTooManyLinesMessage}));
  } else {
    ASSERT_EQ(r.result, 0) << (r.messages.empty() ? "" : r.messages.front());
    EXPECT_EQ(r.st.line_count, c.lines);
    EXPECT_EQ(r.info.segments.size(), c.segs.size());
  }
}

std::vector<LimitCase> limit_cases() {
  std::vector<LimitCase> c;
  // 600 pieces are over the limit of 500 until they merge into one.
  c.push_back({"six_hundred_copies_of_one_line", std::vector<Seg>(600, Seg{0, 0, 100, 0}), 1});
  // 528 LINEs; 13 vertical and 12 horizontal lines once merged.
  c.push_back({"grid_of_12_by_11_rectangles", rectangles(12, 11), 25});
  // 501 pieces of 501 lines that touch nothing.
  std::vector<Seg> apart;
  // Places 250 pieces in a row, each 10 long, with the rows 20 apart. Pieces 0, 250 and 500 share
  // x = 0 but cover y 0 to 10, 20 to 30 and 40 to 50, so the gaps keep them from joining. With 250
  // x values the coordinate limit stays out of play.
  for (int i = 0; i < 501; ++i)
    apart.push_back(
        {static_cast<double>(i % 250), 20.0 * (i / 250), static_cast<double>(i % 250), 20.0 * (i / 250) + 10});
  c.push_back({"501_lines_left_after_merging", apart, -1});
  // Far more pieces than any drawing needs: refused before the merging.
  c.push_back({"ten_thousand_and_one_copies", std::vector<Seg>(10001, Seg{0, 0, 100, 0}), -1});
  return c;
}

INSTANTIATE_TEST_SUITE_P(Files, DxfLineLimit, ::testing::ValuesIn(limit_cases()),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// ---- layer names: escapes and code pages ----

struct NameCase {
  const char* name;
  std::string raw;
  // True when the raw bytes are to be read as Shift-JIS. Escapes are decoded either way.
  bool sjis;
  std::string decoded;
};

class DxfLayerName : public ::testing::TestWithParam<NameCase> {};

// Calls decode_name directly, without a drawing around it. An escape that is malformed, or that
// names a surrogate or NUL, has to come back byte for byte, as do bytes that are not Shift-JIS.
TEST_P(DxfLayerName, IsDecodedToUtf8) {
  const NameCase& c = GetParam();
  EXPECT_EQ(dxf::decode_name(c.raw, c.sjis), c.decoded);
}

const NameCase kNameCases[] = {
    {"escape", "\\U+58C1", false, "壁"},
    {"escapes_among_ascii", "A\\U+5916\\U+58C1_150", false, "A外壁_150"},
    {"lower_case_escape", "\\u+58c1", false, "壁"},
    {"two_byte_character", "\\U+00E9t\\U+00E9", false, "été"},
    {"ascii_escape", "\\U+0041", false, "A"},
    {"not_four_hex_digits", "\\U+58G1", false, "\\U+58G1"},
    {"cut_short", "A\\U+58C", false, "A\\U+58C"},
    {"surrogate_stays", "\\U+D800", false, "\\U+D800"},
    {"nul_stays", "\\U+0000", false, "\\U+0000"},
    {"utf8_stays", "外壁", false, "外壁"},
    {"shift_jis", utf8_to_sjis("外壁"), true, "外壁"},
    {"shift_jis_with_escape", utf8_to_sjis("外") + "\\U+58C1", true, "外壁"},
    // The second byte of ソ is a backslash: no escape begins there.
    {"shift_jis_backslash_byte", utf8_to_sjis("ソ") + "U+0041", true, "ソU+0041"},
    {"not_shift_jis_stays", "\xFF\xFE", true, "\xFF\xFE"},
};

INSTANTIATE_TEST_SUITE_P(Names, DxfLayerName, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// An empty argument leaves its variable out, so a case can test a drawing that names no version or
// no code page. The HEADER section itself is written even when both are empty.
std::string header(const std::string& acadver, const std::string& codepage) {
  std::string h = test::group(0, "SECTION") + test::group(2, "HEADER");
  if (!acadver.empty()) h += test::group(9, "$ACADVER") + test::group(1, acadver);
  if (!codepage.empty()) h += test::group(9, "$DWGCODEPAGE") + test::group(3, codepage);
  return h + test::group(0, "ENDSEC");
}

struct CodePageCase {
  const char* name;
  std::string acadver, codepage;
  std::string layer;     // as written
  std::string expected;  // the whole name read
};

class DxfCodePage : public ::testing::TestWithParam<CodePageCase> {};

// The version can overrule the code page: the AC1021 case names ANSI_932, yet its layer is read as
// UTF-8. Both a LINE and an LWPOLYLINE carry the name, to check each kind of entity.
TEST_P(DxfCodePage, DecidesHowLayerNamesAreRead) {
  const CodePageCase& c = GetParam();
  const std::string text =
      test::drawing_file(test::line_entities({{0, 0, 100, 0, c.layer}}) +
                             test::lwpolyline_entity(test::Poly{{{0, 0}, {0, 50}}, false, c.layer}),
                         header(c.acadver, c.codepage));
  const Reading r = read(text);
  ASSERT_EQ(r.result, 0) << (r.messages.empty() ? "" : r.messages.front());
  // Both names are equal and still give two entries, so the list is not reduced to distinct names.
  ASSERT_EQ(r.info.layers.size(), 2u);
  EXPECT_EQ(r.info.layers[0], c.expected) << "LINE";
  EXPECT_EQ(r.info.layers[1], c.expected) << "LWPOLYLINE";
  // A segment keeps the first 20 bytes.
  EXPECT_EQ(std::string(r.st.line_table[0].layer), c.expected.substr(0, 20));
}

// 17 bytes in Shift-JIS but 25 in UTF-8, so once decoded the name no longer fits the 20 bytes of a
// segment.
const std::string kSjisWall = utf8_to_sjis("外壁_コンクリート");

const CodePageCase kCodePageCases[] = {
    {"escapes_of_an_r2000_drawing", "AC1015", "ANSI_1252", "\\U+5916\\U+58C1", "外壁"},
    {"shift_jis_of_an_r2000_drawing", "AC1015", "ANSI_932", kSjisWall, "外壁_コンクリート"},
    {"code_page_in_lower_case", "AC1015", "ansi_932", kSjisWall, "外壁_コンクリート"},
    {"shift_jis_of_an_r12_drawing", "AC1009", "ANSI_932", kSjisWall, "外壁_コンクリート"},
    {"code_page_without_version", "", "ANSI_932", kSjisWall, "外壁_コンクリート"},
    {"utf8_of_a_2007_drawing", "AC1021", "ANSI_932", "外壁_コンクリート", "外壁_コンクリート"},
    // Without a code page the bytes stay as written, as they always have.
    {"no_code_page", "AC1015", "", kSjisWall, kSjisWall},
    {"another_code_page", "AC1015", "ANSI_1252", "W\xE4nde", "W\xE4nde"},
};

INSTANTIATE_TEST_SUITE_P(Files, DxfCodePage, ::testing::ValuesIn(kCodePageCases),
                         [](const ::testing::TestParamInfo<CodePageCase>& i) { return std::string(i.param.name); });

// The two names agree in their first 26 bytes and differ after that. Cut to 20 bytes they are the
// same, so only info.layers can tell them apart.
TEST(DxfLayerNames, WholeNamesAreKeptBeyondTheTwentyBytesOfASegment) {
  const std::string a = "外壁_コンクリート_厚150", b = "外壁_コンクリート_鉄骨柱";
  const Reading r = read(test::dxf_of({{0, 0, 100, 0, a}, {0, 0, 0, 50, b}}));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.info.layers, std::vector<std::string>({a, b}));
  EXPECT_EQ(std::string(r.st.line_table[0].layer), std::string(r.st.line_table[1].layer))
      << "the first 20 bytes are the same";
}

}  // namespace
}  // namespace qz1
