#pragma once

#include "pelk/debug/DebugColour.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class DebugDraw;

// The outlines debug drawing is made of, as lines into a DebugDraw. Poses
// are rigid transforms; direction vectors u and v span a circle's plane and
// must be unit length and at right angles.

// Segments of a full circle; arcs get their share of them.
constexpr int kCircleSegments = 24;

Point3 transformPoint(const Matrix44& pose, float x, float y, float z);
Vec3 transformVector(const Matrix44& pose, float x, float y, float z);

// The 12 edges of a box of full side lengths `dimensions` centred in `pose`.
void drawBoxOutline(DebugDraw& draw, const Matrix44& pose, const Vec3& dimensions,
                    const DebugColour& colour);
// The 12 edges of the axis-aligned box from low to high.
void drawAlignedBox(DebugDraw& draw, const Point3& low, const Point3& high,
                    const DebugColour& colour);
void drawArc(DebugDraw& draw, const Point3& centre, const Vec3& u, const Vec3& v, float radius,
             float fromRadians, float toRadians, const DebugColour& colour);
void drawCircle(DebugDraw& draw, const Point3& centre, const Vec3& u, const Vec3& v, float radius,
                const DebugColour& colour);
// Three great circles, one about each axis of the pose.
void drawSphereOutline(DebugDraw& draw, const Matrix44& pose, float radius,
                       const DebugColour& colour);
// A capsule along the pose's z axis: a ring at each end of the cylinder, four
// lines along its side, and two half circles over each rounded end.
void drawCapsuleOutline(DebugDraw& draw, const Matrix44& pose, float radius, float length,
                        const DebugColour& colour);
// A square patch of the plane a*x + b*y + c*z = d (unit normal) around the
// point of the plane nearest the origin: a grid of lines and the normal.
void drawPlanePatch(DebugDraw& draw, float a, float b, float c, float d, const DebugColour& colour);

// Half the side of a plane's patch and the distance between its grid lines.
constexpr float kPlanePatchHalfSize = 25.0f;
constexpr float kPlaneGridSpacing = 5.0f;

// Any unit vector at right angles to the unit vector n.
Vec3 perpendicular(const Vec3& n);
Point3 offsetPoint(const Point3& p, const Vec3& d, float scale);
// v turned by `radians` about the unit axis (right-hand rule).
Vec3 rotated(const Vec3& v, const Vec3& axis, float radians);

}  // namespace pelk
