/*
 * Builds debug outlines out of straight lines sent to DebugDraw::drawLine. The pose helpers read a
 * 4x4 matrix as 16 floats, with the rotation columns at 0-2, 4-6 and 8-10 and the translation at
 * 12-14. The box, sphere and capsule routines map their local points and axes through these
 * helpers. Circles, spheres and capsules all go through drawArc, which splits an angle range into
 * its share of kCircleSegments per full turn. The plane patch gets its in-plane axes from
 * perpendicular and cross.
 */
#include "pelk/debug/DebugGeometry.h"

#include <algorithm>
#include <cmath>

#include "pelk/debug/DebugDraw.h"

namespace pelk {

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

Point3 transformPoint(const Matrix44& pose, float x, float y, float z) {
    return Point3(pose[0] * x + pose[4] * y + pose[8] * z + pose[12],
                  pose[1] * x + pose[5] * y + pose[9] * z + pose[13],
                  pose[2] * x + pose[6] * y + pose[10] * z + pose[14]);
}

// The same as transformPoint without the translation, so directions are turned by the pose but not
// moved.
Vec3 transformVector(const Matrix44& pose, float x, float y, float z) {
    return Vec3(pose[0] * x + pose[4] * y + pose[8] * z, pose[1] * x + pose[5] * y + pose[9] * z,
                pose[2] * x + pose[6] * y + pose[10] * z);
}

Vec3 perpendicular(const Vec3& n) {
    // Crossed with the world axis it is least aligned with.
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // Ties go to y, then z, then x. For example, n = (0,0,1) has ax = ay = 0, so y is chosen, and
    // cross((0,0,1),(0,1,0)) gives (-1,0,0).
    Vec3 other(1.0f, 0.0f, 0.0f);
    if (ay <= ax && ay <= az) {
        other = Vec3(0.0f, 1.0f, 0.0f);
    } else if (az <= ax && az <= ay) {
        other = Vec3(0.0f, 0.0f, 1.0f);
    }
    return normalised(cross(n, other));
}

Point3 offsetPoint(const Point3& p, const Vec3& d, float scale) {
    return Point3(p.x + d.x * scale, p.y + d.y * scale, p.z + d.z * scale);
}

Vec3 rotated(const Vec3& v, const Vec3& axis, float radians) {
    // Rodrigues' formula.
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // The axis must be unit length. For example, v = (1,0,0) turned about (0,0,1) by pi/2 gives c
    // = 0, s = 1, k = (0,1,0) and along = 0, so the result is (0,1,0).
    const Vec3 k = cross(axis, v);
    const float along = dot(axis, v) * (1.0f - c);
    return Vec3(v.x * c + k.x * s + axis.x * along, v.y * c + k.y * s + axis.y * along,
                v.z * c + k.z * s + axis.z * along);
}

void drawBoxOutline(DebugDraw& draw, const Matrix44& pose, const Vec3& dimensions,
                    const DebugColour& colour) {
    const float hx = dimensions.x * 0.5f;
    const float hy = dimensions.y * 0.5f;
    const float hz = dimensions.z * 0.5f;
    Point3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the plus or minus half extent on x, y and z; corner 5 (binary
        // 101) is (+hx, -hy, +hz).
        corner[i] = transformPoint(pose, (i & 1) != 0 ? hx : -hx, (i & 2) != 0 ? hy : -hy,
                                   (i & 4) != 0 ? hz : -hz);
    }
    // Corners whose numbers differ in exactly one bit share an edge.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Drawing only from the corner with the bit clear draws each of the 12 edges once:
            // corner 0 draws to 1, 2 and 4, and corner 7 draws none.
            if ((i & bit) == 0) {
                draw.drawLine(corner[i], corner[i | bit], colour);
            }
        }
    }
}

void drawAlignedBox(DebugDraw& draw, const Point3& low, const Point3& high,
                    const DebugColour& colour) {
    Matrix44 pose;
    // The box is centred between the two corners with side lengths high - low; for example, low
    // (0,0,0) and high (2,4,6) give centre (1,2,3) and dimensions (2,4,6).
    pose.translate((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    drawBoxOutline(draw, pose, Vec3(high.x - low.x, high.y - low.y, high.z - low.z), colour);
}

void drawArc(DebugDraw& draw, const Point3& centre, const Vec3& u, const Vec3& v, float radius,
             float fromRadians, float toRadians, const DebugColour& colour) {
    const float span = toRadians - fromRadians;
    // Segments scale with the arc's share of a full turn, with at least one: a span of pi/2 gives
    // ceil(0.25 * 24) = 6, and a zero span gives 1.
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::fabs(span) / (2.0f * kPi) * kCircleSegments)));
    // u points at angle 0 and v at pi/2, both scaled by the radius.
    auto at = [&](float angle) {
        const float c = std::cos(angle) * radius;
        const float s = std::sin(angle) * radius;
        return Point3(centre.x + u.x * c + v.x * s, centre.y + u.y * c + v.y * s,
                      centre.z + u.z * c + v.z * s);
    };
    Point3 previous = at(fromRadians);
    for (int i = 1; i <= segments; ++i) {
        // Stepping by a fraction of the span makes the last point fall at toRadians; a negative
        // span walks the arc backwards.
        const Point3 next = at(fromRadians + span * static_cast<float>(i) / segments);
        draw.drawLine(previous, next, colour);
        previous = next;
    }
}

