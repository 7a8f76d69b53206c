// The two questions a simulator answers about its world, on Bullet: which
// solids touch a probe, and what a ray hits first.
#include <algorithm>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/contacts/BulletContactRules.h"
#include "pelk/log/Log.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/SimulatorInput.h"

namespace pelk {

namespace {

// Casts an object's user pointer back to its solid; the layer's bodies and plane objects carry
// their owning BulletSolid there, and objects with no user pointer give nullptr, which
// recordTouching later drops.
BulletSolid* solidOf(const btCollisionObject* object) {
    return static_cast<BulletSolid*>(object->getUserPointer());
}

// Every object touching the probe's object, whatever its kind: static,
// sleeping and jointed solids count.
class TouchCollector : public btCollisionWorld::ContactResultCallback {
public:
    // Keeps a reference to the caller's vector, so that vector must outlive every contactTest this
    // collector is passed to.
    explicit TouchCollector(std::vector<BulletSolid*>& found) : found_(found) {}

    // Answering true for every proxy skips the filter group and mask test of Bullet's default
    // callback, so static objects and planes, which other static objects otherwise ignore, are
    // reported too.
    bool needsCollision(btBroadphaseProxy* /*proxy*/) const override { return true; }

    btScalar addSingleResult(btManifoldPoint& /*point*/, const btCollisionObjectWrapper* first,
                             int /*part0*/, int /*index0*/, const btCollisionObjectWrapper* second,
                             int /*part1*/, int /*index1*/) override {
        // Both sides are pushed, one of them being the probe itself; the probe and any repeats are
        // sorted out later by recordTouching and the final filter in findTouchingSolids.
        found_.push_back(solidOf(first->getCollisionObject()));
        found_.push_back(solidOf(second->getCollisionObject()));
        return 0;
    }

private:
    std::vector<BulletSolid*>& found_;
};

// Whether the segment meets one object.
class SingleHit : public btCollisionWorld::RayResultCallback {
public:
    // Keeps the last hit and returns its fraction, so Bullet reports only closer hits after it;
    // hasHit tests that m_collisionObject is set, which is what segmentMeets reads.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool /*normalInWorldSpace*/) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        return m_closestHitFraction;
    }
};

// Tests the segment against one object without any world or broadphase; only the origins of the
// two transforms matter for a ray, so their rotations are left at identity.
bool segmentMeets(const btVector3& from, const btVector3& to, btCollisionObject* object) {
    SingleHit hit;
    btTransform start = btTransform::getIdentity();
    btTransform end = btTransform::getIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    btCollisionWorld::rayTestSingle(start, end, object, object->getCollisionShape(),
                                    object->getWorldTransform(), hit);
    return hit.hasHit();
}

// The probe's objects that take part in collisions: its body and its planes.
std::vector<btCollisionObject*> objectsOf(BulletSolid& solid) {
    // Body first, then one entry per plane; boxes, spheres and capsules sit inside the body's
    // shape and rays have no object, so neither adds entries.
    std::vector<btCollisionObject*> objects{solid.getBody()};
    for (const auto& shape : solid.getShapes()) {
        if (shape->planeObject) {
            objects.push_back(shape->planeObject.get());
        }
    }
    return objects;
}

}  // namespace

void BulletSimulator::recordTouching(BulletSolid* solid) {
    // Null entries are dropped; whether a solid is added again for the same stamp is decided by
    // recordInQuery against queryStamp_.
    if (solid != nullptr && solid->recordInQuery(queryStamp_)) {
        queryResults_.push_back(solid);
    }
}

