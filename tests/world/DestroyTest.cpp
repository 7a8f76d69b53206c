// Destroying solids and motors, joints breaking during advance, and the end
// of simulators: nothing is ever used after it is gone. Run under the
// sanitizers (VOSTREL_SANITIZE) a use after free here stops the test.

#include <algorithm>
#include <functional>
#include <vector>

#include "pelk/joints/Joint.h"
#include "pelk/motors/ServoMotor.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

class BreakCounter : public PhysicsListener {
public:
    // Records every notified joint in arrival order, duplicates included, so the size of broken
    // counts notifications rather than distinct joints.
    void onJointBreak(Joint* joint) override { broken.push_back(joint); }
    std::vector<Joint*> broken;
};

// Two spring motors drive a and one drives b. Destroying a must remove both of a's motors and
// leave b's. The final advance steps the survivor, so a motor still pointing at the freed solid
// would be touched there.
TEST(DestroySolidTest, TakesTheMotorsThatDriveItAndNoOthers) {
    auto sim = makeQuietSimulator();
    Solid* a = pelktest::makeBall(*sim);
    Solid* b = pelktest::makeBall(*sim, 3, 0, 0);
    sim->createSpringMotor(a);
    SpringMotor* keep = sim->createSpringMotor(b);
    sim->createSpringMotor(a);
    sim->destroySolid(a);
    EXPECT_EQ(sim->getNumSolids(), 1u);
    ASSERT_EQ(sim->getNumMotors(), 1u);
    EXPECT_EQ(sim->getMotors()[0], keep);
    sim->advance(0.05f);
}

// This builds the chain a-b-c-d with one joint and one servo per link. Destroying b removes ab and
// bc, which both hold b, along with their servos. cd and its servo survive because neither of cd's
// solids is b, and the solid count goes from 4 to 3.
TEST(DestroySolidTest, TakesItsJointsAndTheirMotors) {
    auto sim = makeQuietSimulator();
    Solid* a = pelktest::makeBall(*sim);
    Solid* b = pelktest::makeBall(*sim, 2, 0, 0);
    Solid* c = pelktest::makeBall(*sim, 4, 0, 0);
    Solid* d = pelktest::makeBall(*sim, 6, 0, 0);
    Joint* ab = sim->createHingeJoint(a, b, Point3(1, 0, 0), Vec3(0, 0, 1));
    Joint* bc = sim->createSliderJoint(b, c, Vec3(1, 0, 0));
    Joint* cd = sim->createHingeJoint(c, d, Point3(5, 0, 0), Vec3(0, 0, 1));
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(bc, nullptr);
    ASSERT_NE(cd, nullptr);
    sim->createServoMotor(ab, 0, ANGULAR_SERVO, 1.0f);
    sim->createServoMotor(bc, 0, LINEAR_SERVO, 1.0f);
    ServoMotor* keep = sim->createServoMotor(cd, 0, ANGULAR_SERVO, 1.0f);

    sim->destroySolid(b);
    ASSERT_EQ(sim->getNumJoints(), 1u);
    EXPECT_EQ(sim->getJoints()[0], cd);
    ASSERT_EQ(sim->getNumMotors(), 1u);
    EXPECT_EQ(sim->getMotors()[0], keep);
    // The remaining servo keeps waking its solids every step.
    sim->advance(0.1f);
    EXPECT_EQ(sim->getNumSolids(), 3u);
}

// foreign belongs to other. sim must ignore it and must also leave other's own solid in place. A
// null solid likewise changes nothing.
TEST(DestroySolidTest, ForeignOrNullSolidChangesNothing) {
    auto sim = makeQuietSimulator();
    auto other = makeQuietSimulator();
    Solid* mine = pelktest::makeBall(*sim);
    Solid* foreign = pelktest::makeBall(*other);
    sim->createSpringMotor(mine);
    sim->destroySolid(foreign);
    sim->destroySolid(nullptr);
    EXPECT_EQ(sim->getNumSolids(), 1u);
    EXPECT_EQ(sim->getNumMotors(), 1u);
    EXPECT_EQ(other->getNumSolids(), 1u);
}

