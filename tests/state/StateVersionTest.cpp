// The simulator's state version, on the real engines: every way of changing
// what a captured state holds from outside a step changes it, and a step of a
// world at rest changes neither the version nor anything a capture takes but
// the clock. A recorder shares one state between steps of the same version,
// so a change that leaves the version alone would come back wrong.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "pelk/bullet/BulletState.h"
#include "pelk/joints/Joint.h"
#include "pelk/motors/ServoMotor.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/ode/ODEState.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/Space.h"
#include "pelk/world/TimedForce.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

// The same gravity and 0.01 s step are used for every world built here, so versions and captures
// from different tests come from comparable setups.
const Vec3 kGravity(0.0f, -19.62f, 0.0f);

// Turns any value into a string of its raw bytes, so two descriptions match only when the values
// are equal byte for byte. 0.0f and -0.0f differ here, and two NaNs with the same bits match.
template <typename T>
std::string bits(const T& value) {
    unsigned char bytes[sizeof(T)];
    // The copy reads the object representation without aliasing the value through another pointer
    // type.
    std::memcpy(bytes, &value, sizeof(T));
    std::ostringstream out;
    out << std::hex;
    for (unsigned char b : bytes) {
        // Each byte is split into its two hex digits by hand, so it always takes exactly two
        // characters. For example, 0x05 prints "05" rather than "5", and 0xab prints 10 then 11 as
        // "ab". Without this, neighbouring bytes could run together into the same string.
        out << static_cast<int>(b) / 16 << static_cast<int>(b) % 16;
    }
    return out.str();
}

void describeVector(std::ostream& out, const btVector3& v) {
    // Only x, y and z are written, each as exact bits and each preceded by a space.
    out << ' ' << bits(v.x()) << ' ' << bits(v.y()) << ' ' << bits(v.z());
}

// Writes every part of an ODE capture on its own line, tagged by a letter, in container order. Two
// captures match only when the records are the same and come in the same order.
void describeODE(std::ostream& out, const ODEState& ode) {
    // Body indices are plain integers, so they are printed in decimal rather than as bits.
    for (std::int32_t index : ode.bodyIndex) {
        out << "i " << index << '\n';
    }
    for (const ODEBodyRecord& b : ode.bodies) {
        out << "b";
        for (dReal v : b.position) {
            out << ' ' << bits(v);
        }
        for (dReal v : b.quaternion) {
            out << ' ' << bits(v);
        }
        for (dReal v : b.linearVelocity) {
            out << ' ' << bits(v);
        }
        for (dReal v : b.angularVelocity) {
            out << ' ' << bits(v);
        }
        // The idle countdowns, rotation index and enabled flag are the sleep bookkeeping. A
        // resting step that counted them down would show up as a difference here.
        out << ' ' << bits(b.idleTimeLeft) << ' ' << b.idleStepsLeft << ' ' << b.rotationIndex
            << ' ' << b.enabled << '\n';
    }
    for (const ODEState::Rotation& r : ode.rotations) {
        out << "r";
        for (dReal v : r) {
            out << ' ' << bits(v);
        }
        out << '\n';
    }
    for (size_t k = 0; k < ode.feedback.size(); ++k) {
        out << "f " << ode.feedbackJoint[k] << ' ' << bits(ode.feedback[k]) << '\n';
    }
    // Geoms are printed by their handle values. These can only match between captures of the same
    // world in the same run, which is how every test here uses them.
    for (dGeomID geom : ode.geomOrder) {
        out << "g " << geom << '\n';
    }
    for (std::uint32_t count : ode.geomCounts) {
        out << "c " << count << '\n';
    }
    // The closing line holds the scalar fields, so a change to the random seed or the geom change
    // count is caught even when no list changes.
    out << "root " << ode.rootListed << " changes " << ode.geomChanges << " seed " << ode.randomSeed
        << '\n';
}

