#pragma once

#include <cstddef>

namespace pelk {

// What restoreState did. Objects destroyed since the capture (a broken joint,
// a destroyed solid, a released spring) do not come back: they are counted as
// gone. Objects made since the capture are left as they are and counted as
// newer.
struct RestoreReport {
    bool restored = false;
    size_t solidsGone = 0;
    size_t jointsGone = 0;
    size_t motorsGone = 0;
    size_t solidsNewer = 0;
    size_t jointsNewer = 0;
    size_t motorsNewer = 0;

    size_t objectsGone() const { return solidsGone + jointsGone + motorsGone; }
};

}  // namespace pelk
