/*
 * Pins down how text becomes numbers, in two styles that fail differently. The whole-text
 * conversions must use up the complete string apart from surrounding blanks, and they throw
 * ConversionError, which carries the text and the field name. The scanners read from a position
 * held by the caller, return false when nothing more can be read, and leave the rest for the next
 * call. Tables drive the broad cases; separate tests cover messages, limits and the small text
 * helpers.
 */
#include "text/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz1 {
namespace {

// ---- whole-text conversions ------------------------------------------------

struct IntCase {
  const char* name;
  const char* text;
  bool ok;
  // Compared only when ok is true; the refused rows carry 0 as filler.
  int value;
};

class StrToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToInt, ConvertsOrThrows) {
  const IntCase& c = GetParam();
  if (c.ok) {
    EXPECT_EQ(str_to_int(c.text), c.value);
  } else {
    // The exception's contents are checked as well as its type, hence no EXPECT_THROW. ADD_FAILURE
    // makes the row fail if a bad text is accepted.
    try {
      str_to_int(c.text);
      ADD_FAILURE() << "no ConversionError for [" << c.text << "]";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << "the message names the text";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrToInt,
    ::testing::Values(
        IntCase{"plain", "12", true, 12}, IntCase{"blanks_around", "  12 \t", true, 12},
        IntCase{"plus_sign", "+7", true, 7}, IntCase{"negative", "-3", true, -3}, IntCase{"zero", "0", true, 0},
        IntCase{"int_max", "2147483647", true, 2147483647}, IntCase{"int_min", "-2147483648", true, -2147483647 - 1},
        IntCase{"empty", "", false, 0}, IntCase{"blank_only", "   ", false, 0}, IntCase{"sign_only", "-", false, 0},
        IntCase{"decimal", "1.5", false, 0}, IntCase{"letters", "abc", false, 0},
        IntCase{"trailing_letter", "12a", false, 0}, IntCase{"inner_blank", "1 2", false, 0},
        IntCase{"above_int_max", "2147483648", false, 0}, IntCase{"below_int_min", "-2147483649", false, 0},
        IntCase{"huge", "99999999999999999999", false, 0},
        // What a Japanese input method types converts as its ASCII form.
        IntCase{"full_width_digits", "１２", true, 12}, IntCase{"full_width_minus", "－３", true, -3},
        IntCase{"minus_sign", "\u22123", true, -3}, IntCase{"full_width_plus", "＋７", true, 7},
        IntCase{"full_and_half_width_mixed", " 1２ ", true, 12}, IntCase{"full_width_point", "１．５", false, 0},
        IntCase{"full_width_letter", "１ａ", false, 0}, IntCase{"full_width_blank_inside", "１\u30002", false, 0}),
    [](const ::testing::TestParamInfo<IntCase>& i) { return std::string(i.param.name); });

struct FloatCase {
  const char* name;
  const char* text;
  bool ok;
  double value;
};

class StrToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(StrToFloat, ConvertsOrThrows) {
  const FloatCase& c = GetParam();
  if (c.ok) {
    EXPECT_DOUBLE_EQ(str_to_float(c.text), c.value);
    // The float must equal the narrowed double exactly, while the check above tolerates a few
    // units in the last place.
    EXPECT_EQ(str_to_float32(c.text), static_cast<float>(c.value));
  } else {
    EXPECT_THROW(str_to_float(c.text), ConversionError) << c.text;
    EXPECT_THROW(str_to_float32(c.text), ConversionError) << c.text;
  }
}

// The C function strtod would accept inf, nan and 0x10; these rows hold the converter to plain
// decimal notation. 1e400 is well formed but exceeds the largest double, about 1.8e308, and must
// throw instead of becoming infinity. Digits on one side of the point are enough, as in .5 and 5.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloat,
    ::testing::Values(FloatCase{"decimal", "1.6", true, 1.6}, FloatCase{"blanks_around", " 0.04 ", true, 0.04},
                      FloatCase{"negative", "-2.5", true, -2.5}, FloatCase{"integer", "20", true, 20.0},
                      FloatCase{"exponent", "1e3", true, 1000.0}, FloatCase{"exponent_sign", "2.5E-2", true, 0.025},
                      FloatCase{"leading_point", ".5", true, 0.5}, FloatCase{"trailing_point", "5.", true, 5.0},
                      FloatCase{"plus_sign", "+0.11", true, 0.11}, FloatCase{"empty", "", false, 0},
                      FloatCase{"blank_only", "  ", false, 0}, FloatCase{"letters", "abc", false, 0},
                      FloatCase{"two_points", "1.2.3", false, 0}, FloatCase{"bare_exponent", "1e", false, 0},
                      FloatCase{"comma_decimal", "1,5", false, 0}, FloatCase{"point_only", ".", false, 0},
                      FloatCase{"infinity", "inf", false, 0}, FloatCase{"not_a_number", "nan", false, 0},
                      FloatCase{"hexadecimal", "0x10", false, 0}, FloatCase{"beyond_double", "1e400", false, 0},
                      FloatCase{"trailing_unit", "0.5m", false, 0}, FloatCase{"full_width", "０．０４", true, 0.04},
                      FloatCase{"full_width_minus", "－２．５", true, -2.5},
                      FloatCase{"minus_sign", "\u22122.5", true, -2.5},
                      FloatCase{"full_width_exponent_digits", "１e３", true, 1000.0},
                      FloatCase{"full_width_comma", "１，５", false, 0},
                      FloatCase{"full_width_two_points", "１．．５", false, 0},
                      // Only the listed characters: a lone continuation byte stays as it is.
                      FloatCase{"broken_utf8", "1\xEF\xBC", false, 0}),
    [](const ::testing::TestParamInfo<FloatCase>& i) { return std::string(i.param.name); });

// A named field leads the message; the text stands in it as it was typed,
// full-width forms and blanks included.
TEST(ConversionMessage, NamesTheFieldAndShowsTheTextAsTyped) {
  struct Case {
    const char* text;
    const char* field;
    bool integer;
    const char* message;
  };
  // The rows cover both ways to fail: malformed text, and 1e39, which is well formed but too large
  // for float and gets the same wording.
  for (const Case& c :
       {Case{"abc", "熱橋ピッチ", false, "熱橋ピッチ：'abc' は有効な浮動小数点数ではありません。"},
        Case{"３ｍ", "X方向寸法 3列目", false, "X方向寸法 3列目：'３ｍ' は有効な浮動小数点数ではありません。"},
        Case{" １．５ ", "代表断面", true, "代表断面：' １．５ ' は有効な整数ではありません。"},
        Case{"x", "", true, "'x' は有効な整数ではありません。"},
        Case{"1e39", "記号1の物性値", false, "記号1の物性値：'1e39' は有効な浮動小数点数ではありません。"}}) {
    try {
      if (c.integer)
        str_to_int(c.text, c.field);
      else
        str_to_float32(c.text, c.field);
      ADD_FAILURE() << c.message;
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.text(), c.text);
      EXPECT_EQ(e.field(), c.field);
    }
  }
}

