#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/motors/Motor.h"
#include "pelk/motors/SpringKind.h"

namespace pelk {

class Matrix44;

// Pulls one solid towards a target position and orientation with
// spring-and-damper forces and torques, queued for exactly one step.
class SpringMotor : public Motor {
public:
    explicit SpringMotor(Solid* solid);

    void update() override;
    bool drivesJoint(Joint* /*joint*/) const override { return false; }
    bool drivesSolid(Solid* solid) const override { return solid == solid_; }
    // The target position and the three target axes.
    void captureState(StateValues& values) const override;
    void restoreState(const StateValues& values) override;

    // Springs can be switched on only; unknown kinds change nothing.
    void enableSpring(SpringKind kind);
    bool isSpringEnabled(SpringKind kind) const;

    void setTargetPosition(const Point3& p);
    // Target position and the three target axes of m; each axis is made unit
    // length unless it is zero.
    void setTargetTransform(const Matrix44& m);

    void setLinearStiffness(float k) { linearStiffness_ = k; }
    void setLinearDamping(float d) { linearDamping_ = d; }
    void setAngularStiffness(float k) { angularStiffness_ = k; }
    void setAngularDamping(float d) { angularDamping_ = d; }

    Solid* getSolid() const { return solid_; }
    Point3 getTargetPosition() const { return targetPosition_; }
    Vec3 getTargetForward() const { return targetForward_; }
    Vec3 getTargetUp() const { return targetUp_; }
    Vec3 getTargetRight() const { return targetRight_; }
    float getLinearStiffness() const { return linearStiffness_; }
    float getLinearDamping() const { return linearDamping_; }
    float getAngularStiffness() const { return angularStiffness_; }
    float getAngularDamping() const { return angularDamping_; }

private:
    void updateLinear();
    void updateAngular();

    Solid* solid_;
    Point3 targetPosition_;
    Vec3 targetForward_;
    Vec3 targetUp_;
    Vec3 targetRight_;
    float linearDamping_ = 0.1f;
    float linearStiffness_ = 1.0f;
    float angularDamping_ = 0.1f;
    float angularStiffness_ = 1.0f;
    bool linearEnabled_ = false;
    bool angularEnabled_ = false;
};

}  // namespace pelk
