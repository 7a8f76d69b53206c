#pragma once

#include <string>

#include "pelk/debug/DebugColour.h"
#include "pelk/math/Point3.h"

namespace pelk {

class Solid;

// Where Simulator::debugDraw sends what it draws, in world coordinates: an
// application implements it on its renderer. Only lines are required; points
// become small crosses of lines unless the sink draws them itself, and text
// is dropped unless the sink asks for it (wantsText), so that no label is
// even formatted for a sink that cannot show it.
class DebugDraw {
public:
    virtual ~DebugDraw() = default;

    virtual void drawLine(const Point3& from, const Point3& to, const DebugColour& colour) = 0;

    // A marker about `size` units across at p. By default three crossed lines
    // along the world axes.
    virtual void drawPoint(const Point3& p, float size, const DebugColour& colour);

    // A short label at p, when wantsText() is true.
    virtual void drawText(const Point3& /*p*/, const std::string& /*text*/,
                          const DebugColour& /*colour*/) {}
    virtual bool wantsText() const { return false; }

    // Whether a solid's shapes and bounds are drawn: all by default. A sink
    // can leave out, say, the body its camera sits in.
    virtual bool wantsSolid(const Solid& /*solid*/) const { return true; }
};

}  // namespace pelk
