#include <string>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/log/Log.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/world/Simulator.h"

namespace pelk {

Simulator* createSimulator(const Vec3& gravity, float stepSize) {
    return createSimulator(gravity, stepSize, engineFromEnvironment());
}

Simulator* createSimulator(const Vec3& gravity, float stepSize, PhysicsEngine engine) {
    switch (engine) {
        case ENGINE_ODE:
            return new ODESimulator(gravity, stepSize);
        case ENGINE_BULLET:
            return new BulletSimulator(gravity, stepSize);
    }
    logWarning("pelk::createSimulator",
               "Unknown engine " + std::to_string(static_cast<int>(engine)) + "; using ode");
    return new ODESimulator(gravity, stepSize);
}

}  // namespace pelk
