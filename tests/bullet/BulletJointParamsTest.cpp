// The six-axis constraint behind each joint kind on Bullet, read back from
// Bullet: which axes each kind frees, locks, limits and drives, the stop
// coefficients from kd and ks, the units, and what becomes of a joint whose
// solid turns static.

#include <functional>
#include <string>
#include <vector>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/joints/BulletJoint.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

// Unit axes passed as joint axes. kAnchor sits at x 0.75, midway between the faces of the unit
// boxes the tests place at x 0 (reaching 0.5) and x 1.5 (starting at 1.0).
const Vec3 kX{1, 0, 0};
const Vec3 kY{0, 1, 0};
const Vec3 kZ{0, 0, 1};
const Point3 kAnchor{0.75f, 0, 0};
// Degrees to radians. The layer takes angles in degrees, so a limit of -45 should reach Bullet as
// -45 × kDegToRad ≈ -0.7854.
constexpr float kDegToRad = 0.017453292f;

// Precondition: the joint must be a BulletJoint that still has a constraint. After one of its
// solids turns static, getConstraint returns null, so this must not be called then.
btGeneric6DofSpring2Constraint& constraintOf(Joint* joint) {
    return *dynamic_cast<BulletJoint*>(joint)->getConstraint();
}

// Whether a dof is free (Bullet: low above high), locked (equal) or limited.
enum class Dof { FREE, LOCKED };

// Dofs 0 to 2 read per-component limits from the one translational limit motor. Dofs 3 to 5 read
// rotational limit motors 0 to 2. A range with low < high fails the test, because these tests
// expect each dof to be either free (low > high) or locked (equal).
Dof stateOf(btGeneric6DofSpring2Constraint& c, int dof) {
    btScalar low = 0;
    btScalar high = 0;
    if (dof < 3) {
        low = c.getTranslationalLimitMotor()->m_lowerLimit[dof];
        high = c.getTranslationalLimitMotor()->m_upperLimit[dof];
    } else {
        low = c.getRotationalLimitMotor(dof - 3)->m_loLimit;
        high = c.getRotationalLimitMotor(dof - 3)->m_hiLimit;
    }
    EXPECT_FALSE(low < high) << "dof " << dof << " is limited";
    return low > high ? Dof::FREE : Dof::LOCKED;
}

// One joint kind as the tests see it in Bullet: how to build it between two
// dynamic boxes, its free dofs, the dofs kd and ks reach, its drives.
struct Kind {
    const char* name;
    // Builds the joint between the two solids given, first solid first.
    std::function<Joint*(Simulator&, Solid*, Solid*)> make;
    // Dof indices: 0 to 2 are translation along x, y and z; 3 to 5 are rotation about the frame's
    // x, y and z.
    std::vector<int> freeDofs;
    std::vector<int> stopDofs;    // stop ERP and softness from kd, bounce from ks
    std::vector<int> driveDofs;   // softness of the drive from kd, one per axis
    // Only Hinge2 fills this, with dof 0: a translation that stays locked but still takes its stop
    // ERP and CFM from kd.
    std::vector<int> lockedSoft;  // locked dofs with the stops' stiffness
};

// Built once and shared by every parameterised test. Hinge2 frees dofs 3 and 5 but only dof 3 has
// stops, while both dofs get drives.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"Hinge",
         [](Simulator& s, Solid* a, Solid* b) { return s.createHingeJoint(a, b, kAnchor, kZ); },
         {3},
         {3},
         {3},
         {}},
        {"Universal",
         [](Simulator& s, Solid* a, Solid* b) {
             // Universal joint: first axis kZ, second axis kY.
             return s.createUniversalJoint(a, b, kAnchor, kZ, kY);
         },
         {3, 5},
         {3, 5},
         {3, 5},
         {}},
        {"Ball",
         [](Simulator& s, Solid* a, Solid* b) {
             return s.createBallJoint(a, b, kAnchor, kX, kY, kZ);
         },
         {3, 4, 5},
         {3, 4, 5},
         {3, 4, 5},
         {}},
        {"Slider",
         [](Simulator& s, Solid* a, Solid* b) { return s.createSliderJoint(a, b, kX); },
         {0},
         {0},
         {0},
         {}},
        {"Hinge2",
         [](Simulator& s, Solid* a, Solid* b) {
             // Hinge2: anchor kAnchor, first axis kY, second axis kX.
             return s.createHinge2Joint(a, b, kAnchor, kY, kX);
         },
         {3, 5},
         {3},
         {3, 5},
         {0}},
        {"Fixed",
         [](Simulator& s, Solid* a, Solid* b) { return s.createFixedJoint(a, b); },
         {},
         {},
         {},
         {}},
    };
    return all;
}

