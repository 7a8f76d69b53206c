/*
 * Validates simulator-level input and writes the log lines for refused calls. Each check logs
 * under the caller's `where` and returns false rather than throwing, so the caller decides what to
 * skip. joinRefusal finds the first broken join rule as a message, or null. checkJoin turns that
 * message into an error line ending in "; no joint created".
 */
#include "pelk/rules/SimulatorInput.h"

#include <string>

#include "pelk/log/Log.h"
#include "pelk/rules/Finite.h"
#include "pelk/world/Solid.h"

namespace pelk {

bool checkGravity(const char* where, const Vec3& g) {
    if (isFinite(g)) {
        return true;
    }
    logWarning(where, "Non-finite gravity ignored");
    return false;
}

bool checkSleepTendency(const char* where, float s) {
    if (isFinite(s)) {
        return true;
    }
    logWarning(where, "Non-finite sleep tendency ignored");
    return false;
}

// The direction need not have unit length; it only must not be exactly zero. A length of zero
// passes.
bool checkRayCast(const char* where, const Point3& origin, const Vec3& direction, float length) {
    if (isFinite(origin) && isFinite(direction) && isFinite(length) && length >= 0.0f &&
        (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f)) {
        return true;
    }
    logWarning(where,
               "Ray needs a finite origin, a finite non-zero direction and a finite, "
               "non-negative length; nothing hit");
    return false;
}

namespace {

// The released test comes first, so s1 and s2 are never dereferenced after release. The null test
// comes before every isStatic call.
const char* joinRefusal(bool released, const Solid* s1, const Solid* s2, const char* engineRefusal,
                        bool needsTwoBodies) {
    if (released) {
        return "The simulator's resources are released";
    }
    if (s1 == nullptr || s2 == nullptr) {
        return "A joint needs two solids";
    }
    // The engine's refusal takes precedence over the layer's own identity and static rules, so its
    // reason is the one reported.
    if (engineRefusal != nullptr) {
        return engineRefusal;
    }
    if (s1 == s2) {
        return "A joint cannot join a solid to itself";
    }
    if (s1->isStatic() && s2->isStatic()) {
        return "A joint between two static solids constrains nothing";
    }
    // This is reached only when at most one solid is static, so it refuses a hinge-2 that has
    // exactly one static solid.
    if (needsTwoBodies && (s1->isStatic() || s2->isStatic())) {
        return "A hinge-2 joint needs two dynamic solids";
    }
    return nullptr;
}

}  // namespace

bool checkJoin(const char* where, bool released, const Solid* s1, const Solid* s2,
               const char* engineRefusal, bool needsTwoBodies) {
    const char* problem = joinRefusal(released, s1, s2, engineRefusal, needsTwoBodies);
    if (problem == nullptr) {
        return true;
    }
    logError(where, std::string(problem) + "; no joint created");
    return false;
}

void reportReleased(const char* where) {
    logError(where, "Simulator resources were released; nothing done");
}

void warnSpaceNotOwned(const char* where) {
    logWarning(where, "Space does not belong to this Simulator; using the root space");
}

void reportJointNotOwned(const char* where) {
    logError(where, "Joint does not belong to this Simulator; no motor created");
}

void reportSolidNotOwned(const char* where) {
    logError(where, "Solid does not belong to this Simulator; nothing found");
}

void warnIncompleteRecord(const char* where, const char* engineName) {
    logWarning(where, std::string("State has no complete ") + engineName +
                          " record; poses and velocities restored as the layer keeps them");
}

}  // namespace pelk
