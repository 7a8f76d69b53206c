#pragma once

#include "pelk/math/Vec3.h"

class FlammableEntity;

// What a fire needs from the scene it burns in: a place to give its light
// back and a way to set a touching flammable entity alight. The scene context
// is the host of every fire; keeping the fire to this narrow view means the
// fire does not depend on the scene's registry.
class FireHost {
public:
    virtual ~FireHost() = default;

    // The fire has destroyed the light it was granted.
    virtual void releaseLight() = 0;
    // Sets the flammable entity on fire, `offset` in the frame of its solid.
    virtual void ignite(FlammableEntity* flammable, const pelk::Vec3& offset) = 0;

protected:
    FireHost() = default;
    FireHost(const FireHost&) = default;
    FireHost& operator=(const FireHost&) = default;
};
