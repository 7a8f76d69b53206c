#pragma once

#include <ode/ode.h>

#include <memory>
#include <vector>

#include "pelk/ode/ODESpaceKind.h"
#include "pelk/ode/ODEThreadPool.h"
#include "pelk/ode/ODEWorldShare.h"
#include "pelk/ode/index/ODEShapeIndex.h"
#include "pelk/rules/ContactPush.h"
#include "pelk/rules/ContactSurface.h"
#include "pelk/world/EngineSimulator.h"

namespace pelk {

class ODESolid;
struct ODEShapeData;
struct Material;

// The simulator on ODE: one world, one root space and one contact group.
// Each simulator initialises ODE and closes it again, so several simulators
// may live one after another or side by side. The two queries go through a
// shape index of the layer's own, not through the root space: ODE's spaces
// test a single geom against every geom they hold.
class ODESimulator : public EngineSimulator {
public:
    // `threads` above 1 steps each island's solver on that many threads.
    ODESimulator(const Vec3& gravity, float stepSize,
                 ODESpaceKind rootSpaceKind = kDefaultRootSpaceKind, int threads = 1);
    ~ODESimulator() override;

    PhysicsEngine getEngine() const override { return ENGINE_ODE; }

    void findTouchingSolids(Solid* probe, std::vector<Solid*>& out) override;
    void castRay(const Point3& origin, const Vec3& direction, float length, RayHit& hit) override;
    void setGravity(const Vec3& g) override;
    Vec3 getGravity() const override;
    void setSleepTendency(float s) override;
    void setSolverQuality(SolverQuality q) override;

    Solid* createSolid(bool isStatic, const Matrix44& transform, Space* space = nullptr) override;
    Space* createSpace(Space* parent = nullptr) override;

    // Defined with the ODE joints (ODESimulatorJoints.cpp).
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

    // Destroys every object of the layer first, then the ODE world, root
    // space and contact group, and closes ODE. The destructor does nothing
    // more afterwards; factories refuse to work.
    void releaseResources() override;

    // Null after releaseResources.
    dWorldID getWorldID() const { return world_; }
    dSpaceID getRootSpaceID() const { return rootSpace_; }
    bool usesQuickStep() const { return useQuickStep_ != 0; }
    const ODEShapeIndex& getShapeIndex() const { return index_; }
    // The threads a step uses: 1, or the count asked for when ODE could
    // start them.
    int getThreads() const { return threadPool_ != nullptr ? threadPool_->getThreads() : 1; }

    // ODE's limit of each contact's friction force per unit of the product
    // of the two materials' frictions.
    static constexpr float kFrictionPerUnit = 1000.0f;

    // The layer's contact surface in ODE's terms.
    static dSurfaceParameters contactSurface(const ContactSurface& rule);

protected:
    void stepEngine() override;

    // Defined with the state records (ODESimulatorState.cpp).
    void captureEngineState(SimulatorState& state) const override;
    void restoreEngineState(const SimulatorState& state, const std::vector<Solid*>& solids,
                            const std::vector<Joint*>& joints) override;

private:
    static void nearCallback(void* data, dGeomID o1, dGeomID o2);

    // Damps an awake body; stops a sleeping one. True when that may change
    // what a captured state holds: the body is awake, or was still moving.
    bool dampSolid(Solid* s);
    void collidePair(dGeomID o1, dGeomID o2);
    // Records, without creating them, the contacts of a pair at rest.
    void findRestingContacts(dGeomID o1, dGeomID o2);
    // Joins the n contacts of a touching pair to the bodies (b1 of d1, b2 of
    // d2) the rule pushes.
    void makeContacts(const ODEShapeData& d1, const ODEShapeData& d2, dBodyID b1, dBodyID b2,
                      ContactPush push, const dContactGeom* contacts, int n);
    void recordTouching(ODESolid* solid);
    void offerRayHit(ODEShapeData* shape);
    bool isReleased(const char* where) const;
    bool ownsSpace(Space* space) const;
    dSpaceID engineSpace(Space* space, const char* where) const;

    // Made once ODE is open, and gone before it closes.
    std::unique_ptr<ODEThreadPool> threadPool_;
    dWorldID world_ = nullptr;
    dSpaceID rootSpace_ = nullptr;
    dJointGroupID contactGroup_ = nullptr;
    int useQuickStep_ = 1;
    unsigned long randomSeed_ = 0;
    // What the solids share with the simulator (idle rule, geom changes).
    ODEWorldShare share_;
    int queryStamp_ = 0;
    std::vector<Solid*> queryResults_;
    RayHit rayResult_;
    unsigned long rayResultSerial_ = 0;
    dGeomID activeRay_ = nullptr;
    // Declared last: the solids leave it while the base destroys them.
    ODEShapeIndex index_;
    std::vector<ODEShapeData*> nearShapes_;
};

}  // namespace pelk
