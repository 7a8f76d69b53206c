/*
 * Checks a shape before any engine sees it. checkShapeInput runs its three tests in order and logs
 * only the first failure. hasZeroExtent flags box, sphere and capsule sizes that are exactly zero.
 */
#include "pelk/rules/ShapeInput.h"

#include "pelk/log/Log.h"
#include "pelk/rules/Finite.h"

namespace pelk {

bool checkShapeInput(const char* where, const Matrix44& offset, const Material& m) {
    if (!isFinite(offset)) {
        logError(where, "Non-finite shape offset; ignoring Shape");
        return false;
    }
    if (!isInWorld(offset)) {
        logError(where, "Shape offset farther than 1e6 from the origin; ignoring Shape");
        return false;
    }
    if (!isFiniteMaterial(m)) {
        logError(where, "Non-finite material value; ignoring Shape");
        return false;
    }
    return true;
}

bool hasZeroExtent(const ShapeData& shape) {
    switch (shape.type) {
        case BOX_SHAPE:
            // One zero side is enough, and only an exact zero counts.
            return shape.dimensions.x == 0.0f || shape.dimensions.y == 0.0f ||
                   shape.dimensions.z == 0.0f;
        case SPHERE_SHAPE:
        case CAPSULE_SHAPE:
            return shape.radius == 0.0f;
        default:
            return false;
    }
}

}  // namespace pelk
