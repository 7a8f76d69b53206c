/*
 * Builds a simulator for the chosen engine and returns it either as a raw pointer from new, which
 * the caller owns, or wrapped in a unique_ptr. The overloads without full options read their
 * options from the environment.
 */
#include <string>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/log/Log.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/world/Simulator.h"

namespace pelk {

Simulator* createSimulator(const Vec3& gravity, float stepSize, const SimulatorOptions& options) {
    switch (options.engine) {
        case ENGINE_ODE:
            return new ODESimulator(gravity, stepSize, options.rootSpace, options.threads);
        case ENGINE_BULLET:
            return new BulletSimulator(gravity, stepSize);
    }
    // An engine value outside the two cases is reported and falls back to ODE with the given root
    // space and threads.
    logWarning("pelk::createSimulator",
               "Unknown engine " + std::to_string(static_cast<int>(options.engine)) +
                   "; using ode");
    return new ODESimulator(gravity, stepSize, options.rootSpace, options.threads);
}

Simulator* createSimulator(const Vec3& gravity, float stepSize) {
    return createSimulator(gravity, stepSize, SimulatorOptions::fromEnvironment());
}

Simulator* createSimulator(const Vec3& gravity, float stepSize, PhysicsEngine engine) {
    // Only the engine is overridden; root space and threads still come from the environment.
    SimulatorOptions options = SimulatorOptions::fromEnvironment();
    options.engine = engine;
    return createSimulator(gravity, stepSize, options);
}

std::unique_ptr<Simulator> makeSimulator(const Vec3& gravity, float stepSize,
                                         const SimulatorOptions& options) {
    // The unique_ptr takes ownership of the newly created simulator.
    return std::unique_ptr<Simulator>(createSimulator(gravity, stepSize, options));
}

}  // namespace pelk
