#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/blueprint/ShapeData.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Quaternion.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"
#include "pelk/world/TimedForce.h"

namespace pelk {

class PhysicsListener;
class Space;

// One rigid object: a pose, collision shapes and, unless static, a body that
// the engine moves. This is what a user of the layer calls; each engine
// implements the pure operations. Created and destroyed by the simulator only.
//
// Pose protocol: writing the transform through getTransform() marks it
// modified; the simulator pushes a modified pose to the engine at the start of
// the next advance (and before a joint is built on the solid) and clears the
// mark; after every engine step the engine's pose is copied back.
//
// Angular velocities are in degrees per second throughout.
class Solid {
public:
    Solid(bool isStatic, float linearDamping, float angularDamping);
    virtual ~Solid();

    Solid(const Solid&) = delete;
    Solid& operator=(const Solid&) = delete;

    virtual void setStatic(bool makeStatic) = 0;
    virtual void setSpace(Space* space) = 0;
    virtual void setAsleep(bool sleep) = 0;
    virtual bool isAsleep() const = 0;

    const Matrix44& getTransform() const { return transform_; }
    Matrix44& getTransform() { return transform_; }

    virtual Quaternion getOrientation() const = 0;

    virtual void addBox(const Vec3& dimensions, const Matrix44& offset, const Material& m) = 0;
    virtual void addSphere(float radius, const Matrix44& offset, const Material& m) = 0;
    // The plane a*x + b*y + c*z = d in world coordinates. The normal is made
    // unit length and written back into abcd.
    virtual void addPlane(float abcd[4], const Material& m) = 0;
    virtual void addCapsule(float radius, float length, const Matrix44& offset,
                            const Material& m) = 0;
    virtual void addRay(const Point3& origin, const Vec3& direction, float length,
                        const Matrix44& offset, const Material& m) = 0;

    // The shapes as the engine holds them now, in the order they were added.
    virtual std::size_t getNumShapes() const = 0;
    // Fills `shape` with shape `index` in world coordinates: its sizes and
    // material, its offset replaced by its world pose, and for a ray the
    // segment the engine casts. Planes are world planes already. False (and
    // `shape` untouched) for an index past the last shape.
    virtual bool getWorldShape(std::size_t index, ShapeData& shape) const = 0;
    // The engine's axis-aligned bounds of every shape with finite bounds, in
    // world coordinates. False (and low, high untouched) when there is no
    // such shape: none at all, or planes only.
    virtual bool getBounds(Point3& low, Point3& high) const = 0;
    // The body's mass; 0 for a static solid.
    virtual float getMass() const = 0;

    virtual void setBodyLinearVelocity(const Vec3& v) = 0;
    virtual Vec3 getBodyLinearVelocity() const = 0;
    virtual void setBodyAngularVelocity(const Vec3& w) = 0;
    virtual Vec3 getBodyAngularVelocity() const = 0;
    virtual void setWorldLinearVelocity(const Vec3& v) = 0;
    virtual Vec3 getWorldLinearVelocity() const = 0;
    virtual void setWorldAngularVelocity(const Vec3& w) = 0;
    virtual Vec3 getWorldAngularVelocity() const = 0;

    // Copies m with its modified mark; the engine follows at the next advance
    // when the mark is set.
    virtual void setTransform(const Matrix44& m) = 0;
    virtual void setPosition(const Point3& p) = 0;
    // Moves the engine pose at once and leaves the mark cleared.
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void shiftMassCenter(const Vec3& d) = 0;

    virtual void setFiniteRotation(bool /*on*/) {}
    virtual bool hasFiniteRotation() const { return false; }
    virtual void setFiniteRotationAxis(float /*x*/, float /*y*/, float /*z*/) {}

    bool isStatic() const { return isStatic_; }

    // Damping the engine applies every step. An engine that keeps its own
    // copy overrides these, and its override calls the base first (which
    // refuses a non-finite value and keeps the old one).
    virtual void setLinearDamping(float damping);
    float getLinearDamping() const { return linearDamping_; }
    virtual void setAngularDamping(float damping);
    float getAngularDamping() const { return angularDamping_; }

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    Point3 getPosition() const;

    void setListener(PhysicsListener* listener) { listener_ = listener; }
    bool hasListener() const { return listener_ != nullptr; }

    // A force with a non-finite vector, point or duration is refused with a
    // warning, so the engine never receives one.
    void queueForce(const TimedForce& force);
    void pushWorldForce(const Vec3& f, float duration);
    void pushWorldTorque(const Vec3& t, float duration);
    size_t getNumQueuedForces() const { return forces_.size(); }
    const std::vector<TimedForce>& getQueuedForces() const { return forces_; }

    // Unique among everything the owning simulator has made; 0 before the
    // simulator takes the solid.
    std::uint64_t getSerial() const { return serial_; }

private:
    // Counts a change to what a captured state holds of the solid in the
    // owning simulator's state version.
    void noteStateChange() {
        if (stateVersion_ != nullptr) {
            ++*stateVersion_;
        }
    }

    // First, beside the object's start: the collision pass asks every
    // touching pair for its listeners.
    PhysicsListener* listener_ = nullptr;
    // The engine's side of a solid (its hooks), and the simulator that numbers
    // solids and puts their queues back.
    friend class EngineSolid;
    friend class EngineSimulator;

    std::vector<TimedForce> forces_;
    Matrix44 transform_;
    bool isStatic_;
    void* userData_ = nullptr;
    float linearDamping_;
    float angularDamping_;
    std::uint64_t serial_ = 0;
    // The owning simulator's state version; null until it takes the solid.
    std::uint64_t* stateVersion_ = nullptr;
};

}  // namespace pelk
