/*
 * Handles for moving and turning a selected solid, hit-tested and drawn in window pixels with
 * ImGui. place() stores the handles' centre and size and a copy of the camera's view-projection;
 * hit tests, drawing and dragging all project world points through that copy. A drag runs begin(),
 * follow() for each pointer position, then end(): follow() always works from what begin() kept, so
 * its pose is the start pose changed by the whole drag so far, never by the last step alone.
 */
#include "app/demo/editing/MoveGizmo.h"

#include <OgreCamera.h>
#include <OgreMatrix4.h>
#include <imgui.h>

#include <cmath>

namespace {

constexpr float PI = 3.14159265F;
constexpr unsigned int AXIS_COLOURS[3] = {0xFF4040E0U, 0xFF40D040U, 0xFFE06040U};
constexpr unsigned int HOT_COLOUR = 0xFF40E0FFU;
constexpr float THICKNESS = 2.5F;

const pelk::Vec3 AXES[3] = {pelk::Vec3(1, 0, 0), pelk::Vec3(0, 1, 0), pelk::Vec3(0, 0, 1)};

// t is p's position along a–b as a fraction of it, clamped to 0..1 so points past an end measure
// to that end; a zero-length segment measures to a. E.g. a (0,0), b (10,0), p (13,4): t 1.3 clamps
// to 1, distance 5.
float distanceToSegment(MoveGizmo::Pixel p, MoveGizmo::Pixel a, MoveGizmo::Pixel b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0F ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0F;
    t = std::fmax(0.0F, std::fmin(1.0F, t));
    const float ex = a.x + t * dx - p.x;
    const float ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Nearest multiple of step: 0.6 m with step 0.25 gives round(2.4) × 0.25 = 0.5.
float snapped(float value, float step) {
    return std::round(value / step) * step;
}

}  // namespace

void MoveGizmo::place(const Ogre::Camera& camera, const pelk::Point3& at, float reach,
                      float windowWidth, float windowHeight) {
    centre = at;
    // Over the solid rather than round it: handles outside a solid close
    // to the eye would leave the window.
    const float size = std::fmax(reach, MIN_SIZE);
    // A solid reaching 0.1 m gets size 0.3: arrows from 0.105 to 0.405 m out, ring radius 0.27 m,
    // so the arrow tips stand outside the ring.
    armStart = 0.35F * size;
    armEnd = 1.35F * size;
    ringRadius = 0.9F * size;
    const Ogre::Matrix4 m = camera.getProjectionMatrix() * camera.getViewMatrix();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Stored row by row: project() reads row 0 as x, row 1 as y and row 3 as w.
            viewProjection[4 * row + column] = static_cast<float>(m[row][column]);
        }
    }
    width = windowWidth;
    height = windowHeight;
}

bool MoveGizmo::project(const pelk::Point3& p, Pixel& out) const {
    const float* m = viewProjection;
    const float x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    const float y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    const float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    // A w at or below this bound puts the point at or behind the eye; callers then skip the arrow
    // or ring segment that needs it.
    if (w <= 1e-4F) {
        return false;
    }
    // Normalised −1..1 maps onto 0..width, y flipped because window rows grow downwards: x/w = 0
    // lands at width / 2.
    out.x = (x / w * 0.5F + 0.5F) * width;
    out.y = (0.5F - y / w * 0.5F) * height;
    return true;
}

float MoveGizmo::depth(const pelk::Point3& p) const {
    const float* m = viewProjection;
    return m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
}

pelk::Point3 MoveGizmo::ringPoint(int axis, int segment) const {
    // Segment RING_SEGMENTS gives 2π, the same point as segment 0, so pairing each segment with
    // the next closes the ring.
    const float angle = 2.0F * PI * static_cast<float>(segment) / RING_SEGMENTS;
    // An axis's ring lies in the plane of the other two: the X ring is spanned by Y and Z.
    const pelk::Vec3& u = AXES[(axis + 1) % 3];
    const pelk::Vec3& v = AXES[(axis + 2) % 3];
    return centre + (u * std::cos(angle) + v * std::sin(angle)) * ringRadius;
}

MoveGizmo::Handle MoveGizmo::handleAt(Pixel pointer) const {
    Handle best = NONE;
    // Starting at GRAB_PIXELS, only handles closer than that count; the nearest wins, and on an
    // exact tie the one tested first.
    float nearest = GRAB_PIXELS;
    for (int axis = 0; axis < 3; ++axis) {
        Pixel a;
        Pixel b;
        if (project(centre + AXES[axis] * armStart, a) &&
            project(centre + AXES[axis] * armEnd, b)) {
            const float d = distanceToSegment(pointer, a, b);
            if (d < nearest) {
                nearest = d;
                best = static_cast<Handle>(MOVE_X + axis);
            }
        }
        for (int i = 0; i < RING_SEGMENTS; ++i) {
            if (project(ringPoint(axis, i), a) && project(ringPoint(axis, i + 1), b)) {
                const float d = distanceToSegment(pointer, a, b);
                if (d < nearest) {
                    nearest = d;
                    best = static_cast<Handle>(TURN_X + axis);
                }
            }
        }
    }
    return best;
}

