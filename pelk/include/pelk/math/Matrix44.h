#pragma once

#include "pelk/math/Point3.h"

namespace pelk {

// A rigid-body transform: 16 floats, column-major (element 4 * column + row),
// acting on column vectors, translation in elements 12..14.
//
// `modified` tells the code that hands transforms to the physics engine that
// the elements may have changed since it last took them. Any writable access
// sets it (the caller may write through the reference), and so does every
// operation that produces or changes a matrix; only that code clears it.
class Matrix44 {
public:
    Matrix44();

    float& operator[](int i) {
        modified = true;
        return m_[i];
    }
    const float& operator[](int i) const { return m_[i]; }

    // Read-only view of the 16 elements in storage order; leaves `modified` alone.
    const float* data() const { return m_; }

    // M <- M * T(x, y, z).
    void translate(float x, float y, float z);
    // M <- M * R, a rotation of `angle` degrees about the axis (x, y, z),
    // which is used as passed (not normalised).
    void rotate(float angle, float x, float y, float z);

    bool modified = true;

private:
    float m_[16];
};

Matrix44 operator*(const Matrix44& a, const Matrix44& b);

// Inverse of a rotation-plus-translation matrix whose 3x3 columns are
// mutually orthogonal (any lengths); a zero column gives a zero row and an
// element 15 of 0 gives no translation, never a division by zero.
Matrix44 inverse(const Matrix44& s);

}  // namespace pelk
