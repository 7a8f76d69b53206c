#include "pelk/world/CompactHeap.h"

// Any C library header says which library this is (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelk {

bool useCompactHeap() {
#if defined(__GLIBC__)
    // No separate lists for the smallest freed blocks ("fast bins"); the
    // per-thread cache of a few blocks per size stays, so small allocations
    // stay as quick. Setting it also merges what those lists held so far.
    return mallopt(M_MXFAST, 0) == 1;
#else
    return false;
#endif
}

}  // namespace pelk