// A contact point's age in frames is left out: Bullet refreshes the points of
// a sleeping body against a static one in every step and counts the age on,
// but reads it for nothing a step computes.
void describeBullet(std::ostream& out, const BulletState& bullet) {
    // For each body, writes the three basis rows, the origin, both velocities, the activation
    // state and the deactivation time.
    for (const BulletState::Body& b : bullet.bodies) {
        out << "b";
        for (int row = 0; row < 3; ++row) {
            describeVector(out, b.transform.getBasis()[row]);
        }
        describeVector(out, b.transform.getOrigin());
        describeVector(out, b.linearVelocity);
        describeVector(out, b.angularVelocity);
        out << ' ' << b.activationState << ' ' << bits(b.deactivationTime) << '\n';
    }
    // Each joint feedback entry writes its four force and torque vectors in a fixed order, body A
    // and then body B.
    for (const btJointFeedback& f : bullet.feedback) {
        out << "f";
        for (const btVector3* v : {&f.m_appliedForceBodyA, &f.m_appliedTorqueBodyA,
                                   &f.m_appliedForceBodyB, &f.m_appliedTorqueBodyB}) {
            describeVector(out, *v);
        }
        out << '\n';
    }
    for (const BulletState::Manifold& m : bullet.manifolds) {
        // The manifold header is written before its points. A change in which pairs of objects
        // touch, or how many points they have, shows up even when the points look alike.
        out << "m " << m.serial0 << ' ' << m.serial1 << ' ' << m.object0 << ' ' << m.object1 << ' '
            << m.child0 << ' ' << m.child1 << ' ' << m.count << '\n';
        // Only the first count points are read. Entries beyond the count are not part of the
        // contact.
        for (int p = 0; p < m.count; ++p) {
            const btManifoldPoint& point = m.points[p];
            out << " p";
            describeVector(out, point.m_localPointA);
            describeVector(out, point.m_localPointB);
            describeVector(out, point.m_normalWorldOnB);
            // The separation distance and all three impulses are compared as bits, so a resting
            // step must reproduce them exactly.
            out << ' ' << bits(point.m_distance1) << ' ' << bits(point.m_appliedImpulse) << ' '
                << bits(point.m_appliedImpulseLateral1) << ' '
                << bits(point.m_appliedImpulseLateral2) << '\n';
        }
    }
}

// Everything a capture holds but the clock, as exact bits.
std::string describe(const SimulatorState& state) {
    // The clock is the only thing a capture holds that is left out here. The resting-step test
    // relies on this to say that only the clock moved.
    std::ostringstream out;
    for (const SimulatorState::SolidRecord& s : state.solids) {
        // Each solid line holds its identity, its pose and velocities as bits, its slice of the
        // force list, and its static and asleep flags.
        out << "s " << s.serial << ' ' << bits(s.transform) << ' ' << bits(s.linearVelocity) << ' '
            << bits(s.angularVelocity) << ' ' << s.firstForce << ' ' << s.forceCount << ' '
            << s.isStatic << ' ' << s.asleep << '\n';
    }
    for (const TimedForce& f : state.forces) {
        // A timed force is written as its raw bytes in one piece.
        out << "t " << bits(f) << '\n';
    }
    for (const SimulatorState::JointRecord& j : state.joints) {
        out << "j " << j.serial << ' ' << bits(j.accumulatedLoad) << '\n';
    }
    for (const SimulatorState::MotorRecord& m : state.motors) {
        out << "o " << m.serial << ' ' << bits(m.values) << '\n';
    }
    // The engine part is chosen by its dynamic type. If it is neither type, or null, only the
    // engine-independent records above are compared.
    if (const auto* ode = dynamic_cast<const ODEState*>(state.engine.get())) {
        describeODE(out, *ode);
    } else if (const auto* bullet = dynamic_cast<const BulletState*>(state.engine.get())) {
        describeBullet(out, *bullet);
    }
    return out.str();
}

// A ground, a crate and a ball resting on it and asleep, a static post with a
// hinge on it, and a space of its own that nothing is in yet.
struct RestingWorld {
    // The fields are pointers into the world that sim owns. They are valid only while sim lives
    // and the solid has not been destroyed.
    pelktest::SimulatorPtr sim;
    Solid* ground = nullptr;
    Solid* crate = nullptr;
    Solid* ball = nullptr;
    Solid* post = nullptr;
    Space* spare = nullptr;

