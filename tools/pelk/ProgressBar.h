#pragma once

#include <chrono>

namespace pelktool {

// A one-line progress bar on standard error, for runs that take a while:
// drawn only when standard error is a terminal, only once a second has
// passed, and at most ten times a second; cleared at the end.
class ProgressBar {
public:
    ProgressBar(long long total, bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(long long done);
    void finish();

private:
    using Clock = std::chrono::steady_clock;

    long long total_;
    bool enabled_;
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point nextDraw_;
};

}  // namespace pelktool
