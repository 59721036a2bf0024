#include "cli/progress_bar.h"

#include <string>

namespace qz1::cli {

namespace {
constexpr int kBarWidth = 40;
}

void ProgressBar::update(int position) {
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  if (!enabled_) {
    // Not a terminal: a whole line at a low rate, whether or not the
    // position moved (a slow solve is still a sign of life).
    const Clock::time_point t = now_();
    if (t < next_line_) return;
    next_line_ = t + interval_;
    std::fprintf(out_, "qz1-batch: progress %d %%\n", position);
    std::fflush(out_);
    return;
  }
  if (shown_ && position == last_) return;
  last_ = position;
  shown_ = true;
  const int filled = position * kBarWidth / 100;
  std::string line = "\r収束状況 [";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(kBarWidth - filled), '.');
  line += "] " + std::to_string(position) + "%";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

void ProgressBar::interrupt() {
  if (!enabled_ || !shown_) return;
  // Carriage return, erase to the end of the line.
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  // last_ stays as it is; with shown_ false, update redraws even at the same position.
  shown_ = false;
}

void ProgressBar::finish() {
  interrupt();
}

}  // namespace qz1::cli