void drawCircle(DebugDraw& draw, const Point3& centre, const Vec3& u, const Vec3& v, float radius,
                const DebugColour& colour) {
    drawArc(draw, centre, u, v, radius, 0.0f, 2.0f * kPi, colour);
}

void drawSphereOutline(DebugDraw& draw, const Matrix44& pose, float radius,
                       const DebugColour& colour) {
    const Point3 centre = transformPoint(pose, 0.0f, 0.0f, 0.0f);
    const Vec3 x = transformVector(pose, 1.0f, 0.0f, 0.0f);
    const Vec3 y = transformVector(pose, 0.0f, 1.0f, 0.0f);
    const Vec3 z = transformVector(pose, 0.0f, 0.0f, 1.0f);
    // Draws circles in the pose's xy, yz and zx planes.
    drawCircle(draw, centre, x, y, radius, colour);
    drawCircle(draw, centre, y, z, radius, colour);
    drawCircle(draw, centre, z, x, radius, colour);
}

void drawCapsuleOutline(DebugDraw& draw, const Matrix44& pose, float radius, float length,
                        const DebugColour& colour) {
    const Vec3 x = transformVector(pose, 1.0f, 0.0f, 0.0f);
    const Vec3 y = transformVector(pose, 0.0f, 1.0f, 0.0f);
    const Vec3 z = transformVector(pose, 0.0f, 0.0f, 1.0f);
    const float half = length * 0.5f;
    // length is the cylinder between the end centres at plus and minus length/2 on z; the rounded
    // ends reach a further radius beyond them.
    const Point3 top = transformPoint(pose, 0.0f, 0.0f, half);
    const Point3 bottom = transformPoint(pose, 0.0f, 0.0f, -half);
    drawCircle(draw, top, x, y, radius, colour);
    drawCircle(draw, bottom, x, y, radius, colour);
    const Vec3 sides[4] = {x, y, Vec3(-x.x, -x.y, -x.z), Vec3(-y.x, -y.y, -y.z)};
    for (const Vec3& side : sides) {
        draw.drawLine(offsetPoint(bottom, side, radius), offsetPoint(top, side, radius), colour);
    }
    // Over each end, from one side across the tip to the other.
    drawArc(draw, top, x, z, radius, 0.0f, kPi, colour);
    drawArc(draw, top, y, z, radius, 0.0f, kPi, colour);
    // The bottom arcs run from pi to 2pi so they bulge towards -z: from -x (or -y) down through -z
    // to +x (or +y).
    drawArc(draw, bottom, x, z, radius, kPi, 2.0f * kPi, colour);
    drawArc(draw, bottom, y, z, radius, kPi, 2.0f * kPi, colour);
}

void drawPlanePatch(DebugDraw& draw, float a, float b, float c, float d,
                    const DebugColour& colour) {
    const Vec3 n(a, b, c);
    // With a unit normal, n*d is the point of the plane nearest the origin.
    const Point3 origin(a * d, b * d, c * d);
    const Vec3 u = perpendicular(n);
    // v is unit length and lies in the plane, because n and u are unit length and at right angles.
    const Vec3 v = cross(n, u);
    // 25 / 5 gives 5, so i runs from -5 to 5: 11 lines each way, 5 apart, spanning plus and minus
    // 25.
    const int lines = static_cast<int>(kPlanePatchHalfSize / kPlaneGridSpacing);
    for (int i = -lines; i <= lines; ++i) {
        const float along = static_cast<float>(i) * kPlaneGridSpacing;
        const Point3 onU = offsetPoint(origin, u, along);
        draw.drawLine(offsetPoint(onU, v, -kPlanePatchHalfSize),
                      offsetPoint(onU, v, kPlanePatchHalfSize), colour);
        const Point3 onV = offsetPoint(origin, v, along);
        draw.drawLine(offsetPoint(onV, u, -kPlanePatchHalfSize),
                      offsetPoint(onV, u, kPlanePatchHalfSize), colour);
    }
    // Draws the normal one unit long from the patch centre.
    draw.drawLine(origin, offsetPoint(origin, n, 1.0f), colour);
}

}  // namespace pelk
