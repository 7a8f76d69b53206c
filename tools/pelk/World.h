#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pelk/Blueprint.h"
#include "pelk/BlueprintInstance.h"
#include "pelk/PhysicsListener.h"
#include "pelk/Simulator.h"

namespace pelktool {

// A simulator built from one blueprint, stepped one fixed step at a time,
// exactly as a program that calls advance with the step size each time.
// Created through createSimulator, so it runs on whichever engine the
// environment selects.
class World {
public:
    struct Body {
        std::string name;
        pelk::Solid* solid;
    };

    World(const pelk::Blueprint& bp, const pelk::Vec3& gravity, float step);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void step();

    // Every solid of the blueprint, by name.
    const std::vector<Body>& bodies() const { return bodies_; }
    pelk::Simulator& simulator() { return *simulator_; }
    float stepSize() const { return stepSize_; }
    long long steps() const { return steps_; }

    // Pairs of touching shapes met in all steps so far (each pair of a step
    // once, however many contact points it gives).
    long long contacts() const { return counter_.pairs; }
    int jointsBuilt() const { return jointsBuilt_; }
    int jointsBroken() const;

    // A hash of every solid's pose (all bits of its transform), solids in
    // name order; and the same for one solid.
    std::uint64_t poseHash() const;
    static std::uint64_t poseHash(const pelk::Solid& solid);

private:
    // Counts the contacts it is told about without changing any: the answer
    // is the one a solid without a listener gives.
    struct ContactCounter : public pelk::PhysicsListener {
        bool onContact(const pelk::ContactEvent& event) override;
        long long pairs = 0;
    };

    std::unique_ptr<pelk::Simulator> simulator_;
    pelk::BlueprintInstance instance_;
    std::vector<Body> bodies_;
    ContactCounter counter_;
    float stepSize_;
    long long steps_ = 0;
    int jointsBuilt_ = 0;
};

}  // namespace pelktool