// The second destroyMotor(first) finds nothing to remove. foreign belongs to other, so sim ignores
// it, and other still holds its motor afterwards.
TEST(DestroyMotorTest, UnknownOrAlreadyDestroyedMotorChangesNothing) {
    auto sim = makeQuietSimulator();
    auto other = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    SpringMotor* first = sim->createSpringMotor(ball);
    SpringMotor* second = sim->createSpringMotor(ball);
    SpringMotor* foreign = other->createSpringMotor(pelktest::makeBall(*other));
    sim->destroyMotor(first);
    EXPECT_EQ(sim->getNumMotors(), 1u);
    sim->destroyMotor(first);
    sim->destroyMotor(foreign);
    sim->destroyMotor(nullptr);
    ASSERT_EQ(sim->getNumMotors(), 1u);
    EXPECT_EQ(sim->getMotors()[0], second);
    EXPECT_EQ(other->getNumMotors(), 1u);
}

// Balls hanging from a static post under gravity; the joints' load is their
// weight, far above a threshold of 1.
class BreakFixture : public testing::Test {
protected:
    // Gravity is 10 down y and the post is static. The loop tests below call SetUp again to get a
    // fresh simulator and post per case, but counter is not cleared by it.
    void SetUp() override {
        sim = makeQuietSimulator(Vec3(0, -10, 0));
        post = sim->createSolid(true, Matrix44());
        post->addBox(Vec3(0.2f, 0.2f, 0.2f), Matrix44(), defaultMaterial);
    }

    // The ball sits one unit below the anchor at (x, 0, 0), so the joint carries its weight
    // against a break threshold of 1.0. counter is attached first, and callers may replace it with
    // setListener afterwards.
    Joint* hang(float x, JointBreakMode mode) {
        Solid* ball = pelktest::makeBall(*sim, x, -1, 0);
        Joint* j = sim->createBallJoint(ball, post, Point3(x, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0),
                                        Vec3(0, 0, 1));
        j->setBreakMode(mode, 1.0f, 0.0f);
        j->setListener(&counter);
        return j;
    }

    pelktest::SimulatorPtr sim;
    Solid* post = nullptr;
    BreakCounter counter;
};

TEST_F(BreakFixture, BrokenJointIsReportedOnceAndDeletedAtTheNextStep) {
    Joint* keep = hang(0, UNBREAKABLE_MODE);
    Joint* weak = hang(3, THRESHOLD_MODE);
    sim->advance(0.01f);  // the first engine step gives the joints their load
    EXPECT_EQ(sim->getNumJoints(), 2u);
    EXPECT_TRUE(counter.broken.empty());
    // The load gathered in the previous step now exceeds the threshold. weak must be reported
    // exactly once and is gone from the joint list, while keep remains.
    sim->advance(0.01f);
    ASSERT_EQ(counter.broken.size(), 1u);
    EXPECT_EQ(counter.broken[0], weak);
    ASSERT_EQ(sim->getNumJoints(), 1u);
    EXPECT_EQ(sim->getJoints()[0], keep);
    sim->advance(0.1f);
    // A later advance must not report the removed joint again.
    EXPECT_EQ(counter.broken.size(), 1u);
}

// Both breakable joints must break within one advance. If removing the joint at x = 3 shifts the
// one at x = 6 into its slot, the pass must still examine that slot; otherwise only one break
// would be counted.
TEST_F(BreakFixture, JointMovedIntoABrokenOnesPlaceIsExaminedInTheSamePass) {
    hang(0, UNBREAKABLE_MODE);
    hang(3, THRESHOLD_MODE);
    hang(6, THRESHOLD_MODE);
    sim->advance(0.02f);
    EXPECT_EQ(counter.broken.size(), 2u);
    EXPECT_EQ(sim->getNumJoints(), 1u);
}

