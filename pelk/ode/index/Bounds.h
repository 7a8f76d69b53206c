#pragma once

#include <algorithm>

namespace pelk {

// An axis-aligned box, min and max corner per axis. Touching boxes overlap,
// as in the engines' own broad phases.
struct Bounds {
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};

    bool overlaps(const Bounds& other) const {
        for (int a = 0; a < 3; ++a) {
            if (min[a] > other.max[a] || max[a] < other.min[a]) {
                return false;
            }
        }
        return true;
    }

    bool contains(const Bounds& other) const {
        for (int a = 0; a < 3; ++a) {
            if (other.min[a] < min[a] || other.max[a] > max[a]) {
                return false;
            }
        }
        return true;
    }

    // The smallest box around both.
    static Bounds merged(const Bounds& a, const Bounds& b) {
        Bounds m;
        for (int i = 0; i < 3; ++i) {
            m.min[i] = std::min(a.min[i], b.min[i]);
            m.max[i] = std::max(a.max[i], b.max[i]);
        }
        return m;
    }

    // Half the surface area: the cost of a box in the tree, as the chance
    // that a query passes through it grows with its surface.
    float halfArea() const {
        const float x = max[0] - min[0];
        const float y = max[1] - min[1];
        const float z = max[2] - min[2];
        return x * y + y * z + z * x;
    }
};

}  // namespace pelk
