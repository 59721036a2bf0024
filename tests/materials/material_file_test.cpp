/*
 * Exercises the material table's text format: 36 records, each a symbol, a name and a value in
 * Shift-JIS with one record per line. Most tests fill a ModelState with set_format_materials, turn
 * it into bytes through write_material_file or material_block_sjis, change those bytes where the
 * case asks for it, and read them into a second ModelState. Tests of refused input take a
 * TableSnapshot before the call and compare it afterwards, because a failed read must leave the
 * table as it was. The last part covers the symbol lookup, the search for the default file and the
 * shipped file itself.
 */
#include "materials/material_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "materials/material_table.h"
#include "model/errors.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

const std::string kGoldenDir = std::string(QZ1_TEST_DATA_DIR) + "/materials";

// The material table as the readers may change it.
struct TableSnapshot {
  // Two parallel forms of the table are copied: symbols, values, names and colours come from
  // st.input, the row_ fields from the text rows in st.mat_rows. A failed read that touched only
  // one of the two would still show up.
  std::array<char, kSymbolCount> symbols;
  std::array<float, kSymbolCount> values;
  std::array<std::string, kSymbolCount> names, row_symbols, row_names, row_values;
  std::array<uint32_t, kSymbolCount> colours;

  // Copies every element, so the snapshot stays as it is when the reader later changes the state.
  explicit TableSnapshot(const ModelState& st) {
    for (size_t i = 0; i < static_cast<size_t>(kSymbolCount); ++i) {
      symbols[i] = st.input.mat_symbol[i];
      values[i] = st.input.mat_table[i].value;
      names[i] = st.input.mat_table[i].name;
      colours[i] = st.input.mat_table[i].colour;
      row_symbols[i] = st.mat_rows[i].symbol;
      row_names[i] = st.mat_rows[i].name;
      row_values[i] = st.mat_rows[i].value;
    }
  }
  // Compares member by member with exact float equality, which is right here because an untouched
  // value must be identical. Two limits follow from float rules: -0.0 equals 0.0, and a NaN in the
  // table would make a snapshot differ from itself.
  bool operator==(const TableSnapshot&) const = default;
};

// A table whose rows exercise the record format: Japanese names, a name of
// exactly 29 bytes and one of 30, zero, negative and large values, and a name
// with an ideographic blank.
void set_format_materials(ModelState& st) {
  // Fills all rows first. Only ten rows are replaced below, and the other 26 must still have a
  // name and a value the writer accepts, or every test built on this table would stop at the
  // writer's checks.
  test::set_test_materials(st);
  st.mat_rows[0].name = "未使用";
  st.mat_rows[0].value = "0.0";
  st.mat_rows[1].name = "普通コンクリート";
  st.mat_rows[1].value = "1.6";
  // The digit makes the difference to the next row. Thirteen two-byte characters give 26 bytes,
  // the ASCII 3 adds 1 and the last character 2, so 29; the full-width digit in row 3 takes 2
  // bytes and gives 30.
  st.mat_rows[2].name = "押出法ポリスチレンフォーム3種";  // 29 bytes in Shift-JIS
  st.mat_rows[2].value = "0.028";
  st.mat_rows[3].name = "押出法ポリスチレンフォーム３種";  // 30 bytes
  st.mat_rows[3].value = "0.0285";
  st.mat_rows[4].name = "負の値";
  st.mat_rows[4].value = "-0.5";
  st.mat_rows[5].name = "アルミニウム";
  st.mat_rows[5].value = "1234.5";  // fills the 10 columns
  st.mat_rows[6].name = "負の大きな値";
  st.mat_rows[6].value = "-100";         // fills the 10 columns too
  // In Shift-JIS this blank is the two bytes 0x81 0x40, neither of which is an ASCII blank, so the
  // name stays one token when the line is split.
  st.mat_rows[7].name = "外壁　仕上げ";  // ideographic blank
  // Six decimals, one more than the file holds, so this row shows the rounding: it is written as
  // 0.12346.
  st.mat_rows[7].value = "0.123456";
  st.mat_rows[10].name = "material";
  st.mat_rows[10].value = "1.6";
  st.mat_rows[35].name = "断熱境界";
  st.mat_rows[35].value = "0";
}

// Field widths and name limits count Shift-JIS bytes, not UTF-8 ones: a kanji takes 2 bytes in the
// file but 3 in these source strings.
size_t sjis_size(const std::string& utf8) {
  return utf8_to_sjis(utf8).size();
}

// ---- writing --------------------------------------------------------------

TEST(MaterialFile, WritesTheGoldenFile) {
  ModelState st;
  set_format_materials(st);
  // These two checks guard the premise of the golden file. If someone edits the names, the test
  // stops here instead of silently no longer covering both sides of the 29-byte name field.
  ASSERT_EQ(sjis_size(st.mat_rows[2].name), 29u);
  ASSERT_EQ(sjis_size(st.mat_rows[3].name), 30u);
  test::TempDir dir;
  write_material_file(st, dir.file("out.mdf"));
  // Raw bytes are compared, so the line ends and the encoding count as well as the text.
  EXPECT_TRUE(test::matches_golden(test::read_bytes(dir.file("out.mdf")), kGoldenDir + "/format.mdf"));
}

