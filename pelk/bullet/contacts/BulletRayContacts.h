#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

namespace pelk {

class BulletSolid;
struct BulletShape;

// Ray shapes on Bullet. Bullet has no shape that is a ray, so a ray shape is
// not in Bullet's world at all: every step it is cast from its solid's pose.
// A ray is a sensor: the listeners of both solids hear each shape it meets
// within its length, as ODE reports a ray's contact (the hit point, the hit
// surface's normal, the distance from the ray's start as depth), and nothing
// is pushed. Like every shape a ray skips the shapes of its own solid,
// jointed solids, and pairs with no awake body.
class BulletRayContacts {
public:
    // One shape a segment meets.
    struct Hit {
        const btCollisionObject* object = nullptr;
        const BulletShape* shape = nullptr;
        btScalar fraction = 0;
        btVector3 point;
        // The surface's normal, facing the segment's start.
        btVector3 normal;
    };

    // The solids that have at least one ray shape.
    void addSolid(BulletSolid* solid);
    void removeSolid(BulletSolid* solid);
    const std::vector<BulletSolid*>& getSolids() const { return solids_; }

    // Tells the listeners what this step's rays cross.
    void tellListeners(const btCollisionWorld& world) const;

    // Where a ray shape starts and ends in the world now; false for a ray
    // that reaches nowhere (zero length).
    static bool worldRay(const BulletShape& ray, btVector3& from, btVector3& to);
    // Every shape of the world the segment meets, in the order Bullet finds
    // them.
    static void castAll(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                        std::vector<Hit>& hits);

private:
    static void tellListenersOf(const btCollisionWorld& world, const BulletShape& ray);

    std::vector<BulletSolid*> solids_;
};

}  // namespace pelk
