#pragma once

namespace pelk {

class Simulator;

// Told after every step the simulator makes, once the step is complete: the
// poses are read back and the step is counted. The place to record each
// step's state (captureState), for one. The listener must not create or
// destroy objects here; advance goes on with its next step after the call.
class StepListener {
public:
    virtual ~StepListener() = default;

    virtual void onStepFinished(Simulator& simulator) = 0;

protected:
    StepListener() = default;
    StepListener(const StepListener&) = default;
    StepListener& operator=(const StepListener&) = default;
};

}  // namespace pelk