// A line is the symbol, the name set to the right in 29 columns, and the value set to the right in
// 10 columns with five decimals. For A that is 21 + 8 = 29 columns of name, then three blanks and
// the seven characters of 1.60000.
TEST(MaterialFile, RecordLinesFollowTheFieldWidths) {
  // Symbol A, a name of 8 single-byte characters and 1.6: the letter, 21
  // blanks, the name, 3 blanks, 1.60000.
  EXPECT_EQ(material_record_line('A', "material", 1.6f), "A" + std::string(21, ' ') + "material   1.60000\n");
  EXPECT_EQ(material_record_line('0', "x", 0.0f), "0" + std::string(28, ' ') + "x   0.00000\n");
  EXPECT_EQ(material_record_line('4', "x", -0.5f), "4" + std::string(28, ' ') + "x  -0.50000\n");
  std::string name29(29, 'n');
  // A name of 29 bytes leaves no blank after the symbol, so the first character of a line has to
  // be taken as the symbol without looking for a separator.
  EXPECT_EQ(material_record_line('1', name29, 2.0f), "1" + name29 + "   2.00000\n");
  std::string name30(30, 'n');
  // A name longer than its field is not cut. It pushes the value one column to the right, and the
  // reader still finds it because it splits at blanks and not at fixed columns.
  EXPECT_EQ(material_record_line('1', name30, 2.0f), "1" + name30 + "   2.00000\n");
  // Values that fill the field keep one blank before them.
  EXPECT_EQ(material_record_line('J', name29, 1234.5f), "J" + name29 + " 1234.50000\n");
  EXPECT_EQ(material_record_line('J', "x", -100.0f), "J" + std::string(28, ' ') + "x -100.00000\n");
  // 999.50000 has 9 characters, so the blank before it is ordinary padding of the 10-column field
  // and no extra one is added.
  EXPECT_EQ(material_record_line('J', "x", 999.5f), "J" + std::string(28, ' ') + "x 999.50000\n");
}

TEST(MaterialFile, RoundTripKeepsNamesAndValues) {
  ModelState st;
  set_format_materials(st);
  test::TempDir dir;
  write_material_file(st, dir.file("m.mdf"));
  ModelState back;
  // Colours are set before the read because the file has none. The loop then shows that reading
  // leaves them alone.
  set_default_colours(back);
  read_material_file(back, dir.file("m.mdf"));
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k) {
    EXPECT_EQ(back.mat_rows[k].name, st.mat_rows[k].name) << "row " << k;
    EXPECT_EQ(back.mat_rows[k].symbol, std::string(1, standard_symbol(static_cast<int>(k))));
    EXPECT_EQ(back.input.mat_symbol[k], standard_symbol(static_cast<int>(k)));
    // Exact equality holds here because both sides describe the value read from the file: the row
    // text must convert to the very float that was stored.
    EXPECT_EQ(back.input.mat_table[k].value, str_to_float32(back.mat_rows[k].value)) << "row " << k;
    // Five decimals can be off by at most half of the last one, 5e-6. Row 7 comes close: 0.123456
    // returns as 0.12346, a difference of 4e-6.
    EXPECT_NEAR(back.input.mat_table[k].value, str_to_float32(st.mat_rows[k].value), 5e-6) << "row " << k;
    EXPECT_EQ(back.input.mat_table[k].colour, default_colour(static_cast<int>(k))) << "colours are not in the file";
    EXPECT_TRUE(back.input.mat_table[k].name.empty()) << "store_mat_table takes the names over later";
  }
  // The row text is a short form of the number and not the file's five decimals: trailing zeros
  // go, but one decimal stays, so 0 comes back as 0.0 and -100 as -100.0.
  EXPECT_EQ(back.mat_rows[0].value, "0.0");
  EXPECT_EQ(back.mat_rows[1].value, "1.6");
  EXPECT_EQ(back.mat_rows[4].value, "-0.5");
  EXPECT_EQ(back.mat_rows[5].value, "1234.5");
  EXPECT_EQ(back.mat_rows[6].value, "-100.0");
  EXPECT_EQ(back.mat_rows[7].value, "0.12346");
  EXPECT_EQ(back.mat_rows[35].value, "0.0");
}

