// Rules of the engine-neutral joint that no engine call can show: the break
// rule fed with chosen loads, the records of limits and coefficients, and the
// stored axes. A bare joint stands in for an engine joint here.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pelk/joints/BallJoint.h"
#include "pelk/joints/FixedJoint.h"
#include "pelk/joints/Hinge2Joint.h"
#include "pelk/joints/HingeJoint.h"
#include "pelk/joints/Joint.h"
#include "pelk/joints/SliderJoint.h"
#include "pelk/joints/UniversalJoint.h"
#include "pelk/world/PhysicsListener.h"

namespace pelk {
namespace {

// A kind joint with no engine behind it: it measures nothing.
template <class Kind>
class Bare : public Kind {
public:
    using Kind::Kind;
    // Tests the engine-neutral joint classes with no engine behind them. Bare<Kind> inherits a
    // kind's constructors and overrides updateBreakState with an empty body, so joints built with
    // null solids are driven through reportLoad, the setters and the axis getters alone. Tables
    // pair inputs with the expected accumulated load and broken flag after each load, the limits
    // on all three axes, the clamped stop coefficients, and the exact warning lines captured from
    // standard output. The axis tests check how each constructor normalises the axes it is given,
    // replaces zero, non-finite or parallel ones, and fills unused slots with x.
    void updateBreakState() override {}
};

using BareHinge = Bare<HingeJoint>;

const Vec3 kX{1.0f, 0.0f, 0.0f};

// The three vectors line up entry by entry; the loop indexes accumulated and broken by each load's
// position. breakThresh and accumThresh go to setBreakMode in that order.
struct BreakCase {
    const char* name;
    JointBreakMode mode;
    float breakThresh;
    float accumThresh;
    std::vector<float> loads;
    std::vector<float> accumulated;  // after each load
    std::vector<bool> broken;        // after each load
};

class BreakRule : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakRule, FollowsTheLoadsReported) {
    const BreakCase& c = GetParam();
    // Null solids suffice, since the break rule here is fed only through reportLoad.
    BareHinge joint(nullptr, nullptr, kX);
    joint.setBreakMode(c.mode, c.breakThresh, c.accumThresh);
    for (size_t i = 0; i < c.loads.size(); ++i) {
        joint.reportLoad(c.loads[i]);
        EXPECT_FLOAT_EQ(joint.getAccumulatedLoad(), c.accumulated[i]) << "after load " << i;
        EXPECT_EQ(joint.isBroken(), c.broken[i]) << "after load " << i;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// In threshold mode one load at or above 100 breaks the joint for good, a NaN load does not, and
// the sum stays 0. In accumulated mode with per-load threshold 10, loads 9, 50, 9, 50 give sums 0,
// 50, 50, 100 and break on reaching 100. A zero limit breaks on the first report, even of load 0.
// Unbreakable mode and the unknown value 7 ignore every load.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakRule,
    ::testing::Values(
        BreakCase{"ThresholdJustBelow", THRESHOLD_MODE, 100, 0, {99.9f}, {0}, {false}},
        BreakCase{"ThresholdExactlyReached", THRESHOLD_MODE, 100, 0, {100}, {0}, {true}},
        BreakCase{"ThresholdStaysBroken", THRESHOLD_MODE, 100, 0, {150, 0}, {0, 0}, {true, true}},
        BreakCase{"ThresholdIgnoresNaN", THRESHOLD_MODE, 100, 0, {kNaN}, {0}, {false}},
        BreakCase{"AccumulatedCountsOnlyLoadsAtThreshold",
                  ACCUMULATED_MODE,
                  100,
                  10,
                  {9, 50, 9, 50},
                  {0, 50, 50, 100},
                  {false, false, false, true}},
        BreakCase{
            "AccumulatedZeroThresholdBreaksAtOnce", ACCUMULATED_MODE, 0, 10, {0}, {0}, {true}},
        BreakCase{"UnbreakableIgnoresEverything",
                  UNBREAKABLE_MODE,
                  0,
                  0,
                  {0, 1e9f},
                  {0, 0},
                  {false, false}},
        BreakCase{"UnknownModeIgnoresEverything",
                  static_cast<JointBreakMode>(7),
                  0,
                  0,
                  {0, 1e9f},
                  {0, 0},
                  {false, false}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// 60 in accumulated mode is counted. The same 60 in threshold mode is below 100, so it neither
// breaks nor adds. Back in accumulated mode 40 more reaches 100 and breaks, so the sum survives
// both switches.
TEST(JointBreakMode, SwitchingModesKeepsTheAccumulatedLoad) {
    BareHinge joint(nullptr, nullptr, kX);
    joint.setBreakMode(ACCUMULATED_MODE, 100, 0);
    joint.reportLoad(60);
    joint.setBreakMode(THRESHOLD_MODE, 100, 0);
    joint.reportLoad(60);
    EXPECT_FALSE(joint.isBroken());
    EXPECT_FLOAT_EQ(joint.getAccumulatedLoad(), 60);

    joint.setBreakMode(ACCUMULATED_MODE, 100, 0);
    joint.reportLoad(40);
    EXPECT_FLOAT_EQ(joint.getAccumulatedLoad(), 100);
    EXPECT_TRUE(joint.isBroken());
}

TEST(JointDefaults, StartUnbreakableWithHalfCoefficientsAndNoLimits) {
    BareHinge joint(nullptr, nullptr, kX);
    EXPECT_FLOAT_EQ(joint.getKd(), 0.5f);
    EXPECT_FLOAT_EQ(joint.getKs(), 0.5f);
    EXPECT_EQ(joint.getBreakMode(), UNBREAKABLE_MODE);
    EXPECT_FALSE(joint.isBroken());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(joint.getLowLimit(axis), 0.0f);
        EXPECT_EQ(joint.getHighLimit(axis), 0.0f);
    }
    EXPECT_EQ(joint.getAngle(0), 0.0f);
    EXPECT_EQ(joint.getAngleSpeed(0), 0.0f);
    EXPECT_EQ(joint.getSlideDistance(0), 0.0f);
    EXPECT_EQ(joint.getSlideSpeed(0), 0.0f);
}

class CountingListener : public PhysicsListener {
public:
    void onJointBreak(Joint* joint) override { breaks.push_back(joint); }
    std::vector<Joint*> breaks;
};

// Without a listener notifyBreak must simply return; with one it passes the joint's own address.
TEST(JointListener, NotifyBreakTellsTheListenerWithTheJoint) {
    BareHinge joint(nullptr, nullptr, kX);
    joint.notifyBreak();  // no listener: nothing to call
    CountingListener listener;
    joint.setListener(&listener);
    joint.notifyBreak();
    ASSERT_EQ(listener.breaks.size(), 1u);
    EXPECT_EQ(listener.breaks[0], &joint);
}

// Expected limits cover all three axes after axis 0 was first set to -1 to 1. output is the exact
// warning, empty when the call is accepted.
struct LimitCase {
    const char* name;
    float low;
    float high;
    int axis;
    float expectLow[3];
    float expectHigh[3];
    const char* output;
};

class JointLimitRecord : public ::testing::TestWithParam<LimitCase> {};

TEST_P(JointLimitRecord, RecordsOnlySoundLimitsOfRealAxes) {
    const LimitCase& c = GetParam();
    BareHinge joint(nullptr, nullptr, kX);
    // Axis 0 is preset so each case shows whether its call left that axis alone, replaced it, or
    // set another axis.
    joint.setAxisLimits(-1, 1, 0);
    testing::internal::CaptureStdout();
    joint.setAxisLimits(c.low, c.high, c.axis);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(joint.getLowLimit(axis), c.expectLow[axis]) << "axis " << axis;
        EXPECT_EQ(joint.getHighLimit(axis), c.expectHigh[axis]) << "axis " << axis;
    }
    // Axes outside 0 to 2 read back as zero limits.
    EXPECT_EQ(joint.getLowLimit(3), 0.0f);
    EXPECT_EQ(joint.getHighLimit(-1), 0.0f);
}

// Equal limits are accepted. Axes 3 and -1 are ignored without a word. Low above high, and an
// infinite limit, are refused with a warning and leave every axis as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointLimitRecord,
    ::testing::Values(
        LimitCase{"Axis1", -30, 45, 1, {-1, -30, 0}, {1, 45, 0}, ""},
        LimitCase{"Axis0Replaced", 60, 90, 0, {60, 0, 0}, {90, 0, 0}, ""},
        LimitCase{"EqualLimitsLock", 5, 5, 2, {-1, 0, 5}, {1, 0, 5}, ""},
        LimitCase{"Axis3Ignored", -30, 45, 3, {-1, 0, 0}, {1, 0, 0}, ""},
        LimitCase{"NegativeAxisIgnored", -30, 45, -1, {-1, 0, 0}, {1, 0, 0}, ""},
        LimitCase{"LowAboveHighRefused",
                  45,
                  -30,
                  0,
                  {-1, 0, 0},
                  {1, 0, 0},
                  "Warning in pelk::Joint::setAxisLimits: Low limit 45 is above high limit -30 "
                  "on axis 0; limits unchanged\n"},
        LimitCase{"NotFiniteRefused",
                  -std::numeric_limits<float>::infinity(),
                  1,
                  1,
                  {-1, 0, 0},
                  {1, 0, 0},
                  "Warning in pelk::Joint::setAxisLimits: Limits (-inf, 1) of axis 1 are not "
                  "finite; limits unchanged\n"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

struct CoefficientCase {
    const char* name;
    float value;
    float expectKd;
    float expectKs;
    const char* output;
};

class JointCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(JointCoefficients, KeepStopCoefficientsWithinZeroToOne) {
    const CoefficientCase& c = GetParam();
    BareHinge joint(nullptr, nullptr, kX);
    testing::internal::CaptureStdout();
    joint.setKd(c.value);
    // Both setters get the same value, so output holds one line from each, Kd's first.
    joint.setKs(c.value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    EXPECT_FLOAT_EQ(joint.getKd(), c.expectKd);
    EXPECT_FLOAT_EQ(joint.getKs(), c.expectKs);
}

// Values inside 0 to 1 are kept. Values outside are clamped to the nearer end (1.5 to 1, -2 to 0)
// with a warning each. NaN leaves the 0.5 default.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointCoefficients,
    ::testing::Values(
        CoefficientCase{"Zero", 0, 0, 0, ""}, CoefficientCase{"One", 1, 1, 1, ""},
        CoefficientCase{"Inside", 0.25f, 0.25f, 0.25f, ""},
        CoefficientCase{"AboveOne", 1.5f, 1, 1,
                        "Warning in pelk::Joint::setKd: Stop stiffness 1.5 is outside 0 to 1; "
                        "using 1\n"
                        "Warning in pelk::Joint::setKs: Stop bounce 1.5 is outside 0 to 1; "
                        "using 1\n"},
        CoefficientCase{"Negative", -2, 0, 0,
                        "Warning in pelk::Joint::setKd: Stop stiffness -2 is outside 0 to 1; "
                        "using 0\n"
                        "Warning in pelk::Joint::setKs: Stop bounce -2 is outside 0 to 1; "
                        "using 0\n"},
        CoefficientCase{"NotANumber", kNaN, 0.5f, 0.5f,
                        "Warning in pelk::Joint::setKd: Stop stiffness is not a number; value "
                        "unchanged\n"
                        "Warning in pelk::Joint::setKs: Stop bounce is not a number; value "
                        "unchanged\n"}),
    [](const ::testing::TestParamInfo<CoefficientCase>& info) { return info.param.name; });

// EXPECT_FLOAT_EQ allows only four units in the last place, so normalised values such as 0.8 and
// 0.6 must come out almost exact.
void expectAxis(const Joint& joint, int axis, const Vec3& expected) {
    const Vec3 got = joint.getAxis(axis);
    EXPECT_FLOAT_EQ(got.x, expected.x) << "axis " << axis;
    EXPECT_FLOAT_EQ(got.y, expected.y) << "axis " << axis;
    EXPECT_FLOAT_EQ(got.z, expected.z) << "axis " << axis;
}

TEST(JointAxes, EachKindStoresItsAxesNormalisedAndFillsTheRestWithX) {
    const Vec3 a{0, 0, 5};
    const Vec3 b{0, 3, 0};
    const Vec3 c{4, 0, 3};
    const Vec3 z{0, 0, 1};
    const Vec3 y{0, 1, 0};
    // c = (4, 0, 3) has length 5, so normalised it is (0.8, 0, 0.6). Likewise a = (0, 0, 5)
    // becomes z and b = (0, 3, 0) becomes y.
    const Vec3 c1{0.8f, 0, 0.6f};
    struct {
        const char* kind;
        Joint* joint;
        Vec3 axes[3];
    } cases[] = {
        {"hinge", new Bare<HingeJoint>(nullptr, nullptr, a), {z, kX, kX}},
        {"universal", new Bare<UniversalJoint>(nullptr, nullptr, a, b), {z, y, kX}},
        {"ball", new Bare<BallJoint>(nullptr, nullptr, a, b, c), {z, y, c1}},
        {"slider", new Bare<SliderJoint>(nullptr, nullptr, a), {z, kX, kX}},
        {"hinge2", new Bare<Hinge2Joint>(nullptr, nullptr, a, b), {z, y, kX}},
        {"fixed", new Bare<FixedJoint>(nullptr, nullptr), {kX, kX, kX}},
    };
    // The expectations here do not stop the loop on failure, so every joint is still deleted at
    // the end of its iteration. Axis 3 must read as the zero vector.
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        for (int axis = 0; axis < 3; ++axis) {
            expectAxis(*c.joint, axis, c.axes[axis]);
        }
        expectAxis(*c.joint, 3, Vec3{});
        delete c.joint;
    }
}

struct AxisCase {
    const char* name;
    Vec3 given;
    const char* output;
};

class JointUnusableAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(JointUnusableAxis, IsReplacedByXWithAWarning) {
    const AxisCase& c = GetParam();
    // Warnings are printed while the constructor runs, so capture starts before the joint exists.
    testing::internal::CaptureStdout();
    BareHinge joint(nullptr, nullptr, c.given);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    expectAxis(joint, 0, kX);
}

const float kInf = std::numeric_limits<float>::infinity();

// A zero vector draws the zero-length warning. Any NaN or infinite component draws the not-finite
// one, which prints the given vector. Both end with axis 0 as x.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointUnusableAxis,
    ::testing::Values(
        AxisCase{"Zero", Vec3{0, 0, 0},
                 "Warning in pelk::Joint::Joint: Axis 0 has zero length; using (1, 0, 0)\n"},
        AxisCase{"NotANumber", Vec3{kNaN, 0, 1},
                 "Warning in pelk::Joint::Joint: Axis 0 (nan, 0, 1) is not finite; using (1, "
                 "0, 0)\n"},
        AxisCase{"Infinite", Vec3{0, kInf, 0},
                 "Warning in pelk::Joint::Joint: Axis 0 (0, inf, 0) is not finite; using (1, "
                 "0, 0)\n"}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

TEST(JointAxes, VeryLongAndVeryShortAxesKeepTheirDirection) {
    // Squared in float, 3e20 and 4e20 overflow and 3e-30 and 4e-30 underflow to 0. The stored axes
    // must still keep the 3-4-5 direction (0, ±0.6, 0.8).
    BareHinge longAxis(nullptr, nullptr, Vec3{0, 3e20f, 4e20f});
    expectAxis(longAxis, 0, Vec3{0, 0.6f, 0.8f});
    BareHinge shortAxis(nullptr, nullptr, Vec3{0, -3e-30f, 4e-30f});
    expectAxis(shortAxis, 0, Vec3{0, -0.6f, 0.8f});
}

// make wraps a constructor as a plain function pointer, which the lambdas without captures below
// convert to. replaced is the index of the axis expected to become x.
struct ParallelCase {
    const char* name;
    Joint* (*make)(const Vec3& first, const Vec3& second);
    int replaced;
    const char* output;
};

class JointParallelAxes : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(JointParallelAxes, AreSeparatedWithAWarning) {
    const ParallelCase& c = GetParam();
    testing::internal::CaptureStdout();
    // (0, 0, 2) and (0, 0, -1) point opposite ways along z, which counts as parallel. Axis 0 is
    // still normalised to (0, 0, 1).
    Joint* joint = c.make(Vec3{0, 0, 2}, Vec3{0, 0, -1});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    expectAxis(*joint, 0, Vec3{0, 0, 1});
    expectAxis(*joint, c.replaced, kX);
    delete joint;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JointParallelAxes,
    ::testing::Values(
        ParallelCase{"Universal",
                     [](const Vec3& a, const Vec3& b) -> Joint* {
                         return new Bare<UniversalJoint>(nullptr, nullptr, a, b);
                     },
                     1,
                     "Warning in pelk::UniversalJoint::UniversalJoint: Axes 0 and 1 are "
                     "parallel; using (1, 0, 0) for axis 1\n"},
        ParallelCase{"Hinge2",
                     [](const Vec3& a, const Vec3& b) -> Joint* {
                         return new Bare<Hinge2Joint>(nullptr, nullptr, a, b);
                     },
                     1,
                     "Warning in pelk::Hinge2Joint::Hinge2Joint: Axes 0 and 1 are parallel; "
                     "using (1, 0, 0) for axis 1\n"},
        ParallelCase{"BallFirstAndLast",
                     [](const Vec3& a, const Vec3& b) -> Joint* {
                         // The ball's middle axis is y, so the parallel pair is first and last,
                         // and axis 2 is the one replaced.
                         return new Bare<BallJoint>(nullptr, nullptr, a, Vec3{0, 1, 0}, b);
                     },
                     2,
                     "Warning in pelk::BallJoint::BallJoint: Axes 0 and 2 are parallel; using "
                     "(1, 0, 0) for axis 2\n"}),
    [](const ::testing::TestParamInfo<ParallelCase>& info) { return info.param.name; });

TEST(JointAxes, BallMiddleAxisMayBeParallelToTheOthers) {
    testing::internal::CaptureStdout();
    // The middle axis equal to the first draws no warning, unlike the first-and-last pair.
    Bare<BallJoint> joint(nullptr, nullptr, Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{1, 0, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(JointAxes, ReplacementIsPerpendicularForSkewAxes) {
    const Vec3 skew{0.6f, 0.8f, 0};
    testing::internal::CaptureStdout();
    // x is not at right angles to (0.6, 0.8, 0), since their dot product is 0.6. The replacement
    // printed is therefore (0, 0, 1), which is perpendicular; the checks below ask for a zero dot
    // product and unit length.
    Bare<UniversalJoint> joint(nullptr, nullptr, skew, skew);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::UniversalJoint::UniversalJoint: Axes 0 and 1 are parallel; using "
              "(0, 0, 1) for axis 1\n");
    const Vec3 a = joint.getAxis(0);
    const Vec3 b = joint.getAxis(1);
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z, 0.0f, 1e-6f);
    EXPECT_NEAR(b.x * b.x + b.y * b.y + b.z * b.z, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace pelk
