#pragma once

#include "app/demo/scene/PhysicalEntity.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"

namespace Ogre {
class Camera;
}  // namespace Ogre

namespace pelk {
class SpringMotor;
}  // namespace pelk

// The user's body: a dynamic solid of two spheres with the camera at the
// centre of the upper one. It keeps itself upright, walks by setting its
// velocity, turns the camera, and can grab a movable solid in front of it and
// carry it on a spring.
class Player : public PhysicalEntity {
public:
    enum Direction { NONE = 0, LEFT = 1, RIGHT = 2, FORWARD = 3, BACKWARD = 4 };

    // Builds the body with its lowest point at (x, y, z); the eye is `size` above it.
    Player(float x, float y, float z, float size, pelk::Simulator* simulator);

    void setCamera(Ogre::Camera* camera);
    Ogre::Camera* getCamera() const { return camera; }

    void update(float dt) override;
    // Lets go of a held solid that is destroyed (its spring went with it) and
    // of the body itself.
    void forgetSolid(const pelk::Solid* gone) override;

    void move(int direction);
    // Turn the camera by `angle` radians about its yaw or pitch axis.
    void yaw(float angle);
    void pitch(float angle);

    // Every frame while the left button is held / not held.
    void grab();
    void release();

    // Where a held solid is pulled to: a little ahead of the eye.
    pelk::Point3 getHoldPoint() const;

    float getRadius() const { return radius; }
    pelk::Solid* getHeldSolid() const { return heldSolid; }
    pelk::SpringMotor* getSpring() const { return spring; }

    static constexpr float WALK_SPEED = 3.0F;

private:
    pelk::Matrix44 cameraMatrix() const;
    void placeCamera(const pelk::Point3& eye);

    Ogre::Camera* camera = nullptr;
    float radius;
    pelk::Solid* heldSolid = nullptr;
    pelk::SpringMotor* spring = nullptr;
    pelk::Matrix44 grabOffset;
};