TEST(MaterialFile, WriteChecksEverythingFirstAndLeavesTheOldFile) {
  test::TempDir dir;
  std::string path = dir.file("keep.mdf");
  // Known content in the target shows whether a refused write opened or emptied the file before
  // its checks were done.
  test::write_bytes(path, "old content");

  ModelState st;
  set_format_materials(st);
  st.mat_rows[30].value = "0.1x";  // a late row: nothing may be written before it is found
  EXPECT_THROW(write_material_file(st, path), ConversionError);
  EXPECT_EQ(test::read_bytes(path), "old content");

  // The table is refilled before the next fault, so only one row is bad at a time and the refusal
  // belongs to that row.
  set_format_materials(st);
  st.mat_rows[20].name = "空白 入り";
  try {
    write_material_file(st, path);
    ADD_FAILURE() << "a name with a blank was written";
  } catch (const UserError& e) {
    // The message names the row by its symbol: index 10 is A, so index 20 is K.
    EXPECT_NE(std::string(e.what()).find("記号K"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::read_bytes(path), "old content");

  set_format_materials(st);
  st.mat_rows[20].name = "";
  EXPECT_THROW(write_material_file(st, path), UserError);
  // Hangul has no Shift-JIS form, so this name fails on conversion and not on blanks or length.
  st.mat_rows[20].name = "한국";
  EXPECT_THROW(write_material_file(st, path), UserError);
  EXPECT_EQ(test::read_bytes(path), "old content");

  // A target that is a folder: the write fails and the folder stays.
  set_format_materials(st);
  // The table is valid again at this point, so the checks pass and the error comes from the target
  // itself, which is why FileError is expected.
  EXPECT_THROW(write_material_file(st, dir.path()), FileError);
}

// A value that is not zero but that five decimals write as zero reads back
// as 0. The file is written as always and the writer names such values.
struct LostValueCase {
  // Becomes part of the test's name, so it must be unique within the table and use only letters,
  // digits and underscores. The same holds for the name field of the other case types.
  const char* name;
  std::vector<std::pair<int, std::string>> values;  // row, value text
  // The full texts in row order, compared word for word with what the writer returns. Empty when
  // no value is lost.
  std::vector<std::string> lost;
};

class MaterialValuesLostAsZero : public ::testing::TestWithParam<LostValueCase> {};

TEST_P(MaterialValuesLostAsZero, AreNamedAndTheFileIsWrittenAsAlways) {
  const LostValueCase& c = GetParam();
  ModelState st;
  set_format_materials(st);
  // The values go in as typed text, because the loss is judged on the way from the row text
  // through the float to the five decimals.
  for (const auto& [row, text] : c.values) st.mat_rows[static_cast<size_t>(row)].value = text;
  test::TempDir dir;
  const std::string path = dir.file("lost.mdf");
  // The writer's own result and the separate query must agree, so a caller may ask before saving
  // or look at the result afterwards.
  EXPECT_EQ(write_material_file(st, path), c.lost);
  EXPECT_EQ(material_values_lost_as_zero(st), c.lost);
  const std::string bytes = test::read_bytes(path);
  EXPECT_EQ(bytes, to_crlf(material_block_sjis(st))) << "the format does not change";

  // What the list promises: exactly these rows come back as 0.
  ModelState back;
  read_material_file(back, path);
  for (const auto& [row, text] : c.values) {
    const size_t k = static_cast<size_t>(row);
    // rfind with start position 0 matches only at the beginning of the entry, so this looks for an
    // entry that starts with the row's symbol.
    const bool named = std::any_of(c.lost.begin(), c.lost.end(), [&](const std::string& l) {
      return l.rfind("記号" + std::string(1, st.input.mat_symbol[k]) + "の", 0) == 0;
    });
    // Checked in both directions: a row is named exactly when it came back as 0 although its text
    // was not 0. A value written as -0.00000 reads as -0.0, which also compares equal to 0, so
    // negative losses are covered.
    EXPECT_EQ(named, back.input.mat_table[k].value == 0 && str_to_float32(text) != 0) << "row " << row;
  }
}

// Rows map to symbols as 10 to A and 34 to Y. The last case gives row 34 before row 1 but expects
// 1 before Y, so the order comes from the table and not from the input. The entry shows the number
// in plain decimals even when typed with an exponent: -3e-6 appears as -0.000003. The limit lies
// at half the last decimal: 0.00001 survives, 0.000004 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialValuesLostAsZero,
    ::testing::Values(
        LostValueCase{"normal_values", {}, {}}, LostValueCase{"zero_is_no_loss", {{1, "0"}, {2, "-0.0"}}, {}},
        LostValueCase{"smallest_value_kept", {{1, "0.00001"}, {2, "-0.00001"}}, {}},
        LostValueCase{
            "under_half_the_last_decimal", {{10, "0.000004"}}, {"記号Aの物性値 0.000004（ファイルでは 0.00000）"}},
        // As a 32-bit float 0.000005 lies just below the half.
        LostValueCase{"half_the_last_decimal", {{10, "0.000005"}}, {"記号Aの物性値 0.000005（ファイルでは 0.00000）"}},
        LostValueCase{"negative", {{4, "-3e-6"}}, {"記号4の物性値 -0.000003（ファイルでは -0.00000）"}},
        LostValueCase{
            "several_rows_in_row_order",
            {{34, "0.0000001"}, {1, "0.000001"}, {2, "0.028"}},
            {"記号1の物性値 0.000001（ファイルでは 0.00000）", "記号Yの物性値 0.0000001（ファイルでは 0.00000）"}}),
    [](const ::testing::TestParamInfo<LostValueCase>& i) { return std::string(i.param.name); });

TEST(MaterialValuesLostAsZero, MessageNamesTheFileAndListsAtMostTwentyValues) {
  EXPECT_EQ(values_lost_as_zero_message("/tmp/m.mdf", {"記号Aの物性値 0.000004（ファイルでは 0.00000）"}),
            "「/tmp/m.mdf」に保存しました。\n"
            "ただし、次の値はファイルに書ける桁数より小さいため0と書かれ、読み込むと0になります。\n"
            "\n・記号Aの物性値 0.000004（ファイルでは 0.00000）"
            "\n\n値を見直して、保存し直してください。");
  std::vector<std::string> many;
  // With 25 entries, 20 are listed and the rest become a count, 25 - 20 = 5, which is the number
  // in the closing line checked below.
  for (int i = 1; i <= 25; ++i) many.push_back("値" + std::to_string(i));
  std::string m = values_lost_as_zero_message("x.mdf", many);
  EXPECT_NE(m.find("\n・値20\n・ほか5件\n"), std::string::npos) << m;
  // Entry 21 is the first that must be left out, so finding it would mean the limit is off by one.
  EXPECT_EQ(m.find("値21"), std::string::npos) << m;
}

// ---- names ----------------------------------------------------------------

struct NameCase {
  const char* name;
  std::string text;
  bool fine;
};

class MaterialNameProblem : public ::testing::TestWithParam<NameCase> {};

TEST_P(MaterialNameProblem, AcceptsOnlyNamesThatReadBackAsOneToken) {
  const NameCase& c = GetParam();
  std::string problem = material_name_problem(c.text);
  EXPECT_EQ(problem.empty(), c.fine) << problem;
  // A refused name ends the test here, since the writer would throw for it.
  if (!c.fine) return;
  // A name that is accepted survives a file round trip.
  ModelState st;
  test::set_test_materials(st);
  st.mat_rows[12].name = c.text;
  test::TempDir dir;
  write_material_file(st, dir.file("n.mdf"));
  ModelState back;
  read_material_file(back, dir.file("n.mdf"));
  // The same text must come back, which proves that the reader took the name as one token. The
  // next row is compared too, so a name that spilled into the following record would be noticed.
  EXPECT_EQ(back.mat_rows[12].name, c.text);
  EXPECT_EQ(back.mat_rows[13].name, st.mat_rows[13].name);
}

// The limit is 99 bytes in Shift-JIS. The ASCII case has 49 * 2 + 1 = 99, the Japanese one 1 + 49
// * 2 = 99, though the latter is 148 bytes in UTF-8, so a check on the UTF-8 length would wrongly
// refuse it. The invalid case is a UTF-8 lead byte with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialNameProblem,
    ::testing::Values(NameCase{"japanese", "せっこうボード", true}, NameCase{"ascii", "GW16K", true},
                      NameCase{"ideographic_blank", "外壁　仕上げ", true},
                      NameCase{"exactly_99_bytes", std::string(49 * 2, 'a') + "b", true},
                      NameCase{"japanese_99_bytes",
                               std::string(1, 'x') +
                                   [] {
                                     std::string s;
                                     for (int i = 0; i < 49; ++i) s += "断";
                                     return s;
                                   }(),
                               true},
                      NameCase{"empty", "", false}, NameCase{"ascii_blank", "普通 コンクリート", false},
                      NameCase{"tab", "a\tb", false}, NameCase{"leading_blank", " a", false},
                      NameCase{"line_end", "a\nb", false}, NameCase{"no_shift_jis_form", "한국어", false},
                      NameCase{"invalid_utf8", "\xC3", false}, NameCase{"bytes_100", std::string(100, 'a'), false},
                      NameCase{"japanese_100_bytes",
                               [] {
                                 std::string s;
                                 // Fifty characters of two bytes make 100, one byte over the
                                 // limit.
                                 for (int i = 0; i < 50; ++i) s += "断";
                                 return s;
                               }(),
                               false}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// ---- reading --------------------------------------------------------------

// The Shift-JIS, CR LF text of a well-formed file.
std::string good_file_bytes() {
  // Made in memory, without write_material_file, so callers get a plain string to cut and patch
  // and do not depend on the writer's file handling.
  ModelState st;
  set_format_materials(st);
  return to_crlf(material_block_sjis(st));
}

TEST(MaterialFile, ReadsOnlyTheFirst36Records) {
  test::TempDir dir;
  // The first extra line is shaped like a record for symbol 0 with the value 99.0. If the reader
  // went on after record 36 it could overwrite row 0, which is why row 0 is checked below. The
  // second line is no record at all.
  std::string bytes = good_file_bytes() + "0 余分な行 99.0\r\nこれも無視されます\r\n";
  test::write_bytes(dir.file("long.mdf"), bytes);
  ModelState st;
  read_material_file(st, dir.file("long.mdf"));
  EXPECT_EQ(st.mat_rows[0].name, "未使用");
  EXPECT_EQ(st.mat_rows[35].name, "断熱境界");
  EXPECT_EQ(st.input.mat_table[0].value, 0.0f);
}

TEST(MaterialFile, ToleratesTrailingBlanksAndLfLines) {
  // The block has plain LF ends before to_crlf is applied, so it serves directly as the LF-only
  // file.
  std::string text = material_block_sjis([] {
    ModelState st;
    set_format_materials(st);
    return st;
  }());
  // Trailing blanks on every line, LF only.
  std::string changed;
  // Going byte by byte is fine in Shift-JIS text: the second byte of a character is 0x40 or
  // higher, so a line feed value can only be a real line end.
  for (char c : text) {
    if (c == '\n') changed += "  \t";
    changed += c;
  }
  test::TempDir dir;
  test::write_bytes(dir.file("t.mdf"), changed);
  ModelState st;
  read_material_file(st, dir.file("t.mdf"));
  EXPECT_EQ(st.input.mat_symbol[35], 'Z');
  EXPECT_EQ(st.mat_rows[35].name, "断熱境界");
  EXPECT_EQ(st.input.mat_symbol[1], '1');
  EXPECT_EQ(st.input.mat_table[1].value, 1.6f);
}

// How a file ends. Every writer ends the last record with its line end, so a
// file that stops without one was cut off, possibly inside the last value
// (0.12345 cut to 0.1 is still a number). Line ends of other writers, and
// blank lines after the last record, are fine.
struct FileEndCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Each gets
  // the whole good file and returns the bytes to write.
  std::string (*end)(const std::string& crlf_bytes);  // from the good file's bytes
  bool reads;
};

// The good file with a last value whose every digit counts.
std::string file_with_last_value() {
  ModelState st;
  set_format_materials(st);
  st.mat_rows[35].value = "0.12345";
  return to_crlf(material_block_sjis(st));
}

// n must not exceed the size. With a larger n the unsigned subtraction wraps to a huge count, and
// substr would return the whole string uncut.
std::string without_last(const std::string& s, size_t n) {
  return s.substr(0, s.size() - n);
}

class MaterialFileEnd : public ::testing::TestWithParam<FileEndCase> {};

TEST_P(MaterialFileEnd, ReadsOnlyAFileWhoseLastRecordEndsItsLine) {
  const FileEndCase& c = GetParam();
  const std::string good = file_with_last_value();
  // The cut lengths in the table count back from exactly these nine bytes, so they are pinned
  // before any cut is made.
  ASSERT_EQ(good.substr(good.size() - 9), "0.12345\r\n");
  test::TempDir dir;
  const std::string path = dir.file("end.mdf");
  test::write_bytes(path, c.end(good));
  ModelState st;
  test::set_test_materials(st);
  // Taken from a filled table, so that a reader which clears it before failing is seen as well.
  TableSnapshot before(st);
  if (c.reads) {
    read_material_file(st, path);
    EXPECT_EQ(st.input.mat_table[35].value, 0.12345f);
    EXPECT_EQ(st.mat_rows[35].name, "断熱境界");
    return;
  }
  try {
    read_material_file(st, path);
    ADD_FAILURE() << "read as " << st.input.mat_table[35].value;
  } catch (const UserError& e) {
    // All cut variants must give this same message, including the one that still has its CR: a CR
    // alone does not end the line.
    EXPECT_EQ(std::string(e.what()), "物性値ファイル「" + path +
                                         "」：物性値データの36行目を読み込めません（値の後に行末がなく、"
                                         "ファイルが行の途中で切れています）。");
  }
  EXPECT_TRUE(TableSnapshot(st) == before);
}

// Measured on the tail 0.12345 CR LF: dropping 6 bytes leaves 0.1, a valid number that is wrong,
// dropping 2 leaves the full value without a line end, and dropping 1 leaves only the CR. The last
// case reads although its final line has no end, because that line comes after record 36 and is
// not looked at.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialFileEnd,
    ::testing::Values(
        FileEndCase{"cut_inside_last_value", [](const std::string& b) { return without_last(b, 6); }, false},
        FileEndCase{"cut_right_after_last_value", [](const std::string& b) { return without_last(b, 2); }, false},
        FileEndCase{"cut_between_cr_and_lf", [](const std::string& b) { return without_last(b, 1); }, false},
        FileEndCase{"cut_after_trailing_blanks", [](const std::string& b) { return without_last(b, 2) + "  "; }, false},
        FileEndCase{"crlf", [](const std::string& b) { return b; }, true},
        FileEndCase{"lf_only", [](const std::string& b) { return from_crlf(b); }, true},
        FileEndCase{"trailing_blanks_then_line_end",
                    [](const std::string& b) { return without_last(b, 2) + " \t\r\n"; }, true},
        FileEndCase{"extra_line_end", [](const std::string& b) { return b + "\r\n"; }, true},
        FileEndCase{"trailing_blank_lines", [](const std::string& b) { return b + "\r\n  \r\n\t\n\r\n"; }, true},
        FileEndCase{"text_after_the_last_record_cut_too",
                    [](const std::string& b) { return b + "extra line without end"; }, true}),
    [](const ::testing::TestParamInfo<FileEndCase>& i) { return std::string(i.param.name); });

