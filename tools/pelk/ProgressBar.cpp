/*
 * Draws and clears a throttled one-line progress bar on standard error. The constructor decides
 * once whether drawing is allowed; update redraws the line in place, and finish or the destructor
 * erases it if anything was drawn.
 */
#include "ProgressBar.h"

#include <cstdio>

#include <unistd.h>

namespace pelktool {

namespace {

constexpr int kWidth = 30;

}  // namespace

// A total of zero or less becomes 1 so the fraction never divides by zero. The first draw waits a
// full second, so short runs never show a bar.
ProgressBar::ProgressBar(long long total, bool wanted)
    : total_(total > 0 ? total : 1),
      enabled_(wanted && isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      nextDraw_(start_ + std::chrono::seconds(1)) {}

// Clears the line even when a run leaves early without calling finish.
ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(long long done) {
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < nextDraw_) {
        return;
    }
    // Later redraws come at least 100 ms apart.
    nextDraw_ = now + std::chrono::milliseconds(100);
    const double part = static_cast<double>(done) / static_cast<double>(total_);
    // For example, 150 of 500 steps gives 0.3, 9 of 30 cells filled and " 30%".
    const int filled = static_cast<int>(part * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[kWidth] = '\0';
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r[%s] %3d%%  step %lld of %lld  %.1f s", bar,
                 static_cast<int>(part * 100.0), done, total_, elapsed);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (drawn_) {
        // A carriage return, then the terminal sequence that erases to the end of the line.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace pelktool
