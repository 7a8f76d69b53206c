// The ODE parameters behind each joint kind, read back from ODE: stop
// coefficients from kd, bounce from ks, fudge factor, limits and drives in
// radians where the axis turns, and values that must never reach ODE.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "JointScene.h"
#include "ODEJointAccess.h"
#include "pelk/ode/joints/ODEAngularJoint.h"

namespace pelk {
namespace {

using ParamGetter = dReal (*)(dJointID, int);

// One joint kind as the tests see it in ODE: how to build it between two
// dynamic boxes, which ODE joint holds its parameters, and which parameter
// groups its stops use.
struct Kind {
    // Passed to SCOPED_TRACE, so a failure names the kind.
    const char* name;
    // Creates the joint through the Simulator's public factory, using the file's fixed anchor and
    // axes.
    std::function<Joint*(Simulator&, Solid*, Solid*)> make;
    // ODE getter for the joint type of the parameter holder; for the ball it reads the angular
    // motor, not the ball joint.
    ParamGetter get;
    // Number of parameter groups the tests loop over, counting from 0; groups at or above it are
    // never read for that kind.
    int stopGroups;
};

// Every kind except the ball keeps its parameters on its own ODE joint; the ball's stops, bounce
// and drives sit on its separate angular motor.
dJointID paramsHolder(Joint* joint) {
    if (auto* ball = dynamic_cast<ODEBallJoint*>(joint)) {
        return ball->getMotorID();
    }
    return dynamic_cast<ODEJoint*>(joint)->getJointID();
}

const Vec3 kX{1, 0, 0};
const Vec3 kY{0, 1, 0};
const Vec3 kZ{0, 0, 1};
// Midway between the two unit boxes that make() places at x 0 and x 1.
const Point3 kAnchor{0.5f, 0, 0};

// Built once, on the first call. Tests index it by position (0 hinge, 1 universal, 2 ball, 3
// slider, 4 hinge2), and the expected ODE types in EachKindWrapsTheMatchingODEJointType follow the
// same order, so a new kind must go at the end.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"hinge",
         [](Simulator& s, Solid* a, Solid* b) { return s.createHingeJoint(a, b, kAnchor, kZ); },
         dJointGetHingeParam, 1},
        {"universal",
         [](Simulator& s, Solid* a, Solid* b) {
             // Limit calls on axis 0 and axis 1 of this universal land on ODE groups 0 and 1.
             return s.createUniversalJoint(a, b, kAnchor, kZ, kY);
         },
         dJointGetUniversalParam, 2},
        {"ball",
         [](Simulator& s, Solid* a, Solid* b) {
             // The ball's motor has three axes, which is why its stop groups number three.
             return s.createBallJoint(a, b, kAnchor, kX, kY, kZ);
         },
         dJointGetAMotorParam, 3},
        {"slider", [](Simulator& s, Solid* a, Solid* b) { return s.createSliderJoint(a, b, kX); },
         dJointGetSliderParam, 1},
        {"hinge2",
         [](Simulator& s, Solid* a, Solid* b) {
             // stopGroups is 1 here, so only group 0 is looped over, though a drive on axis 1
             // lands on ODE's second group (see Hinge2DrivesItsAxleOnTheSecondGroup).
             return s.createHinge2Joint(a, b, kAnchor, kY, kZ);
         },
         dJointGetHinge2Param, 1},
    };
    return all;
}

// ODE numbers the parameters of axis g by adding g times dParamGroup to the first-axis name, so
// group(dParamLoStop, 1) is dParamLoStop2 and group(dParamLoStop, 2) is dParamLoStop3.
int group(int parameter, int g) {
    return parameter + g * dParamGroup;
}

class JointParams : public JointScene {
protected:
    // Two dynamic unit boxes side by side, at x 0 and x 1.
    Joint* make(const Kind& kind) { return kind.make(*sim, box(0, 0, 0), box(1, 0, 0)); }
};

TEST_F(JointParams, NewJointsCarryTheDefaultStopParameters) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Joint* joint = make(kind);
        ASSERT_NE(joint, nullptr);
        const dJointID id = paramsHolder(joint);
        // New joints start with kd and ks of 0.5. At kd 0.5 the stop ERP is 0.55 and both CFMs are
        // 0.05, which fits the kd table in the next test.
        EXPECT_FLOAT_EQ(joint->getKd(), 0.5f);
        EXPECT_FLOAT_EQ(joint->getKs(), 0.5f);
        for (int g = 0; g < kind.stopGroups; ++g) {
            SCOPED_TRACE("group " + std::to_string(g));
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamStopERP, g)), 0.55f);
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamStopCFM, g)), 0.05f);
            // dParamCFM tracks the stop CFM instead of keeping ODE's own default.
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamCFM, g)), 0.05f);
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamBounce, g)), 0.5f);
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamFudgeFactor, g)), 0.001f);
        }
    }
}

