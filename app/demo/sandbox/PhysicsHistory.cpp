/*
 * Adds a FireRecord part to the state recorder, so each recorded step also stores the fire count.
 */
#include "app/demo/sandbox/PhysicsHistory.h"

PhysicsHistory::PhysicsHistory(const FireTally& fires, float seconds)
    : pelk::StateRecorder(seconds), fireRecord(fires) {
    addPart(fireRecord);
}

std::uint64_t PhysicsHistory::getFiresGone() const {
    return isRewound() ? fireRecord.goneSince(getShownSlot()) : 0;
}
