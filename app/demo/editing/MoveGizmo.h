#pragma once

#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace Ogre {
class Camera;
}  // namespace Ogre

// The handles on the selection: three arrows along the world's axes that
// move it along theirs, three rings about them that turn it. A drag starts
// on a handle (within GRAB_PIXELS of it on screen) and follows the pointer:
// an arrow by as far along its axis as the pointer went along the arrow on
// screen, a ring by the angle the pointer went round the solid's centre.
// Shift snaps the move to SNAP_METRES and the turn to SNAP_DEGREES.
class MoveGizmo {
public:
    enum Handle { NONE = -1, MOVE_X, MOVE_Y, MOVE_Z, TURN_X, TURN_Y, TURN_Z };

    static constexpr float GRAB_PIXELS = 8.0F;
    static constexpr float SNAP_METRES = 0.25F;
    static constexpr float SNAP_DEGREES = 15.0F;
    // The handles' size for a solid that reaches less far.
    static constexpr float MIN_SIZE = 0.3F;
    static constexpr int RING_SEGMENTS = 48;

    struct Pixel {
        float x = 0.0F;
        float y = 0.0F;
    };

    // Where the handles stand: about `centre`, as large as a solid reaching
    // `reach` from it, seen by `camera` in a window of width x height.
    void place(const Ogre::Camera& camera, const pelk::Point3& centre, float reach, float width,
               float height);

    // The handle under the pointer, if any.
    Handle handleAt(Pixel pointer) const;
    // Where on screen a handle can be taken: the middle of an arrow, a
    // ring's point half way between two arrows.
    bool grabPoint(Handle handle, Pixel& at) const;

    // A drag of `handle` from `from` starts on the solid standing at `pose`.
    void begin(Handle handle, Pixel from, const pelk::Matrix44& pose);
    bool isDragging() const { return dragged != NONE; }
    Handle getDragged() const { return dragged; }
    // The pose the drag gives with the pointer at `to`.
    pelk::Matrix44 follow(Pixel to, bool snap) const;
    void end() { dragged = NONE; }

    // The handles drawn over the scene, the one under the pointer (or
    // dragged) brighter.
    void draw(Handle hot) const;

private:
    bool project(const pelk::Point3& p, Pixel& out) const;
    // How far ahead of the eye a point is.
    float depth(const pelk::Point3& p) const;
    pelk::Point3 ringPoint(int axis, int segment) const;

    pelk::Point3 centre;
    float armStart = 0.0F;
    float armEnd = 1.0F;
    float ringRadius = 1.0F;
    float viewProjection[16] = {};
    float width = 0.0F;
    float height = 0.0F;

    Handle dragged = NONE;
    Pixel start;
    pelk::Matrix44 startPose;
    pelk::Point3 startCentre;
};