TEST_F(JointParams, KdSetsStopStiffnessOfEveryStopGroup) {
    struct {
        float kd;
        float erp;
        float cfm;
    } const table[] = {{1, 0.9f, 7.4505806e-9f}, {0, 0.2f, 0.1f}, {0.25f, 0.375f, 0.075f}};
    for (const Kind& kind : kinds()) {
        Joint* joint = make(kind);
        const dJointID id = paramsHolder(joint);
        // One joint per kind takes all three rows in turn, so each row also checks that a later
        // setKd overwrites the earlier one in every group.
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(kind.name) + " kd " + std::to_string(row.kd));
            joint->setKd(row.kd);
            EXPECT_FLOAT_EQ(joint->getKd(), row.kd);
            for (int g = 0; g < kind.stopGroups; ++g) {
                EXPECT_FLOAT_EQ(kind.get(id, group(dParamStopERP, g)), row.erp);
                EXPECT_FLOAT_EQ(kind.get(id, group(dParamStopCFM, g)), row.cfm);
                EXPECT_FLOAT_EQ(kind.get(id, group(dParamCFM, g)), row.cfm);
            }
        }
    }
}

TEST_F(JointParams, KdOfOneLeavesASmallPositiveCFM) {
    Joint* joint = make(kinds()[0]);
    joint->setKd(1);
    // For the hinge, idOf and paramsHolder name the same ODE joint.
    const dReal cfm = dJointGetHingeParam(idOf(joint), dParamStopCFM);
    // The CFM must stay strictly positive, yet below 1e-8.
    EXPECT_GT(cfm, 0.0);
    EXPECT_LT(cfm, 1e-8);
}

TEST_F(JointParams, KsSetsTheBounceOfEveryBounceGroup) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Joint* joint = make(kind);
        joint->setKs(0.2f);
        EXPECT_FLOAT_EQ(joint->getKs(), 0.2f);
        for (int g = 0; g < kind.stopGroups; ++g) {
            // ks maps straight to bounce with no scaling: 0.2 in gives 0.2 in each group.
            EXPECT_FLOAT_EQ(kind.get(paramsHolder(joint), group(dParamBounce, g)), 0.2f);
        }
    }
}

TEST_F(JointParams, Hinge2SuspensionSharesTheStopStiffness) {
    // Index 4 is hinge2, whose ODE joint also has suspension parameters beside its stops.
    Joint* joint = make(kinds()[4]);
    const dJointID id = idOf(joint);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamSuspensionERP), 0.55f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamSuspensionCFM), 0.05f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamCFM2), 0.05f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamFudgeFactor2), 0.001f);
    joint->setKd(1);
    // The suspension follows kd with the same numbers as the stop: kd 1 gives ERP 0.9 and the tiny
    // CFM, and dParamCFM2 follows as well.
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamSuspensionERP), 0.9f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamSuspensionCFM), 7.4505806e-9f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamCFM2), 7.4505806e-9f);
    joint->setKs(0.3f);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(id, dParamBounce), 0.3f);
}

// Where a limit call on (kind, axis) lands in ODE: the parameter group, or
// -1 when the kind does not limit that axis.
struct LimitCase {
    // Index into kinds().
    size_t kind;
    // Axis passed to setAxisLimits; some cases use axes the kind does not have.
    int axis;
    // Degrees for the turning kinds; the slider's values pass to ODE unconverted.
    float low;
    float high;
    // The ODE group that must receive the stops, or -1 when no group's low stop may change.
    int group;
    // Degrees times pi/180 for the turning kinds, so -45 gives -0.7853982.
    double odeLow;
    double odeHigh;
    // Whether getLowLimit and getHighLimit report the given pair afterwards; when false, both read
    // 0.
    bool recorded;
};

