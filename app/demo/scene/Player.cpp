#include "app/demo/scene/Player.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include "pelk/motors/SpringMotor.h"
#include "pelk/world/Material.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float GRAB_RAY_START = 1.01F;  // radii ahead of the eye: outside the body
constexpr float GRAB_REACH = 7.0F;       // radii
constexpr float HOLD_DISTANCE = 5.0F;    // radii ahead of the eye
constexpr float DROP_DISTANCE = 8.0F;    // radii from the body

pelk::Vec3 toVec3(const Ogre::Vector3& v) {
    return pelk::Vec3(v.x, v.y, v.z);
}

// Below this length a direction is only rounding noise (what is left of the
// view direction when looking straight up and dropping its vertical part):
// scaling it up to unit length would make the player run off in a random
// direction, so it counts as no direction at all.
constexpr float SMALLEST_DIRECTION = 1e-4F;

pelk::Vec3 unitOrNone(pelk::Vec3 v) {
    const float length = Ogre::Math::Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length < SMALLEST_DIRECTION) {
        return pelk::Vec3();
    }
    return pelk::Vec3(v.x / length, v.y / length, v.z / length);
}

}  // namespace

Player::Player(float x, float y, float z, float size, pelk::Simulator* simulator)
    : PhysicalEntity(nullptr, simulator), radius(size * 0.25F) {
    kind = PLAYER_ENTITY;
    if (simulator == nullptr) {
        return;
    }
    pelk::Matrix44 transform;
    transform.translate(x, y + size, z);
    pelk::Solid* body = simulator->createSolid(false, transform, nullptr);
    body->addSphere(radius, pelk::Matrix44(), pelk::defaultMaterial);
    pelk::Matrix44 lower;
    lower.translate(0.0F, -3.0F * radius, 0.0F);
    body->addSphere(radius, lower, pelk::defaultMaterial);
    setSolid(body);
}

void Player::setCamera(Ogre::Camera* newCamera) {
    camera = newCamera;
}

void Player::placeCamera(const pelk::Point3& eye) {
    // A camera hung on a scene node is moved by its node.
    if (Ogre::SceneNode* cameraNode = camera->getParentSceneNode()) {
        cameraNode->setPosition(eye.x, eye.y, eye.z);
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->setPosition(eye.x, eye.y, eye.z);
#pragma GCC diagnostic pop
}

void Player::update(float /*dt*/) {
    if (solid == nullptr || camera == nullptr) {
        return;
    }
    solid->setAsleep(false);
    const pelk::Point3 p = solid->getPosition();
    pelk::Matrix44 upright;
    upright.translate(p.x, p.y, p.z);
    solid->setTransform(upright);
    placeCamera(p);

    if (heldSolid == nullptr) {
        return;
    }
    heldSolid->setAsleep(false);
    spring->setTargetTransform(cameraMatrix() * grabOffset);
    spring->setTargetPosition(getHoldPoint());
    const pelk::Point3 held = heldSolid->getPosition();
    if (pelk::distance(held, solid->getPosition()) > DROP_DISTANCE * radius) {
        release();
    }
}

pelk::Matrix44 Player::cameraMatrix() const {
    // The engine stores its matrices row by row and Matrix44 column by column:
    // copied in storage order, the view matrix arrives transposed, which turns
    // its rotation into the camera's orientation and leaves no translation.
    const Ogre::Matrix4& view = camera->getViewMatrix();
    pelk::Matrix44 c;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            c[4 * row + column] = static_cast<float>(view[row][column]);
        }
    }
    return c;
}

pelk::Point3 Player::getHoldPoint() const {
    if (solid == nullptr) {
        return pelk::Point3();
    }
    const pelk::Point3 p = solid->getPosition();
    if (camera == nullptr) {
        return p;
    }
    const pelk::Vec3 d = unitOrNone(toVec3(camera->getDerivedDirection()));
    const float reach = HOLD_DISTANCE * radius;
    return pelk::Point3(p.x + d.x * reach, p.y + d.y * reach, p.z + d.z * reach);
}

void Player::grab() {
    if (heldSolid != nullptr || solid == nullptr || camera == nullptr || simulator == nullptr) {
        return;
    }
    const pelk::Vec3 d = unitOrNone(toVec3(camera->getDerivedDirection()));
    const pelk::Point3 p = solid->getPosition();
    const float start = GRAB_RAY_START * radius;
    const pelk::Point3 origin(p.x + d.x * start, p.y + d.y * start, p.z + d.z * start);
    pelk::RayHit hit;
    simulator->castRay(origin, d, GRAB_REACH * radius, hit);
    if (hit.solid == nullptr || hit.solid->isStatic() || hit.solid == solid) {
        return;
    }
    heldSolid = hit.solid;
    spring = simulator->createSpringMotor(heldSolid);
    spring->enableSpring(pelk::LINEAR_SPRING);
    spring->setLinearStiffness(250.0F);
    spring->setLinearDamping(15.0F);
    spring->enableSpring(pelk::ANGULAR_SPRING);
    spring->setAngularStiffness(5.0F);
    spring->setAngularDamping(1.0F);
    const pelk::Matrix44& heldTransform =
        static_cast<const pelk::Solid*>(heldSolid)->getTransform();
    grabOffset = heldTransform * pelk::inverse(cameraMatrix());
    spring->setTargetTransform(heldTransform);
    spring->setTargetPosition(getHoldPoint());
}

void Player::forgetSolid(const pelk::Solid* gone) {
    if (heldSolid == gone) {
        // The simulator destroys the spring with the solid it drives.
        heldSolid = nullptr;
        spring = nullptr;
    }
    PhysicalEntity::forgetSolid(gone);
}

void Player::release() {
    if (heldSolid == nullptr) {
        return;
    }
    heldSolid->setAsleep(false);
    simulator->destroyMotor(spring);
    spring = nullptr;
    heldSolid = nullptr;
}

void Player::move(int direction) {
    if (solid == nullptr) {
        return;
    }
    pelk::Vec3 v;
    if (camera != nullptr) {
        switch (direction) {
            case LEFT:
                v = toVec3(-camera->getDerivedRight());
                break;
            case RIGHT:
                v = toVec3(camera->getDerivedRight());
                break;
            case FORWARD:
                v = toVec3(camera->getDerivedDirection());
                break;
            case BACKWARD:
                v = toVec3(-camera->getDerivedDirection());
                break;
            default:
                break;
        }
    }
    // Looking up does not lift the player; looking down keeps the downward part.
    if (v.y > 0.0F) {
        v.y = 0.0F;
    }
    v = unitOrNone(v);
    solid->setWorldLinearVelocity(pelk::Vec3(WALK_SPEED * v.x, WALK_SPEED * v.y, WALK_SPEED * v.z));
}

void Player::yaw(float angle) {
    if (solid == nullptr || camera == nullptr) {
        return;
    }
    if (Ogre::SceneNode* cameraNode = camera->getParentSceneNode()) {
        cameraNode->yaw(Ogre::Radian(angle), Ogre::Node::TS_WORLD);
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->yaw(Ogre::Radian(angle));
#pragma GCC diagnostic pop
}

void Player::pitch(float angle) {
    if (solid == nullptr || camera == nullptr) {
        return;
    }
    if (Ogre::SceneNode* cameraNode = camera->getParentSceneNode()) {
        cameraNode->pitch(Ogre::Radian(angle), Ogre::Node::TS_LOCAL);
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->pitch(Ogre::Radian(angle));
#pragma GCC diagnostic pop
}
