// A one-line progress bar on a terminal, fed with the solver's progress
// positions 0..100.
#pragma once

#include <cstdio>

namespace qz1::cli {

class ProgressBar {
 public:
  // Draws on `out` only when `enabled` (the caller checks that it is a terminal).
  ProgressBar(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}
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
};

}  // namespace qz1::cli
