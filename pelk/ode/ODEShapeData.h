#pragma once

#include <ode/ode.h>

#include "pelk/blueprint/ShapeData.h"

namespace pelk {

class ODESolid;

// A shape description plus its ODE geoms. The placed geom (the geom transform
// of a shape at an offset, otherwise the geom itself) is the one in the
// space, on the body and carrying this record as user data.
struct ODEShapeData : public ShapeData {
    ODESolid* solid = nullptr;
    dGeomID geom = nullptr;
    dSpaceID space = nullptr;
    dGeomID transformGeom = nullptr;
    // Where the geom sits in the solid's frame: the offset, and for a ray its
    // own origin and direction on top of that (ODE keeps a ray's start and
    // direction as the geom's pose, which the body would otherwise replace).
    Matrix44 placement;
    // Its place in the simulator's shape index: the tree leaf, or the slot
    // in the list of unbounded shapes (-1 when not there), and the number
    // that orders shapes by when they were indexed.
    int proxy = -1;
    int unboundedSlot = -1;
    unsigned long serial = 0;

    dGeomID placedGeom() const { return transformGeom != nullptr ? transformGeom : geom; }
};

}  // namespace pelk
