#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "PileLayout.h"

// The benchmark scene written straight against Bullet, doing per step exactly
// the work the layer's Bullet backend does: the same world settings (solver
// iterations, surface layer, one-shot plane contacts, bounds refreshed only
// for moving bodies), the contact rules between the collision pass and the
// solver (touching points only, the mass rule, the surface of the two
// materials per point, a solver that honours one-sided contacts), the sleep
// rule per world, Bullet's damping from the layer's rates, both velocity
// limits and every pose read back into a float matrix. It is the yardstick
// for the layer's own cost on Bullet.
class DirectBulletWorld {
public:
    DirectBulletWorld();
    ~DirectBulletWorld();
    DirectBulletWorld(const DirectBulletWorld&) = delete;
    DirectBulletWorld& operator=(const DirectBulletWorld&) = delete;

    void addGroundPlane();
    void addBox(const BoxPose& pose);
    void step();

    int countAsleep() const;
    size_t numBodies() const { return bodies_.size(); }
    // The pose read back after the last step, column-major like the layer's.
    const float* getPose(size_t i) const { return bodies_[i].pose; }

    class World;
    class Solver;

private:
    struct Body {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btRigidBody> body;
        float pose[16] = {};
    };

    void limitAndReadBack(Body& b);

    std::unique_ptr<btRigidBody> fixed_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<Solver> solver_;
    std::unique_ptr<World> world_;
    std::unique_ptr<btStaticPlaneShape> planeShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::unique_ptr<btCollisionObject> plane_;
    std::vector<Body> bodies_;
};
