#pragma once

#include <condition_variable>
#include <mutex>

namespace pelkpy {

// Keeps the few operations of the layer that are not safe while another
// thread steps a world apart from stepping. The blueprint checker swaps the
// process's log handler for the length of a check, so a message reported by
// a stepping thread meanwhile would race with the swap. Steps share the gate;
// a check has it alone, and a waiting check keeps new steps out so that it is
// never starved by threads that step without pause.
class LayerGate {
public:
    static LayerGate& instance();

    void enterStepping();
    void leaveStepping();
    void enterExclusive();
    void leaveExclusive();

private:
    LayerGate() = default;

    std::mutex mutex_;
    std::condition_variable changed_;
    int stepping_ = 0;
    int waitingExclusive_ = 0;
    bool exclusive_ = false;
};

// Shares the gate for as long as it lives.
class SteppingPass {
public:
    SteppingPass() { LayerGate::instance().enterStepping(); }
    ~SteppingPass() { LayerGate::instance().leaveStepping(); }
    SteppingPass(const SteppingPass&) = delete;
    SteppingPass& operator=(const SteppingPass&) = delete;
};

// Holds the gate alone for as long as it lives.
class ExclusivePass {
public:
    ExclusivePass() { LayerGate::instance().enterExclusive(); }
    ~ExclusivePass() { LayerGate::instance().leaveExclusive(); }
    ExclusivePass(const ExclusivePass&) = delete;
    ExclusivePass& operator=(const ExclusivePass&) = delete;
};

}  // namespace pelkpy
