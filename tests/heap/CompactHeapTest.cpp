// The compact heap changes the whole process's allocator, so it has a test
// program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "pelk/world/CompactHeap.h"

namespace {

// What reading a blueprint file leaves behind: many small blocks freed
// between others still in use. Returns the bytes the allocator keeps aside
// in its lists of small blocks (0 when it merged them with the free space).
size_t bytesKeptAsideAfterFreeingSmallBlocks() {
    std::vector<void*> blocks(2000);
    for (void*& block : blocks) {
        block = std::malloc(40);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
#if defined(__GLIBC__)
    const size_t keptAside = mallinfo2().fsmblks;
#else
    const size_t keptAside = 0;
#endif
    for (size_t i = 1; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
    return keptAside;
}

// Under AddressSanitizer its own allocator stands in for the C library's and
// takes no settings.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

TEST(CompactHeapTest, FreedSmallBlocksJoinTheFreeSpaceAtOnce) {
    if (kSanitizerAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    }
#if defined(__GLIBC__)
    EXPECT_GT(bytesKeptAsideAfterFreeingSmallBlocks(), 0U) << "the C library's usual way";
    EXPECT_TRUE(pelk::useCompactHeap());
    EXPECT_EQ(bytesKeptAsideAfterFreeingSmallBlocks(), 0U);
    EXPECT_TRUE(pelk::useCompactHeap()) << "a second call changes nothing";
#else
    EXPECT_FALSE(pelk::useCompactHeap());
#endif
}

}  // namespace
