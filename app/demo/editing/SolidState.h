#pragma once

#include "pelk/blueprint/SolidData.h"
#include "pelk/math/Vec3.h"

// A solid as an edit leaves it or finds it: in the world or not, and then
// its description (pose, static, shapes, parameters) and how it moves.
struct SolidState {
    bool present = false;
    pelk::SolidData data;
    pelk::Vec3 linearVelocity;
    pelk::Vec3 angularVelocity;
};
