#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "support/EngineProbe.h"

namespace pelktest {

using SimulatorPtr = std::unique_ptr<pelk::Simulator>;

// The engine the tests run on. A test program about one engine's own
// mapping is built with PELKTEST_ENGINE set to that engine; the programs that
// hold for every engine take PELK_ENGINE, and CTest runs them once per engine.
inline pelk::PhysicsEngine engine() {
#ifdef PELKTEST_ENGINE
    return PELKTEST_ENGINE;
#else
    static const pelk::PhysicsEngine fromEnvironment = pelk::engineFromEnvironment();
    return fromEnvironment;
#endif
}

inline bool onBullet() {
    return engine() == pelk::ENGINE_BULLET;
}

// The qualified name of an engine class's operation, as the engine's lines
// name it: origin("Solid::addBox") is "pelk::ODESolid::addBox" on ODE and
// "pelk::BulletSolid::addBox" on Bullet.
inline std::string origin(const std::string& classAndOperation) {
    return std::string("pelk::") + (onBullet() ? "Bullet" : "ODE") + classAndOperation;
}

// The engine class's constructor, as its lines name it:
// constructor("HingeJoint") is "pelk::ODEHingeJoint::ODEHingeJoint" on ODE.
inline std::string constructor(const std::string& neutralClass) {
    const std::string engineClass = (onBullet() ? "Bullet" : "ODE") + neutralClass;
    return "pelk::" + engineClass + "::" + engineClass;
}

inline SimulatorPtr createSimulator(const pelk::Vec3& gravity, float step) {
    return SimulatorPtr(pelk::createSimulator(gravity, step, engine()));
}

// A simulator whose solids move only by what the test does to them: no
// damping, no sleeping, and gravity only where asked for.
inline SimulatorPtr makeQuietSimulator(const pelk::Vec3& gravity = pelk::Vec3(),
                                       float step = 0.01f) {
    SimulatorPtr sim = pelktest::createSimulator(gravity, step);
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

inline std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace pelktest