void BulletSimulator::findTouchingSolids(Solid* probe, std::vector<Solid*>& out) {
    // On a null probe or a released simulator nothing is appended; note that out is only appended
    // to, never cleared.
    if (probe == nullptr || isReleased("pelk::BulletSimulator::findTouchingSolids")) {
        return;
    }
    const std::vector<Solid*>& solids = getSolids();
    // Only a solid of this simulator may be cast to BulletSolid below, so foreign probes are
    // refused here.
    if (std::find(solids.begin(), solids.end(), probe) == solids.end()) {
        reportSolidNotOwned("pelk::BulletSimulator::findTouchingSolids");
        return;
    }
    // A new stamp makes marks left by earlier queries count as stale, and the result list is
    // emptied before any solid is recorded.
    ++queryStamp_;
    queryResults_.clear();
    queryResults_.shrink_to_fit();
    auto* bulletProbe = static_cast<BulletSolid*>(probe);
    const std::vector<btCollisionObject*> probeObjects = objectsOf(*bulletProbe);

    std::vector<BulletSolid*> found;
    TouchCollector collector(found);
    for (btCollisionObject* object : probeObjects) {
        // One contact test per probe object: its body and each of its planes.
        world_->contactTest(object, collector);
    }
    // Rays are in no world: the probe's own rays are cast among the shapes,
    // and every other ray is tried against the probe.
    std::vector<BulletRayContacts::Hit> hits;
    for (const auto& shape : bulletProbe->getShapes()) {
        btVector3 from;
        btVector3 to;
        // worldRay fails for a ray of zero length or with no owner, and such rays are skipped.
        if (shape->type == RAY_SHAPE && BulletRayContacts::worldRay(*shape, from, to)) {
            // castAll appends, so hits from all of the probe's rays gather in one list.
            BulletRayContacts::castAll(*world_, from, to, hits);
        }
    }
    for (const BulletRayContacts::Hit& hit : hits) {
        found.push_back(bulletProbe);
        found.push_back(solidOf(hit.object));
    }
    // rays_ lists solids that hold at least one ray; the probe is skipped because its own rays
    // were cast above.
    for (BulletSolid* owner : rays_.getSolids()) {
        if (owner == bulletProbe) {
            continue;
        }
        for (const auto& shape : owner->getShapes()) {
            btVector3 from;
            btVector3 to;
            if (shape->type != RAY_SHAPE || !BulletRayContacts::worldRay(*shape, from, to)) {
                continue;
            }
            for (btCollisionObject* object : probeObjects) {
                if (segmentMeets(from, to, object)) {
                    found.push_back(owner);
                    found.push_back(bulletProbe);
                    // One met object is enough for this ray; the owner may still be pushed again
                    // by its other rays.
                    break;
                }
            }
        }
    }
    for (BulletSolid* solid : found) {
        recordTouching(solid);
    }
    // The probe appears in every pair collected above, so it is left out of the result.
    for (Solid* s : queryResults_) {
        if (s != probe) {
            out.push_back(s);
        }
    }
}

void BulletSimulator::castRay(const Point3& origin, const Vec3& direction, float length,
                              RayHit& hit) {
    // Resetting first means every early return leaves an empty hit.
    hit = RayHit();
    const char* where = "pelk::BulletSimulator::castRay";
    if (isReleased(where)) {
        return;
    }
    if (!checkRayCast(where, origin, direction, length)) {
        return;
    }
    // A zero length casts nothing and reports no hit.
    if (length == 0.0f) {
        return;
    }
    const btVector3 from = toBullet(origin);
    // The direction is normalised, so length is in world units: from (0,0,0), direction (0,0,2)
    // and length 5 give to = (0,0,5).
    const btVector3 to = from + toBullet(direction).normalized() * length;
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    world_->rayTest(from, to, closest);
    if (!closest.hasHit()) {
        return;
    }
    hit.solid = solidOf(closest.m_collisionObject);
    hit.point = toPoint3(closest.m_hitPointWorld);
    // Into the shape, as the layer reports it.
    const btVector3 normal = -closest.m_hitNormalWorld.normalized();
    hit.normal = toVec3(normal);
    // The fraction is along from→to, so a fraction of 0.4 on a length of 5 gives a distance of 2.
    hit.distance = closest.m_closestHitFraction * length;
}

}  // namespace pelk