// Each test gets a fresh zero-gravity BulletSimulator with step 0.01; softness depends on that
// step.
class BulletJointParams : public testing::TestWithParam<Kind> {
protected:
    // Unit box centred at (x, 0, 0), dynamic unless isStatic is set.
    Solid* box(float x, bool isStatic = false) {
        Solid* s = sim->createSolid(isStatic, pelktest::at(x, 0, 0));
        s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
        return s;
    }

    // Expected CFM for a given kd. With step 0.01: kd 0 gives g = 0.1 / 0.01 = 10, so 10/11 ≈
    // 0.909. Kd 0.5 gives g = 5, so about 0.833. Kd 1 gives g ≈ 6e-7, so almost 0.
    float softness(float kd) const {
        const float g = (0.1f - 0.099999994f * kd) / sim->getStepSize();
        return g / (1.0f + g);
    }

    std::unique_ptr<BulletSimulator> sim = std::make_unique<BulletSimulator>(Vec3(), 0.01f);
};

bool contains(const std::vector<int>& dofs, int dof) {
    return std::find(dofs.begin(), dofs.end(), dof) != dofs.end();
}

// Besides the free/locked pattern, every kind uses ZYX rotation order, asks for feedback, and adds
// exactly one constraint to the world.
TEST_P(BulletJointParams, KindFreesItsAxesAndLocksTheRest) {
    const Kind& k = GetParam();
    Joint* joint = k.make(*sim, box(0), box(1.5f));
    btGeneric6DofSpring2Constraint& c = constraintOf(joint);
    for (int dof = 0; dof < 6; ++dof) {
        EXPECT_EQ(stateOf(c, dof), contains(k.freeDofs, dof) ? Dof::FREE : Dof::LOCKED)
            << "dof " << dof;
    }
    EXPECT_EQ(c.getRotationOrder(), RO_ZYX);
    EXPECT_TRUE(c.needsFeedback());
    EXPECT_EQ(sim->getWorld()->getNumConstraints(), 1);
}

TEST_P(BulletJointParams, KdAndKsReachTheKindsStopsAndDrives) {
    const Kind& k = GetParam();
    Joint* joint = k.make(*sim, box(0), box(1.5f));
    btGeneric6DofSpring2Constraint& c = constraintOf(joint);
    // Kd ends at 0 after 1, so values that only ever increased would fail.
    for (float kd : {0.5f, 1.0f, 0.0f}) {
        SCOPED_TRACE(kd);
        joint->setKd(kd);
        joint->setKs(0.25f);
        for (int dof : k.stopDofs) {
            // Stop ERP is 0.7 kd + 0.2: kd 0.5 gives 0.55, kd 1 gives 0.9, kd 0 gives 0.2. The
            // bounce below comes from ks (0.25).
            EXPECT_FLOAT_EQ(c.getParam(BT_CONSTRAINT_STOP_ERP, dof), 0.7f * kd + 0.2f);
            EXPECT_FLOAT_EQ(c.getParam(BT_CONSTRAINT_STOP_CFM, dof), softness(kd));
            const btScalar bounce = dof < 3 ? c.getTranslationalLimitMotor()->m_bounce[dof]
                                            : c.getRotationalLimitMotor(dof - 3)->m_bounce;
            EXPECT_FLOAT_EQ(bounce, 0.25f);
        }
        for (int dof : k.driveDofs) {
            EXPECT_FLOAT_EQ(c.getParam(BT_CONSTRAINT_CFM, dof), softness(kd));
        }
        for (int dof : k.lockedSoft) {
            EXPECT_FLOAT_EQ(c.getParam(BT_CONSTRAINT_STOP_ERP, dof), 0.7f * kd + 0.2f);
            EXPECT_FLOAT_EQ(c.getParam(BT_CONSTRAINT_STOP_CFM, dof), softness(kd));
        }
        EXPECT_FLOAT_EQ(joint->getKd(), kd);
    }
    // The stiffest stops are all but hard; the softest still make half of
    // their correction each step, which keeps Bullet's iteration converging.
    EXPECT_LT(softness(1.0f), 1e-6f);
    EXPECT_LT(softness(0.0f), 1.0f);
}

