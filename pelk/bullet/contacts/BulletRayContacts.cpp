/*
 * Casts every ray shape of the registered solids through the world after each collision pass and
 * offers what it crosses to the contact listeners, as sensors that push nothing. tellListeners
 * walks the solids given to addSolid and casts each ray of non-zero length with a collector that
 * keeps every hit. It then hands each eligible hit to BulletContactRules::decide and ignores the
 * answer.
 */
#include "pelk/bullet/contacts/BulletRayContacts.h"

#include <algorithm>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletShape.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/contacts/BulletContactRules.h"

namespace pelk {

namespace {

// Keeps every hit; the whole segment stays in play.
class AllHits : public btCollisionWorld::RayResultCallback {
public:
    AllHits(const btVector3& from, const btVector3& to, std::vector<BulletRayContacts::Hit>& hits)
        : from_(from), to_(to), hits_(hits) {}

    // Every proxy is tested, so no filter group or mask keeps a hit out.
    bool needsCollision(btBroadphaseProxy* /*proxy*/) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        BulletRayContacts::Hit hit;
        hit.object = result.m_collisionObject;
        // Bullet names the child of a compound shape by its index here.
        const int child =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        hit.shape = BulletContactRules::shapeOf(hit.object, child);
        hit.fraction = result.m_hitFraction;
        // Example: from (0,0,0) to (0,0,-10) with fraction 0.3 gives (0,0,-3).
        hit.point = from_.lerp(to_, result.m_hitFraction);
        hit.normal = normalInWorldSpace
                         ? result.m_hitNormalLocal
                         : hit.object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.normal.safeNormalize();
        // Hits are kept in the order Bullet finds them, not sorted by fraction.
        hits_.push_back(hit);
        // m_closestHitFraction is never lowered here, so the search keeps the full segment and
        // later hits still arrive.
        return m_closestHitFraction;
    }

private:
    btVector3 from_;
    btVector3 to_;
    std::vector<BulletRayContacts::Hit>& hits_;
};

bool isAwakeBody(const btCollisionObject* object) {
    return !object->isStaticOrKinematicObject() && object->isActive();
}

}  // namespace

void BulletRayContacts::addSolid(BulletSolid* solid) {
    solids_.push_back(solid);
}

void BulletRayContacts::removeSolid(BulletSolid* solid) {
    // Removes every copy of the pointer; a solid not in the list leaves it unchanged.
    solids_.erase(std::remove(solids_.begin(), solids_.end(), solid), solids_.end());
}

bool BulletRayContacts::worldRay(const BulletShape& ray, btVector3& from, btVector3& to) {
    return BulletSolid::worldRay(ray, from, to);
}

void BulletRayContacts::castAll(const btCollisionWorld& world, const btVector3& from,
                                const btVector3& to, std::vector<Hit>& hits) {
    AllHits collector(from, to, hits);
    world.rayTest(from, to, collector);
}

void BulletRayContacts::tellListeners(const btCollisionWorld& world) const {
    for (BulletSolid* solid : solids_) {
        for (const auto& shape : solid->getShapes()) {
            if (shape->type == RAY_SHAPE) {
                tellListenersOf(world, *shape);
            }
        }
    }
}

void BulletRayContacts::tellListenersOf(const btCollisionWorld& world, const BulletShape& ray) {
    btVector3 from;
    btVector3 to;
    if (!worldRay(ray, from, to)) {
        return;
    }
    std::vector<Hit> hits;
    castAll(world, from, to, hits);
    const btRigidBody* rayBody = ray.solid->getBody();
    const bool rayAwake = isAwakeBody(rayBody);
    // The depth passed on is the hit's distance from the ray's origin: a hit at fraction 0.25 of a
    // ray of length 8 gives 2.
    for (const Hit& hit : hits) {
        if (hit.shape == nullptr || hit.shape->solid == ray.solid) {
            continue;
        }
        // As with contacts, a pair in which neither side is an awake body is skipped.
        if (!rayAwake && !isAwakeBody(hit.object)) {
            continue;
        }
        // Jointed solids never touch.
        if (!rayBody->checkCollideWith(hit.object)) {
            continue;
        }
        // A sensor: the listeners' answer changes nothing, as nothing acts.
        BulletContactRules::decide(ray, *hit.shape, toPoint3(hit.point), toVec3(hit.normal),
                                   hit.fraction * ray.length);
    }
}

}  // namespace pelk