// weak carries servos on axes 0 and 1, and keep carries one. The spring drives weak's ball, which
// a break does not destroy. So only weak's two servos go, leaving other and spring: 2 motors.
TEST_F(BreakFixture, BrokenJointTakesTheMotorsThatDriveIt) {
    Joint* weak = hang(3, THRESHOLD_MODE);
    Joint* keep = hang(0, UNBREAKABLE_MODE);
    sim->createServoMotor(weak, 0, ANGULAR_SERVO, 1.0f);
    sim->createServoMotor(weak, 1, ANGULAR_SERVO, 1.0f);
    ServoMotor* other = sim->createServoMotor(keep, 0, ANGULAR_SERVO, 1.0f);
    SpringMotor* spring = sim->createSpringMotor(weak->getSolid1());
    sim->advance(0.02f);
    EXPECT_EQ(counter.broken.size(), 1u);
    ASSERT_EQ(sim->getNumMotors(), 2u);
    const auto& motors = sim->getMotors();
    EXPECT_NE(std::find(motors.begin(), motors.end(), other), motors.end());
    EXPECT_NE(std::find(motors.begin(), motors.end(), spring), motors.end());
    sim->advance(0.1f);
}

// A listener that acts on the simulator from inside the break notification:
// destroys a solid, a joint or a motor, as a game reacting to a break would.
class ActingListener : public PhysicsListener {
public:
    std::function<void(Joint*)> action;
    std::vector<Joint*> told;
    void onJointBreak(Joint* joint) override {
        // The joint is recorded before action runs, so a notification counts even when the action
        // destroys the joint's own solids.
        told.push_back(joint);
        if (action) {
            action(joint);
        }
    }
};

// Joints hung in the order the letters give: K an unbreakable one kept, B a
// breakable one whose listener destroys the ball it holds. Whatever the order,
// every kept joint stays and every breaking one is told once.
TEST_F(BreakFixture, ListenerDestroyingTheBreakingJointsSolidLeavesEveryOtherJoint) {
    // Each order is a separate scenario. For "KBK", joints hang at x = 0, 3 and 6, and only the
    // middle one breaks. Its listener destroys that ball, so told is 1, joints go from 3 to 2, and
    // solids drop from 4 (post plus 3 balls) to 3.
    const char* orders[] = {"BKK", "KBK", "KKB", "BB", "BKB", "KBBK", "B"};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        // Starts from a fresh simulator and post, so joints from earlier orders do not carry over.
        SetUp();
        ActingListener listener;
        // hang passes the ball as the first solid, so getSolid1 is the ball that joint holds.
        listener.action = [&](Joint* j) { sim->destroySolid(j->getSolid1()); };
        std::vector<Joint*> kept;
        size_t breaking = 0;
        float x = 0.0f;
        for (const char* c = order; *c != '\0'; ++c, x += 3.0f) {
            Joint* j = hang(x, *c == 'B' ? THRESHOLD_MODE : UNBREAKABLE_MODE);
            if (*c == 'B') {
                j->setListener(&listener);
                ++breaking;
            } else {
                kept.push_back(j);
            }
        }
        const size_t solidsBefore = sim->getNumSolids();
        sim->advance(0.02f);
        EXPECT_EQ(listener.told.size(), breaking);
        ASSERT_EQ(sim->getNumJoints(), kept.size());
        for (Joint* k : kept) {
            const auto& joints = sim->getJoints();
            EXPECT_NE(std::find(joints.begin(), joints.end(), k), joints.end());
        }
        // Each breaking listener destroys one distinct ball, so the solid count drops by exactly
        // the number of breaking joints.
        EXPECT_EQ(sim->getNumSolids(), solidsBefore - breaking);
        sim->advance(0.1f);
        // The extra advance checks that no broken joint is reported a second time.
        EXPECT_EQ(listener.told.size(), breaking);
    }
}

