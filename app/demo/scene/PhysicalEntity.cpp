/*
 * Keeps a scene node in step with a physics solid: update copies the solid's position and
 * normalised orientation to the node, setSolid links the solid back to its entity through user
 * data, and pushFrom applies a short outward force. updateAll runs every entity's update once per
 * frame.
 */
#include "app/demo/scene/PhysicalEntity.h"

#include <OgreSceneNode.h>

#include <cmath>

#include "pelk/world/Solid.h"

namespace {
constexpr float PUSH_DURATION = 0.05F;
}  // namespace

PhysicalEntity::PhysicalEntity(Ogre::SceneNode* node, pelk::Simulator* simulator)
    : node(node), simulator(simulator) {}

PhysicalEntity::~PhysicalEntity() = default;

void PhysicalEntity::setSolid(pelk::Solid* newSolid) {
    solid = newSolid;
    if (solid != nullptr) {
        solid->setUserData(this);
    }
}

void PhysicalEntity::updateAll(std::vector<PhysicalEntity*>& entities, float dt) {
    // By index, not by iterator: an update that appends may move the list's
    // storage.
    const size_t count = entities.size();
    // The count is taken before the loop: with 3 entities, one appended while index 1 updates
    // waits for the next pass.
    for (size_t i = 0; i < count; ++i) {
        entities[i]->update(dt);
    }
}

void PhysicalEntity::forgetSolid(const pelk::Solid* gone) {
    if (solid == gone) {
        solid = nullptr;
    }
}

void PhysicalEntity::update(float /*dt*/) {
    if (solid == nullptr || node == nullptr) {
        return;
    }
    const pelk::Point3 p = solid->getPosition();
    pelk::Quaternion q = solid->getOrientation();
    node->setPosition(p.x, p.y, p.z);
    // Normalised before use: a rotation stored as (2,0,0,0) is shown as (1,0,0,0).
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0F) {
        q.w /= length;
        q.x /= length;
        q.y /= length;
        q.z /= length;
    } else {
        // A degenerate rotation would make the node's matrix NaN; show the solid
        // unrotated instead.
        q = pelk::Quaternion();
    }
    node->setOrientation(q.w, q.x, q.y, q.z);
}

void PhysicalEntity::pushFrom(float x, float y, float z, float magnitude) {
    if (solid == nullptr) {
        return;
    }
    const pelk::Point3 p = solid->getPosition();
    pelk::Vec3 d(p.x - x, p.y - y, p.z - z);
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    // A zero difference stays zero, so the force applied is zero as well.
    if (lengthSquared != 0.0F) {
        const float length = std::sqrt(lengthSquared);
        d = pelk::Vec3(d.x / length, d.y / length, d.z / length);
    }
    solid->pushWorldForce(pelk::Vec3(d.x * magnitude, d.y * magnitude, d.z * magnitude),
                          PUSH_DURATION);
}
