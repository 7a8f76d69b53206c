/*
 * Pulls a solid toward a target pose on each update with spring-damper terms. The force is
 * stiffness times the position error minus damping times velocity. The torque uses the average of
 * the turns that bring the solid's forward, up and right directions onto the target's. Targets
 * that are not finite are ignored, and a captured state holds twelve floats.
 */
#include "pelk/motors/SpringMotor.h"

#include <cmath>

#include "pelk/log/Log.h"
#include "pelk/math/AngleBetween.h"
#include "pelk/math/Matrix44.h"
#include "pelk/rules/Finite.h"
#include "pelk/world/Solid.h"

namespace pelk {

namespace {

// In the column-major layout, forward is the negated third column, up is the second column and
// right is the first.
Vec3 forwardOf(const Matrix44& m) {
    return Vec3(-m[8], -m[9], -m[10]);
}

Vec3 upOf(const Matrix44& m) {
    return Vec3(m[4], m[5], m[6]);
}

Vec3 rightOf(const Matrix44& m) {
    return Vec3(m[0], m[1], m[2]);
}

// The turn, in degrees about an axis, that brings current onto target.
Vec3 turnTowards(const Vec3& target, const Vec3& current) {
    const Vec3 n = normalised(cross(target, current));
    // The result has the angle as its length along the rotation axis. It is negated because
    // cross(target, current) points opposite to the turn that takes current to target.
    const float a = angleBetween(target, current);
    return Vec3(-a * n.x, -a * n.y, -a * n.z);
}

}  // namespace

SpringMotor::SpringMotor(Solid* solid) : solid_(solid) {}

void SpringMotor::update() {
    // A static solid keeps its queued forces until it turns dynamic again;
    // a force queued here every step would pile up without bound meanwhile
    // and then act all at once.
    if (solid_->isStatic()) {
        return;
    }
    if (linearEnabled_) {
        updateLinear();
    }
    if (angularEnabled_) {
        updateAngular();
    }
}

// With stiffness 10, damping 2, the target 1 ahead on x and a velocity of 0.5 on x, the force on x
// is 10·1 − 2·0.5 = 9.
void SpringMotor::updateLinear() {
    const Point3 p = solid_->getPosition();
    const Vec3 e(targetPosition_.x - p.x, targetPosition_.y - p.y, targetPosition_.z - p.z);
    const Vec3 v = solid_->getWorldLinearVelocity();
    const Vec3 f(linearStiffness_ * e.x - linearDamping_ * v.x,
                 linearStiffness_ * e.y - linearDamping_ * v.y,
                 linearStiffness_ * e.z - linearDamping_ * v.z);
    solid_->pushWorldForce(f, -1.0f);
}

void SpringMotor::updateAngular() {
    // The cast selects the const overload of getTransform.
    const Matrix44& m = static_cast<const Solid*>(solid_)->getTransform();
    const Vec3 rForward = turnTowards(targetForward_, normalised(forwardOf(m)));
    const Vec3 rUp = turnTowards(targetUp_, normalised(upOf(m)));
    const Vec3 rRight = turnTowards(targetRight_, normalised(rightOf(m)));
    // The angular error is the plain average of the three directions' turns.
    const float third = 0.33333334f;
    const Vec3 avg((rForward.x + rUp.x + rRight.x) * third, (rForward.y + rUp.y + rRight.y) * third,
                   (rForward.z + rUp.z + rRight.z) * third);
    const Vec3 w = solid_->getWorldAngularVelocity();
    const Vec3 t(angularStiffness_ * avg.x - angularDamping_ * w.x,
                 angularStiffness_ * avg.y - angularDamping_ * w.y,
                 angularStiffness_ * avg.z - angularDamping_ * w.z);
    solid_->pushWorldTorque(t, -1.0f);
}

// Any other kind is ignored, and nothing here turns a spring off again.
void SpringMotor::enableSpring(SpringKind kind) {
    if (kind == LINEAR_SPRING) {
        linearEnabled_ = true;
    } else if (kind == ANGULAR_SPRING) {
        angularEnabled_ = true;
    }
}

bool SpringMotor::isSpringEnabled(SpringKind kind) const {
    if (kind == LINEAR_SPRING) {
        return linearEnabled_;
    }
    if (kind == ANGULAR_SPRING) {
        return angularEnabled_;
    }
    return false;
}

void SpringMotor::setTargetPosition(const Point3& p) {
    if (!isFinite(p)) {
        logWarning("pelk::SpringMotor::setTargetPosition", "Non-finite target ignored");
        return;
    }
    targetPosition_ = p;
    noteStateChange();
}

// The position comes from the translation column. The three directions are normalised, so a scaled
// target still gives unit directions.
void SpringMotor::setTargetTransform(const Matrix44& m) {
    if (!isFinite(m)) {
        logWarning("pelk::SpringMotor::setTargetTransform", "Non-finite target ignored");
        return;
    }
    targetPosition_ = Point3(m[12], m[13], m[14]);
    targetForward_ = normalised(forwardOf(m));
    targetUp_ = normalised(upOf(m));
    targetRight_ = normalised(rightOf(m));
    noteStateChange();
}

void SpringMotor::captureState(StateValues& values) const {
    values = {targetPosition_.x, targetPosition_.y, targetPosition_.z, targetForward_.x,
              targetForward_.y,  targetForward_.z,  targetUp_.x,       targetUp_.y,
              targetUp_.z,       targetRight_.x,    targetRight_.y,    targetRight_.z};
}

// Takes the twelve values in capture order without the finiteness check the setters apply, and
// does not call noteStateChange.
void SpringMotor::restoreState(const StateValues& values) {
    targetPosition_ = Point3(values[0], values[1], values[2]);
    targetForward_ = Vec3(values[3], values[4], values[5]);
    targetUp_ = Vec3(values[6], values[7], values[8]);
    targetRight_ = Vec3(values[9], values[10], values[11]);
}

}  // namespace pelk
