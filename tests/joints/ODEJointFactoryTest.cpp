// The universal and hinge-2 factories on ODE: ODE checks each new axis
// against the one it holds and complains on its own channel; the factories
// hand it their axes in an order it takes quietly, and exactly.
#include <gtest/gtest.h>

#include "JointScene.h"
#include "ODEJointAccess.h"

namespace pelk {
namespace {

const Vec3 kX{1, 0, 0};
const Vec3 kY{0, 1, 0};
const Vec3 kZ{0, 0, 1};
const Point3 kAnchor{0.75f, 0, 0};

struct AxisPairCase {
    const char* name;
    Vec3 axis0;
    Vec3 axis1;
};

class UniversalAxisPairs : public JointScene, public ::testing::WithParamInterface<AxisPairCase> {};

// ODE checks each new universal axis against the one it holds; a pair that is
// fine as a pair must still reach it without a complaint on its channel.
TEST_P(UniversalAxisPairs, ReachODEQuietlyAndExactly) {
    const AxisPairCase& c = GetParam();
    testing::internal::CaptureStderr();
    Joint* joint =
        sim->createUniversalJoint(box(0, 0, 0), box(1.5f, 0, 0), kAnchor, c.axis0, c.axis1);
    Joint* onStatic =
        sim->createUniversalJoint(box(0, 3, 0, true), box(1.5f, 3, 0), kAnchor, c.axis0, c.axis1);
    steps(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    dVector3 first;
    dVector3 second;
    dJointGetUniversalAxis1(idOf(joint), first);
    dJointGetUniversalAxis2(idOf(joint), second);
    EXPECT_FLOAT_EQ(first[0], c.axis0.x);
    EXPECT_FLOAT_EQ(first[1], c.axis0.y);
    EXPECT_FLOAT_EQ(first[2], c.axis0.z);
    EXPECT_FLOAT_EQ(second[0], c.axis1.x);
    EXPECT_FLOAT_EQ(second[1], c.axis1.y);
    EXPECT_FLOAT_EQ(second[2], c.axis1.z);
    // On a static first solid ODE holds them from the other side, reversed.
    dJointGetUniversalAxis1(idOf(onStatic), first);
    dJointGetUniversalAxis2(idOf(onStatic), second);
    EXPECT_FLOAT_EQ(first[0], -c.axis1.x);
    EXPECT_FLOAT_EQ(first[1], -c.axis1.y);
    EXPECT_FLOAT_EQ(second[2], -c.axis0.z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UniversalAxisPairs,
    ::testing::Values(AxisPairCase{"YThenX", kY, kX}, AxisPairCase{"XThenY", kX, kY},
                      AxisPairCase{"YThenZ", kY, kZ}, AxisPairCase{"ZThenX", kZ, kX},
                      AxisPairCase{"XThenZ", kX, kZ}),
    [](const ::testing::TestParamInfo<AxisPairCase>& info) { return info.param.name; });

TEST_F(JointScene, Hinge2AxesReachODEQuietly) {
    testing::internal::CaptureStderr();
    Joint* joint = sim->createHinge2Joint(box(0, 0, 0), box(1.5f, 0, 0), kAnchor, kY, kZ);
    steps(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    dVector3 first;
    dJointGetHinge2Axis1(idOf(joint), first);
    EXPECT_FLOAT_EQ(first[1], 1);
}

}  // namespace
}  // namespace pelk
