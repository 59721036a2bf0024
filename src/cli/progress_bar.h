// The solver's progress, fed with its positions 0..100: a one-line bar on a
// terminal; elsewhere (a pipe, a log file) a line "qz1-batch: progress N %"
// now and then, so that a long run shows it is still going.
#pragma once

#include <chrono>
#include <cstdio>

namespace qz1::cli {

class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();

  // How often the lines come when `out` is not a terminal.
  static constexpr std::chrono::seconds kLineInterval{10};

  // `terminal`: whether `out` is one (the caller checks); it then gets the bar,
  // else a line each `interval`, the first one `interval` after the start,
  // so short runs write none. `now` is the clock (replaceable for tests).
  ProgressBar(std::FILE* out, bool terminal, std::chrono::seconds interval = kLineInterval, Now now = &Clock::now)
      : out_(out), enabled_(terminal), interval_(interval), now_(now), next_line_(now() + interval) {}
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Redraws the line when the position changed.
  void update(int position);
  // Clears the line so that later output starts on a clean line.
  void finish();
  // Clears the line before another text goes to the same terminal; the bar
  // comes back with the next update.
  void interrupt();

 private:
  std::FILE* out_;
  bool enabled_;
  bool shown_ = false;
  int last_ = -1;
  std::chrono::seconds interval_;
  Now now_;
  Clock::time_point next_line_;
};

}  // namespace qz1::cli
