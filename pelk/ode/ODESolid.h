#pragma once

#include <ode/ode.h>

#include <vector>

#include "pelk/ode/ODEBodyRecord.h"
#include "pelk/ode/ODEIdleRule.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/ODEState.h"
#include "pelk/ode/ODEWorldShare.h"
#include "pelk/ode/index/ODEShapeIndex.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/EngineSolid.h"

namespace pelk {

// A solid on ODE: one body while dynamic, none while static, and one geom per
// shape (wrapped in a geom transform when the shape sits at an offset).
//
// Nothing non-finite ever reaches ODE from here: such poses, velocities,
// forces and sizes are refused with a warning and the old state is kept. A
// shape whose mass would be zero or invalid adds no mass.
class ODESolid : public EngineSolid {
public:
    // index: the simulator's shape index, told of every shape and every
    // move; may be null. share: what the solid shares with its simulator
    // (which outlives it): a body takes its idle rule whenever it is made,
    // and the solid counts its changes to the spaces' geoms there; may be
    // null.
    ODESolid(dWorldID world, dSpaceID space, bool isStatic, float linearDamping,
             float angularDamping, const Matrix44& transform, ODEShapeIndex* index = nullptr,
             ODEWorldShare* share = nullptr);
    ~ODESolid() override;

    void syncTransformFromEngine() override;
    void applyTransformToEngine() override;
    void setStatic(bool makeStatic) override;
    void setSpace(Space* space) override;
    void setAsleep(bool sleep) override;
    bool isAsleep() const override;

    void addBox(const Vec3& dimensions, const Matrix44& offset, const Material& m) override;
    void addSphere(float radius, const Matrix44& offset, const Material& m) override;
    void addPlane(float abcd[4], const Material& m) override;
    void addCapsule(float radius, float length, const Matrix44& offset, const Material& m) override;
    void addRay(const Point3& origin, const Vec3& direction, float length, const Matrix44& offset,
                const Material& m) override;

    std::size_t getNumShapes() const override { return shapes_.size(); }
    bool getWorldShape(std::size_t index, ShapeData& shape) const override;
    bool getBounds(Point3& low, Point3& high) const override;
    float getMass() const override;

    using EngineSolid::setPosition;
    void setPosition(float x, float y, float z) override;
    void shiftMassCenter(const Vec3& d) override;

    void setFiniteRotation(bool on) override;
    bool hasFiniteRotation() const override;
    void setFiniteRotationAxis(float x, float y, float z) override;

    // Null while the solid is static.
    dBodyID getBodyID() const { return body_; }
    dSpaceID getSpaceID() const { return space_; }
    const std::vector<ODEShapeData*>& getShapes() const { return shapes_; }

    // Wakes a sleeping body; an awake one is left alone, so that its idle
    // count goes on.
    void wake();

    // ODE counts the steps and the time a body has been idle, to put it to
    // sleep when both run out, but offers no way to read that count. The
    // solid keeps the same count alongside, by ODE's rule on the same
    // numbers, so that a captured state can give ODE its count back. Called
    // right before every world step, after the contacts are made.
    void countIdleStep(dReal stepSize);
    int getIdleStepsLeft() const { return idleStepsLeft_; }
    dReal getIdleTimeLeft() const { return idleTimeLeft_; }

    // The body exactly as ODE holds it, and back. A rotation that does not
    // follow from the quaternion goes into `rotations`. Also fills the
    // layer's record of the solid's velocities and sleep. False (and `out`
    // untouched) for a solid without a body.
    bool captureBody(ODEBodyRecord& out, std::vector<ODEState::Rotation>& rotations,
                     SimulatorState::SolidRecord& record) const;
    // `in` is null when the solid had no body then.
    void restoreBody(const ODEBodyRecord* in, const std::vector<ODEState::Rotation>& rotations);

    // Passes on a move ODE reported from a pool thread during the last step.
    void passOnMove() {
        if (movedInStep_) {
            movedInStep_ = false;
            poseChanged();
        }
    }

protected:
    void applyForceToEngine(const TimedForce& force) override;
    bool hasMovingBody() const override;
    void writeVelocity(Velocity which, const Vec3& v) override;
    Vec3 readVelocity(Velocity which) const override;

private:
    static void bodyMoved(dBodyID body);
    static void bodyMovedOnAnyThread(dBodyID body);
    void createBody();
    void poseChanged();
    // ODE starts counting afresh whenever a body is made or enabled.
    void restartIdleCount();
    void addShape(ODEShapeData* shape, dGeomID geom, const Matrix44& offset, const Material& m);
    // placement: where the geom sits in the solid's frame when that is more
    // than its offset (a ray's own start and direction).
    void addShape(ODEShapeData* shape, dGeomID geom, const Matrix44& offset, const Material& m,
                  const Matrix44& placement);
    void addShapeRecord(ODEShapeData* shape);
    void countGeomChange();
    void addShapeMass(const ODEShapeData& shape);
    void addMass(const dMass& shapeMass, const Matrix44& offset);
    void setBodyMass(dMass total, const char* where);

    dBodyID body_ = nullptr;
    dWorldID world_;
    dSpaceID space_;
    ODEWorldShare* share_;
    ODEIdleRule idleRule_;
    int idleStepsLeft_ = 0;
    dReal idleTimeLeft_ = 0;
    // Set when the body's rotation was set from outside ODE's step, which
    // leaves a matrix that need not follow from the quaternion; cleared
    // once a capture finds that it does.
    mutable bool rotationSet_ = true;
    std::vector<ODEShapeData*> shapes_;
    ODEShapeIndex* index_;
    // What the shape index keeps of this solid: its shapes and its place in
    // the index's list of moved solids.
    ODEIndexEntry indexEntry_{&shapes_, -1};
    bool allShapesPlaceable_ = true;
    // The body may stand elsewhere than the transform says: it was moved by
    // a step or given a pose since the transform was last read back.
    bool poseUnread_ = true;
    // Marked by a pool thread of ODE's step (each body by one thread only).
    bool movedInStep_ = false;
};

}  // namespace pelk
