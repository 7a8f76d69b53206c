#pragma once

#include <utility>
#include <vector>

#include "pelk/blueprint/ShapeData.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace pelktest {

// What the engine itself holds, read past the layer: the same questions asked
// of whichever engine a solid or joint stands on, so that a test can show
// that a value really reached the engine. Values are in the engine's units
// (radians), in double where the engine keeps more than floats.
struct EngineVec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

EngineVec enginePosition(pelk::Solid* s);
EngineVec engineLinearVelocity(pelk::Solid* s);
// Radians per second, world frame.
EngineVec engineAngularVelocity(pelk::Solid* s);
// The force and torque gathered for the coming step.
EngineVec engineForce(pelk::Solid* s);
EngineVec engineTorque(pelk::Solid* s);
double engineMass(pelk::Solid* s);
// The moments of inertia about the body's own axes.
EngineVec engineInertia(pelk::Solid* s);
// How many engine joints hold the solid's body.
int engineJointCount(pelk::Solid* s);

// The shape records of a solid, in the order they were added.
std::vector<pelk::ShapeData> engineShapes(pelk::Solid* s);
// The engine's space a solid's shapes go to, and the root space, as opaque
// handles.
const void* engineSpaceOf(pelk::Solid* s);
const void* engineRootSpace(pelk::Simulator& sim);
// Whether the simulator has let go of its engine world.
bool engineReleased(pelk::Simulator& sim);

// A hinge's drive as the engine holds it: speed in radians per second, and the
// largest force.
std::pair<double, double> engineHingeDrive(pelk::Joint* hinge);
// Where the engine holds a joint's anchor, seen from each of its two sides.
std::pair<EngineVec, EngineVec> engineAnchors(pelk::Joint* joint);
// The world direction in which the engine holds a joint's axis fixed to
// solid 1 (index 0) or the one fixed to solid 2 (index 1).
EngineVec engineAxis(pelk::Joint* joint, int index);

}  // namespace pelktest