bool MoveGizmo::grabPoint(Handle handle, Pixel& at) const {
    if (handle >= MOVE_X && handle <= MOVE_Z) {
        const int axis = handle - MOVE_X;
        return project(centre + AXES[axis] * (0.5F * (armStart + armEnd)), at);
    }
    if (handle >= TURN_X && handle <= TURN_Z) {
        // Half way between two arrows, clear of both.
        return project(ringPoint(handle - TURN_X, RING_SEGMENTS / 8), at);
    }
    return false;
}

// The centre is kept too: place() may move it during the drag, while follow() measures from where
// the drag began.
void MoveGizmo::begin(Handle handle, Pixel from, const pelk::Matrix44& pose) {
    dragged = handle;
    start = from;
    startPose = pose;
    startCentre = centre;
}

pelk::Matrix44 MoveGizmo::follow(Pixel to, bool snap) const {
    pelk::Matrix44 pose = startPose;
    if (dragged >= MOVE_X && dragged <= MOVE_Z) {
        const pelk::Vec3& axis = AXES[dragged - MOVE_X];
        // A metre along the axis, as the screen shows it at the solid.
        Pixel a;
        Pixel b;
        if (!project(startCentre, a) || !project(startCentre + axis, b)) {
            return pose;
        }
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float perMetre = dx * dx + dy * dy;
        if (perMetre < 1e-6F) {
            return pose;
        }
        // Pointer travel along the arrow's screen direction, in metres: a metre drawn as (100, 0)
        // pixels and a move of (50, 30) give 50 × 100 / 10000 = 0.5; sideways motion counts for
        // nothing.
        float metres = ((to.x - start.x) * dx + (to.y - start.y) * dy) / perMetre;
        if (snap) {
            metres = snapped(metres, SNAP_METRES);
        }
        pose[12] += axis.x * metres;
        pose[13] += axis.y * metres;
        pose[14] += axis.z * metres;
        return pose;
    }
    if (dragged >= TURN_X && dragged <= TURN_Z) {
        const pelk::Vec3& axis = AXES[dragged - TURN_X];
        Pixel c;
        if (!project(startCentre, c)) {
            return pose;
        }
        const float from = std::atan2(start.y - c.y, start.x - c.x);
        const float now = std::atan2(to.y - c.y, to.x - c.x);
        float degrees = (now - from) * 180.0F / PI;
        // Brings the difference into −180..180 so crossing atan2's seam does not jump a turn: from
        // 170° to −170° the raw −340 becomes 20.
        degrees = std::remainder(degrees, 360.0F);
        // Screen y grows downwards: what looks anticlockwise counts as
        // clockwise here. Anticlockwise about an axis is seen so from its
        // tip: with the tip away from the eye, the sense flips back.
        if (depth(startCentre + axis) < depth(startCentre)) {
            degrees = -degrees;
        }
        if (snap) {
            degrees = snapped(degrees, SNAP_DEGREES);
        }
        // About the world axis through the centre: R' = Rot * R, the centre
        // kept.
        pelk::Matrix44 turn;
        turn.rotate(degrees, axis.x, axis.y, axis.z);
        // The translation is zeroed so the turn acts on orientation alone and does not swing the
        // position round the world origin.
        pelk::Matrix44 rotation = startPose;
        rotation[12] = 0.0F;
        rotation[13] = 0.0F;
        rotation[14] = 0.0F;
        pose = turn * rotation;
        pose[12] = startPose[12];
        pose[13] = startPose[13];
        pose[14] = startPose[14];
        return pose;
    }
    return pose;
}

// On ImGui's background list, so the handles sit under any ImGui window; a hot handle takes
// HOT_COLOUR instead of its axis colour.
void MoveGizmo::draw(Handle hot) const {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (int axis = 0; axis < 3; ++axis) {
        const bool hotArrow = hot == MOVE_X + axis;
        const bool hotRing = hot == TURN_X + axis;
        Pixel a;
        Pixel b;
        if (project(centre + AXES[axis] * armStart, a) &&
            project(centre + AXES[axis] * armEnd, b)) {
            const unsigned int colour = hotArrow ? HOT_COLOUR : AXIS_COLOURS[axis];
            list->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), colour, THICKNESS + 1.0F);
            list->AddCircleFilled(ImVec2(b.x, b.y), 5.0F, colour);
        }
        const unsigned int colour = hotRing ? HOT_COLOUR : AXIS_COLOURS[axis];
        for (int i = 0; i < RING_SEGMENTS; ++i) {
            if (project(ringPoint(axis, i), a) && project(ringPoint(axis, i + 1), b)) {
                list->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), colour, THICKNESS * 0.6F);
            }
        }
    }
}
