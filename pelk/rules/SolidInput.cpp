/*
 * Checks values given to a solid (poses, positions, shape sizes, rays and planes) and words the
 * warnings for refused values. Finiteness is tested before world bounds, so a NaN never reaches
 * isInWorld. The two transform checks differ only in their message, which says what replaces a
 * refused pose. checkPlane also rewrites the caller's array in place when it accepts a plane.
 */
#include "pelk/rules/SolidInput.h"

#include <cmath>
#include <string>

#include "pelk/log/Log.h"
#include "pelk/rules/Finite.h"

namespace pelk {

bool checkCreationTransform(const char* where, const Matrix44& m) {
    if (!isFinite(m)) {
        logWarning(where, "Non-finite transform ignored; using the identity");
        return false;
    }
    if (!isInWorld(m)) {
        logWarning(where, "Transform farther than 1e6 from the origin ignored; using the identity");
        return false;
    }
    return true;
}

bool checkEngineTransform(const char* where, const Matrix44& m) {
    if (!isFinite(m)) {
        logWarning(where, "Non-finite transform ignored; the engine keeps the previous pose");
        return false;
    }
    if (!isInWorld(m)) {
        logWarning(where,
                   "Transform farther than 1e6 from the origin ignored; the engine keeps the "
                   "previous pose");
        return false;
    }
    return true;
}

bool checkPosition(const char* where, float x, float y, float z) {
    // The warning goes through warnNonFinite, so the line reads "Non-finite position ignored".
    if (!isFinite(x) || !isFinite(y) || !isFinite(z)) {
        warnNonFinite(where, "position");
        return false;
    }
    if (!isInWorld(x, y, z)) {
        logWarning(where, "Position farther than 1e6 from the origin ignored");
        return false;
    }
    return true;
}

bool checkShapeSize(const char* where, float value) {
    // Zero passes; only negative, NaN or infinite sizes are refused.
    if (isFinite(value) && value >= 0.0f) {
        return true;
    }
    logError(where, "Shape size must be a finite, non-negative number; ignoring Shape");
    return false;
}

bool checkRayShape(const char* where, const Point3& origin, const Vec3& direction) {
    if (isFinite(origin) && isFinite(direction) &&
        (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f)) {
        return true;
    }
    logError(where, "Ray needs a finite origin and a finite, non-zero direction; ignoring Shape");
    return false;
}

bool checkPlane(const char* where, bool isStatic, float abcd[4], const Material& m) {
    // This is not a refusal: the plane goes on to the remaining checks after the error line.
    if (!isStatic) {
        logError(where, "Plane shape added to a non-static \t\t\t\t\t solid");
    }
    // This is the length of (a, b, c). If a square overflows, the length becomes infinite and the
    // finite test below refuses it.
    const float len = std::sqrt(abcd[0] * abcd[0] + abcd[1] * abcd[1] + abcd[2] * abcd[2]);
    // The material is checked here as well. A failing plane is refused as a whole, and abcd is
    // left untouched on that path.
    if (!isFinite(len) || len == 0.0f || !isFinite(abcd[3]) || !isFiniteMaterial(m)) {
        logError(where,
                 "Plane needs a finite, non-zero normal and a finite offset; ignoring Shape");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        abcd[i] /= len;
    }
    return true;
}

void warnNonFinite(const char* where, const char* what) {
    logWarning(where, std::string("Non-finite ") + what + " ignored");
}

void warnNoSpace(const char* where) {
    logWarning(where, "No space given; the solid stays where it is");
}

void warnForeignSpace(const char* where) {
    logWarning(where, "Space belongs to another Simulator; the solid stays where it is");
}

void warnShapeWithoutMass(const char* where) {
    logWarning(where, "Shape without a valid mass (zero size or density); the body keeps its mass");
}

void warnInvalidMass(const char* where) {
    logWarning(where, "Invalid mass ignored; the body keeps its mass");
}

}  // namespace pelk