TEST(MaterialFile, ValueTouchingTheNameIsAnError) {
  // A file of the old writer where a large value ran into the name: the
  // reader cannot tell name from value and says so instead of shifting.
  std::string text = good_file_bytes();
  // One symbol, 23 blanks and three characters of two bytes fill the 30 columns of symbol and
  // name, and the 10-column value follows at once. Name and value are therefore a single token.
  std::string line = "J" + std::string(23, ' ') + utf8_to_sjis("アルミ") + "1234.50000";
  // The search includes the line end so that it finds J only as the first byte of a line. A bare J
  // could also match inside a name, even as the second byte of a Shift-JIS character. Adding 2
  // steps over CR LF, and J is index 10 + 9 = 19.
  size_t at = text.find("\r\nJ") + 2;  // the line of row J (index 19)
  std::string bytes = text.substr(0, at) + line + text.substr(text.find("\r\n", at));
  test::TempDir dir;
  test::write_bytes(dir.file("t.mdf"), bytes);
  ModelState st;
  TableSnapshot before(st);
  EXPECT_THROW(read_material_file(st, dir.file("t.mdf")), UserError);
  EXPECT_TRUE(TableSnapshot(st) == before);
}

struct BadFileCase {
  const char* name;
  // A std::string and not a C string, because file content may contain NUL bytes.
  std::string bytes;         // Shift-JIS file content
  const char* message_part;  // expected in the message (UTF-8)
};

