/*
 * Keeps the counts and contacts of a standing world current. update compares the simulator, step
 * count and state version it last saw, and calls look only when one of them differs, after
 * forget(), or when contacts must be kept but recording is off. look counts solids, joints and
 * motors directly. It then makes one silent step from a captured state to learn the contact
 * counts, and restores the state, the flags and the listener.
 */
#include "app/demo/views/StandingWorld.h"

#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

bool StandingWorld::update(pelk::Simulator& simulator, bool keepContacts) {
    // If recording was switched off since the last look and contacts are to be kept, this counts
    // as a change, so the look records them again.
    const bool same = known && seenSimulator == &simulator &&
                      seenSteps == simulator.getStepCount() &&
                      seenVersion == simulator.getStateVersion() &&
                      (!keepContacts || simulator.isContactRecording());
    if (same) {
        return false;
    }
    look(simulator, keepContacts);
    return true;
}

void StandingWorld::look(pelk::Simulator& simulator, bool keepContacts) {
    counts = pelk::StepStatistics();
    // Counted as a step counts them: a static solid is asleep.
    for (const pelk::Solid* solid : simulator.getSolids()) {
        if (!solid->isAsleep()) {
            ++counts.awakeSolids;
        } else if (solid->isStatic()) {
            ++counts.staticSolids;
        } else {
            ++counts.sleepingSolids;
        }
    }
    counts.joints = simulator.getNumJoints();
    counts.motors = simulator.getNumMotors();

    // The state is captured before anything is changed and restored straight after the step, so
    // the step leaves the world as it found it; the step count and version are read only after the
    // restore.
    simulator.captureState(saved);
    pelk::StepListener* listener = simulator.getStepListener();
    simulator.setStepListener(nullptr);
    const bool recording = simulator.isContactRecording();
    const bool measuring = simulator.isStatisticsEnabled();
    // Switched off first: contacts of another moment are forgotten, and the
    // step looks for those of resting pairs too.
    simulator.setContactRecording(false);
    simulator.setContactRecording(true);
    simulator.setStatisticsEnabled(true);
    simulator.step();
    counts.contacts = simulator.getLastStepStatistics().contacts;
    counts.restingContacts = simulator.getLastStepStatistics().restingContacts;
    simulator.restoreState(saved);
    simulator.setStatisticsEnabled(measuring);
    // With keepContacts, recording stays on, so the contacts found remain for drawing and the next
    // update need not look again.
    if (!keepContacts) {
        simulator.setContactRecording(recording);
    }
    simulator.setStepListener(listener);

    seenSimulator = &simulator;
    seenSteps = simulator.getStepCount();
    seenVersion = simulator.getStateVersion();
    known = true;
}
