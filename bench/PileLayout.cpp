/*
 * Generates starting poses for benchmark boxes. pileLayout stacks tilted, jittered boxes in square
 * layers about eight high, and restingLayout lays upright boxes in a square grid on the ground.
 * Both fill each layer column by column within a row, row by row, and centre it on the origin in x
 * and z. pileLayout draws from a fixed-seed LayoutRandom in the same order for each box, so a
 * given count always yields the same poses.
 */
#include "PileLayout.h"

#include <cmath>

namespace {

// Room per box: a unit box tilted by up to 25 degrees fits in 1.5 units.
constexpr float kPileSpacing = 1.5f;
constexpr int kPileLayers = 8;
constexpr float kRestingSpacing = 2.0f;

}  // namespace

float LayoutRandom::uniform(float lo, float hi) {
    // This is a linear congruential step; unsigned overflow wraps modulo 2^32.
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 fall in [0, 1) and fit a float's mantissa exactly.
    const float unit = static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * unit;
}

std::vector<BoxPose> pileLayout(int count) {
    // Each layer is side x side boxes. For count 1000: 1000 / 8 = 125, sqrt gives 11.18 and ceil
    // gives 12, so there are 144 per layer and 7 layers (0 to 6).
    const int side =
        static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count) / kPileLayers)));
    // With side 12: 0.5 * 11 * 1.5 = 8.25, so the columns run from -8.25 to 8.25.
    const float half = 0.5f * static_cast<float>(side - 1) * kPileSpacing;
    LayoutRandom random(12345u);
    std::vector<BoxPose> poses;
    poses.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int layer = i / (side * side);
        const int row = (i / side) % side;
        const int column = i % side;
        BoxPose p;
        p.x = static_cast<float>(column) * kPileSpacing - half + random.uniform(-0.05f, 0.05f);
        p.y = 0.75f + static_cast<float>(layer) * kPileSpacing;
        p.z = static_cast<float>(row) * kPileSpacing - half + random.uniform(-0.05f, 0.05f);
        // The draws are x jitter, z jitter, angle, then the axis; changing their order changes
        // every pose.
        p.angle = random.uniform(-25.0f, 25.0f);
        p.ax = random.uniform(-1.0f, 1.0f);
        p.ay = random.uniform(-1.0f, 1.0f);
        p.az = random.uniform(-1.0f, 1.0f);
        const float length = std::sqrt(p.ax * p.ax + p.ay * p.ay + p.az * p.az);
        // A near-zero axis cannot be normalised, so it falls back to the y axis.
        if (length < 1e-3f) {
            p.ax = 0.0f;
            p.ay = 1.0f;
            p.az = 0.0f;
        } else {
            p.ax /= length;
            p.ay /= length;
            p.az /= length;
        }
        poses.push_back(p);
    }
    return poses;
}

std::vector<BoxPose> restingLayout(int count) {
    // For count 10, side is 4, giving rows 0 to 2 with two boxes in the last row.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    const float half = 0.5f * static_cast<float>(side - 1) * kRestingSpacing;
    std::vector<BoxPose> poses;
    poses.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int row = i / side;
        BoxPose p;
        p.x = static_cast<float>(i % side) * kRestingSpacing - half;
        // Half the side puts each box's base on the ground plane y = 0.
        p.y = 0.5f * kBoxSide;
        p.z = static_cast<float>(row) * kRestingSpacing - half;
        poses.push_back(p);
    }
    return poses;
}