class MalformedMaterialFile : public ::testing::TestWithParam<BadFileCase> {};

// The good file with line k (0-based) replaced.
std::string with_line(int k, const std::string& line_utf8) {
  // Steps over k line ends to reach the start of line k, then swaps the text up to the next CR LF
  // and keeps that line end. k must be 0 to 35: further on, find returns npos, and adding 2 wraps
  // round to 1.
  std::string text = good_file_bytes();
  size_t b = 0;
  for (int i = 0; i < k; ++i) b = text.find("\r\n", b) + 2;
  size_t e = text.find("\r\n", b);
  return text.substr(0, b) + utf8_to_sjis(line_utf8) + text.substr(e);
}

// Gives the first n records including their line ends, so a result of 4 lines ends cleanly and a
// case can append its own broken fifth record. n may be 0 to 36.
std::string first_lines(int n) {
  std::string text = good_file_bytes();
  size_t e = 0;
  for (int i = 0; i < n; ++i) e = text.find("\r\n", e) + 2;
  return text.substr(0, e);
}

TEST_P(MalformedMaterialFile, GivesAMessageAndChangesNothing) {
  const BadFileCase& c = GetParam();
  test::TempDir dir;
  std::string path = dir.file("bad.mdf");
  test::write_bytes(path, c.bytes);
  ModelState st;
  test::set_test_materials(st);
  set_default_colours(st);
  // Marks put in by hand on top of the filled table. A reader that stored rows one by one would
  // overwrite row 3 before it met an error further down, and the comparison at the end would show
  // it.
  st.input.mat_table[3].value = 7.0f;
  st.input.mat_symbol[4] = '4';
  TableSnapshot before(st);
  try {
    read_material_file(st, path);
    ADD_FAILURE() << "no error";
  } catch (const UserError& e) {
    std::string m = e.what();
    // The user may have several material files, so every refusal must carry the path as well as
    // the place or reason in message_part.
    EXPECT_NE(m.find(path), std::string::npos) << "names the file: " << m;
    EXPECT_NE(m.find(c.message_part), std::string::npos) << m;
  }
  EXPECT_TRUE(TableSnapshot(st) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedMaterialFile,
    ::testing::Values(
        BadFileCase{"empty", "", "1行目"}, BadFileCase{"ten_lines", first_lines(10), "11行目"},
        BadFileCase{"cut_inside_last_record", first_lines(36).substr(0, first_lines(36).size() - 9), "36行目"},
        BadFileCase{"bad_number", with_line(5, "5 ＡＬＣ 0.1x7"), "6行目"},
        BadFileCase{"not_a_number", with_line(8, "8 合板 abc"), "abc"},
        BadFileCase{"missing_name", with_line(3, "3   1.50000"), "4行目"},
        BadFileCase{"missing_value", with_line(3, "3 セメントモルタル"), "値がありません"},
        BadFileCase{"text_after_value", with_line(9, "9 せっこうボード 0.22000 kg"), "余分な文字"},
        BadFileCase{"blank_inside_name", with_line(9, "9 せっこう ボード 0.22000"), "10行目"},
        BadFileCase{"leading_blank", with_line(2, " 2 軽量 0.78000"), "行頭に記号がありません"},
        BadFileCase{"empty_line", with_line(2, ""), "空行"},
        BadFileCase{"name_over_99_bytes", with_line(6, "6 " + std::string(100, 'n') + " 0.40000"), "99バイト"},
        BadFileCase{"value_beyond_float", with_line(6, "6 n 1e40"), "7行目"},
        BadFileCase{"symbol_only", with_line(0, "0"), "材料名がありません"},
        // A file that stops inside a record, at each of its parts.
        BadFileCase{"ends_after_a_symbol", first_lines(4) + "4", "5行目を読み込めません（データが途中で終わっています"},
        BadFileCase{"ends_after_a_name", first_lines(4) + "4 ALC  ",
                    "5行目を読み込めません（データが途中で終わっています"},
        BadFileCase{"ends_after_a_value", first_lines(4) + "4 ALC 0.17000",
                    "5行目を読み込めません（値の後に行末がなく"},
        // Every row carries its own symbol, 0..9 then A..Z.
        BadFileCase{"lower_case_symbol", with_line(1, "a 普通コンクリート 1.60000"),
                    "2行目を読み込めません（記号が「a」になっています。この行の記号は「1」です。"},
        BadFileCase{"symbols_swapped", with_line(2, "3 軽量 0.78000"), "この行の記号は「2」です"},
        BadFileCase{"lower_case_last_symbol", with_line(35, "z 断熱境界 0.00000"), "36行目"},
        // Values beyond their row's physical range.
        BadFileCase{
            "conductivity_above_1e4", with_line(8, "8 合板 20000.00000"),
            "9行目を読み込めません（記号8（合板）の熱伝導率「20000.00000」が上限の10000 W/(mK)を超えています）"},
        BadFileCase{"surface_resistance_above_100", with_line(33, "X 屋外側 150.00000"),
                    "記号X（屋外側）の熱抵抗「150.00000」が上限の100 ㎡K/Wを超えています"},
        BadFileCase{"not_a_file_at_all", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "1行目"}),
    [](const ::testing::TestParamInfo<BadFileCase>& i) { return std::string(i.param.name); });

TEST(MaterialFile, ValuesAtTheirLimitsAreRead) {
  test::TempDir dir;
  std::string text = good_file_bytes();
  // Works like with_line but edits the same text again, so both changes end up in one file.
  auto replace_line = [&](int k, const std::string& line) {
    size_t b = 0;
    for (int i = 0; i < k; ++i) b = text.find("\r\n", b) + 2;
    text = text.substr(0, b) + utf8_to_sjis(line) + text.substr(text.find("\r\n", b));
  };
  replace_line(8, "8 合板 10000.00000");
  replace_line(31, "V 室内側 100.00000");
  test::write_bytes(dir.file("limits.mdf"), text);
  ModelState st;
  read_material_file(st, dir.file("limits.mdf"));
  // The limits themselves are allowed: 10000 is read here while 20000 is refused above, and
  // likewise 100 against 150 for the surface resistance.
  EXPECT_EQ(st.input.mat_table[8].value, 10000.0f);
  EXPECT_EQ(st.input.mat_table[kSymV].value, 100.0f);
}

// The material values of the window: a text that is no number names the row
// by its symbol and name, and so does a value beyond the row's limit.
TEST(MaterialValues, MessagesNameTheRow) {
  struct Case {
    const char* name;
    int row;
    const char* row_name;
    const char* value;
    // Says which handler must see the failure: true for a text that is no number, which gives a
    // ConversionError, false for a number over the limit, which gives another UserError.
    bool conversion;
    std::string message;
  };
  // Row 10 is shown as A and row 17 as H. An empty row name leaves out the brackets, and a text in
  // full-width characters is quoted as typed and not in its converted form.
  for (const Case& c :
       {Case{"no_number", 10, "グラスウール16K", "abc", true,
             "記号A（グラスウール16K）の物性値：'abc' は有効な浮動小数点数ではありません。"},
        Case{"no_name", 2, "", "0,78", true, "記号2の物性値：'0,78' は有効な浮動小数点数ではありません。"},
        Case{"full_width_refused_as_typed", 3, "モルタル", "１．５ｗ", true,
             "記号3（モルタル）の物性値：'１．５ｗ' は有効な浮動小数点数ではありません。"},
        Case{"beyond_the_limit", 17, "鋼材", "53000", false,
             "記号H（鋼材）の熱伝導率「53000」が上限の10000 W/(mK)を超えています。物性値を確認してください。"}}) {
    SCOPED_TRACE(c.name);
    ModelState st;
    test::set_test_materials(st);
    st.mat_rows[static_cast<size_t>(c.row)].name = c.row_name;
    st.mat_rows[static_cast<size_t>(c.row)].value = c.value;
    try {
      store_mat_table(st);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
      EXPECT_TRUE(c.conversion);
      EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const UserError& e) {
      EXPECT_FALSE(c.conversion);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(st.input.mat_table[static_cast<size_t>(c.row)].value, 0.0f) << "nothing is stored";
  }
  ModelState st;
  test::set_test_materials(st);
  // Counterpart to the refused full-width case above: there the trailing letter is at fault, not
  // the width of the digits.
  st.mat_rows[5].value = "０．１７";
  store_mat_table(st);
  EXPECT_EQ(st.input.mat_table[5].value, 0.17f) << "full-width digits and point convert";
}

TEST(MaterialFile, MissingFileOrFolderGivesAMessageAndChangesNothing) {
  test::TempDir dir;
  ModelState st;
  test::set_test_materials(st);
  TableSnapshot before(st);
  // The folder itself is the second path. It exists, so a mere existence test would let it
  // through, yet it must give the same message as a missing file.
  for (const std::string& path : {dir.file("missing.mdf"), dir.path()}) {
    try {
      read_material_file(st, path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), "物性値ファイル「" + path + "」を開けません。");
    }
  }
  EXPECT_TRUE(TableSnapshot(st) == before);
}

TEST(MaterialFile, DeviceIsRefusedAsNoRegularFileAndChangesNothing) {
  ModelState st;
  test::set_test_materials(st);
  TableSnapshot before(st);
  try {
    // This device delivers zeros without end, so a reader that first loads the whole file would
    // never return. The kind of file has to be checked before reading.
    read_material_file(st, "/dev/zero");
    ADD_FAILURE() << "/dev/zero was read";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), "物性値ファイル「/dev/zero」を開けません（通常のファイルではありません）。");
  }
  EXPECT_TRUE(TableSnapshot(st) == before);
}