class JointLimitParams : public JointScene, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointLimitParams, ReachTheKindsStopGroupInItsUnits) {
    const LimitCase& c = GetParam();
    const Kind& kind = kinds()[c.kind];
    Joint* joint = kind.make(*sim, box(0, 0, 0), box(1, 0, 0));
    const dJointID id = paramsHolder(joint);
    // Low stops of every group before the call, so groups other than c.group can be checked as
    // untouched.
    std::vector<double> before;
    before.reserve(kind.stopGroups);
    for (int g = 0; g < kind.stopGroups; ++g) {
        before.push_back(kind.get(id, group(dParamLoStop, g)));
    }
    // Valid pairs must print no warning on stdout, even on axes the kind ignores.
    testing::internal::CaptureStdout();
    joint->setAxisLimits(c.low, c.high, c.axis);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int g = 0; g < kind.stopGroups; ++g) {
        if (g == c.group) {
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamLoStop, g)), c.odeLow);
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamHiStop, g)), c.odeHigh);
        } else {
            EXPECT_EQ(kind.get(id, group(dParamLoStop, g)), before[g]) << "group " << g;
        }
    }
    // Exact comparison: recorded limits come back as given in degrees, not converted back from
    // radians.
    EXPECT_EQ(joint->getLowLimit(c.axis), c.recorded ? c.low : 0.0f);
    EXPECT_EQ(joint->getHighLimit(c.axis), c.recorded ? c.high : 0.0f);
}

// Hinge axis 7 still sets group 0 but is not recorded. Universal axis 2 changes no group yet is
// recorded. Ball axis 3 does neither. Both slider axes reach its only group unconverted.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointLimitParams,
    ::testing::Values(LimitCase{0, 0, -45, 30, 0, -0.7853982, 0.5235988, true},
                      LimitCase{0, 7, -45, 30, 0, -0.7853982, 0.5235988, false},
                      LimitCase{1, 0, -10, 10, 0, -0.17453292, 0.17453292, true},
                      LimitCase{1, 1, -10, 10, 1, -0.17453292, 0.17453292, true},
                      LimitCase{1, 2, -10, 10, -1, 0, 0, true},
                      LimitCase{2, 0, -20, 20, 0, -0.34906584, 0.34906584, true},
                      LimitCase{2, 2, -20, 20, 2, -0.34906584, 0.34906584, true},
                      LimitCase{2, 3, -20, 20, -1, 0, 0, false},
                      LimitCase{3, 0, -0.5f, 0.5f, 0, -0.5, 0.5, true},
                      LimitCase{3, 2, -0.5f, 0.5f, 0, -0.5, 0.5, true},
                      LimitCase{4, 1, -30, 30, 0, -0.5235988, 0.5235988, true}));

TEST_F(JointParams, ANewLimitPairTakesEffectWhateverPairCameBefore) {
    Joint* joint = make(kinds()[0]);
    const dJointID id = idOf(joint);
    // The second pair lies wholly above the first and the third wholly below the second, so each
    // new pair has one end beyond the old opposite end, and both ends must still land.
    joint->setAxisLimits(-45, 30, 0);
    joint->setAxisLimits(60, 90, 0);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamLoStop), 60 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamHiStop), 90 * 0.017453292f);
    joint->setAxisLimits(-90, -60, 0);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamLoStop), -90 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamHiStop), -60 * 0.017453292f);
}

// Speed is in the joint's units; force reaches ODE unconverted.
struct DriveCase {
    size_t kind;
    int axis;
    float speed;
    float force;
    int group;  // -1: the kind does not drive the axis
    // Turning kinds scale by pi/180, so 90 becomes 1.5707963; the slider's speed 2 stays 2.
    double odeSpeed;
};

class JointDriveParams : public JointScene, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(JointDriveParams, ReachTheKindsDriveGroupInItsUnits) {
    const DriveCase& c = GetParam();
    const Kind& kind = kinds()[c.kind];
    Joint* joint = kind.make(*sim, box(0, 0, 0), box(1, 0, 0));
    const dJointID id = paramsHolder(joint);
    joint->setAxisDriveSpeed(c.axis, c.speed);
    joint->setAxisDriveForce(c.axis, c.force);
    for (int g = 0; g < kind.stopGroups; ++g) {
        if (g == c.group) {
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamVel, g)), c.odeSpeed);
            EXPECT_FLOAT_EQ(kind.get(id, group(dParamFMax, g)), c.force);
        } else {
            // Groups not driven must keep a zero Vel and FMax, so a drive on one axis leaks into
            // no other group.
            EXPECT_EQ(kind.get(id, group(dParamVel, g)), 0.0) << "group " << g;
            EXPECT_EQ(kind.get(id, group(dParamFMax, g)), 0.0) << "group " << g;
        }
    }
}

