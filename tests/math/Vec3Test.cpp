// The vector operations of the public values, which every engine and the
// tools share: exact results where float arithmetic is exact, and the edge
// cases a caller leans on (no division by a zero length).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

using namespace pelk;

namespace {

// The comparison uses exact equality, not a tolerance, so each case's expected values must be
// exactly what float arithmetic produces.
void expectVec(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// Each case carries its expected sum, difference, dot product and cross product, and its name
// labels the instantiated test.
struct PairCase {
    const char* name;
    Vec3 a;
    Vec3 b;
    Vec3 sum;
    Vec3 difference;
    float dot;
    Vec3 cross;
};

class Vec3PairTest : public testing::TestWithParam<PairCase> {};

TEST_P(Vec3PairTest, CombinesTwoVectors) {
    const PairCase& c = GetParam();
    expectVec(c.a + c.b, c.sum);
    expectVec(c.a - c.b, c.difference);
    EXPECT_EQ(dot(c.a, c.b), c.dot);
    expectVec(cross(c.a, c.b), c.cross);
    // Swapping the operands must negate the cross product.
    expectVec(cross(c.b, c.a), -c.cross);
}

// For "General", cross((1,2,3), (4,5,6)) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3) and the
// dot product is 4 + 10 + 18 = 32. For "Parallel" the cross product is zero and the dot product is
// 2 + 8 + 18 = 28.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Vec3PairTest,
    testing::Values(PairCase{"AxesXY", Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, -1, 0),
                             0, Vec3(0, 0, 1)},
                    PairCase{"AxesYZ", Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 1, 1), Vec3(0, 1, -1),
                             0, Vec3(1, 0, 0)},
                    PairCase{"Parallel", Vec3(1, 2, 3), Vec3(2, 4, 6), Vec3(3, 6, 9),
                             Vec3(-1, -2, -3), 28, Vec3(0, 0, 0)},
                    PairCase{"General", Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(5, 7, 9),
                             Vec3(-3, -3, -3), 32, Vec3(-3, 6, -3)}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

struct LengthCase {
    const char* name;
    Vec3 v;
    float length;
    Vec3 unit;
};

class Vec3LengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(Vec3LengthTest, MeasuresAndNormalises) {
    const LengthCase& c = GetParam();
    EXPECT_EQ(length(c.v), c.length);
    expectVec(normalised(c.v), c.unit);
}

// The 3-4-5 case gives a length of exactly 5 and a unit vector of (0.6, 0.8, 0). The zero vector
// stays zero instead of being divided by its zero length.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Vec3LengthTest,
    testing::Values(LengthCase{"ThreeFourFive", Vec3(3, 4, 0), 5, Vec3(0.6f, 0.8f, 0)},
                    LengthCase{"AlongAnAxis", Vec3(0, 0, -2), 2, Vec3(0, 0, -1)},
                    LengthCase{"ZeroStaysZero", Vec3(0, 0, 0), 0, Vec3(0, 0, 0)}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST(Vec3Test, NormalisedLeavesAVectorWithoutANumberLengthAsItIs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The length of (NaN, 1, 0) is NaN, and normalised returns the vector unchanged, so y and z
    // keep 1 and 0.
    const Vec3 v = normalised(Vec3(nan, 1, 0));
    EXPECT_TRUE(std::isnan(v.x));
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Vec3Test, ScalesFromEitherSide) {
    expectVec(Vec3(1, -2, 0.5f) * 2.0f, Vec3(2, -4, 1));
    expectVec(2.0f * Vec3(1, -2, 0.5f), Vec3(2, -4, 1));
    // Negating the zero component gives -0.0, but EXPECT_EQ treats -0.0 and 0.0 as equal, so the
    // sign of zero is not checked.
    expectVec(-Vec3(1, -2, 0), Vec3(-1, 2, -0.0f));
}

TEST(Point3Test, PointsMoveByVectorsAndMeetHalfway) {
    const Point3 p = Point3(1, 2, 3) + Vec3(1, -2, 0.5f);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 3.5f);
    // A point minus a point gives a vector, and a point plus a vector gives a point.
    expectVec(Point3(1, 2, 3) - Point3(0, 4, 1), Vec3(1, -2, 2));
    // The midpoint is ((1+3)/2, (2-2)/2, (3+4)/2) = (2, 0, 3.5).
    const Point3 m = midpoint(Point3(1, 2, 3), Point3(3, -2, 4));
    EXPECT_EQ(m.x, 2.0f);
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(m.z, 3.5f);
}

}  // namespace