TEST(MaterialFile, InvalidShiftJisNameIsAnError) {
  std::string text = good_file_bytes();
  size_t b = text.find("\r\n") + 2;  // line 2
  // 0x81 starts a two-byte character, but 0x20 is no valid second byte, so the name cannot be
  // converted. The symbol and the rest of the file stay good, which leaves the encoding as the
  // fault.
  std::string bytes = text.substr(0, b) + "1 \x81\x20x 1.6" + text.substr(text.find("\r\n", b));
  test::TempDir dir;
  test::write_bytes(dir.file("b.mdf"), bytes);
  ModelState st;
  TableSnapshot before(st);
  EXPECT_THROW(read_material_file(st, dir.file("b.mdf")), UserError);
  EXPECT_TRUE(TableSnapshot(st) == before);
}

// ---- symbols ---------------------------------------------------------------

struct SymbolCase {
  const char* name;
  char c;
  // The row in the table, or -1 for a character that is no symbol.
  int index;
};

class SymbolIndex : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolIndex, MapsSymbolsAndReportsOthers) {
  const SymbolCase& c = GetParam();
  ModelState st;
  std::vector<std::string> shown;
  // Stands in for the window's message box. The lambda holds a reference to the vector, so the
  // vector must live as long as calls through st can happen.
  st.cb.message = [&](const std::string& m) { shown.push_back(m); };
  // Two overloads are compared: the one with the state reports a bad character through its message
  // callback, the other only returns the index. Both must give the same result.
  EXPECT_EQ(symbol_index(st, c.c), c.index);
  EXPECT_EQ(symbol_index(c.c), c.index);
  if (c.index < 0) {
    // Exactly one message after both calls, so the report is made once per failed lookup.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "材料の記号に０～９，Ａ～Ｚ（大文字）以外の文字が含まれています");
  } else {
    EXPECT_TRUE(shown.empty());
  }
}

