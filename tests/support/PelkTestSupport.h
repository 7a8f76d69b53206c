#pragma once

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "pelk/Simulator.h"
#include "pelk/Solid.h"
#include "pelk/ode/ODESolid.h"

namespace pelktest {

using SimulatorPtr = std::unique_ptr<pelk::Simulator>;

// A simulator whose solids move only by what the test does to them: no
// damping, no sleeping, and gravity only where asked for.
inline SimulatorPtr makeSimulator(const pelk::Vec3& gravity = pelk::Vec3(), float step = 0.01f) {
    SimulatorPtr sim(pelk::createSimulator(gravity, step));
    sim->setDefaultLinearDamping(0.0f);
    sim->setDefaultAngularDamping(0.0f);
    sim->setSleepTendency(0.0f);
    return sim;
}

inline pelk::Matrix44 at(float x, float y, float z) {
    pelk::Matrix44 m;
    m.translate(x, y, z);
    return m;
}

// A dynamic solid with one sphere of the given density, far from anything.
inline pelk::Solid* makeBall(pelk::Simulator& sim, float x = 0.0f, float y = 0.0f, float z = 0.0f,
                             float radius = 0.5f, float density = 1.0f) {
    pelk::Solid* s = sim.createSolid(false, at(x, y, z));
    pelk::Material m = pelk::defaultMaterial;
    m.density = density;
    s->addSphere(radius, pelk::Matrix44(), m);
    return s;
}

inline dBodyID bodyOf(pelk::Solid* s) {
    return static_cast<pelk::ODESolid*>(s)->getBodyID();
}

inline double massOf(pelk::Solid* s) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(bodyOf(s), &m);
    return m.mass;
}

inline std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace pelktest
