/*
 * These tests cover a 4x4 float matrix stored as 16 elements in column-major order, with the
 * translation in elements 12 to 14, plus the distance between two points. Local helpers build a
 * matrix from an element list, apply a matrix to a point with w = 1, and compare matrices element
 * by element within a tolerance. Besides product, translate, rotate and inverse, the tests pin
 * down the public modified flag: writable element access and every shown operation set it, const
 * access leaves it alone, and copies carry it over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"

namespace {

using pelk::Matrix44;
using pelk::Point3;

// This is an absolute tolerance for float comparisons; the exact checks pass 0 instead.
constexpr float kTol = 1e-5f;

// p' = M * p for a point (w = 1).
Point3 transform(const Matrix44& m, const Point3& p) {
    // In column-major order column c occupies elements 4c to 4c+3, so x' = m[0]x + m[4]y + m[8]z +
    // m[12]. The bottom row never takes part, because only points with w = 1 are transformed.
    return Point3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                  m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                  m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// The cast to size_t lets callers keep their index arithmetic in int.
float element(const std::vector<float>& elements, int i) {
    return elements[static_cast<size_t>(i)];
}

Matrix44 fromElements(const std::vector<float>& e) {
    Matrix44 m;
    for (int i = 0; i < 16; ++i) {
        m[i] = e[static_cast<size_t>(i)];
    }
    return m;
}

void expectElements(const Matrix44& m, const std::vector<float>& e, float tol = kTol) {
    // The const reference selects the const operator[], so the comparison itself leaves the
    // modified flag untouched.
    const Matrix44& c = m;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(c[i], e[static_cast<size_t>(i)], tol) << "element " << i;
    }
}

void expectIdentity(const Matrix44& m, float tol = kTol) {
    expectElements(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, tol);
}

void expectPoint(const Point3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

TEST(Matrix44, DefaultIsModifiedIdentity) {
    const Matrix44 m;
    // A tolerance of 0 demands an exact identity: ones at elements 0, 5, 10 and 15 and zeros
    // elsewhere.
    expectIdentity(m, 0.0f);
    EXPECT_TRUE(m.modified);
}

TEST(Matrix44, ConstAccessLeavesModifiedAlone) {
    Matrix44 m;
    m.modified = false;
    const Matrix44& c = m;
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) {
        sum += c[i];
    }
    // The identity's elements sum to 4, one for each diagonal entry.
    EXPECT_EQ(sum, 4.0f);
    EXPECT_EQ(c.data()[5], 1.0f);
    EXPECT_FALSE(m.modified);
}

TEST(Matrix44, WritableAccessSetsModifiedEvenWhenOnlyRead) {
    Matrix44 m;
    m.modified = false;
    // The overload is chosen by the object's constness, not by whether the result is written, so
    // even a plain read through a non-const matrix marks it.
    const float value = m[3];  // non-const object: the writable access
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(m.modified);

    m.modified = false;
    m[13] = 7.0f;
    EXPECT_TRUE(m.modified);
    EXPECT_EQ(static_cast<const Matrix44&>(m)[13], 7.0f);
}

TEST(Matrix44, CopyCarriesTheFlag) {
    Matrix44 m;
    m[12] = 3.0f;
    m.modified = false;
    const Matrix44 copy = m;
    EXPECT_FALSE(copy.modified);
    EXPECT_EQ(copy[12], 3.0f);
    Matrix44 assigned;
    assigned = m;
    EXPECT_FALSE(assigned.modified);

    m.modified = true;
    // Setting the flag on the source afterwards does not reach the copy.
    EXPECT_FALSE(copy.modified) << "copies are independent";
}

// Every operation that produces or changes a matrix marks it modified, even
// when all its inputs had the flag cleared.
TEST(Matrix44, OperationsMarkTheResultModified) {
    struct Case {
        const char* name;
        std::function<Matrix44(Matrix44, Matrix44)> op;
    };
    const std::vector<Case> cases = {
        {"product", [](Matrix44 a, Matrix44 b) { return a * b; }},
        {"translate",
         [](Matrix44 a, Matrix44) {
             a.translate(1, 2, 3);
             return a;
         }},
        {"translate by zero",
         [](Matrix44 a, Matrix44) {
             // A zero translation still marks the matrix, so the flag does not depend on whether
             // any value changed.
             a.translate(0, 0, 0);
             return a;
         }},
        {"rotate",
         [](Matrix44 a, Matrix44) {
             a.rotate(30, 0, 1, 0);
             return a;
         }},
        {"inverse", [](Matrix44 a, Matrix44) { return pelk::inverse(a); }},
    };
    for (const Case& c : cases) {
        Matrix44 a;
        Matrix44 b;
        a.modified = false;
        b.modified = false;
        // Both inputs start unmarked and are passed by value, so only the operation itself can
        // have set the flag on the result.
        EXPECT_TRUE(c.op(a, b).modified) << c.name;
    }
}

TEST(Matrix44, ProductFollowsColumnMajorLayout) {
    // Element 4c + r of A * B is sum_k A[4k + r] * B[4c + k].
    std::vector<float> ea(16);
    std::vector<float> eb(16);
    for (int i = 0; i < 16; ++i) {
        // ea holds 1 to 16. eb holds (7i mod 5) - 2, which lies between -2 and 2; for example i =
        // 1 gives 7 % 5 - 2 = 0 and i = 2 gives 14 % 5 - 2 = 2.
        ea[static_cast<size_t>(i)] = static_cast<float>(i + 1);
        eb[static_cast<size_t>(i)] = static_cast<float>((i * 7) % 5 - 2);
    }
    const Matrix44 a = fromElements(ea);
    const Matrix44 b = fromElements(eb);
    const Matrix44 p = a * b;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float expected = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // For row r and column c this sums row r of A (elements r, 4+r, 8+r, 12+r) times
                // column c of B (elements 4c to 4c+3).
                expected += element(ea, 4 * k + r) * element(eb, 4 * c + k);
            }
            EXPECT_FLOAT_EQ(static_cast<const Matrix44&>(p)[4 * c + r], expected)
                << "row " << r << " column " << c;
        }
    }
    // Not commutative: the order of the operands matters.
    const Matrix44 q = b * a;
    // A single differing element, row 1 of column 0, is enough to show that b * a and a * b
    // differ.
    EXPECT_NE(static_cast<const Matrix44&>(q)[1], static_cast<const Matrix44&>(p)[1]);
}

TEST(Matrix44, TranslateRightMultiplies) {
    Matrix44 m;
    m.rotate(90, 0, 0, 1);
    // translate multiplies on the right (M = M * T), so the offset is turned by the earlier 90
    // degree turn about z: (1, 0, 0) lands in elements 12 and 13 as (0, 1).
    m.translate(1, 0, 0);
    // The translation is applied in the rotated frame: local x becomes world y.
    expectPoint(transform(m, Point3()), 0, 1, 0);
    const Matrix44& c = m;
    EXPECT_NEAR(c[12], 0.0f, kTol);
    EXPECT_NEAR(c[13], 1.0f, kTol);
    EXPECT_NEAR(c[14], 0.0f, kTol);
}

TEST(Matrix44, RotationsOfPoints) {
    struct Case {
        float angle, ax, ay, az;
        Point3 in, out;
    };
    // Angles are in degrees and follow the right-hand rule: 90 about z takes x to y, 90 about x
    // takes y to z, and 90 about y takes z to x. A zero axis with a zero angle leaves the point
    // unchanged.
    const std::vector<Case> cases = {
        {90, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},    {90, 1, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {90, 0, 1, 0, {0, 0, 1}, {1, 0, 0}},    {-90, 0, 0, 1, {1, 0, 0}, {0, -1, 0}},
        {180, 0, 1, 0, {1, 2, 3}, {-1, 2, -3}}, {360, 1, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {0, 0, 0, 0, {4, 5, 6}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        Matrix44 m;
        m.rotate(c.angle, c.ax, c.ay, c.az);
        SCOPED_TRACE(testing::Message() << "rotate(" << c.angle << ", " << c.ax << ", " << c.ay
                                        << ", " << c.az << ")");
        expectPoint(transform(m, c.in), c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrix44, RotationAxisIsNotNormalised) {
    Matrix44 m;
    // For a turn of 90 degrees about z, a unit axis gives 1 and -1 in elements 1 and 4 and 1 in
    // element 10. With the axis (0, 0, 2) these become 2, -2 and 4 = 0 + 2 * 2 * (1 - cos 90), so
    // only a unit axis yields a pure rotation.
    m.rotate(90, 0, 0, 2);
    const Matrix44& c = m;
    EXPECT_NEAR(c[1], 2.0f, kTol);
    EXPECT_NEAR(c[4], -2.0f, kTol);
    EXPECT_NEAR(c[10], 4.0f, kTol);
    EXPECT_EQ(c[15], 1.0f);
}

TEST(Matrix44, CompositionOrder) {
    Matrix44 translateThenRotate;
    translateThenRotate.translate(1, 0, 0);
    // Here M = T * R. The point (1, 0, 0) is turned to (0, 1, 0) first and then shifted by (1, 0,
    // 0), giving (1, 1, 0).
    translateThenRotate.rotate(90, 0, 0, 1);
    expectPoint(transform(translateThenRotate, Point3(1, 0, 0)), 1, 1, 0);

    Matrix44 rotateThenTranslate;
    rotateThenTranslate.rotate(90, 0, 0, 1);
    // Here M = R * T. The point is shifted to (2, 0, 0) first and then turned to (0, 2, 0).
    rotateThenTranslate.translate(1, 0, 0);
    expectPoint(transform(rotateThenTranslate, Point3(1, 0, 0)), 0, 2, 0);
}

TEST(Matrix44, InverseOfRigidTransformsGivesIdentity) {
    struct Step {
        bool rotate;
        float a, x, y, z;
    };
    // Each case is a list of steps applied in order; the empty case inverts the identity. Every
    // axis has unit length, for example (0.6, 0.8, 0), so each result stays a rigid transform.
    const std::vector<std::vector<Step>> cases = {
        {},
        {{false, 0, 1, 2, 3}},
        {{true, 37, 0, 0, 1}},
        {{false, 0, -4, 0.5f, 9}, {true, 120, 0, 1, 0}},
        {{true, 45, 1, 0, 0}, {false, 0, 0, 10, 0}, {true, -70, 0, 0, 1}},
        {{true, 33, 0.6f, 0.8f, 0}, {false, 0, 3, -2, 1}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Matrix44 m;
        for (const Step& s : cases[i]) {
            if (s.rotate) {
                m.rotate(s.a, s.x, s.y, s.z);
            } else {
                m.translate(s.x, s.y, s.z);
            }
        }
        SCOPED_TRACE(testing::Message() << "case " << i);
        expectIdentity(pelk::inverse(m) * m);
        // Checking both products confirms that the inverse works from either side.
        expectIdentity(m * pelk::inverse(m));
    }
}

TEST(Matrix44, InverseOfScaledOrthogonalColumns) {
    // Columns of lengths 2, 0.5 and 4, translation (1, 2, 3).
    const Matrix44 m = fromElements({2, 0, 0, 0, 0, 0, 0.5f, 0, 0, -4, 0, 0, 1, 2, 3, 1});
    // The columns (2,0,0), (0,0,0.5) and (0,-4,0) are orthogonal but have lengths other than 1.
    // The identity therefore shows that the inverse undoes scale as well as rotation and
    // translation; only the left product is checked.
    expectIdentity(pelk::inverse(m) * m);
}

TEST(Matrix44, InverseWithZeroColumnGivesZeroRow) {
    // Column 1 is all zero. The inverse gets a zero row 1 (elements 1, 5, 9, 13) with no NaN,
    // while the other rows still invert: the translation (5, 6, 7) comes back as -5 and -7 in
    // elements 12 and 14.
    const Matrix44 m = fromElements({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    const Matrix44 n = pelk::inverse(m);
    const Matrix44& c = n;
    for (float v : {c[1], c[5], c[9], c[13]}) {
        EXPECT_EQ(v, 0.0f);
        EXPECT_FALSE(std::isnan(v));
    }
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[10], 1.0f);
    EXPECT_EQ(c[12], -5.0f);
    EXPECT_EQ(c[14], -7.0f);
}

TEST(Matrix44, InverseWithZeroElement15HasNoTranslation) {
    // With element 15 at 0, the whole last column of the inverse comes out zero, including element
    // 15, while the rotation part stays the identity.
    const Matrix44 m = fromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 0});
    const Matrix44 n = pelk::inverse(m);
    expectElements(n, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0.0f);
}

TEST(Matrix44, InverseClearsTheBottomRowOfTheRotationPart) {
    // The input holds 9 in the bottom-row elements 3, 7 and 11, and the inverse sets all three to
    // 0.
    const Matrix44 m = fromElements({1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9, 0, 0, 0, 1});
    const Matrix44 n = pelk::inverse(m);
    const Matrix44& c = n;
    EXPECT_EQ(c[3], 0.0f);
    EXPECT_EQ(c[7], 0.0f);
    EXPECT_EQ(c[11], 0.0f);
}

TEST(Point3, Distance) {
    struct Case {
        Point3 a, b;
        float expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}, 0},   {{0, 0, 0}, {3, 4, 0}, 5},
        {{1, 2, 3}, {1, 2, 3}, 0},   {{-1, -1, -1}, {1, 1, 1}, 3.4641016f},
        {{0, 0, 5}, {0, 0, -5}, 10},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(pelk::distance(c.a, c.b), c.expected);
        EXPECT_FLOAT_EQ(pelk::distance(c.b, c.a), c.expected);
    }
}

}  // namespace