// Digits give 0 to 9 and capitals 10 to 35, for example V = 10 + 21 = 31. Lower-case letters are
// refused and not folded to capitals. The high byte is negative where char is signed, so it must
// not be used as an index or offset unchecked.
INSTANTIATE_TEST_SUITE_P(Table, SymbolIndex,
                         ::testing::Values(SymbolCase{"zero", '0', 0}, SymbolCase{"nine", '9', 9},
                                           SymbolCase{"a_upper", 'A', 10}, SymbolCase{"q_upper", 'Q', 26},
                                           SymbolCase{"r_upper", 'R', 27}, SymbolCase{"v_upper", 'V', 31},
                                           SymbolCase{"z_upper", 'Z', 35}, SymbolCase{"lower_case", 'a', -1},
                                           SymbolCase{"lower_z", 'z', -1}, SymbolCase{"blank", ' ', -1},
                                           SymbolCase{"point", '.', -1}, SymbolCase{"hash", '#', -1},
                                           SymbolCase{"high_byte", '\x82', -1}),
                         [](const ::testing::TestParamInfo<SymbolCase>& i) { return std::string(i.param.name); });

// ---- the default material file --------------------------------------------

TEST(DefaultDataSet, NoCandidateShowsTheMessageAndChangesNothing) {
  test::TempDir dir;
  ModelState st;
  test::set_test_materials(st);
  TableSnapshot before(st);
  std::vector<std::string> shown;
  st.cb.message = [&](const std::string& m) { shown.push_back(m); };
  // Neither path exists. The failure is reported through the callback and the result -1, not by an
  // exception, so the caller must look at the result.
  EXPECT_EQ(default_data_set(st, {dir.file("material.mdf"), dir.file("data/material.mdf")}), -1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "物性値データmaterial.mdfの読み込みに失敗しました。物性値ファイルを指定してください。");
  EXPECT_TRUE(TableSnapshot(st) == before);
}