// A static first solid is not given to Bullet. Body A becomes the simulator's fixed body and body
// B the moving solid's body.
TEST_P(BulletJointParams, JointOnAStaticSolidHoldsTheOtherToTheWorld) {
    const Kind& k = GetParam();
    if (std::string(k.name) == "Hinge2") {
        GTEST_SKIP() << "a hinge-2 needs two dynamic solids on every engine";
    }
    Solid* moving = box(1.5f);
    Joint* joint = k.make(*sim, box(0, true), moving);
    btGeneric6DofSpring2Constraint& c = constraintOf(joint);
    EXPECT_EQ(&c.getRigidBodyA(), &sim->getFixedBody());
    EXPECT_EQ(&c.getRigidBodyB(), static_cast<BulletSolid*>(moving)->getBody());
    // Solids held to a static one still collide with it.
    EXPECT_EQ(static_cast<BulletSolid*>(moving)->getBody()->getNumConstraintRefs(), 0);
}

// Once a solid turns static, the joint's constraint leaves the world and its pointer becomes null.
// Making the solid dynamic again does not bring it back, and angles and slide distances then read
// 0.
TEST_P(BulletJointParams, SolidTurningStaticLetsTheJointGoForGood) {
    const Kind& k = GetParam();
    Solid* s1 = box(0);
    Solid* s2 = box(1.5f);
    Joint* joint = k.make(*sim, s1, s2);
    // While the joint is live, s1's body holds one constraint reference; that count drops to 0
    // once the constraint is gone.
    EXPECT_EQ(static_cast<BulletSolid*>(s1)->getBody()->getNumConstraintRefs(), 1);
    s2->setStatic(true);
    EXPECT_EQ(sim->getWorld()->getNumConstraints(), 0);
    EXPECT_EQ(dynamic_cast<BulletJoint*>(joint)->getConstraint(), nullptr);
    EXPECT_EQ(static_cast<BulletSolid*>(s1)->getBody()->getNumConstraintRefs(), 0);
    s2->setStatic(false);
    EXPECT_EQ(sim->getWorld()->getNumConstraints(), 0);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(joint->getAngle(axis), 0.0f);
        EXPECT_EQ(joint->getSlideDistance(axis), 0.0f);
    }
    // Destroying a solid afterwards leaves nothing behind.
    sim->destroySolid(s1);
    // Destroying s1 removes the now constraint-less joint too, leaving the simulator with no
    // joints.
    EXPECT_EQ(sim->getNumJoints(), 0u);
}

