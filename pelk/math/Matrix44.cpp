/*
 * Works on a column-major 4×4 matrix whose element (row, col) sits at index 4*col + row. translate
 * and rotate multiply on the right, so each new step acts in the matrix's existing frame. Products
 * and inverses set `modified`.
 */
#include "pelk/math/Matrix44.h"

#include <cmath>

#include "pelk/math/AngleUnits.h"

namespace pelk {

Matrix44::Matrix44() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

void Matrix44::translate(float x, float y, float z) {
    Matrix44 t;
    t.m_[12] = x;
    t.m_[13] = y;
    t.m_[14] = z;
    *this = *this * t;
}

// The angle is in degrees. The axis (x, y, z) is used as given and is not normalised.
void Matrix44::rotate(float angle, float x, float y, float z) {
    const float theta = angle * kDegToRad;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float t = 1.0f - c;

    Matrix44 r;
    r.m_[0] = t * x * x + c;
    r.m_[1] = t * x * y + s * z;
    r.m_[2] = t * x * z - s * y;
    r.m_[4] = t * x * y - s * z;
    r.m_[5] = t * y * y + c;
    r.m_[6] = t * y * z + s * x;
    r.m_[8] = t * x * z + s * y;
    r.m_[9] = t * y * z - s * x;
    r.m_[10] = t * z * z + c;
    *this = *this * r;
}

// p starts as the identity, but every element is overwritten.
Matrix44 operator*(const Matrix44& a, const Matrix44& b) {
    Matrix44 p;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * k + row] * b[4 * col + k];
            }
            p[4 * col + row] = sum;
        }
    }
    p.modified = true;
    return p;
}

// Transposes the upper 3×3 block and divides each resulting row by the squared length of the
// original column. This is exact when those columns are mutually perpendicular. For a scale of 2
// on x, the squared length is 4, and 2/4 gives 0.5.
Matrix44 inverse(const Matrix44& s) {
    Matrix44 n;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            n[4 * j + i] = s[4 * i + j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        const float q = n[i] * n[i] + n[4 + i] * n[4 + i] + n[8 + i] * n[8 + i];
        // A (near) zero column keeps its tiny length instead of being divided
        // by it, which turns it into a zero row.
        const float f = std::fabs(q) > 1e-8f ? 1.0f / q : q;
        n[i] *= f;
        n[4 + i] *= f;
        n[8 + i] *= f;
    }
    // Clears the projection terms of the bottom row.
    n[3] = 0.0f;
    n[7] = 0.0f;
    n[11] = 0.0f;

    // The translation becomes -h times the inverted 3×3 block applied to the original translation.
    // A near-zero s[15] sets h to 0, which zeroes both the translation and n[15].
    const float h = std::fabs(s[15]) > 1e-8f ? 1.0f / s[15] : 0.0f;
    const float tx = s[12];
    const float ty = s[13];
    const float tz = s[14];
    n[12] = -h * (n[0] * tx + n[4] * ty + n[8] * tz);
    n[13] = -h * (n[1] * tx + n[5] * ty + n[9] * tz);
    n[14] = -h * (n[2] * tx + n[6] * ty + n[10] * tz);
    n[15] = h;
    n.modified = true;
    return n;
}

}  // namespace pelk
