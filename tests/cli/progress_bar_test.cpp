// The progress on a stderr that is not a terminal: a line now and then, none
// for a short run, never the terminal's bar with its control characters.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace qz1::cli {
namespace {

using namespace std::chrono_literals;

ProgressBar::Clock::time_point g_now{};
ProgressBar::Clock::time_point fake_now() {
  return g_now;
}

// Everything written to a temporary file.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

struct Step {
  std::chrono::seconds at;  // time since the start
  int position;
};

struct LineCase {
  const char* name;
  std::vector<Step> steps;
  std::string expected;
};

class ProgressLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLines, ComeAtTheIntervalAsWholeLines) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  g_now = ProgressBar::Clock::time_point{} + 1000s;
  const auto start = g_now;
  {
    ProgressBar bar(f, false, 10s, &fake_now);
    for (const Step& s : GetParam().steps) {
      g_now = start + s.at;
      bar.update(s.position);
    }
    bar.interrupt();
  }
  EXPECT_EQ(contents(f), GetParam().expected);
  std::fclose(f);
}

const LineCase kLineCases[] = {
    {"ShortRunWritesNothing", {{0s, 0}, {3s, 40}, {9s, 100}}, ""},
    {"FirstLineAfterTheInterval", {{1s, 5}, {10s, 12}, {11s, 13}}, "qz1-batch: progress 12 %\n"},
    {"OneLinePerInterval",
     {{10s, 10}, {12s, 11}, {19s, 15}, {20s, 20}, {45s, 30}},
     "qz1-batch: progress 10 %\nqz1-batch: progress 20 %\nqz1-batch: progress 30 %\n"},
    {"StalledPositionStillReported", {{10s, 7}, {20s, 7}}, "qz1-batch: progress 7 %\nqz1-batch: progress 7 %\n"},
    {"PositionClamped", {{10s, 140}, {20s, -3}}, "qz1-batch: progress 100 %\nqz1-batch: progress 0 %\n"},
};

INSTANTIATE_TEST_SUITE_P(NotATerminal, ProgressLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

// On a terminal the bar redraws one line in place and is cleared at the end.
TEST(ProgressBarTerminal, RedrawsInPlaceAndClears) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    ProgressBar bar(f, true, 10s, &fake_now);
    bar.update(50);
  }
  const std::string s = contents(f);
  EXPECT_EQ(s.find('\n'), std::string::npos) << s;
  EXPECT_NE(s.find("] 50%"), std::string::npos) << s;
  EXPECT_NE(s.find("\r\x1b[K"), std::string::npos) << s;
  std::fclose(f);
}

}  // namespace
}  // namespace qz1::cli
