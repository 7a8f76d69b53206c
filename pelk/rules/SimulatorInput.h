#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class Solid;

// The checks every engine's simulator makes on what it is given, and the
// lines that say what became of a call it refused. Each reports under
// `where` (the engine's own function); a check returns whether the value may
// be used.

bool checkGravity(const char* where, const Vec3& g);
bool checkSleepTendency(const char* where, float s);
// The arguments of a ray cast into the world.
bool checkRayCast(const char* where, const Point3& origin, const Vec3& direction, float length);

// Whether a joint may join s1 and s2, by the layer's rules in this order:
// the simulator's resources are there, both solids are given, the engine
// takes them (engineRefusal: the engine's reason not to, or null; asked only
// when both are given), they are two, not both static, and both dynamic for
// a kind that needs two bodies (hinge-2). The solids are not looked at once
// the resources are released.
bool checkJoin(const char* where, bool released, const Solid* s1, const Solid* s2,
               const char* engineRefusal, bool needsTwoBodies);

// A call made after the simulator's resources were released did nothing.
void reportReleased(const char* where);
// A space of another simulator was given where a solid or space is made.
void warnSpaceNotOwned(const char* where);
void reportJointNotOwned(const char* where);
void reportSolidNotOwned(const char* where);
// A captured state without the engine's own record (engineName: "ODE").
void warnIncompleteRecord(const char* where, const char* engineName);

}  // namespace pelk