// Hinge axis 4 still drives group 0. Universal axis 2 and ball axis -1 drive nothing. Hinge2 axis
// 0 drives group 0, and its axis 2 drives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointDriveParams,
    ::testing::Values(DriveCase{0, 0, 90, 5, 0, 1.5707963}, DriveCase{0, 4, 90, 5, 0, 1.5707963},
                      DriveCase{1, 1, -45, 3, 1, -0.78539816}, DriveCase{1, 2, 45, 3, -1, 0},
                      DriveCase{2, 2, 180, 7, 2, 3.1415926}, DriveCase{2, -1, 180, 7, -1, 0},
                      DriveCase{3, 0, 2, 9, 0, 2}, DriveCase{4, 0, 90, 1, 0, 1.5707963},
                      DriveCase{4, 2, 90, 1, -1, 0}));

TEST_F(JointParams, Hinge2DrivesItsAxleOnTheSecondGroup) {
    Joint* joint = make(kinds()[4]);
    joint->setAxisDriveSpeed(1, 90);
    joint->setAxisDriveForce(1, 4);
    // Axis 1 of hinge2 reaches ODE's second group, outside the single group the parameterised
    // drive test loops over.
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(idOf(joint), dParamVel2), 1.5707963);
    EXPECT_FLOAT_EQ(dJointGetHinge2Param(idOf(joint), dParamFMax2), 4);
}

TEST_F(JointParams, ValuesThatAreNotFiniteNeverReachODE) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Joint* joint = make(kinds()[0]);
    const dJointID id = idOf(joint);
    // Valid values are set first, so each refused call can be shown to leave them in place.
    joint->setAxisLimits(-10, 10, 0);
    joint->setAxisDriveSpeed(0, 30);
    joint->setAxisDriveForce(0, 2);

    testing::internal::CaptureStdout();
    joint->setKd(nan);
    joint->setKs(nan);
    joint->setAxisLimits(nan, 10, 0);
    // Infinite limits are refused too; they are not read as an open range.
    joint->setAxisLimits(-inf, inf, 0);
    joint->setAxisDriveSpeed(0, inf);
    joint->setAxisDriveForce(0, nan);
    // Each refusal prints one line naming the concrete joint class and the method, in call order.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::ODEHingeJoint::setKd: Stop stiffness is not a number; value "
              "unchanged\n"
              "Warning in pelk::ODEHingeJoint::setKs: Stop bounce is not a number; value "
              "unchanged\n"
              "Warning in pelk::ODEHingeJoint::setAxisLimits: Limits (nan, 10) of axis 0 are not "
              "finite; limits unchanged\n"
              "Warning in pelk::ODEHingeJoint::setAxisLimits: Limits (-inf, inf) of axis 0 are "
              "not finite; limits unchanged\n"
              "Warning in pelk::ODEHingeJoint::setAxisDriveSpeed: Drive speed inf of axis 0 is "
              "not finite; drive unchanged\n"
              "Warning in pelk::ODEHingeJoint::setAxisDriveForce: Drive force nan of axis 0 is "
              "not finite; drive unchanged\n");
    // Construction defaults survive the refused kd and ks.
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamStopERP), 0.55f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamBounce), 0.5f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamLoStop), -10 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamHiStop), 10 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamVel), 30 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetHingeParam(id, dParamFMax), 2);
    EXPECT_FLOAT_EQ(joint->getKd(), 0.5f);
    // The recorded limit stays in degrees.
    EXPECT_FLOAT_EQ(joint->getLowLimit(0), -10);
}

TEST_F(JointParams, DriveSpeedsBeyondTheBoundAreRefused) {
    // One step at such a speed would carry the body out of ODE's collision
    // grid, which aborts the process.
    Joint* slider = make(kinds()[3]);
    Joint* hinge = make(kinds()[0]);
    // A huge force, so the drive speed rather than the force bounds the motion during the steps
    // below.
    slider->setAxisDriveForce(0, 1e30f);
    slider->setAxisDriveSpeed(0, 3);
    testing::internal::CaptureStdout();
    slider->setAxisDriveSpeed(0, -1e30f);
    hinge->setAxisDriveSpeed(0, 2e6f);
    // 1e6 itself is accepted; only larger magnitudes are refused, and -1e30 shows the bound holds
    // for negative speeds as well.
    slider->setAxisDriveSpeed(0, 1e6f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::ODESliderJoint::setAxisDriveSpeed: Drive speed -1e+30 of axis 0 "
              "is beyond 1e+06; drive unchanged\n"
              "Warning in pelk::ODEHingeJoint::setAxisDriveSpeed: Drive speed 2e+06 of axis 0 is "
              "beyond 1e+06; drive unchanged\n");
    EXPECT_FLOAT_EQ(dJointGetSliderParam(idOf(slider), dParamVel), 1e6f);
    // The hinge never received a drive speed, so after its refused 2e6 it keeps ODE's zero.
    EXPECT_EQ(dJointGetHingeParam(idOf(hinge), dParamVel), 0.0);
    // Steps with the slider driven at the bound under the 1e30 force; the process must survive
    // this.
    steps(3);
}

