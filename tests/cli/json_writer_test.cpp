// Numbers in the batch command's JSON: written as people write them, and
// read back as the same value.
#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace qz1::cli {
namespace {

// The two overloads keep the type up to the writer: a float passed as a double would show its
// extra digits instead of 0.1.
std::string text_of(double v) {
  JsonWriter w;
  w.value(v);
  return w.str();
}

std::string text_of(float v) {
  JsonWriter w;
  w.value(v);
  return w.str();
}

struct NumberCase {
  double value;
  const char* text;
};

TEST(JsonNumbers, AreWrittenAsPeopleWriteThem) {
  // Plain digits are expected from 0.000001 up to below 1e21 and an exponent outside that range;
  // negative zero loses its sign.
  const NumberCase cases[] = {
      {20, "20"},
      {0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {100000, "100000"},
      {2.9, "2.9"},
      {0.0125, "0.0125"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {-1.5e-12, "-1.5e-12"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {2.5e300, "2.5e+300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.value;
}

TEST(JsonNumbers, FloatsTakeTheShortestTextOfTheFloat) {
  EXPECT_EQ(text_of(20.0f), "20");
  EXPECT_EQ(text_of(0.1f), "0.1");
  EXPECT_EQ(text_of(0.0125f), "0.0125");
  EXPECT_EQ(text_of(2.9f), "2.9");
  EXPECT_EQ(text_of(1e-8f), "1e-8");
  EXPECT_EQ(text_of(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(text_of(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonNumbers, ReadBackAsTheSameValueOverEveryMagnitude) {
  // The fixed seed gives the same numbers on each run with one library, so a failure can be
  // repeated.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-320, 300);
  for (int i = 0; i < 20000; ++i) {
    // The exponent is a power of two, so the values reach from about 1e-96 to 1e91.
    const double v = std::ldexp(mantissa(rng), exponent(rng));
    const std::string t = text_of(v);
    ASSERT_EQ(std::strtod(t.c_str(), nullptr), v) << t;
    const float f = static_cast<float>(v);
    // A double too large for a float becomes infinite, which is written as null and cannot be read
    // back as a number.
    if (std::isfinite(f)) {
      ASSERT_EQ(std::strtof(text_of(f).c_str(), nullptr), f) << text_of(f);
    }
  }
}

}  // namespace
}  // namespace qz1::cli