TEST(AsciiNumberText, ChangesOnlyTheFullWidthFormsOfNumbers) {
  EXPECT_EQ(ascii_number_text("０１２３４５６７８９"), "0123456789");
  EXPECT_EQ(ascii_number_text("－\u2212＋．"), "--+.");
  EXPECT_EQ(ascii_number_text("３ｍ　Ａ"), "3ｍ　Ａ");
  // These are the first two bytes of a three-byte form such as EF BC 91, the full-width 1; without
  // the last byte nothing is replaced.
  EXPECT_EQ(ascii_number_text("\xEF\xBC"), "\xEF\xBC");
}

TEST(StrToFloat32, RefusesValuesBeyondFloatRange) {
  // 1e39 fits a double but lies above the largest float, about 3.4e38, so the same text converts
  // here and throws in the narrower function.
  EXPECT_DOUBLE_EQ(str_to_float("1e39"), 1e39);
  EXPECT_THROW(str_to_float32("1e39"), ConversionError);
  EXPECT_THROW(str_to_float32("-1e39"), ConversionError);
}

// ---- scanf-style scanning --------------------------------------------------

struct ScanCase {
  const char* name;
  const char* text;
  std::vector<double> numbers;  // what successive scans read
  size_t stop;                  // where the failing scan leaves pos
};

