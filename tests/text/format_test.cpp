/*
 * Checks the number-to-text functions format_pattern, float_to_str and format_uncertainty against
 * tables of expected strings. Each table feeds one parameterized suite: a row reaches the test
 * body through GetParam, and its name becomes the last part of the test's name. The rows share no
 * state, so they can run alone or in any order.
 */
#include "text/format.h"

#include <gtest/gtest.h>

namespace qz1 {
namespace {

struct PatternCase {
  // Must be unique within its table and hold only letters, digits and underscores, because
  // GoogleTest builds the test name from it.
  const char* name;
  double value;
  // A 0 is a place that is written even when it is zero, a # one that is dropped when not needed:
  // 2.0 gives 2.000 with #0.000, but 1.6 gives 1.6 with ###0.0#####. Integer digits beyond the
  // pattern are kept, as in 1234.5 with #0.0.
  const char* pattern;
  const char* expected;
};

class FormatPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatPattern, Formats) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(format_pattern(c.value, c.pattern), c.expected) << c.name;
}

// Halves round away from zero by the decimal digits, not the stored binary value: 2.675 is held
// slightly below that number, yet 2.68 is expected. The minus sign depends on the rounded digits,
// so -0.4 with #0 gives 0 while -0.0005 with #0.000 keeps its sign and gives -0.001.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatPattern,
    ::testing::Values(
        PatternCase{"half_up_two_decimals", 2.675, "#0.00", "2.68"},
        PatternCase{"half_away_negative", -2.675, "#0.00", "-2.68"},
        PatternCase{"integer_rounds_half_up", 19.5, "#0", "20"}, PatternCase{"integer_small", 0.4, "#0", "0"},
        PatternCase{"negative_rounds_to_zero_no_sign", -0.4, "#0", "0"},
        PatternCase{"three_decimals_pad", 2.0, "#0.000", "2.000"}, PatternCase{"one_decimal", 1.25, "#0.0", "1.3"},
        PatternCase{"four_decimals", 0.12345, "#0.0000", "0.1235"},
        PatternCase{"optional_trailing_dropped", 1.6, "###0.0#####", "1.6"},
        PatternCase{"optional_small", 0.04, "###0.0#####", "0.04"},
        PatternCase{"optional_zero", 0.0, "###0.0#####", "0.0"},
        PatternCase{"optional_six_decimals", 0.123456789, "###0.0#####", "0.123457"},
        PatternCase{"float_value_shows_clean", static_cast<double>(1.6f), "###0.0#####", "1.6"},
        PatternCase{"pitch_pattern", 0.91, "###0.0#", "0.91"},
        PatternCase{"pitch_pattern_whole", 3.0, "###0.0#", "3.0"},
        PatternCase{"width_pattern", 0.0125, "###0.0###", "0.0125"},
        PatternCase{"width_pattern_round", 0.00005, "###0.0###", "0.0001"},
        PatternCase{"large", 1234.5, "#0.0", "1234.5"}, PatternCase{"carry_into_new_digit", 9.9999, "#0.00", "10.00"},
        PatternCase{"tiny_rounds_to_zero", 1e-9, "#0.000", "0.000"},
        PatternCase{"big_integer", 12345678.0, "#0", "12345678"},
        PatternCase{"required_integer_digits_pad", 5.0, "000", "005"},
        PatternCase{"rounds_up_from_below_the_first_digit", 0.0005, "#0.000", "0.001"},
        PatternCase{"negative_rounds_up_from_below_the_first_digit", -0.0005, "#0.000", "-0.001"},
        PatternCase{"far_below_the_last_place", 0.00004, "#0.000", "0.000"},
        PatternCase{"carry_through_every_digit", 99.95, "#0.0", "100.0"},
        PatternCase{"places_beyond_fifteen_digits_are_zeros", 1e20, "#0", "100000000000000000000"},
        PatternCase{"no_decimals_drops_the_point", 2.5, "#0", "3"}),
    [](const ::testing::TestParamInfo<PatternCase>& i) { return std::string(i.param.name); });

struct GeneralCase {
  const char* name;
  double value;
  const char* expected;
};

class FloatToStr : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStr, Formats) {
  EXPECT_EQ(float_to_str(GetParam().value), GetParam().expected);
}

// The sum 0.1 + 0.2 is stored as 0.30000000000000004 and must read 0.3, which fifteen significant
// digits give. The exponent has a capital E without plus sign or padding, and 1e20 uses it here
// although format_pattern writes out all its digits.
INSTANTIATE_TEST_SUITE_P(General, FloatToStr,
                         ::testing::Values(GeneralCase{"whole", 20.0, "20"}, GeneralCase{"zero", 0.0, "0"},
                                           GeneralCase{"half", 0.5, "0.5"}, GeneralCase{"negative", -3.25, "-3.25"},
                                           GeneralCase{"small_fixed", 0.00001, "0.00001"},
                                           GeneralCase{"small_exponent", 1.5e-7, "1.5E-7"},
                                           GeneralCase{"large_exponent", 1e20, "1E20"},
                                           GeneralCase{"fifteen_digits", 0.1 + 0.2, "0.3"}),
                         [](const ::testing::TestParamInfo<GeneralCase>& i) { return std::string(i.param.name); });

struct UncertaintyCase {
  const char* name;
  double u;
  const char* pattern;
  const char* expected;
};

class FormatUncertainty : public ::testing::TestWithParam<UncertaintyCase> {};

// A nonzero value that the pattern would round to zero is written with up to two significant
// digits instead.
TEST_P(FormatUncertainty, NeverShowsABarAsNone) {
  EXPECT_EQ(format_uncertainty(GetParam().u, GetParam().pattern), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bars, FormatUncertainty,
                         ::testing::Values(UncertaintyCase{"in_the_digits", 0.0042, "#0.000", "0.004"},
                                           UncertaintyCase{"half_the_last_digit_rounds_up", 0.0005, "#0.000", "0.001"},
                                           UncertaintyCase{"below_the_last_digit", 2.7e-5, "#0.0000", "2.7e-05"},
                                           UncertaintyCase{"just_below_half", 0.000449, "#0.000", "0.00045"},
                                           UncertaintyCase{"exactly_zero", 0.0, "#0.000", "0.000"},
                                           UncertaintyCase{"whole_pattern", 0.2, "#0", "0.2"}),
                         [](const ::testing::TestParamInfo<UncertaintyCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
