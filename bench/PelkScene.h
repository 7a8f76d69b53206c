#pragma once

#include <vector>

#include "PileLayout.h"
#include "pelk/ode/ODESpaceKind.h"

namespace pelk {
class Simulator;
class Solid;
}  // namespace pelk

// The benchmark scene built through the physics layer: the demo's simulator
// settings, a static ground plane first, then one dynamic unit box per pose;
// stepped on `threads` threads.
pelk::Simulator* buildPelkScene(const std::vector<BoxPose>& poses,
                                pelk::ODESpaceKind spaceKind = pelk::kDefaultRootSpaceKind,
                                int threads = 1);

// Adds one dynamic unit box of the default material at the pose.
pelk::Solid* addPelkBox(pelk::Simulator* simulator, const BoxPose& pose, bool isStatic);

int countAsleep(const pelk::Simulator* simulator);

// Process memory figures from /proc/self/status, in KiB (0 when unknown).
long residentKiB();
long peakResidentKiB();
