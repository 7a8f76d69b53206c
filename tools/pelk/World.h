#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/world/Simulator.h"

namespace pelktool {

// A simulator built from one blueprint, stepped one fixed step at a time,
// exactly as a program that calls advance with the step size each time.
// Built with the options given (the engine and the root space).
class World {
public:
    struct Body {
        std::string name;
        pelk::Solid* solid;
    };

    World(const pelk::Blueprint& bp, const pelk::Vec3& gravity, float step,
          const pelk::SimulatorOptions& options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void step();

    // Every solid of the blueprint, by name.
    const std::vector<Body>& bodies() const { return bodies_; }
    pelk::Simulator& simulator() { return *simulator_; }
    float stepSize() const { return stepSize_; }
    long long steps() const { return steps_; }

    // Contact points the engine made in all steps so far, as the layer's
    // step statistics count them: no listener is needed, so every solid
    // keeps the engine's fast paths for solids nobody listens to.
    long long contacts() const { return contacts_; }
    int jointsBuilt() const { return jointsBuilt_; }
    int jointsBroken() const;

    // A hash of every solid's pose (all bits of its transform), solids in
    // name order; and the same for one solid.
    std::uint64_t poseHash() const;
    static std::uint64_t poseHash(const pelk::Solid& solid);

private:
    std::unique_ptr<pelk::Simulator> simulator_;
    pelk::BlueprintInstance instance_;
    std::vector<Body> bodies_;
    long long contacts_ = 0;
    float stepSize_;
    long long steps_ = 0;
    int jointsBuilt_ = 0;
};

}  // namespace pelktool