    // Builds the world and then steps it until both crate and ball sleep, for at most 1000 steps.
    // Tests check atRest rather than assume that the loop succeeded.
    RestingWorld() : sim(pelktest::createSimulator(kGravity, 0.01f)) {
        ground = sim->createSolid(true, Matrix44());
        float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        ground->addPlane(plane, defaultMaterial);
        crate = sim->createSolid(false, pelktest::at(0.0f, 0.6f, 0.0f));
        crate->addBox(Vec3(1.0f, 1.0f, 1.0f), Matrix44(), defaultMaterial);
        ball = pelktest::makeBall(*sim, 3.0f, 0.55f, 0.0f);
        post = sim->createSolid(true, pelktest::at(-3.0f, 2.0f, 0.0f));
        post->addBox(Vec3(0.4f, 0.4f, 0.4f), Matrix44(), defaultMaterial);
        // The space is left empty so that the SetSpace case has somewhere to move the crate.
        spare = sim->createSpace();
        for (int i = 0; i < 1000 && !(crate->isAsleep() && ball->isAsleep()); ++i) {
            sim->step();
        }
    }

    // The ground and post are static, so only the two dynamic solids decide whether the world is
    // at rest.
    bool atRest() const { return crate->isAsleep() && ball->isAsleep(); }
};

// If a resting step changed anything besides the clock, a recorder sharing one state across those
// steps would bring back wrong values.
TEST(StateVersionTest, AStepOfAWorldAtRestChangesNothingButTheClock) {
    RestingWorld world;
    ASSERT_TRUE(world.atRest());
    SimulatorState before;
    world.sim->captureState(before);
    const std::uint64_t version = world.sim->getStateVersion();
    // Frames of 0.0167 s run one or more 0.01 s steps each, leaving time over. The accumulated
    // time therefore changes, but it is part of the clock, not the description.
    for (int i = 0; i < 50; ++i) {
        world.sim->advance(0.0167f);
    }
    // The step count must have grown, so the equal description below really spans steps.
    EXPECT_GT(world.sim->getStepCount(), before.stepCount);
    EXPECT_EQ(world.sim->getStateVersion(), version);
    SimulatorState after;
    world.sim->captureState(after);
    EXPECT_EQ(describe(after), describe(before));
}

// Lifting and waking the crate makes it fall for several steps. Every one of those steps must move
// the version, not just the first.
TEST(StateVersionTest, AStepInWhichASolidIsAwakeChangesIt) {
    RestingWorld world;
    world.crate->setPosition(0.0f, 3.0f, 0.0f);
    world.crate->setAsleep(false);
    for (int i = 0; i < 20; ++i) {
        const std::uint64_t version = world.sim->getStateVersion();
        world.sim->step();
        ASSERT_NE(world.sim->getStateVersion(), version) << "step " << i << " of the fall";
    }
}

// Gathered load only grows at a step: the forces the joint took in its last
// awake step are judged again at every step while its solids sleep.
TEST(StateVersionTest, AJointGatheringLoadBetweenSleepingSolidsChangesItAtEveryStep) {
    RestingWorld world;
    Solid* weight = pelktest::makeBall(*world.sim, -3.0f, 1.2f, 0.0f, 0.3f);
    Joint* rope = world.sim->createFixedJoint(world.post, weight);
    ASSERT_NE(rope, nullptr);
    // The threshold is large so that the load can gather step after step without the rope breaking
    // during the test.
    rope->setBreakMode(ACCUMULATED_MODE, 1.0e9f, 0.0f);
    // Waits until the hanging weight sleeps, for at most 1000 steps, so the loop below measures
    // only steps in which the rope's solids are asleep.
    for (int i = 0; i < 1000 && !weight->isAsleep(); ++i) {
        world.sim->step();
    }
    ASSERT_TRUE(weight->isAsleep());
    for (int i = 0; i < 5; ++i) {
        const std::uint64_t version = world.sim->getStateVersion();
        const float load = rope->getAccumulatedLoad();
        world.sim->step();
        ASSERT_TRUE(weight->isAsleep());
        // The load must strictly grow while the weight stays asleep, and each such step must also
        // bump the version.
        EXPECT_GT(rope->getAccumulatedLoad(), load) << "step " << i;
        EXPECT_NE(world.sim->getStateVersion(), version) << "step " << i;
    }
}

