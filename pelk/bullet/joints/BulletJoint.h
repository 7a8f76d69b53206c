#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "pelk/blueprint/JointData.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

#include "pelk/bullet/joints/BulletJointLink.h"

namespace pelk {

class BulletHost;
class BulletSolid;
class Solid;

// The Bullet part every Bullet joint object has: one six-axis constraint
// (btGeneric6DofSpring2Constraint) whose axes the kinds lock, free, limit and
// drive, and the feedback through which Bullet reports the forces it applied
// in the last step it solved the joint.
//
// Body A is solid 1 and body B solid 2; a static solid is the simulator's
// fixed body, so the joint holds the other solid to the world as it was when
// the joint was built. The constraint's frame is the joint's: its x axis is
// the kind's axis 0, fixed to solid 1, its z axis the axis fixed to solid 2,
// and the Euler angles (x first, then y, then z) measure solid 1 against
// solid 2, the way the layer's angles do.
//
// Degree-of-freedom numbers (dof) are Bullet's: 0-2 the linear x, y, z, 3-5
// the angular ones.
class BulletJoint : public BulletJointLink {
public:
    virtual ~BulletJoint();

    BulletJoint(const BulletJoint&) = delete;
    BulletJoint& operator=(const BulletJoint&) = delete;

    // Takes the constraint out of the world for good: the joint constrains
    // nothing from then on, answers 0 and only records what it is given.
    // Happens when one of its dynamic solids turns static or is destroyed.
    void detach() override;
    bool isAttached() const { return constraint_ != nullptr; }

    // Null once detached.
    btGeneric6DofSpring2Constraint* getConstraint() const { return constraint_.get(); }
    const btJointFeedback& getFeedback() const { return feedback_; }
    // Puts back forces reported earlier (a restored state).
    void setFeedback(const btJointFeedback& feedback) { feedback_ = feedback; }

protected:
    BulletJoint() = default;

    // Builds the constraint between the two solids with the joint frame given
    // in world coordinates, every axis locked, and puts it into the world.
    void attach(BulletHost& simulator, Solid* s1, Solid* s2, const btTransform& frame);
    // Frees an axis (or limits it when low < high, locks it when they are
    // equal), in Bullet's units: radians for angular dofs.
    void setStops(int dof, btScalar low, btScalar high);
    void freeAxis(int dof) { setStops(dof, 1, -1); }
    // Stop stiffness of a dof from kd, as error reduction and softness.
    void writeStopCoefficients(int dof, float kd);
    // Softness of a dof's drive from kd (the layer's CFM away from stops).
    void writeDriveSoftness(int dof, float kd);
    void writeBounce(int dof, float ks);
    // Angular dofs take degrees per second, linear ones lengths per second.
    void writeDriveSpeed(int dof, float speed);
    // A drive acts while its force is above 0.
    void writeDriveForce(int dof, float maxForce);

    // The angle of angular axis 0-2 in degrees, and its rate in degrees per
    // second; 0 once detached.
    float angle(int axis) const;
    float angleRate(int axis) const;
    // Solid 1's position along linear axis 0-2 from solid 2, and its rate.
    float slide(int axis) const;
    float slideRate(int axis) const;

    // Where solid 1 holds the joint's frame now; `fallback` once detached.
    Point3 frameAnchor(const Point3& fallback) const;
    // A kind's axis in the world as the solids are turned now: axis 0 is the
    // frame's x axis on solid 1, axis `lastAxis` (1 on two-axis kinds, 2 on
    // the ball) the frame's z axis on solid 2, and the ball's middle axis
    // the second times the first, as Euler angles take them. `fallback` for
    // other axes and once detached.
    Vec3 frameAxis(int axis, int lastAxis, const Vec3& fallback) const;

    // |fA| + |tA| + |fB| + |tB| of the dynamic solids in the last solved
    // step for the two breakable modes, 0 otherwise.
    float measureLoad(JointBreakMode mode) const;

    static float stopERP(float kd) { return 0.7f * kd + 0.2f; }
    // The layer's force mixing of a stop, as ODE takes it.
    static float stopCFM(float kd) { return 0.1f - 0.099999994f * kd; }
    // Bullet's relative softness for kd (see the definition).
    float softness(float kd) const;

    // A frame at origin whose x axis is xAxis and whose z axis is zHint made
    // perpendicular to it (any perpendicular when zHint is parallel).
    static btTransform jointFrame(const Point3& origin, const Vec3& xAxis, const Vec3& zHint);
    // Where a joint without an anchor of its own (slider, fixed) puts its
    // frame: at the dynamic solid's centre when the other is static, so its
    // forces turn nothing, otherwise midway between the two.
    static Point3 frameOrigin(Solid* s1, Solid* s2);

private:
    BulletHost* simulator_ = nullptr;
    BulletSolid* dynamic1_ = nullptr;
    BulletSolid* dynamic2_ = nullptr;
    // Which bodies' feedback counts towards the load; kept after detaching,
    // so a detached joint goes on reporting its last load as ODE's does.
    bool measuresA_ = false;
    bool measuresB_ = false;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
    btJointFeedback feedback_{};
};

}  // namespace pelk