TEST_F(JointParams, OutOfRangeCoefficientsAreClampedBeforeODESeesThem) {
    Joint* joint = make(kinds()[3]);
    testing::internal::CaptureStdout();
    // Out-of-range kd and ks are clamped with a warning, whereas NaN leaves the old value.
    joint->setKd(3);
    joint->setKs(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::ODESliderJoint::setKd: Stop stiffness 3 is outside 0 to 1; using "
              "1\n"
              "Warning in pelk::ODESliderJoint::setKs: Stop bounce -1 is outside 0 to 1; using "
              "0\n");
    // kd clamped to 1 gives the same ERP of 0.9 as setting 1 directly.
    EXPECT_FLOAT_EQ(dJointGetSliderParam(idOf(joint), dParamStopERP), 0.9f);
    EXPECT_FLOAT_EQ(dJointGetSliderParam(idOf(joint), dParamBounce), 0.0f);
    EXPECT_FLOAT_EQ(joint->getKd(), 1);
    EXPECT_FLOAT_EQ(joint->getKs(), 0);
}

TEST_F(JointParams, ReversedLimitsAreRefusedAndTheOldPairStays) {
    Joint* joint = make(kinds()[1]);
    // Universal axis 1 writes ODE group 1, read below as LoStop2 and HiStop2.
    joint->setAxisLimits(-10, 10, 1);
    testing::internal::CaptureStdout();
    // A low above its high is refused as a whole; neither end is written.
    joint->setAxisLimits(20, 5, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::ODEUniversalJoint::setAxisLimits: Low limit 20 is above high "
              "limit 5 on axis 1; limits unchanged\n");
    EXPECT_FLOAT_EQ(dJointGetUniversalParam(idOf(joint), dParamLoStop2), -10 * 0.017453292f);
    EXPECT_FLOAT_EQ(dJointGetUniversalParam(idOf(joint), dParamHiStop2), 10 * 0.017453292f);
    EXPECT_EQ(joint->getLowLimit(1), -10);
}

TEST_F(JointParams, FixedJointOnlyRecordsCoefficientsAndLimits) {
    Joint* joint = sim->createFixedJoint(box(0, 0, 0), box(1, 0, 0));
    ASSERT_NE(joint, nullptr);
    // ODE's fixed joint has no stop or drive parameters, so the coefficients and limits below are
    // only recorded on the wrapper.
    EXPECT_EQ(dJointGetType(idOf(joint)), dJointTypeFixed);
    joint->setKd(0.8f);
    joint->setKs(0.1f);
    joint->setAxisLimits(-5, 5, 0);
    joint->setAxisDriveSpeed(0, 10);
    EXPECT_FLOAT_EQ(joint->getKd(), 0.8f);
    EXPECT_FLOAT_EQ(joint->getKs(), 0.1f);
    EXPECT_FLOAT_EQ(joint->getLowLimit(0), -5);
    EXPECT_FLOAT_EQ(joint->getHighLimit(0), 5);
    // Angle and slide distance both read 0 for the fixed joint.
    EXPECT_EQ(joint->getAngle(0), 0.0f);
    EXPECT_EQ(joint->getSlideDistance(0), 0.0f);
}

TEST_F(JointParams, EachKindWrapsTheMatchingODEJointType) {
    const dJointType expected[] = {dJointTypeHinge, dJointTypeUniversal, dJointTypeBall,
                                   dJointTypeSlider, dJointTypeHinge2};
    for (size_t i = 0; i < kinds().size(); ++i) {
        SCOPED_TRACE(kinds()[i].name);
        Joint* joint = make(kinds()[i]);
        // For the ball, idOf gives the ball joint itself; its parameters sit on a separate motor,
        // checked below.
        EXPECT_EQ(dJointGetType(idOf(joint)), expected[i]);
    }
    auto* ball = dynamic_cast<ODEBallJoint*>(make(kinds()[2]));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(dJointGetType(ball->getMotorID()), dJointTypeAMotor);
    // In Euler mode, ODE computes the motor's three angles from the two bodies itself.
    EXPECT_EQ(dJointGetAMotorMode(ball->getMotorID()), dAMotorEuler);
}

}  // namespace
}  // namespace pelk
