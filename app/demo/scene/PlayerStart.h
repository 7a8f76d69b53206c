#pragma once

#include <string>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/math/Point3.h"

// Where the player stands when a world starts, and which way it looks. A
// blueprint gives it with a solid named "playerStart": the solid's position
// is where the feet stand, its turn about the vertical axis the way the
// player faces (along the solid's -z axis, kept level). Such a solid marks a
// place; the scene never builds it.
class PlayerStart {
public:
    static constexpr const char* SOLID_NAME = "playerStart";

    // The shipped start: (5, 0, 15), looking along -z.
    PlayerStart() = default;
    PlayerStart(const pelk::Point3& feet, float yawRadians) : feet(feet), yawRadians(yawRadians) {}

    // The blueprint's start, or the shipped one when it gives none.
    static PlayerStart of(const pelk::Blueprint& blueprint);
    // The blueprint as the scene builds it: everything but the start's solid
    // and the joints that name it.
    static pelk::Blueprint withoutMarker(const pelk::Blueprint& blueprint);
    // Warns, as `origin`, of what the blueprint gives the start's solid that
    // is lost with it: its shapes, and the joints that name it.
    static void warnOfLostParts(const pelk::Blueprint& blueprint, const std::string& origin);

    const pelk::Point3& getFeet() const { return feet; }
    // The turn about +y that takes the view from -z to the facing direction.
    float getYawRadians() const { return yawRadians; }

private:
    pelk::Point3 feet{5.0F, 0.0F, 15.0F};
    float yawRadians = 0.0F;
};