// Two joints break in the same step; the first one's listener destroys what
// the second hangs on, or the second joint itself. The second is still told
// exactly once, before it goes.
TEST_F(BreakFixture, JointsBrokenInTheSameStepAreEachToldOnceWhateverTheListenerDestroys) {
    enum What { POST, OTHER_BALL, OTHER_JOINT, OTHER_MOTOR };
    // SCOPED_TRACE prints the case as its enum integer, in declaration order starting at 0 for
    // POST.
    for (What what : {POST, OTHER_BALL, OTHER_JOINT, OTHER_MOTOR}) {
        SCOPED_TRACE(what);
        SetUp();
        ActingListener listener;
        Joint* first = hang(0, THRESHOLD_MODE);
        Joint* second = hang(3, THRESHOLD_MODE);
        Joint* keep = hang(6, UNBREAKABLE_MODE);
        ServoMotor* servo = sim->createServoMotor(second, 0, ANGULAR_SERVO, 1.0f);
        first->setListener(&listener);
        second->setListener(&listener);
        // what is captured by value so each iteration's lambda keeps its own case. Only the
        // notification for first acts. Each branch removes, or takes away the support of, second
        // or its servo while second is still queued to be told.
        listener.action = [&, what](Joint* j) {
            if (j != first) {
                return;
            }
            switch (what) {
                case POST:
                    sim->destroySolid(post);
                    break;
                case OTHER_BALL:
                    sim->destroySolid(second->getSolid1());
                    break;
                case OTHER_JOINT:
                    sim->destroyJoint(second);
                    break;
                case OTHER_MOTOR:
                    sim->destroyMotor(servo);
                    break;
            }
        };
        sim->advance(0.02f);
        ASSERT_EQ(listener.told.size(), 2u);
        EXPECT_EQ(listener.told[0], first);
        EXPECT_EQ(listener.told[1], second);
        // The motor count is 0 in every case. servo drives second, which is gone either by
        // breaking or by being destroyed, and in the OTHER_MOTOR case the servo itself is
        // destroyed.
        EXPECT_EQ(sim->getNumMotors(), 0u);
        // Destroying the post takes the kept joint with it; nothing else does.
        ASSERT_EQ(sim->getNumJoints(), what == POST ? 0u : 1u);
        if (what != POST) {
            EXPECT_EQ(sim->getJoints()[0], keep);
        }
        sim->advance(0.1f);
        EXPECT_EQ(listener.told.size(), 2u);
    }
}

// destroyJoint is called twice and then with null. The second call and the null call change
// nothing. counter staying empty shows that a plain destroy sends no break notification, yet it
// still removes the servo on gone.
TEST_F(BreakFixture, DestroyJointTakesItsMotorsWithoutABreakNotification) {
    Joint* gone = hang(0, UNBREAKABLE_MODE);
    Joint* keep = hang(3, UNBREAKABLE_MODE);
    sim->createServoMotor(gone, 0, ANGULAR_SERVO, 1.0f);
    ServoMotor* other = sim->createServoMotor(keep, 0, ANGULAR_SERVO, 1.0f);
    sim->destroyJoint(gone);
    sim->destroyJoint(gone);
    sim->destroyJoint(nullptr);
    EXPECT_TRUE(counter.broken.empty());
    ASSERT_EQ(sim->getNumJoints(), 1u);
    EXPECT_EQ(sim->getJoints()[0], keep);
    ASSERT_EQ(sim->getNumMotors(), 1u);
    EXPECT_EQ(sim->getMotors()[0], other);
    sim->advance(0.1f);
}

