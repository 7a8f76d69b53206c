/*
 * A reader-writer gate that favours writers: steppers share it, an exclusive holder has it alone,
 * and a waiting exclusive request holds back new steppers. Each change happens under mutex_ and
 * wakes every waiter.
 */
#include "LayerGate.h"

namespace pelkpy {

LayerGate& LayerGate::instance() {
    static LayerGate gate;
    return gate;
}

void LayerGate::enterStepping() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !exclusive_ && waitingExclusive_ == 0; });
    ++stepping_;
}

void LayerGate::leaveStepping() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --stepping_;
    }
    changed_.notify_all();
}

void LayerGate::enterExclusive() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The waiter is counted before it waits, so new steps stay out while it waits.
    ++waitingExclusive_;
    changed_.wait(lock, [this] { return !exclusive_ && stepping_ == 0; });
    --waitingExclusive_;
    exclusive_ = true;
}

void LayerGate::leaveExclusive() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        exclusive_ = false;
    }
    changed_.notify_all();
}

}  // namespace pelkpy
