#pragma once

#include <vector>

#include "PileLayout.h"
#include "pelk/world/PhysicsEngine.h"

namespace pelk {
class Simulator;
}  // namespace pelk

// The benchmark pile built through the layer on the given engine: the demo's
// simulator settings, a static ground plane first, then one dynamic unit box
// per pose (as buildPelkScene does on the engine PELK_ENGINE names).
pelk::Simulator* buildPelkSceneOn(pelk::PhysicsEngine engine, const std::vector<BoxPose>& poses);

// The shipped scene ("vostrel" of data/physics/vostrel.xml) on the given
// engine, with the demo's gravity and step.
pelk::Simulator* buildShippedSceneOn(pelk::PhysicsEngine engine);
