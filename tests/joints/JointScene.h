#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "pelk/joints/Joint.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace pelk {

// A real simulator on the engine under test, without gravity or sleeping, in
// which tests place unit boxes and join them.
class JointScene : public ::testing::Test {
protected:
    JointScene();

    Solid* box(float x, float y, float z, bool isStatic = false);
    // Runs whole steps of the simulator.
    void steps(int count);

    // World direction of the solid's local axis (0: x, 1: y, 2: z).
    static Vec3 localAxis(const Solid* solid, int axis);
    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    std::unique_ptr<Simulator> sim;
};

}  // namespace pelk