TEST(ReleaseTest, ReleaseDestroysEverythingAndTheDestructorStaysHarmless) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* a = pelktest::makeBall(*sim);
    Solid* b = pelktest::makeBall(*sim, 2, 0, 0);
    Joint* j = sim->createHingeJoint(a, b, Point3(1, 0, 0), Vec3(0, 0, 1));
    sim->createServoMotor(j, 0, ANGULAR_SERVO, 1.0f);
    sim->createSpringMotor(a);
    sim->createSpace();
    // After release, every list is empty and the engine side is released too, as checked below.
    sim->releaseResources();
    EXPECT_EQ(sim->getNumSolids(), 0u);
    EXPECT_EQ(sim->getNumJoints(), 0u);
    EXPECT_EQ(sim->getNumMotors(), 0u);
    EXPECT_EQ(sim->getNumSpaces(), 0u);
    EXPECT_TRUE(pelktest::engineReleased(*sim));

    // The calls made after release return nullptr or do nothing and print errors. The expected
    // text holds only three lines, so the second releaseResources prints nothing. advance reports
    // through stepEngine.
    const std::string out = pelktest::captured([&] {
        EXPECT_EQ(sim->createSolid(false, Matrix44()), nullptr);
        EXPECT_EQ(sim->createSpace(), nullptr);
        sim->advance(0.01f);
        sim->releaseResources();
    });
    const std::string released = ": Simulator resources were released; nothing done\n";
    EXPECT_EQ(out, "Error in " + pelktest::origin("Simulator::createSolid") + released +
                       "Error in " + pelktest::origin("Simulator::createSpace") + released +
                       "Error in " + pelktest::origin("Simulator::stepEngine") + released);
    // Runs the destructor on an already released simulator, which must be harmless.
    sim.reset();
}

// Three simulators are built and destroyed in turn. Each ball, dropped from y = 2, must come to
// rest near y = 1, so tearing down one simulator must not disturb the next.
TEST(SeveralSimulatorsTest, OneAfterAnotherEachWorks) {
    for (int round = 0; round < 3; ++round) {
        auto sim = makeQuietSimulator(Vec3(0, -10, 0));
        Solid* ground = sim->createSolid(true, Matrix44());
        ground->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
        Solid* ball = pelktest::makeBall(*sim, 0, 2, 0);
        for (int i = 0; i < 10; ++i) {
            sim->advance(0.1f);
        }
        EXPECT_NEAR(ball->getPosition().y, 1.0f, 0.05f) << "round " << round;
    }
}

// Both simulators are stepped alternately and each ball must land near y = 1 independently.
TEST(SeveralSimulatorsTest, SideBySideEachWorksAndOutlivesTheOther) {
    auto first = makeQuietSimulator(Vec3(0, -10, 0));
    auto second = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground1 = first->createSolid(true, Matrix44());
    ground1->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
    Solid* ball1 = pelktest::makeBall(*first, 0, 2, 0);
    Solid* ground2 = second->createSolid(true, Matrix44());
    ground2->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
    Solid* ball2 = pelktest::makeBall(*second, 0, 3, 0);
    for (int i = 0; i < 10; ++i) {
        first->advance(0.1f);
        second->advance(0.1f);
    }
    EXPECT_NEAR(ball1->getPosition().y, 1.0f, 0.05f);
    EXPECT_NEAR(ball2->getPosition().y, 1.0f, 0.05f);

    // The first one ends; the second keeps colliding with what the engine
    // keeps for the whole process.
    first.reset();
    // The ball is lifted to y = 3 again so it falls and collides after first is gone.
    ball2->setPosition(0, 3, 0);
    for (int i = 0; i < 10; ++i) {
        second->advance(0.1f);
    }
    EXPECT_NEAR(ball2->getPosition().y, 1.0f, 0.05f);
    // A ball created only after the teardown must collide too, not just the geometry that existed
    // before it.
    Solid* late = pelktest::makeBall(*second, 3, 3, 0);
    for (int i = 0; i < 10; ++i) {
        second->advance(0.1f);
    }
    EXPECT_NEAR(late->getPosition().y, 1.0f, 0.05f);
}

}  // namespace