// One way of changing the world from outside a step. `prepare` makes what the
// change needs, before the version is read.
struct ChangeCase {
    const char* name;
    std::function<void(RestingWorld&)> change;
    // By default nothing is prepared, for cases whose change needs no setup.
    std::function<void(RestingWorld&)> prepare = [](RestingWorld&) {};
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class StateVersionChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(StateVersionChangeTest, ChangesTheVersion) {
    const ChangeCase& c = GetParam();
    RestingWorld world;
    ASSERT_TRUE(world.atRest());
    // Preparing before the version is read means only the change itself is measured. For
    // PutToSleep, the crate is woken first so that putting it to sleep is a real change.
    c.prepare(world);
    const std::uint64_t version = world.sim->getStateVersion();
    c.change(world);
    EXPECT_NE(world.sim->getStateVersion(), version);
}

// Hangs a small ball from the static post on a hinge about the z axis, limited to ±45, and drives
// its first axis with an angular servo.
ServoMotor* addServo(RestingWorld& world) {
    Solid* arm = pelktest::makeBall(*world.sim, -3.0f, 1.2f, 0.0f, 0.3f);
    Joint* hinge = world.sim->createHingeJoint(world.post, arm, Point3(-3.0f, 1.6f, 0.0f),
                                               Vec3(0.0f, 0.0f, 1.0f));
    hinge->setAxisLimits(-45.0f, 45.0f, 0);
    return world.sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 1.0f);
}

// These helpers assume the last motor is the one that prepare just created. The static_cast does
// not check this.
ServoMotor* servoOf(RestingWorld& world) {
    return static_cast<ServoMotor*>(world.sim->getMotors().back());
}

SpringMotor* springOf(RestingWorld& world) {
    return static_cast<SpringMotor*>(world.sim->getMotors().back());
}

// The servo pointer is dropped, so this can serve as both a prepare and a change.
const auto kAddServo = [](RestingWorld& w) { addServo(w); };
const auto kAddSpring = [](RestingWorld& w) { w.sim->createSpringMotor(w.crate); };