class ScanNumber : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanNumber, ReadsLongestPrefixes) {
  const ScanCase& c = GetParam();
  std::string_view s(c.text);
  size_t pos = 0;
  std::vector<double> got;
  // The loop below ends only when a scan returns false, so a successful scan has to move pos
  // forward.
  double v = 0;
  while (scan_number(s, pos, v)) got.push_back(v);
  // ASSERT stops the test on a count mismatch, because the next loop uses the indexes of got to
  // read c.numbers.
  ASSERT_EQ(got.size(), c.numbers.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.numbers[i]) << "number " << i;
  EXPECT_EQ(pos, c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanNumber,
    ::testing::Values(ScanCase{"blank_separated", "  0.5000  1.2500\n", {0.5, 1.25}, 17},
                      // A number that fills its field touches the one before it: the longest
                      // prefix runs on to the second point, so the values come out wrong.
                      // This is why the writers keep a blank before such a value.
                      ScanCase{"touching_takes_longest_prefix", "1000.00001.0000", {1000.00001, 0.0}, 15},
                      ScanCase{"touching_width_field", "  0.50001234.5000", {0.50001234, 0.5}, 17},
                      ScanCase{"negative_touching_splits_at_sign", "  0.5000-10.0000", {0.5, -10.0}, 16},
                      ScanCase{"exponent_then_letters", "1.5e3x", {1500.0}, 5},
                      ScanCase{"incomplete_exponent", "1e+", {1.0}, 1},
                      ScanCase{"leading_point", "-.5 .25", {-0.5, 0.25}, 7},
                      ScanCase{"line_ends_are_blanks", "\n\t 3\r\n4", {3.0, 4.0}, 7},
                      ScanCase{"heading_is_no_number", " ----------<yl>", {}, 1}, ScanCase{"point_alone", ".", {}, 0},
                      ScanCase{"double_sign", "+-1", {}, 0}, ScanCase{"end_of_text", "   ", {}, 3}),
    [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

TEST(ScanInt, ReadsSignedDecimalsUntilTheFirstOtherByte) {
  std::string_view s = " 12 -3\n+4x";
  size_t pos = 0;
  int v = 0;
  ASSERT_TRUE(scan_int(s, pos, v));
  EXPECT_EQ(v, 12);
  ASSERT_TRUE(scan_int(s, pos, v));
  EXPECT_EQ(v, -3);
  ASSERT_TRUE(scan_int(s, pos, v));
  EXPECT_EQ(v, 4);
  // The x at index 9 cannot start a number, so the fourth scan fails and pos stays on it.
  EXPECT_FALSE(scan_int(s, pos, v));
  EXPECT_EQ(pos, 9u);
}

TEST(ScanInt, RefusesValuesBeyond32Bits) {
  size_t pos = 0;
  int v = 7;
  EXPECT_FALSE(scan_int("2147483648", pos, v));
  // A refused number must leave the output variable untouched, so the 7 set above survives.
  EXPECT_EQ(v, 7);
  pos = 0;
  ASSERT_TRUE(scan_int("-2147483648", pos, v));
  EXPECT_EQ(v, -2147483647 - 1);
}

TEST(ScanToken, SplitsAtBlanksAndLineEnds) {
  std::string_view s = "  nx=\t10\r\n熱橋ピッチ　　＝ 0.9\n";
  size_t pos = 0;
  std::string t;
  std::vector<std::string> got;
  while (scan_token(s, pos, t)) got.push_back(t);
  // The ideographic blank is no separator: the label stays one token.
  EXPECT_EQ(got, (std::vector<std::string>{"nx=", "10", "熱橋ピッチ　　＝", "0.9"}));
}

TEST(Trim, RemovesBlanksAndControlCharacters) {
  EXPECT_EQ(trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(trim("   "), "");
  // Only the ASCII letters are raised; the full-width ｚ stays as it is.
  EXPECT_EQ(upper_case("v1z　ｚ"), "V1Z　ｚ");
}

}  // namespace
}  // namespace qz1
