/*
 * Builds a simulator from one blueprint, advances it one fixed step per call, adds up each step's
 * contact count and hashes poses so that two runs can be compared bit for bit. Broken joints are
 * found as the drop in the simulator's joint count since construction, not by listening for
 * breaks.
 */
#include "World.h"

#include <cstring>

#include "pelk/world/Solid.h"

namespace pelktool {

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// FNV-1a over raw bytes: each byte is XORed in and then multiplied by the prime, so the same bytes
// in another order give another hash.
void mix(std::uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
}

}  // namespace

World::World(const pelk::Blueprint& bp, const pelk::Vec3& gravity, float step,
             const pelk::SimulatorOptions& options)
    : simulator_(pelk::makeSimulator(gravity, step, options)), stepSize_(step) {
    simulator_->setStatisticsEnabled(true);
    instance_ = simulator_->instantiateBlueprint(bp);
    // Read right after instantiation as the baseline for jointsBroken.
    jointsBuilt_ = static_cast<int>(simulator_->getNumJoints());
    // Entries without a solid are left out of bodies_, so they never reach the pose hash.
    for (const auto& entry : instance_.solids) {
        if (entry.second.solid != nullptr) {
            bodies_.push_back(Body{entry.first, entry.second.solid});
        }
    }
}

World::~World() = default;

void World::step() {
    simulator_->advance(stepSize_);
    contacts_ += static_cast<long long>(simulator_->getAdvanceStatistics().contacts);
    ++steps_;
}

int World::jointsBroken() const {
    // A worked case: 12 joints built and 9 still present gives 3 broken.
    return jointsBuilt_ - static_cast<int>(simulator_->getNumJoints());
}

std::uint64_t World::poseHash(const pelk::Solid& solid) {
    std::uint64_t hash = kFnvOffset;
    // Hashes the 16 floats' bits, not their values, so even 0.0 and -0.0 give different hashes.
    mix(hash, solid.getTransform().data(), 16 * sizeof(float));
    return hash;
}

// Each solid's own hash is mixed in as 8 bytes, so the result depends on the order of bodies_ as
// well as on every pose.
std::uint64_t World::poseHash() const {
    std::uint64_t hash = kFnvOffset;
    for (const Body& body : bodies_) {
        const std::uint64_t one = poseHash(*body.solid);
        mix(hash, &one, sizeof one);
    }
    return hash;
}

}  // namespace pelktool
