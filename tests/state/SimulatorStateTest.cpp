// Capturing a simulator's state and putting it back, on the real engines: the
// steps after a restore repeat the steps after the capture (on ODE bit for
// bit), in a world with contacts, joints of every kind, motors, queued
// forces, a nested space and solids falling asleep; what was destroyed in
// between stays gone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/joints/Joint.h"
#include "pelk/motors/ServoMotor.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/PhysicsListener.h"
#include "pelk/world/StepListener.h"
#include "support/EngineProbe.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

const Vec3 kGravity(0.0f, -19.62f, 0.0f);
constexpr float kStep = 0.01f;

// Frame times as a render loop hands them in: uneven, with remainders carried
// over, now and then a long frame.
float frameTime(int frame) {
    static const float kPattern[] = {0.0167f, 0.0333f, 0.0071f, 0.0204f, 0.12f,
                                     0.0f,    0.0119f, 0.0500f, 0.0167f, 0.0049f};
    return kPattern[frame % 10];
}

std::uint64_t bitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

std::uint32_t bitsOf(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Everything that can be seen of the world, as exact bits: each solid's pose
// and velocities as the layer keeps them and as the engine keeps them, whether
// it sleeps, each joint's gathered load, the step count and the time left over.
std::string fingerprint(const Simulator& sim) {
    std::ostringstream out;
    out << std::hex << sim.getStepCount() << ' ' << bitsOf(sim.getSimulatedTime()) << ' '
        << bitsOf(sim.getAccumulatedTime()) << '\n';
    for (Solid* s : sim.getSolids()) {
        out << s->getSerial() << (s->isAsleep() ? " z" : " a");
        for (int i = 0; i < 16; ++i) {
            out << ' ' << bitsOf(static_cast<const Solid*>(s)->getTransform()[i]);
        }
        const Vec3 v = s->getWorldLinearVelocity();
        const Vec3 w = s->getWorldAngularVelocity();
        for (float f : {v.x, v.y, v.z, w.x, w.y, w.z}) {
            out << ' ' << bitsOf(f);
        }
        if (!s->isStatic()) {
            for (const pelktest::EngineVec& v :
                 {pelktest::enginePosition(s), pelktest::engineLinearVelocity(s),
                  pelktest::engineAngularVelocity(s)}) {
                out << ' ' << bitsOf(v.x) << ' ' << bitsOf(v.y) << ' ' << bitsOf(v.z);
            }
        }
        out << '\n';
    }
    for (Joint* j : sim.getJoints()) {
        out << 'j' << j->getSerial() << ' ' << bitsOf(j->getAccumulatedLoad()) << '\n';
    }
    return out.str();
}

Solid* addBox(Simulator& sim, float x, float y, float z, float side, Space* space = nullptr) {
    Solid* s = sim.createSolid(false, pelktest::at(x, y, z), space);
    s->addBox(Vec3(side, side, side), Matrix44(), defaultMaterial);
    return s;
}

// A small world with a bit of everything: a ground, a pile of boxes that
// falls, bounces and goes to sleep, a chain of joints of every kind hanging
// from a post with a servo on its hinge, a spring pulling a box, a box pushed
// for a second, a breakable joint gathering load, and a nested space.
void buildPlayground(Simulator& sim) {
    Solid* ground = sim.createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, defaultMaterial);

    for (int layer = 0; layer < 3; ++layer) {
        for (int i = 0; i < 4; ++i) {
            addBox(sim, static_cast<float>(i) * 1.05f + 0.1f * static_cast<float>(layer),
                   0.6f + static_cast<float>(layer) * 1.3f, 0.05f * static_cast<float>(i), 1.0f);
        }
    }

    Solid* post = sim.createSolid(true, pelktest::at(-6.0f, 6.0f, 0.0f));
    post->addBox(Vec3(0.4f, 0.4f, 0.4f), Matrix44(), defaultMaterial);
    Solid* link1 = addBox(sim, -5.0f, 6.0f, 0.0f, 0.5f);
    Solid* link2 = addBox(sim, -4.0f, 6.0f, 0.0f, 0.5f);
    Solid* link3 = addBox(sim, -3.0f, 6.0f, 0.0f, 0.5f);
    Solid* link4 = addBox(sim, -2.0f, 6.0f, 0.0f, 0.5f);
    Solid* link5 = addBox(sim, -1.0f, 6.5f, 0.0f, 0.5f);
    Joint* hinge = sim.createHingeJoint(post, link1, Point3(-5.5f, 6.0f, 0.0f), Vec3(0, 0, 1));
    hinge->setAxisLimits(-60.0f, 60.0f, 0);
    sim.createBallJoint(link1, link2, Point3(-4.5f, 6.0f, 0.0f), Vec3(1, 0, 0), Vec3(0, 1, 0),
                        Vec3(0, 0, 1));
    sim.createUniversalJoint(link2, link3, Point3(-3.5f, 6.0f, 0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
    sim.createSliderJoint(link3, link4, Vec3(1, 0, 0))->setAxisLimits(-0.2f, 0.2f, 0);
    sim.createHinge2Joint(link4, link5, Point3(-1.5f, 6.2f, 0.0f), Vec3(0, 1, 0), Vec3(0, 0, 1));
    ServoMotor* servo = sim.createServoMotor(hinge, 0, ANGULAR_SERVO, 2.0f);
    servo->setDriveForce(50.0f);
    servo->setTarget(30.0f);

    Solid* pulled = addBox(sim, 6.0f, 3.0f, 0.0f, 0.8f);
    SpringMotor* spring = sim.createSpringMotor(pulled);
    spring->enableSpring(LINEAR_SPRING);
    spring->enableSpring(ANGULAR_SPRING);
    spring->setLinearStiffness(40.0f);
    spring->setLinearDamping(3.0f);
    Matrix44 target = pelktest::at(7.0f, 4.0f, 1.0f);
    target.rotate(40.0f, 0.0f, 1.0f, 0.0f);
    spring->setTargetTransform(target);

    Solid* pushed = addBox(sim, 0.0f, 0.5f, 4.0f, 1.0f);
    pushed->pushWorldForce(Vec3(60.0f, 0.0f, -20.0f), 1.0f);
    pushed->pushWorldTorque(Vec3(0.0f, 30.0f, 0.0f), 0.7f);

    Solid* anchor = addBox(sim, 3.0f, 8.0f, 3.0f, 0.6f);
    Solid* weight = addBox(sim, 3.0f, 7.0f, 3.0f, 0.6f);
    Joint* fuse = sim.createFixedJoint(anchor, weight);
    fuse->setBreakMode(ACCUMULATED_MODE, 1.0e9f, 1.0f);

    Space* nested = sim.createSpace();
    for (int i = 0; i < 3; ++i) {
        addBox(sim, -3.0f + static_cast<float>(i) * 0.3f, 2.0f + static_cast<float>(i) * 1.1f,
               -4.0f, 0.7f, nested);
    }
}

void buildShippedScene(Simulator& sim) {
    static const Blueprint blueprint = [] {
        BlueprintManager::getInstance().loadFile(VOSTREL_BLUEPRINT_FILE);
        return BlueprintManager::getInstance().getBlueprint("vostrel");
    }();
    sim.instantiateBlueprint(blueprint);
    // Everything that may move, moving: one push on every dynamic solid.
    int i = 0;
    for (Solid* s : sim.getSolids()) {
        if (!s->isStatic()) {
            s->pushWorldForce(Vec3(static_cast<float>(i % 3) - 1.0f, 8.0f, 0.5f), 0.2f);
        }
        ++i;
    }
}

// On the engine under test; another root space than the default is ODE's.
std::unique_ptr<Simulator> makeWorld(void (*build)(Simulator&),
                                     ODESpaceKind rootSpace = kDefaultRootSpaceKind) {
    std::unique_ptr<Simulator> sim =
        rootSpace == kDefaultRootSpaceKind
            ? pelktest::createSimulator(kGravity, kStep)
            : std::unique_ptr<Simulator>(new ODESimulator(kGravity, kStep, rootSpace));
    build(*sim);
    return sim;
}

// What a frame left: the fingerprint, and every solid's position.
struct Frame {
    std::string print;
    std::vector<float> positions;
};

// Advances frame by frame and keeps what each frame left.
std::vector<Frame> runFrames(Simulator& sim, int firstFrame, int frames) {
    std::vector<Frame> run;
    for (int f = firstFrame; f < firstFrame + frames; ++f) {
        sim.advance(frameTime(f));
        Frame frame;
        frame.print = fingerprint(sim);
        for (Solid* s : sim.getSolids()) {
            const Point3 p = s->getPosition();
            frame.positions.insert(frame.positions.end(), {p.x, p.y, p.z});
        }
        run.push_back(frame);
    }
    return run;
}

// Bullet's state leaves out the order of its broadphase's pairs and what its
// collision algorithms cache: after a restore, pairs may be solved in another
// order, which changes the last bits of a contact's result. In the shipped
// scene the replay stays within this distance of the first run (measured:
// 4e-6 from the start, 0 midway and in a settling pile); ODE repeats bit for
// bit.
constexpr float kBulletReplayTolerance = 1e-4f;
// In the playground's falling pile and swinging chain those last bits grow:
// a box tips the other way and the runs part by up to 1 m within 100 frames.
constexpr const char* kBulletChaoticReplay =
    "Bullet's broadphase pair order is not part of the state; in a pile still "
    "falling the replay parts from the first run (up to 1 m in 100 frames)";

void expectSameRun(const std::vector<Frame>& first, const std::vector<Frame>& second) {
    ASSERT_EQ(second.size(), first.size());
    float largest = 0.0f;
    for (size_t f = 0; f < first.size(); ++f) {
        if (!pelktest::onBullet()) {
            ASSERT_EQ(second[f].print, first[f].print) << "first difference after frame " << f;
            continue;
        }
        ASSERT_EQ(second[f].positions.size(), first[f].positions.size());
        for (size_t i = 0; i < first[f].positions.size(); ++i) {
            largest = std::max(largest, std::fabs(second[f].positions[i] - first[f].positions[i]));
        }
    }
    EXPECT_LE(largest, kBulletReplayTolerance);
    testing::Test::RecordProperty("LargestReplayDifference", std::to_string(largest));
}

int countAsleep(const Simulator& sim) {
    int asleep = 0;
    for (Solid* s : sim.getSolids()) {
        asleep += (!s->isStatic() && s->isAsleep()) ? 1 : 0;
    }
    return asleep;
}

struct RepeatCase {
    const char* name;
    void (*build)(Simulator&);
    int framesBefore;  // frames run before the capture
    ODESpaceKind rootSpace = kDefaultRootSpaceKind;
    // Whether Bullet repeats the run within kBulletReplayTolerance.
    bool repeatsOnBullet = true;
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << c.name;
}

class RestoreRepeatsTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RestoreRepeatsTest, StepsAfterARestoreRepeatTheStepsAfterTheCapture) {
    const RepeatCase& c = GetParam();
    if (pelktest::onBullet() && c.rootSpace != kDefaultRootSpaceKind) {
        GTEST_SKIP() << "Root space kinds are ODE's; Bullet has one broadphase";
    }
    if (pelktest::onBullet() && !c.repeatsOnBullet) {
        GTEST_SKIP() << kBulletChaoticReplay;
    }
    auto sim = makeWorld(c.build, c.rootSpace);
    runFrames(*sim, 0, c.framesBefore);
    SimulatorState state;
    sim->captureState(state);
    const std::string atCapture = fingerprint(*sim);

    const std::uint64_t stepsBefore = sim->getStepCount();
    const std::vector<Frame> first = runFrames(*sim, c.framesBefore, 100);
    // 100 frames of these times make a little over 200 steps.
    ASSERT_GE(sim->getStepCount() - stepsBefore, 200u);
    const int asleepAfterFirst = countAsleep(*sim);

    const RestoreReport report = sim->restoreState(state);
    EXPECT_TRUE(report.restored);
    EXPECT_EQ(report.objectsGone(), 0u);
    EXPECT_EQ(fingerprint(*sim), atCapture);
    const std::vector<Frame> second = runFrames(*sim, c.framesBefore, 100);
    expectSameRun(first, second);
    // The world did not stand still: solids fell asleep on the way.
    EXPECT_GT(asleepAfterFirst, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, RestoreRepeatsTest,
    testing::Values(
        RepeatCase{"PlaygroundFromTheStart", buildPlayground, 0, kDefaultRootSpaceKind, false},
        RepeatCase{"PlaygroundMidway", buildPlayground, 37, kDefaultRootSpaceKind, false},
        RepeatCase{"PlaygroundSettling", buildPlayground, 80},
        RepeatCase{"ShippedSceneFromTheStart", buildShippedScene, 0},
        RepeatCase{"ShippedSceneMidway", buildShippedScene, 60},
        RepeatCase{"PlaygroundMidwaySweepAndPruneRoot", buildPlayground, 37,
                   ODESpaceKind::SWEEP_AND_PRUNE},
        RepeatCase{"ShippedSceneMidwaySweepAndPruneRoot", buildShippedScene, 60,
                   ODESpaceKind::SWEEP_AND_PRUNE}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

TEST(RestoreTest, RestoringTheSameStateTwiceGivesTheSameRunTwice) {
    if (pelktest::onBullet()) {
        GTEST_SKIP() << kBulletChaoticReplay;
    }
    auto sim = makeWorld(buildPlayground);
    runFrames(*sim, 0, 20);
    SimulatorState state;
    sim->captureState(state);
    const std::vector<Frame> first = runFrames(*sim, 20, 60);
    sim->restoreState(state);
    runFrames(*sim, 20, 30);
    sim->restoreState(state);
    expectSameRun(first, runFrames(*sim, 20, 60));
}

// A box dropped onto the ground rests, and after ODE's idle count runs out
// (30 steps at the demo's sleep tendency) falls asleep. ODE does not let its
// count be read; a restore in the middle of the count must still bring the
// sleep at the same step.
TEST(RestoreTest, ABodyHalfwayToSleepFallsAsleepAtTheSameStep) {
    auto sim = makeWorld([](Simulator& s) {
        Solid* ground = s.createSolid(true, Matrix44());
        float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        ground->addPlane(plane, defaultMaterial);
        addBox(s, 0.0f, 0.52f, 0.0f, 1.0f);
    });
    Solid* box = sim->getSolids()[1];
    int sleepStep = -1;
    for (int i = 1; i <= 400 && sleepStep < 0; ++i) {
        sim->step();
        if (box->isAsleep()) {
            sleepStep = i;
        }
    }
    ASSERT_GT(sleepStep, 20) << "the box should rest a while before it sleeps";

    auto again = makeWorld([](Simulator& s) {
        Solid* ground = s.createSolid(true, Matrix44());
        float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        ground->addPlane(plane, defaultMaterial);
        addBox(s, 0.0f, 0.52f, 0.0f, 1.0f);
    });
    Solid* box2 = again->getSolids()[1];
    const int captureStep = sleepStep - 12;
    for (int i = 1; i <= captureStep; ++i) {
        again->step();
    }
    SimulatorState state;
    again->captureState(state);
    for (int i = 0; i < 40; ++i) {
        again->step();  // past the sleep and on
    }
    ASSERT_TRUE(box2->isAsleep());
    again->restoreState(state);
    ASSERT_FALSE(box2->isAsleep());
    int sleepAfterRestore = -1;
    for (int i = captureStep + 1; i <= captureStep + 40 && sleepAfterRestore < 0; ++i) {
        again->step();
        if (box2->isAsleep()) {
            sleepAfterRestore = i;
        }
    }
    EXPECT_EQ(sleepAfterRestore, sleepStep);
}

// ODE cannot list the geoms of a quadtree space, so with a quadtree root
// the order of its geoms is not kept: the state still comes back, exactly at
// the moment of the restore.
TEST(RestoreTest, WithAQuadtreeRootTheStateStillComesBack) {
    if (pelktest::onBullet()) {
        GTEST_SKIP() << "Root space kinds are ODE's; Bullet has one broadphase";
    }
    auto sim = makeWorld(buildPlayground, ODESpaceKind::QUAD_TREE);
    runFrames(*sim, 0, 30);
    SimulatorState state;
    sim->captureState(state);
    const std::string atCapture = fingerprint(*sim);
    runFrames(*sim, 30, 40);
    EXPECT_TRUE(sim->restoreState(state).restored);
    EXPECT_EQ(fingerprint(*sim), atCapture);
    runFrames(*sim, 30, 40);
}

class BreakCounter : public PhysicsListener {
public:
    void onJointBreak(Joint* /*joint*/) override { ++breaks; }
    int breaks = 0;
};

TEST(RestoreTest, AJointBrokenSinceStaysBrokenAndIsCountedAsGone) {
    auto sim = makeWorld([](Simulator& s) {
        Solid* top = s.createSolid(true, pelktest::at(0.0f, 5.0f, 0.0f));
        top->addBox(Vec3(0.5f, 0.5f, 0.5f), Matrix44(), defaultMaterial);
        addBox(s, 0.0f, 4.0f, 0.0f, 0.5f);
        addBox(s, 2.0f, 4.0f, 0.0f, 0.5f);
    });
    Solid* top = sim->getSolids()[0];
    Solid* hanging = sim->getSolids()[1];
    Solid* other = sim->getSolids()[2];
    Joint* fuse = sim->createFixedJoint(top, hanging);
    fuse->setBreakMode(THRESHOLD_MODE, 1.0f, 0.0f);
    BreakCounter counter;
    fuse->setListener(&counter);
    SimulatorState state;
    sim->captureState(state);
    const Point3 capturedAt = hanging->getPosition();

    for (int i = 0; i < 20; ++i) {
        sim->step();
    }
    ASSERT_EQ(counter.breaks, 1);
    ASSERT_EQ(sim->getNumJoints(), 0u);
    Solid* made = addBox(*sim, 9.0f, 1.0f, 0.0f, 0.5f);
    const Point3 madeAt = made->getPosition();
    sim->destroySolid(other);

    const RestoreReport report = sim->restoreState(state);
    EXPECT_TRUE(report.restored);
    EXPECT_EQ(report.jointsGone, 1u);
    EXPECT_EQ(report.solidsGone, 1u);
    EXPECT_EQ(report.solidsNewer, 1u);
    EXPECT_EQ(report.objectsGone(), 2u);
    EXPECT_EQ(sim->getNumJoints(), 0u);
    EXPECT_EQ(sim->getNumSolids(), 3u);
    EXPECT_EQ(hanging->getPosition().y, capturedAt.y);
    EXPECT_EQ(made->getPosition().y, madeAt.y);
    // Without its joint the solid falls from where it was.
    sim->step();
    EXPECT_LT(hanging->getPosition().y, capturedAt.y);
    EXPECT_EQ(counter.breaks, 1);
}

TEST(RestoreTest, MotorTargetsAndQueuedForcesComeBack) {
    auto sim = makeWorld([](Simulator& s) { addBox(s, 0.0f, 0.0f, 0.0f, 1.0f); });
    Solid* box = sim->getSolids()[0];
    SpringMotor* spring = sim->createSpringMotor(box);
    spring->setTargetPosition(Point3(1.0f, 2.0f, 3.0f));
    box->pushWorldForce(Vec3(1.0f, 0.0f, 0.0f), 0.5f);
    SimulatorState state;
    sim->captureState(state);

    spring->setTargetPosition(Point3(-4.0f, 0.0f, 0.0f));
    for (int i = 0; i < 60; ++i) {
        sim->step();
    }
    ASSERT_EQ(box->getNumQueuedForces(), 0u);
    sim->restoreState(state);
    EXPECT_EQ(spring->getTargetPosition().x, 1.0f);
    EXPECT_EQ(spring->getTargetPosition().z, 3.0f);
    ASSERT_EQ(box->getNumQueuedForces(), 1u);
    EXPECT_EQ(box->getQueuedForces()[0].duration, 0.5f);
}

TEST(RestoreTest, RefusesAnEmptyStateAndAStateOfAnotherSimulator) {
    auto sim = makeWorld([](Simulator& s) { addBox(s, 0.0f, 3.0f, 0.0f, 1.0f); });
    auto other = makeWorld([](Simulator& s) { addBox(s, 0.0f, 3.0f, 0.0f, 1.0f); });
    for (int i = 0; i < 10; ++i) {
        sim->step();
    }
    const std::string before = fingerprint(*sim);

    SimulatorState empty;
    EXPECT_TRUE(empty.isEmpty());
    RestoreReport report;
    EXPECT_EQ(pelktest::captured([&] { report = sim->restoreState(empty); }),
              "Error in pelk::Simulator::restoreState: State holds no captured moment; nothing "
              "restored\n");
    EXPECT_FALSE(report.restored);

    SimulatorState foreign;
    other->captureState(foreign);
    EXPECT_EQ(pelktest::captured([&] { report = sim->restoreState(foreign); }),
              "Error in pelk::Simulator::restoreState: State was captured from another "
              "Simulator; nothing restored\n");
    EXPECT_FALSE(report.restored);
    EXPECT_EQ(fingerprint(*sim), before);
}

// A state whose engine record is missing (or was made by another engine) is
// still put back, as far as the layer's own float values go.
TEST(RestoreTest, WithoutTheEngineRecordPosesComeBackAsTheLayerKeepsThem) {
    auto sim = makeWorld([](Simulator& s) { addBox(s, 0.0f, 3.0f, 0.0f, 1.0f); });
    Solid* box = sim->getSolids()[0];
    box->setWorldAngularVelocity(Vec3(0.0f, 90.0f, 45.0f));
    for (int i = 0; i < 10; ++i) {
        sim->step();
    }
    SimulatorState state;
    sim->captureState(state);
    const Matrix44 captured = box->getTransform();
    const Vec3 spin = box->getWorldAngularVelocity();
    for (int i = 0; i < 30; ++i) {
        sim->step();
    }
    state.engine.reset();
    EXPECT_EQ(pelktest::captured([&] { sim->restoreState(state); }),
              "Warning in " + pelktest::origin("Simulator::restoreEngineState") +
                  ": State has no complete " + (pelktest::onBullet() ? "Bullet" : "ODE") +
                  " record; poses and velocities restored as the layer keeps them\n");
    EXPECT_EQ(std::memcmp(box->getTransform().data(), captured.data(), sizeof(float) * 16), 0);
    EXPECT_EQ(static_cast<float>(pelktest::enginePosition(box).y), captured[13]);
    EXPECT_NEAR(box->getWorldAngularVelocity().y, spin.y, 1e-3f);
    EXPECT_NEAR(box->getWorldAngularVelocity().z, spin.z, 1e-3f);
}

class StepCounter : public StepListener {
public:
    void onStepFinished(Simulator& sim) override {
        counts.push_back(sim.getStepCount());
        leftOver.push_back(sim.getAccumulatedTime());
    }
    std::vector<std::uint64_t> counts;
    std::vector<float> leftOver;
};

TEST(StepTest, StepRunsExactlyOneStepAndLeavesTheCollectedTimeAlone) {
    auto sim = pelktest::makeQuietSimulator(Vec3(0.0f, -10.0f, 0.0f), kStep);
    Solid* ball = pelktest::makeBall(*sim);
    StepCounter counter;
    sim->setStepListener(&counter);
    sim->advance(0.005f);
    ASSERT_EQ(sim->getStepCount(), 0u);
    sim->step();
    EXPECT_EQ(sim->getStepCount(), 1u);
    EXPECT_FLOAT_EQ(ball->getWorldLinearVelocity().y, -10.0f * kStep);
    EXPECT_FLOAT_EQ(sim->getAccumulatedTime(), 0.005f);
    EXPECT_DOUBLE_EQ(sim->getSimulatedTime(), static_cast<double>(kStep));

    // Three whole steps in one advance: the listener hears each, counted,
    // with the time of the steps already taken off.
    sim->advance(0.03f);
    EXPECT_EQ(counter.counts, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(sim->getStepCount(), 4u);
    EXPECT_NEAR(counter.leftOver.back(), 0.005f, 1e-6f);
    EXPECT_NEAR(sim->getSimulatedTime(), 0.04, 1e-9);
    sim->setStepListener(nullptr);
    sim->step();
    EXPECT_EQ(counter.counts.size(), 4u);
}

TEST(StepTest, SerialNumbersAreUniqueAndNeverReused) {
    auto sim = pelktest::makeQuietSimulator();
    Solid* a = pelktest::makeBall(*sim);
    Solid* b = pelktest::makeBall(*sim, 2.0f);
    Joint* j = sim->createHingeJoint(a, b, Point3(1, 0, 0), Vec3(0, 0, 1));
    SpringMotor* m = sim->createSpringMotor(a);
    EXPECT_NE(a->getSerial(), 0u);
    EXPECT_NE(a->getSerial(), b->getSerial());
    EXPECT_NE(j->getSerial(), b->getSerial());
    EXPECT_NE(m->getSerial(), j->getSerial());
    const std::uint64_t last = m->getSerial();
    sim->destroySolid(b);
    Solid* c = pelktest::makeBall(*sim, 4.0f);
    EXPECT_GT(c->getSerial(), last);
}

}  // namespace
