// Simulator::debugDraw: what the engine holds, drawn through the engine-
// neutral interfaces of solids and joints.
#include <cmath>
#include <cstdio>
#include <string>

#include "pelk/debug/DebugDraw.h"
#include "pelk/debug/DebugDrawFlags.h"
#include "pelk/debug/DebugGeometry.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/math/AngleUnits.h"
#include "pelk/world/EngineSimulator.h"
#include "pelk/world/Solid.h"

namespace pelk {

namespace {

constexpr float kContactMarkerSize = 0.1f;
constexpr float kNormalLength = 0.5f;
constexpr float kAnchorMarkerSize = 0.15f;
constexpr float kAxisLength = 1.0f;
constexpr float kLimitRadius = 0.6f;

const DebugColour& stateColour(const Solid& s) {
    if (s.isStatic()) {
        return DebugColour::STATIC;
    }
    return s.isAsleep() ? DebugColour::ASLEEP : DebugColour::AWAKE;
}

void drawShape(DebugDraw& draw, const ShapeData& shape, const DebugColour& colour) {
    switch (shape.type) {
        case BOX_SHAPE:
            drawBoxOutline(draw, shape.offset, shape.dimensions, colour);
            break;
        case SPHERE_SHAPE:
            drawSphereOutline(draw, shape.offset, shape.radius, colour);
            break;
        case CAPSULE_SHAPE:
            drawCapsuleOutline(draw, shape.offset, shape.radius, shape.length, colour);
            break;
        case PLANE_SHAPE:
            drawPlanePatch(draw, shape.a, shape.b, shape.c, shape.d, colour);
            break;
        case RAY_SHAPE: {
            const Vec3 direction = normalised(shape.direction);
            draw.drawLine(shape.origin, offsetPoint(shape.origin, direction, shape.length), colour);
            draw.drawPoint(shape.origin, kContactMarkerSize, colour);
            break;
        }
    }
}

void drawSolid(DebugDraw& draw, const Solid& s) {
    const DebugColour& colour = stateColour(s);
    ShapeData shape;
    for (std::size_t i = 0; i < s.getNumShapes(); ++i) {
        if (s.getWorldShape(i, shape)) {
            drawShape(draw, shape, colour);
        }
    }
}

void drawBounds(DebugDraw& draw, const Solid& s) {
    Point3 low;
    Point3 high;
    if (s.getBounds(low, high)) {
        drawAlignedBox(draw, low, high, DebugColour::BOUNDS);
    }
}

// The value as printed with `decimals` places, without a "-0" for a value
// that rounds to zero.
std::string formatted(const char* format, double value, int decimals) {
    const double unit = std::pow(10.0, -decimals);
    value = std::round(value / unit) * unit + 0.0;
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

void drawContact(DebugDraw& draw, const ContactEvent& c) {
    draw.drawPoint(c.point, kContactMarkerSize, DebugColour::CONTACT);
    draw.drawLine(c.point, offsetPoint(c.point, c.normal, kNormalLength),
                  DebugColour::CONTACT_NORMAL);
    // How far the shapes overlap, drawn into the solid the normal pushes.
    draw.drawLine(c.point, offsetPoint(c.point, c.normal, -c.depth), DebugColour::CONTACT_DEPTH);
    if (draw.wantsText()) {
        draw.drawText(c.point, formatted("%.4f", c.depth, 4), DebugColour::CONTACT_DEPTH);
    }
}

const char* kindName(JointType type) {
    switch (type) {
        case HINGE_JOINT:
            return "hinge";
        case UNIVERSAL_JOINT:
            return "universal";
        case BALL_JOINT:
            return "ball";
        case SLIDER_JOINT:
            return "slider";
        case HINGE2_JOINT:
            return "hinge-2";
        case FIXED_JOINT:
            return "fixed";
    }
    return "joint";
}

// The kind and where its first axis stands now.
std::string jointLabel(Joint& joint) {
    std::string kind = kindName(joint.getType());
    switch (joint.getType()) {
        case SLIDER_JOINT:
            return kind + formatted(" %.3f", joint.getSlideDistance(0), 3);
        case FIXED_JOINT:
            return kind;
        default:
            return kind + formatted(" %.1f deg", joint.getAngle(0), 1);
    }
}

bool hasLimits(const Joint& joint, int axis) {
    return joint.getLowLimit(axis) != 0.0f || joint.getHighLimit(axis) != 0.0f;
}

// Axes whose recorded limits the engine enforces: ODE's hinge-2 limits act
// on its first axis only.
bool limitsAct(const Joint& joint, int axis) {
    return joint.getType() == HINGE2_JOINT ? axis == 0 : axis < joint.getNumAxes();
}

// The joint's angle (or slide distance) grows as solid 1 turns (or moves)
// about the axis against solid 2. Limits are drawn at the solid that moves,
// solid 1 unless it is static: seen from solid 2 the range is mirrored.
struct LimitFrame {
    const Solid* mover = nullptr;
    float sign = 1.0f;
};

LimitFrame limitFrame(const Joint& joint) {
    LimitFrame frame;
    frame.mover = joint.getSolid1();
    if (frame.mover == nullptr || frame.mover->isStatic()) {
        frame.mover = joint.getSolid2();
        frame.sign = -1.0f;
    }
    return frame;
}

// The angular range of one axis as an arc about it at the anchor, drawn
// from where the moving solid points now: the limit at angle L lies
// (L - angle) further on, mirrored when seen from solid 2.
void drawAngularLimits(DebugDraw& draw, Joint& joint, int axis, const Point3& anchor) {
    const LimitFrame frame = limitFrame(joint);
    const Vec3 a = normalised(joint.getWorldAxis(axis));
    const Point3 p = frame.mover->getPosition();
    Vec3 toSolid(p.x - anchor.x, p.y - anchor.y, p.z - anchor.z);
    const float along = dot(toSolid, a);
    toSolid = Vec3(toSolid.x - a.x * along, toSolid.y - a.y * along, toSolid.z - a.z * along);
    const Vec3 u = dot(toSolid, toSolid) > 1e-8f ? normalised(toSolid) : perpendicular(a);
    const Vec3 v = cross(a, u);
    const float angle = joint.getAngle(axis);
    const float low = frame.sign * (joint.getLowLimit(axis) - angle) * kDegToRad;
    const float high = frame.sign * (joint.getHighLimit(axis) - angle) * kDegToRad;
    drawArc(draw, anchor, u, v, kLimitRadius, low, high, DebugColour::JOINT_LIMIT);
    draw.drawLine(anchor, offsetPoint(anchor, rotated(u, a, low), kLimitRadius),
                  DebugColour::JOINT_LIMIT);
    draw.drawLine(anchor, offsetPoint(anchor, rotated(u, a, high), kLimitRadius),
                  DebugColour::JOINT_LIMIT);
}

// A slider's range along its axis, at the moving solid.
void drawSlideLimits(DebugDraw& draw, Joint& joint) {
    const LimitFrame frame = limitFrame(joint);
    const Vec3 a = normalised(joint.getWorldAxis(0));
    const Point3 p = frame.mover->getPosition();
    const float distance = joint.getSlideDistance(0);
    const Point3 low = offsetPoint(p, a, frame.sign * (joint.getLowLimit(0) - distance));
    const Point3 high = offsetPoint(p, a, frame.sign * (joint.getHighLimit(0) - distance));
    draw.drawLine(low, high, DebugColour::JOINT_LIMIT);
    draw.drawPoint(low, kAnchorMarkerSize, DebugColour::JOINT_LIMIT);
    draw.drawPoint(high, kAnchorMarkerSize, DebugColour::JOINT_LIMIT);
}

void drawJoint(DebugDraw& draw, Joint& joint) {
    const Point3 anchor = joint.getAnchor();
    draw.drawPoint(anchor, kAnchorMarkerSize, DebugColour::JOINT);
    for (const Solid* s : {joint.getSolid1(), joint.getSolid2()}) {
        if (s != nullptr) {
            draw.drawLine(anchor, s->getPosition(), DebugColour::JOINT);
        }
    }
    const int axes = joint.getNumAxes();
    for (int axis = 0; axis < axes; ++axis) {
        draw.drawLine(anchor,
                      offsetPoint(anchor, normalised(joint.getWorldAxis(axis)), kAxisLength),
                      DebugColour::JOINT_AXIS);
    }
    for (int axis = 0; axis < axes; ++axis) {
        if (!hasLimits(joint, axis) || !limitsAct(joint, axis) ||
            limitFrame(joint).mover == nullptr) {
            continue;
        }
        if (joint.getType() == SLIDER_JOINT) {
            drawSlideLimits(draw, joint);
        } else {
            drawAngularLimits(draw, joint, axis, anchor);
        }
    }
    if (draw.wantsText()) {
        draw.drawText(anchor, jointLabel(joint), DebugColour::JOINT);
    }
}

}  // namespace

void EngineSimulator::debugDraw(DebugDraw& draw, unsigned int flags) {
    if ((flags & ~static_cast<unsigned int>(DRAW_ALL)) != 0) {
        char text[96];
        std::snprintf(text, sizeof(text), "Unknown debug draw flags 0x%x ignored",
                      flags & ~static_cast<unsigned int>(DRAW_ALL));
        logWarning("pelk::Simulator::debugDraw", text);
    }
    // Bounds first: where they meet an outline, the outline is drawn last.
    if ((flags & DRAW_BOUNDS) != 0) {
        for (const Solid* s : solids_) {
            if (draw.wantsSolid(*s)) {
                drawBounds(draw, *s);
            }
        }
    }
    if ((flags & DRAW_SHAPES) != 0) {
        for (const Solid* s : solids_) {
            if (draw.wantsSolid(*s)) {
                drawSolid(draw, *s);
            }
        }
    }
    if ((flags & DRAW_CONTACTS) != 0) {
        for (const ContactEvent& c : contacts_) {
            drawContact(draw, c);
        }
    }
    if ((flags & DRAW_JOINTS) != 0) {
        for (Joint* joint : joints_) {
            drawJoint(draw, *joint);
        }
    }
}

}  // namespace pelk
