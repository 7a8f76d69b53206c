/*
 * Draws a point as three axis-aligned lines of length size crossing at p, one along each of x, y
 * and z.
 */
#include "pelk/debug/DebugDraw.h"

namespace pelk {

void DebugDraw::drawPoint(const Point3& p, float size, const DebugColour& colour) {
    const float h = size * 0.5f;
    drawLine(Point3(p.x - h, p.y, p.z), Point3(p.x + h, p.y, p.z), colour);
    drawLine(Point3(p.x, p.y - h, p.z), Point3(p.x, p.y + h, p.z), colour);
    drawLine(Point3(p.x, p.y, p.z - h), Point3(p.x, p.y, p.z + h), colour);
}

}  // namespace pelk
