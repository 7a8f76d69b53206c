#pragma once

#include <btBulletDynamicsCommon.h>

#include "pelk/math/AngleUnits.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// The layer's values to and from Bullet's. Matrix44 is column-major with
// element 4c + r at row r, column c; Bullet's basis is stored row by row.

inline btVector3 toBullet(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

inline btVector3 toBullet(const Point3& p) {
    return btVector3(p.x, p.y, p.z);
}

inline Vec3 toVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

inline Point3 toPoint3(const btVector3& v) {
    return Point3(v.x(), v.y(), v.z());
}

// The pose of a Matrix44 as a rigid transform. The rotation passes through a
// unit quaternion, so a matrix that carries a scale or a skew still gives
// Bullet a pure rotation.
inline btTransform toBulletPose(const Matrix44& m) {
    const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    btQuaternion q;
    basis.getRotation(q);
    if (!(q.length2() > btScalar(0))) {
        q = btQuaternion::getIdentity();
    }
    q.normalize();
    return btTransform(q, btVector3(m[12], m[13], m[14]));
}

// Writes a rigid transform into m: rotation, translation, the last row
// (0, 0, 0, 1). The modified mark is left to the caller.
inline void writePose(const btTransform& t, Matrix44& m) {
    const btMatrix3x3& b = t.getBasis();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            m[4 * col + row] = b[row][col];
        }
    }
    m[3] = 0.0f;
    m[7] = 0.0f;
    m[11] = 0.0f;
    const btVector3& o = t.getOrigin();
    m[12] = o.x();
    m[13] = o.y();
    m[14] = o.z();
    m[15] = 1.0f;
}

}  // namespace pelk
