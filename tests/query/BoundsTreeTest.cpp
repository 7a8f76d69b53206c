// The bounds tree against plain lists: every overlap query must visit
// exactly the leaves a brute-force look finds, each once, and the tree must
// keep its shape through inserts, moves and removals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "pelk/ode/index/BoundsTree.h"

using pelk::Bounds;
using pelk::BoundsTree;

namespace {

Bounds box(float x, float y, float z, float half) {
    Bounds b;
    b.min[0] = x - half;
    b.min[1] = y - half;
    b.min[2] = z - half;
    b.max[0] = x + half;
    b.max[1] = y + half;
    b.max[2] = z + half;
    return b;
}

// Leaf number i carries the address of values[i] as its user data.
long values[4096];

void* dataOf(long i) {
    return &values[i];
}

long numberOf(void* data) {
    return static_cast<long*>(data) - values;
}

// The numbers of the leaves found.
std::set<long> overlapping(const BoundsTree& tree, const Bounds& b) {
    std::set<long> found;
    tree.query(b, [&](void* data) {
        const bool fresh = found.insert(numberOf(data)).second;
        EXPECT_TRUE(fresh) << "a leaf visited twice";
    });
    return found;
}

TEST(BoundsTreeTest, EmptyTreeFindsNothingAndIgnoresUnknownProxies) {
    BoundsTree tree;
    EXPECT_EQ(tree.getHeight(), 0);
    EXPECT_TRUE(tree.isValid());
    EXPECT_TRUE(overlapping(tree, box(0, 0, 0, 100)).empty());
    // Ids that are no leaves change nothing.
    tree.remove(-1);
    tree.remove(7);
    tree.update(3, box(0, 0, 0, 1));
    EXPECT_EQ(tree.getProxyCount(), 0);

    const int a = tree.insert(box(0, 0, 0, 1), dataOf(1));
    const int b = tree.insert(box(5, 0, 0, 1), dataOf(2));
    // The inner node above the two leaves is no proxy either.
    for (int id = 0; id < 3; ++id) {
        if (id != a && id != b) {
            tree.remove(id);
        }
    }
    tree.remove(a);
    tree.remove(a);
    EXPECT_EQ(tree.getProxyCount(), 1);
    EXPECT_TRUE(tree.isValid());
    EXPECT_EQ(overlapping(tree, box(5, 0, 0, 0.5f)), std::set<long>{2});
}

TEST(BoundsTreeTest, TouchingBoxesOverlap) {
    BoundsTree tree;
    tree.insert(box(0, 0, 0, 1), dataOf(1));
    EXPECT_EQ(overlapping(tree, box(2, 0, 0, 1)), std::set<long>{1});
    EXPECT_TRUE(overlapping(tree, box(2.001f, 0, 0, 1)).empty());
}

TEST(BoundsTreeTest, StaysBalancedWhenFilledInOrder) {
    BoundsTree tree;
    // A row of boxes inserted left to right: the worst case for a tree that
    // does not rotate.
    for (long i = 0; i < 1024; ++i) {
        tree.insert(box(static_cast<float>(i), 0, 0, 0.4f), dataOf(i));
    }
    EXPECT_TRUE(tree.isValid());
    EXPECT_LE(tree.getHeight(), 20);
    EXPECT_EQ(overlapping(tree, box(500, 0, 0, 0.7f)), (std::set<long>{499, 500, 501}));
}

// Random inserts, moves and removals, each followed by queries compared with
// a brute-force look over a plain list of the same boxes.
TEST(BoundsTreeTest, RandomChangesMatchBruteForce) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.0f, 4.0f);
    std::uniform_int_distribution<int> action(0, 9);
    BoundsTree tree;
    std::map<long, std::pair<int, Bounds>> live;  // user value -> proxy, box
    long nextValue = 0;
    for (int round = 0; round < 3000; ++round) {
        const int what = action(random);
        if (what < 5 || live.empty()) {
            const Bounds b =
                box(coordinate(random), coordinate(random), coordinate(random), size(random));
            const long value = nextValue++;
            live[value] = {tree.insert(b, dataOf(value)), b};
        } else if (what < 8) {
            auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
            const Bounds b =
                box(coordinate(random), coordinate(random), coordinate(random), size(random));
            tree.update(it->second.first, b);
            it->second.second = b;
        } else {
            auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
            tree.remove(it->second.first);
            live.erase(it);
        }
        ASSERT_EQ(tree.getProxyCount(), static_cast<int>(live.size()));
        if (round % 10 != 0) {
            continue;
        }
        ASSERT_TRUE(tree.isValid()) << "round " << round;
        for (const auto& entry : live) {
            EXPECT_EQ(numberOf(tree.getUserData(entry.second.first)), entry.first);
        }
        const Bounds probe =
            box(coordinate(random), coordinate(random), coordinate(random), 3.0f * size(random));
        std::set<long> expected;
        for (const auto& entry : live) {
            if (entry.second.second.overlaps(probe)) {
                expected.insert(entry.first);
            }
        }
        ASSERT_EQ(overlapping(tree, probe), expected) << "round " << round;
    }
    EXPECT_LE(tree.getHeight(), 2 * static_cast<int>(std::log2(live.size() + 1)) + 3);
}

}  // namespace
