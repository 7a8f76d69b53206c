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

}  // namespace pelk