INSTANTIATE_TEST_SUITE_P(
    EveryChange, StateVersionChangeTest,
    testing::Values(
        ChangeCase{"SetPositionPoint",
                   [](RestingWorld& w) { w.crate->setPosition(Point3(0.0f, 0.7f, 0.0f)); }},
        ChangeCase{"SetPositionCoordinates",
                   [](RestingWorld& w) { w.crate->setPosition(0.0f, 0.7f, 0.0f); }},
        ChangeCase{"SetPositionOfAStaticSolid",
                   [](RestingWorld& w) { w.post->setPosition(-3.0f, 2.5f, 0.0f); }},
        ChangeCase{"SetTransform",
                   [](RestingWorld& w) { w.crate->setTransform(pelktest::at(0.0f, 0.7f, 0.0f)); }},
        ChangeCase{"TransformWrittenAndPushedByTheNextStep",
                   [](RestingWorld& w) {
                       // The transform is written in place, past every setter. Because of this the
                       // case includes the step that must notice and push the write.
                       w.crate->getTransform()[13] = 0.7f;
                       w.sim->step();
                   }},
        ChangeCase{
            "SetWorldLinearVelocity",
            [](RestingWorld& w) { w.crate->setWorldLinearVelocity(Vec3(1.0f, 0.0f, 0.0f)); }},
        ChangeCase{
            "SetWorldAngularVelocity",
            [](RestingWorld& w) { w.crate->setWorldAngularVelocity(Vec3(0.0f, 90.0f, 0.0f)); }},
        ChangeCase{"SetBodyLinearVelocity",
                   [](RestingWorld& w) { w.crate->setBodyLinearVelocity(Vec3(1.0f, 0.0f, 0.0f)); }},
        ChangeCase{
            "SetBodyAngularVelocity",
            [](RestingWorld& w) { w.crate->setBodyAngularVelocity(Vec3(0.0f, 90.0f, 0.0f)); }},
        ChangeCase{"Wake", [](RestingWorld& w) { w.crate->setAsleep(false); }},
        ChangeCase{"PutToSleep", [](RestingWorld& w) { w.crate->setAsleep(true); },
                   [](RestingWorld& w) { w.crate->setAsleep(false); }},
        ChangeCase{"MakeStatic", [](RestingWorld& w) { w.crate->setStatic(true); }},
        ChangeCase{"MakeDynamic", [](RestingWorld& w) { w.post->setStatic(false); }},
        ChangeCase{"SetSpace", [](RestingWorld& w) { w.crate->setSpace(w.spare); }},
        ChangeCase{"AddBox",
                   [](RestingWorld& w) {
                       // Adding shapes to a sleeping solid changes its mass and shape, even though
                       // its pose stays the same.
                       w.crate->addBox(Vec3(0.2f, 0.2f, 0.2f), pelktest::at(0.0f, 0.6f, 0.0f),
                                       defaultMaterial);
                   }},
        ChangeCase{"AddSphere",
                   [](RestingWorld& w) {
                       w.crate->addSphere(0.2f, pelktest::at(0.0f, 0.6f, 0.0f), defaultMaterial);
                   }},
        ChangeCase{"AddCapsule",
                   [](RestingWorld& w) {
                       w.crate->addCapsule(0.1f, 0.3f, pelktest::at(0.0f, 0.6f, 0.0f),
                                           defaultMaterial);
                   }},
        ChangeCase{"AddRay",
                   [](RestingWorld& w) {
                       w.crate->addRay(Point3(), Vec3(1.0f, 0.0f, 0.0f), 2.0f, Matrix44(),
                                       defaultMaterial);
                   }},
        ChangeCase{"AddPlane",
                   [](RestingWorld& w) {
                       // This second ground plane has a different normal, so it is a new shape,
                       // not a copy of the first.
                       float plane[4] = {1.0f, 0.0f, 0.0f, -20.0f};
                       w.ground->addPlane(plane, defaultMaterial);
                   }},
        ChangeCase{"ShiftMassCenter",
                   [](RestingWorld& w) { w.crate->shiftMassCenter(Vec3(0.1f, 0.0f, 0.0f)); }},
        ChangeCase{"QueueForce",
                   [](RestingWorld& w) {
                       w.crate->queueForce(
                           TimedForce{WORLD_FORCE, 0.1f, Vec3(0.0f, 5.0f, 0.0f), Point3()});
                   }},
        ChangeCase{"PushWorldForce",
                   [](RestingWorld& w) { w.crate->pushWorldForce(Vec3(0.0f, 5.0f, 0.0f), 0.1f); }},
        ChangeCase{"PushWorldTorque",
                   [](RestingWorld& w) { w.crate->pushWorldTorque(Vec3(0.0f, 5.0f, 0.0f), 0.1f); }},
        ChangeCase{"ServoTarget", [](RestingWorld& w) { servoOf(w)->setTarget(20.0f); }, kAddServo},
        ChangeCase{"ServoTargetFraction",
                   [](RestingWorld& w) { servoOf(w)->setTargetFraction(0.25f); }, kAddServo},
        ChangeCase{"ServoDriveSpeed", [](RestingWorld& w) { servoOf(w)->setDriveSpeed(2.0f); },
                   kAddServo},
        ChangeCase{"ServoDriveForce", [](RestingWorld& w) { servoOf(w)->setDriveForce(30.0f); },
                   kAddServo},
        ChangeCase{
            "SpringTargetPosition",
            [](RestingWorld& w) { springOf(w)->setTargetPosition(Point3(1.0f, 1.0f, 0.0f)); },
            kAddSpring},
        ChangeCase{"SpringTargetTransform",
                   [](RestingWorld& w) {
                       springOf(w)->setTargetTransform(pelktest::at(1.0f, 1.0f, 0.0f));
                   },
                   kAddSpring},
        ChangeCase{
            "CreateSolid",
            [](RestingWorld& w) { w.sim->createSolid(true, pelktest::at(9.0f, 9.0f, 9.0f)); }},
        ChangeCase{"CreateJoint",
                   [](RestingWorld& w) { w.sim->createFixedJoint(w.post, w.crate); }},
        ChangeCase{"CreateServoMotor", kAddServo}, ChangeCase{"CreateSpringMotor", kAddSpring},
        ChangeCase{"CreateSpace", [](RestingWorld& w) { w.sim->createSpace(); }},
        ChangeCase{"DestroySolid", [](RestingWorld& w) { w.sim->destroySolid(w.ball); }},
        ChangeCase{"DestroyJoint",
                   [](RestingWorld& w) { w.sim->destroyJoint(w.sim->getJoints().back()); },
                   [](RestingWorld& w) { w.sim->createFixedJoint(w.post, w.crate); }},
        ChangeCase{"DestroyMotor",
                   [](RestingWorld& w) { w.sim->destroyMotor(w.sim->getMotors().back()); },
                   kAddSpring},
        ChangeCase{"Restore",
                   [](RestingWorld& w) {
                       // Restoring the very state just captured still counts as a change, because
                       // the version has to move on every restore.
                       SimulatorState state;
                       w.sim->captureState(state);
                       w.sim->restoreState(state);
                   }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// The state is captured before 30 frames run and before the crate is moved. The clock comes from
// after those frames.
TEST(RestoreWithClockTest, PutsBackTheStateWithTheClockGiven) {
    RestingWorld world;
    SimulatorState state;
    world.sim->captureState(state);
    const std::string captured = describe(state);
    for (int i = 0; i < 30; ++i) {
        world.sim->advance(0.0167f);
    }
    // The clock is read before the crate moves. The move is outside any step and does not touch
    // the clock.
    const SimulatorClock later = world.sim->getClock();
    world.crate->setPosition(5.0f, 5.0f, 5.0f);

    // The restore takes everything but the clock from the state, and takes the clock from later.
    // The checks below compare each of the three clock fields exactly.
    const RestoreReport report = world.sim->restoreState(state, later);
    EXPECT_TRUE(report.restored);
    EXPECT_EQ(world.sim->getStepCount(), later.stepCount);
    EXPECT_EQ(world.sim->getSimulatedTime(), later.simulatedTime);
    EXPECT_EQ(world.sim->getAccumulatedTime(), later.accumulatedTime);
    SimulatorState back;
    world.sim->captureState(back);
    // The description excludes the clock, so it must match the capture even though the clock now
    // differs.
    EXPECT_EQ(describe(back), captured);
}

TEST(RestoreWithClockTest, RefusesAClockWithATimeThatIsNotFiniteOrNegative) {
    RestingWorld world;
    SimulatorState state;
    world.sim->captureState(state);
    world.crate->setPosition(5.0f, 5.0f, 5.0f);
    const Point3 moved = world.crate->getPosition();
    const std::string expected =
        "Error in pelk::Simulator::restoreState: Clock holds a time that is not finite or is "
        "negative; nothing restored\n";
    // Each clock carries one bad time: NaN, a negative value or infinity. The step count is left
    // valid so that only the time check can cause the refusal.
    for (const SimulatorClock& bad :
         {SimulatorClock{1, std::nan(""), 0.0f}, SimulatorClock{1, -0.01, 0.0f},
          SimulatorClock{1, 0.01, -1.0f}, SimulatorClock{1, 0.01, INFINITY}}) {
        RestoreReport report;
        // Each refusal must print exactly the one error line and report that nothing was restored.
        EXPECT_EQ(pelktest::captured([&] { report = world.sim->restoreState(state, bad); }),
                  expected);
        EXPECT_FALSE(report.restored);
    }
    // The crate keeps its moved height, showing that a refused restore changes no solid.
    EXPECT_EQ(world.crate->getPosition().y, moved.y);
}

}  // namespace