TEST(DefaultDataSet, MalformedFileShowsTheMessageAndChangesNothing) {
  test::TempDir dir;
  // Twenty whole records: each line is good, and the fault only appears when record 21 is missing.
  // Rows stored before that point would show in the snapshot.
  test::write_bytes(dir.file("material.mdf"), first_lines(20));
  ModelState st;
  TableSnapshot before(st);
  std::vector<std::string> shown;
  st.cb.message = [&](const std::string& m) { shown.push_back(m); };
  EXPECT_EQ(default_data_set(st, {dir.file("material.mdf")}), -1);
  ASSERT_EQ(shown.size(), 1u);
  // The user sees the general message for the default file here, not the reader's own text with
  // the line number.
  EXPECT_EQ(shown[0], kDefaultMaterialMessage);
  EXPECT_TRUE(TableSnapshot(st) == before);
}

TEST(DefaultDataSet, TheFirstExistingCandidateIsRead) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("b"));
  std::filesystem::create_directory(dir.file("c"));
  test::write_bytes(dir.file("b/material.mdf"), good_file_bytes());
  // Folder a is never created, so the first candidate is missing. The third exists but holds no
  // valid table, so reading it instead of b, or after it, would fail.
  test::write_bytes(dir.file("c/material.mdf"), "not read");
  ModelState st;
  std::vector<std::string> shown;
  st.cb.message = [&](const std::string& m) { shown.push_back(m); };
  std::vector<std::string> candidates = {dir.file("a/material.mdf"), dir.file("b/material.mdf"),
                                         dir.file("c/material.mdf")};
  EXPECT_EQ(find_default_material_file(candidates), dir.file("b/material.mdf"));
  EXPECT_EQ(default_data_set(st, candidates), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(st.mat_rows[1].name, "普通コンクリート");
  EXPECT_EQ(st.mat_rows[1].value, "1.6");
  EXPECT_EQ(st.mat_rows[1].symbol, "1");
}

TEST(DefaultDataSet, CandidatesStartInTheWorkingDirectoryThenBesideTheProgram) {
  std::vector<std::string> c = default_material_candidates();
  // Guards the two fixed positions read below, as an index past the end of a vector is undefined.
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], "material.mdf");
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(c[1], exe + "/material.mdf");
  EXPECT_EQ(c.back(), std::string(QZ1_SOURCE_DATA_DIR) + "/material.mdf");
}

// The shipped default file: well-formed, standard symbols in order, the
// surface resistances and the adiabatic edge, names that survive the format,
// and exactly the bytes the writer produces.
TEST(DefaultMaterialFile, IsAWellFormedStandardTable) {
  ModelState st;
  read_material_file(st, QZ1_MATERIAL_FILE);
  for (int k = 0; k < kSymbolCount; ++k) {
    const size_t kk = static_cast<size_t>(k);
    EXPECT_EQ(st.input.mat_symbol[kk], standard_symbol(k));
    EXPECT_EQ(material_name_problem(st.mat_rows[kk].name), "") << "row " << k;
    // A name of at most 29 bytes stays within its field, so the value columns of the shipped file
    // line up.
    EXPECT_LE(sjis_size(st.mat_rows[kk].name), 29u) << "row " << k;
    // Only solids must have a value above 0; the adiabatic edge Z, for one, is exactly 0, as
    // checked below.
    if (is_solid(k)) {
      EXPECT_GT(st.input.mat_table[kk].value, 0.0f) << "row " << k;
    }
  }
  EXPECT_FLOAT_EQ(st.input.mat_table[1].value, 1.6f);  // normal concrete
  // The loop includes both ends, so R, S, T and U are all checked.
  for (int k = kSymR; k <= kSymU; ++k) EXPECT_FLOAT_EQ(st.input.mat_table[static_cast<size_t>(k)].value, 0.09f);
  EXPECT_FLOAT_EQ(st.input.mat_table[kSymV].value, 0.11f);
  EXPECT_FLOAT_EQ(st.input.mat_table[kSymW].value, 0.11f);
  EXPECT_FLOAT_EQ(st.input.mat_table[kSymX].value, 0.04f);
  EXPECT_FLOAT_EQ(st.input.mat_table[kSymY].value, 0.04f);
  EXPECT_EQ(st.input.mat_table[kSymZ].value, 0.0f);

  std::string original = test::read_bytes(QZ1_MATERIAL_FILE);
  // Writing the table just read must reproduce the shipped file byte for byte. Anyone who edits
  // that file by hand must therefore keep the writer's columns, five decimals and CR LF ends, and
  // add nothing after the last record.
  EXPECT_EQ(to_crlf(material_block_sjis(st)), original);
}

}  // namespace
}  // namespace qz1
