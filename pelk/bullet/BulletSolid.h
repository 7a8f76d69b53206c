#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "pelk/bullet/BulletHost.h"
#include "pelk/bullet/BulletMass.h"
#include "pelk/bullet/BulletShape.h"
#include "pelk/world/EngineSolid.h"

namespace pelk {

class BulletJointLink;
class BulletSpace;

// A solid on Bullet: one rigid body, static (no mass) or dynamic, that is in
// the world from construction on. Its boxes, spheres and capsules are its
// body's collision shape: the shape itself when it is the only one and sits
// at the solid's origin, otherwise children of a compound at their offsets.
// Planes are static objects of their own, fixed in the world; rays are cast
// by the simulator every step (BulletRayContacts).
//
// A dynamic body weighs 1 plus the mass of its shapes (BulletMass); its
// centre of mass is the solid's origin.
//
// Nothing non-finite reaches Bullet from here: such poses, velocities,
// forces and sizes are refused with a warning and the old state is kept.
class BulletSolid : public EngineSolid {
public:
    BulletSolid(BulletHost& simulator, const BulletSpace* space, bool isStatic, float linearDamping,
                float angularDamping, const Matrix44& transform);
    ~BulletSolid() override;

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
    float getMass() const override { return static_cast<float>(getBodyMass()); }

    using EngineSolid::setPosition;
    void setPosition(float x, float y, float z) override;
    void shiftMassCenter(const Vec3& d) override;

    // Bullet keeps the damping in the body: it follows at once.
    void setLinearDamping(float damping) override;
    void setAngularDamping(float damping) override;

    // Bullet always turns bodies by the exact rotation of a step, which is
    // what ODE's finite rotation mode does: a dynamic solid reports it on,
    // and there is no way to switch it off.
    bool hasFiniteRotation() const override { return !isStatic(); }

    btRigidBody* getBody() { return &body_; }
    const btRigidBody* getBody() const { return &body_; }
    const std::vector<std::unique_ptr<BulletShape>>& getShapes() const { return shapes_; }
    // Null for the root space.
    const BulletSpace* getSpace() const { return space_; }
    BulletHost& getSimulator() const { return simulator_; }
    // The body's mass as Bullet's mass record holds it; 0 while static.
    double getBodyMass() const { return isStatic() ? 0.0 : mass_.getMass(); }
    const BulletMass& getMassRecord() const { return mass_; }

    // Where a shape is in the world now: its solid's pose times its offset.
    btTransform shapePose(const BulletShape& shape) const;

    // Sleep thresholds of the simulator's sleep tendency.
    void setSleepThreshold(float threshold);
    // Gives the body the world's gravity, which Bullet scales by the mass.
    void applyGravity(const Vec3& gravity);

    // Joints on this solid; a joint detaches itself from both its solids.
    void attachJoint(BulletJointLink* joint);
    // The segment a ray shape of a solid covers in the world now, which the
    // step casts; false for a ray of no length.
    static bool worldRay(const BulletShape& ray, btVector3& from, btVector3& to);
    void forgetJoint(BulletJointLink* joint);

    // Bullet's damping per second for the layer's damping rate: Bullet
    // scales velocities by (1 - d)^dt, the layer's rate r by e^(-r dt).
    static float bulletDamping(float rate);

protected:
    void applyForceToEngine(const TimedForce& force) override;
    bool hasMovingBody() const override;
    void writeVelocity(Velocity which, const Vec3& v) override;
    Vec3 readVelocity(Velocity which) const override;

private:
    void addBodyShape(std::unique_ptr<BulletShape> shape);
    void rebuildCollisionShape();
    void addShapeMass(const BulletShape& shape);
    void setBodyMass(const BulletMass& total, const char* where);
    void makeDynamicBody();
    void detachJoints();
    void removeFromWorld();
    void addToWorld();
    void refreshBounds();
    void applyDamping();

    BulletHost& simulator_;
    const BulletSpace* space_;
    // Within the solid, so that the layer's pass over its solids finds the
    // body where it finds the solid.
    btRigidBody body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<std::unique_ptr<BulletShape>> shapes_;
    std::vector<BulletJointLink*> joints_;
    BulletMass mass_;
    int numRays_ = 0;
};

}  // namespace pelk
