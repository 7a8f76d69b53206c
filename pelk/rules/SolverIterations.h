#pragma once

#include "pelk/world/SolverQuality.h"

namespace pelk {

// The passes of an engine's iterative solver at each quality, the same on
// every engine so that a quality means the same effort; 0 for QUALITY_EXACT,
// which an engine meets with its exact solver instead.
inline int solverIterationsOf(SolverQuality q) {
    switch (q) {
        case QUALITY_LOWEST:
            return 5;
        case QUALITY_LOW:
            return 10;
        case QUALITY_MEDIUM:
            return 20;
        case QUALITY_HIGH:
            return 40;
        case QUALITY_EXACT:
            return 0;
    }
    return 0;
}

}  // namespace pelk
