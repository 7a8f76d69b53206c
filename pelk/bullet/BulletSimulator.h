#pragma once

#include <BulletDynamics/MLCPSolvers/btDantzigSolver.h>
#include <BulletDynamics/MLCPSolvers/btMLCPSolver.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "pelk/bullet/BulletHost.h"
#include "pelk/bullet/BulletWorld.h"
#include "pelk/bullet/contacts/BulletContactSolver.h"
#include "pelk/bullet/contacts/BulletRayContacts.h"
#include "pelk/world/EngineSimulator.h"

namespace pelk {

class BulletSolid;
class BulletSpace;

// The simulator on Bullet (single precision): one discrete dynamics world with
// a dynamic-tree broadphase and the layer's contact rules in its step
// (BulletWorld, BulletContactRules, BulletContactSolver). The iterative
// solver serves every solver quality but the exact one, which Bullet's MLCP
// solver with its Dantzig method serves. Each simulator keeps all of its
// state, so several may live side by side.
class BulletSimulator : public EngineSimulator, public BulletHost, private BulletCollisionObserver {
public:
    BulletSimulator(const Vec3& gravity, float stepSize);
    ~BulletSimulator() override;

    PhysicsEngine getEngine() const override { return ENGINE_BULLET; }

    // Defined with the queries (BulletSimulatorQueries.cpp).
    void findTouchingSolids(Solid* probe, std::vector<Solid*>& out) override;
    void castRay(const Point3& origin, const Vec3& direction, float length, RayHit& hit) override;

    void setGravity(const Vec3& g) override;
    Vec3 getGravity() const override;
    void setSleepTendency(float s) override;
    void setSolverQuality(SolverQuality q) override;

    Solid* createSolid(bool isStatic, const Matrix44& transform, Space* space = nullptr) override;
    Space* createSpace(Space* parent = nullptr) override;

    // Defined with the Bullet joints (BulletSimulatorJoints.cpp).
    Joint* createHingeJoint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis) override;
    Joint* createUniversalJoint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                                const Vec3& axis1) override;
    Joint* createBallJoint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                           const Vec3& axis1, const Vec3& axis2) override;
    Joint* createSliderJoint(Solid* s1, Solid* s2, const Vec3& axis) override;
    Joint* createHinge2Joint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                             const Vec3& axis1) override;
    Joint* createFixedJoint(Solid* s1, Solid* s2) override;

    ServoMotor* createServoMotor(Joint* joint, int axis, ServoMode mode, float gain) override;

    // Destroys every object of the layer first, then Bullet's world. The
    // destructor does nothing more afterwards; factories refuse to work.
    void releaseResources() override;

    // Null after releaseResources.
    BulletWorld* getWorld() const { return world_.get(); }
    BulletRayContacts& getRayContacts() { return rays_; }
    // The rule the next step will use.
    BulletSleepRule getSleepRule() const override;
    // Stands for the world in joints with a static solid and for the immovable
    // side of one-sided contacts; never in the world itself.
    btRigidBody& getFixedBody() const override { return *fixedBody_; }
    // The shape of a body without shapes (one for all, it holds nothing).
    btCollisionShape& getEmptyShape() override { return emptyShape_; }
    btDiscreteDynamicsWorld* getDynamicsWorld() const override;
    float getFixedStepSize() const override { return getStepSize(); }
    void addRaySolid(BulletSolid* solid) override { rays_.addSolid(solid); }
    void removeRaySolid(BulletSolid* solid) override { rays_.removeSolid(solid); }
    bool usesExactSolver() const { return exactSolverInUse_; }
    int getSolverIterations() const { return iterations_; }

protected:
    void stepEngine() override;
    void captureEngineState(SimulatorState& state) const override;
    void restoreEngineState(const SimulatorState& state, const std::vector<Solid*>& solids,
                            const std::vector<Joint*>& joints) override;

private:
    // Counts and records the contacts the pass made (and, the first time
    // recording asks for them, those of resting pairs).
    void afterCollision(btDispatcher& dispatcher) override;
    void recordManifold(const btPersistentManifold& manifold, bool resting);
    bool isReleased(const char* where) const;
    bool ownsSpace(const Space* space) const;
    // The Bullet space a factory files its object under (null: the root).
    const BulletSpace* engineSpace(Space* space, const char* where) const;
    bool canJoin(const char* where, Solid* s1, Solid* s2, bool needsTwoBodies) const;
    void recordTouching(BulletSolid* solid);

    Vec3 gravity_;
    BulletRayContacts rays_;
    // Sleep tendency as a rule: thresholds, and a rest of so many steps and
    // at least so many seconds.
    BulletSleepRule sleepRule_;
    int restSteps_ = 30;
    float restSeconds_ = 0.2f;
    int iterations_ = 20;
    bool exactSolverInUse_ = false;

    btEmptyShape emptyShape_;
    std::unique_ptr<btRigidBody> fixedBody_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<BulletContactSolver<btSequentialImpulseConstraintSolver>> iterativeSolver_;
    std::unique_ptr<btDantzigSolver> dantzig_;
    std::unique_ptr<BulletContactSolver<btMLCPSolver>> exactSolver_;
    std::unique_ptr<BulletWorld> world_;

    int queryStamp_ = 0;
    std::vector<Solid*> queryResults_;
};

}  // namespace pelk