// Test names take the Kind's name as suffix, e.g.
// Kinds/BulletJointParams.KindFreesItsAxesAndLocksTheRest/Hinge.
INSTANTIATE_TEST_SUITE_P(Kinds, BulletJointParams, testing::ValuesIn(kinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

// Same zero-gravity, step 0.01 setup as above, but only ever with dynamic boxes.
class BulletJointUnits : public testing::Test {
protected:
    Solid* box(float x) {
        Solid* s = sim->createSolid(false, pelktest::at(x, 0, 0));
        s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
        return s;
    }

    std::unique_ptr<BulletSimulator> sim = std::make_unique<BulletSimulator>(Vec3(), 0.01f);
};

TEST_F(BulletJointUnits, AngularLimitsAndDrivesGoInRadians) {
    Joint* hinge = sim->createHingeJoint(box(0), box(1.5f), kAnchor, kZ);
    btGeneric6DofSpring2Constraint& c = constraintOf(hinge);
    hinge->setAxisLimits(-45, 30, 0);
    EXPECT_FLOAT_EQ(c.getRotationalLimitMotor(0)->m_loLimit, -45 * kDegToRad);
    EXPECT_FLOAT_EQ(c.getRotationalLimitMotor(0)->m_hiLimit, 30 * kDegToRad);
    // After this call, loLimit reads 60 × kDegToRad ≈ 1.047.
    hinge->setAxisLimits(60, 90, 7);  // a hinge has one axis: any value reaches it
    EXPECT_FLOAT_EQ(c.getRotationalLimitMotor(0)->m_loLimit, 60 * kDegToRad);
    hinge->setAxisDriveSpeed(0, 90);
    hinge->setAxisDriveForce(0, 12);
    // 90 degrees per second arrives as about 1.5707963 radians per second.
    EXPECT_NEAR(c.getRotationalLimitMotor(0)->m_targetVelocity, 1.5707963, 1e-6);
    EXPECT_TRUE(c.getRotationalLimitMotor(0)->m_enableMotor);
    EXPECT_FLOAT_EQ(c.getRotationalLimitMotor(0)->m_maxMotorForce, 12);
    // A drive force of 0 turns the motor off rather than leaving it on with zero force.
    hinge->setAxisDriveForce(0, 0);
    EXPECT_FALSE(c.getRotationalLimitMotor(0)->m_enableMotor);
}

// Limits are negated and swapped on the way in: layer range [-0.2, 0.7] becomes Bullet [-0.7,
// 0.2]. getLowLimit still returns the layer's -0.2, and the drive speed 2 arrives unchanged.
TEST_F(BulletJointUnits, SliderMeasuresSolidOneFromSolidTwoSoItsLimitsTurnRound) {
    Joint* slider = sim->createSliderJoint(box(0), box(1.5f), kX);
    btGeneric6DofSpring2Constraint& c = constraintOf(slider);
    slider->setAxisLimits(-0.2f, 0.7f, 0);
    EXPECT_FLOAT_EQ(c.getTranslationalLimitMotor()->m_lowerLimit.x(), -0.7f);
    EXPECT_FLOAT_EQ(c.getTranslationalLimitMotor()->m_upperLimit.x(), 0.2f);
    EXPECT_FLOAT_EQ(slider->getLowLimit(0), -0.2f);
    slider->setAxisDriveSpeed(0, 2);
    EXPECT_FLOAT_EQ(c.getTranslationalLimitMotor()->m_targetVelocity.x(), 2);
}

// Universal axis 1 reaches Bullet motor 2, and motor 0 stays free (lo > hi). For Hinge2, limits
// land on motor 0 whatever axis is named, while drive axis 1 reaches motor 2.
TEST_F(BulletJointUnits, AxesReachTheirEulerAxes) {
    Joint* universal = sim->createUniversalJoint(box(0), box(1.5f), kAnchor, kZ, kY);
    universal->setAxisLimits(-10, 10, 1);
    universal->setAxisDriveSpeed(1, 45);
    btGeneric6DofSpring2Constraint& u = constraintOf(universal);
    EXPECT_FLOAT_EQ(u.getRotationalLimitMotor(2)->m_loLimit, -10 * kDegToRad);
    EXPECT_NEAR(u.getRotationalLimitMotor(2)->m_targetVelocity, 45 * kDegToRad, 1e-6);
    EXPECT_GT(u.getRotationalLimitMotor(0)->m_loLimit, u.getRotationalLimitMotor(0)->m_hiLimit);

    Joint* hinge2 = sim->createHinge2Joint(box(4), box(5.5f), Point3(5.5f, 0, 0), kY, kX);
    hinge2->setAxisLimits(-30, 30, 1);  // limits always steer
    hinge2->setAxisDriveSpeed(1, 180);
    btGeneric6DofSpring2Constraint& h = constraintOf(hinge2);
    EXPECT_FLOAT_EQ(h.getRotationalLimitMotor(0)->m_hiLimit, 30 * kDegToRad);
    // 180 degrees per second is about 3.14159 radians per second; the tolerance is 1e-5.
    EXPECT_NEAR(h.getRotationalLimitMotor(2)->m_targetVelocity, 180 * kDegToRad, 1e-5);

    // The frame's x axis is axis 0 and its z axis the one fixed to solid 2.
    Joint* ball = sim->createBallJoint(box(8), box(9.5f), Point3(9, 0, 0), kY, kX, kZ);
    // The ball's axis 0, given as kY, shows up as the frame's x axis (x.y ≈ 1). Index 1 reads the
    // frame's z axis, here kZ.
    const pelktest::EngineVec x = pelktest::engineAxis(ball, 0);
    const pelktest::EngineVec z = pelktest::engineAxis(ball, 1);
    EXPECT_NEAR(x.y, 1.0, 1e-6);
    EXPECT_NEAR(z.z, 1.0, 1e-6);
}

// Kd and limits are stored and read back, but all six dofs of a fixed joint stay locked.
TEST_F(BulletJointUnits, FixedJointOnlyRecordsCoefficientsAndLimits) {
    Joint* fixed = sim->createFixedJoint(box(0), box(1.5f));
    btGeneric6DofSpring2Constraint& c = constraintOf(fixed);
    fixed->setKd(1);
    fixed->setKs(0);
    fixed->setAxisLimits(-1, 1, 0);
    EXPECT_FLOAT_EQ(fixed->getKd(), 1);
    EXPECT_FLOAT_EQ(fixed->getLowLimit(0), -1);
    for (int dof = 0; dof < 6; ++dof) {
        EXPECT_EQ(stateOf(c, dof), Dof::LOCKED);
    }
}

}  // namespace
