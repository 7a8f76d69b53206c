/*
 * Builds a rigid solid on Bullet from one btRigidBody plus a static collision object per plane,
 * while ray shapes stay outside the world and are registered with the simulator instead. Adding a
 * box, sphere or capsule validates it, stores a shape record, folds its mass into mass_ and
 * rebuilds the body's collision shape, taking the body out of and back into the world. Poses
 * travel between the layer's matrix and the body through applyTransformToEngine and
 * syncTransformFromEngine, and velocities are converted between body and world frames and between
 * degrees and radians. A static solid has zero mass, receives no gravity and loses its joints, and
 * turning it dynamic rebuilds its mass from its shapes.
 */
#include "pelk/bullet/BulletSolid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletSpace.h"
#include "pelk/bullet/joints/BulletJointLink.h"
#include "pelk/log/Log.h"
#include "pelk/math/Identity.h"
#include "pelk/math/Orientation.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/ShapeInput.h"
#include "pelk/rules/SolidInput.h"

namespace pelk {

namespace {

// Bullet computes in float, where the depth of a shape bigger than the world
// the layer allows turns a contact's impulse infinite.
constexpr float kMaxSize = 1.0e6f;

// The shared shape-size check runs first; a value it passes but above kMaxSize, e.g. 2e6, is
// refused with an error and the shape is not added.
bool checkSize(const char* where, float value) {
    if (!checkShapeSize(where, value)) {
        return false;
    }
    if (value > kMaxSize) {
        logError(where, "Shape size larger than 1e6; ignoring Shape");
        return false;
    }
    return true;
}

// Only these three types add mass; rays and planes never do.
bool hasMass(ShapeType type) {
    return type == BOX_SHAPE || type == SPHERE_SHAPE || type == CAPSULE_SHAPE;
}

}  // namespace

// The body starts with zero mass and the simulator's empty shape, and gets real shapes only as
// they are added.
BulletSolid::BulletSolid(BulletHost& simulator, const BulletSpace* space, bool isStatic,
                         float linearDamping, float angularDamping, const Matrix44& transform)
    : EngineSolid("pelk::BulletSolid", isStatic, linearDamping, angularDamping),
      simulator_(simulator),
      space_(space),
      body_(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &simulator.getEmptyShape())) {
    // Lets queries and state capture map Bullet objects back to this solid.
    body_.setUserPointer(this);
    // Only touching points act, as on ODE (BulletContactRules).
    body_.setContactProcessingThreshold(0);
    // Gravity is handed to each body by the simulator, which keeps it for the
    // whole world (Bullet would give it only to the awake ones).
    body_.setFlags(body_.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // A transform that fails the check is ignored, and the solid keeps its default transform.
    if (checkCreationTransform("pelk::BulletSolid::BulletSolid", transform)) {
        getTransform() = transform;
    }
    const btTransform pose = toBulletPose(std::as_const(*this).getTransform());
    body_.setCenterOfMassTransform(pose);
    // The same threshold serves both linear and angular speed.
    setSleepThreshold(simulator_.getSleepRule().threshold);
    if (!isStatic) {
        makeDynamicBody();
    }
    // Added last because the world picks the body's collision filter group from its static state
    // when it is inserted.
    addToWorld();
}

BulletSolid::~BulletSolid() {
    // Joints are detached and the ray registration dropped before the body and plane objects leave
    // the world, while all of them still exist.
    detachJoints();
    if (numRays_ > 0) {
        simulator_.removeRaySolid(this);
    }
    btDiscreteDynamicsWorld* world = simulator_.getDynamicsWorld();
    if (world != nullptr) {
        for (const auto& shape : shapes_) {
            if (shape->planeObject) {
                world->removeCollisionObject(shape->planeObject.get());
            }
        }
        world->removeRigidBody(&body_);
    }
    // The body leaves with the solid; its shapes go with their records.
}

void BulletSolid::addToWorld() {
    if (btDiscreteDynamicsWorld* world = simulator_.getDynamicsWorld()) {
        world->addRigidBody(&body_);
    }
}

void BulletSolid::removeFromWorld() {
    if (btDiscreteDynamicsWorld* world = simulator_.getDynamicsWorld()) {
        world->removeRigidBody(&body_);
    }
}

// Awake dynamic bodies are skipped; only static or sleeping ones need their bounds refreshed by
// hand after a move.
void BulletSolid::refreshBounds() {
    // Bullet refreshes the bounds of awake bodies itself in every step;
    // static and sleeping ones only when they are moved.
    if (!isStatic() && body_.isActive()) {
        return;
    }
    if (btDiscreteDynamicsWorld* world = simulator_.getDynamicsWorld()) {
        if (body_.getBroadphaseHandle() != nullptr) {
            world->updateSingleAabb(&body_);
        }
    }
}

void BulletSolid::syncTransformFromEngine() {
    // A static solid's matrix is the authority for its pose, so it is never overwritten from the
    // body.
    if (isStatic()) {
        return;
    }
    Matrix44& m = getTransform();
    writePose(body_.getWorldTransform(), m);
    // The matrix now matches the body, so modified is cleared after the copy.
    m.modified = false;
}

void BulletSolid::applyTransformToEngine() {
    const Matrix44& m = std::as_const(*this).getTransform();
    if (!checkEngineTransform("pelk::BulletSolid::applyTransformToEngine", m)) {
        return;
    }
    const btTransform pose = toBulletPose(m);
    // A pose the body already has changes nothing, not even its bounds.
    if (pose == body_.getWorldTransform()) {
        return;
    }
    // Bounds are refreshed and the change noted only when the pose really differs.
    body_.setCenterOfMassTransform(pose);
    refreshBounds();
    noteStateChange();
}

void BulletSolid::makeDynamicBody() {
    // The flag is cleared first because addShapeMass does nothing for a static solid.
    setStaticFlag(false);
    // Mass restarts from a unit body and every massive shape is added on top, so converting twice
    // does not count a shape twice.
    mass_ = BulletMass::unitBody();
    setBodyMass(mass_, "pelk::BulletSolid::addMass");
    for (const auto& shape : shapes_) {
        addShapeMass(*shape);
    }
    applyDamping();
    body_.setLinearVelocity(btVector3(0, 0, 0));
    body_.setAngularVelocity(btVector3(0, 0, 0));
    // A solid made dynamic starts awake and at rest, with its rest timer at zero.
    body_.forceActivationState(ACTIVE_TAG);
    body_.setDeactivationTime(0);
}

void BulletSolid::setStatic(bool makeStatic) {
    if (makeStatic == isStatic()) {
        return;
    }
    noteStateChange();
    // The body leaves the world for the switch so that, on re-entry, it is filtered as its new
    // kind.
    removeFromWorld();
    if (makeStatic) {
        setStaticFlag(true);
        // As on ODE, the joints on a body that goes away constrain nothing
        // from then on.
        detachJoints();
        // Zero mass and zero inertia make Bullet treat the body as static.
        body_.setMassProps(0, btVector3(0, 0, 0));
        body_.updateInertiaTensor();
        body_.setLinearVelocity(btVector3(0, 0, 0));
        body_.setAngularVelocity(btVector3(0, 0, 0));
        body_.clearForces();
    } else {
        // The pose is taken from the layer's matrix because static solids are never synced from
        // the body.
        body_.setCenterOfMassTransform(toBulletPose(std::as_const(*this).getTransform()));
        makeDynamicBody();
    }
    addToWorld();
}

void BulletSolid::setSpace(Space* space) {
    auto* bulletSpace = dynamic_cast<BulletSpace*>(space);
    // A null, non-Bullet or other simulator's space is refused with a warning, and the current
    // space is kept.
    if (space == nullptr) {
        warnNoSpace("pelk::BulletSolid::setSpace");
        return;
    }
    if (bulletSpace == nullptr || bulletSpace->getOwner() != &simulator_) {
        warnForeignSpace("pelk::BulletSolid::setSpace");
        return;
    }
    space_ = bulletSpace;
    noteStateChange();
}

void BulletSolid::setAsleep(bool sleep) {
    if (isStatic()) {
        return;
    }
    if (sleep) {
        body_.setActivationState(ISLAND_SLEEPING);
    } else {
        // Forcing activation wakes the body even when sleeping is disabled for it.
        body_.activate(true);
    }
    noteStateChange();
}

bool BulletSolid::isAsleep() const {
    // Static solids always count as asleep.
    return isStatic() || !body_.isActive();
}

btTransform BulletSolid::shapePose(const BulletShape& shape) const {
    // The shape's offset is applied after the body's world pose.
    return body_.getWorldTransform() * toBulletPose(shape.offset);
}

bool BulletSolid::getWorldShape(std::size_t index, ShapeData& shape) const {
    if (index >= shapes_.size()) {
        return false;
    }
    const BulletShape& held = *shapes_[index];
    // The copy keeps the record's own fields; a plane is returned as stored, since it is fixed in
    // the world.
    shape = static_cast<const ShapeData&>(held);
    if (held.type == PLANE_SHAPE) {
        return true;
    }
    const btTransform pose = shapePose(held);
    writePose(pose, shape.offset);
    if (held.type == RAY_SHAPE) {
        // The segment the step casts (BulletRayContacts::worldRay).
        btVector3 from;
        btVector3 to;
        // A ray with positive length reports the segment's start and unit direction; otherwise its
        // origin and direction are only transformed, without normalising.
        if (worldRay(held, from, to)) {
            shape.origin = toPoint3(from);
            shape.direction = toVec3((to - from).normalized());
        } else {
            shape.origin = toPoint3(pose(toBullet(held.origin)));
            shape.direction = toVec3(pose.getBasis() * toBullet(held.direction));
        }
    }
    return true;
}

// Returns the union of the world boxes of all bounded shapes; planes are skipped, and with none
// bounded it returns false and leaves low and high untouched.
bool BulletSolid::getBounds(Point3& low, Point3& high) const {
    bool found = false;
    btVector3 lowest(0, 0, 0);
    btVector3 highest(0, 0, 0);
    for (const auto& shape : shapes_) {
        btVector3 min;
        btVector3 max;
        if (shape->type == PLANE_SHAPE) {
            continue;  // a plane has no finite bounds
        }
        if (shape->type == RAY_SHAPE) {
            btVector3 from;
            btVector3 to;
            if (!worldRay(*shape, from, to)) {
                // A ray that worldRay rejects adds just its origin as a point.
                from = shapePose(*shape)(toBullet(shape->origin));
                to = from;
            }
            min = from;
            min.setMin(to);
            max = from;
            max.setMax(to);
        } else if (shape->collisionShape) {
            shape->collisionShape->getAabb(shapePose(*shape), min, max);
        } else {
            continue;
        }
        // The first bounded shape seeds the box, so the zero initial values never enter the union.
        if (found) {
            lowest.setMin(min);
            highest.setMax(max);
        } else {
            lowest = min;
            highest = max;
            found = true;
        }
    }
    if (found) {
        low = toPoint3(lowest);
        high = toPoint3(highest);
    }
    return found;
}

void BulletSolid::addBox(const Vec3& dimensions, const Matrix44& offset, const Material& m) {
    const char* where = "pelk::BulletSolid::addBox";
    if (!checkSize(where, dimensions.x) || !checkSize(where, dimensions.y) ||
        !checkSize(where, dimensions.z) || !checkShapeInput(where, offset, m)) {
        return;
    }
    auto shape = std::make_unique<BulletShape>();
    shape->type = BOX_SHAPE;
    shape->dimensions = dimensions;
    shape->offset = offset;
    shape->material = m;
    // Bullet keeps the box's rounded margin inside its sides, and makes it
    // smaller for thin boxes.
    shape->collisionShape.reset(new btBoxShape(toBullet(dimensions) * btScalar(0.5)));
    addBodyShape(std::move(shape));
}

void BulletSolid::addSphere(float radius, const Matrix44& offset, const Material& m) {
    const char* where = "pelk::BulletSolid::addSphere";
    if (!checkSize(where, radius) || !checkShapeInput(where, offset, m)) {
        return;
    }
    auto shape = std::make_unique<BulletShape>();
    shape->type = SPHERE_SHAPE;
    shape->radius = radius;
    shape->offset = offset;
    shape->material = m;
    shape->collisionShape.reset(new btSphereShape(radius));
    addBodyShape(std::move(shape));
}

void BulletSolid::addCapsule(float radius, float length, const Matrix44& offset,
                             const Material& m) {
    const char* where = "pelk::BulletSolid::addCapsule";
    if (!checkSize(where, radius) || !checkSize(where, length) ||
        !checkShapeInput(where, offset, m)) {
        return;
    }
    auto shape = std::make_unique<BulletShape>();
    shape->type = CAPSULE_SHAPE;
    shape->radius = radius;
    shape->length = length;
    shape->offset = offset;
    shape->material = m;
    // Along the shape's z axis, length being the cylinder between the caps.
    shape->collisionShape.reset(new btCapsuleShapeZ(radius, length));
    addBodyShape(std::move(shape));
}

// A ray gets no collision shape, mass or place in the body's shape; it only counts toward the
// solid's registration with the simulator.
void BulletSolid::addRay(const Point3& origin, const Vec3& direction, float length,
                         const Matrix44& offset, const Material& m) {
    const char* where = "pelk::BulletSolid::addRay";
    if (!checkSize(where, length) || !checkShapeInput(where, offset, m)) {
        return;
    }
    if (!checkRayShape(where, origin, direction)) {
        return;
    }
    auto shape = std::make_unique<BulletShape>();
    shape->type = RAY_SHAPE;
    shape->origin = origin;
    shape->direction = direction;
    shape->length = length;
    shape->offset = offset;
    shape->material = m;
    shape->solid = this;
    shapes_.push_back(std::move(shape));
    noteStateChange();
    // Only the first ray registers the solid: numRays_ going from 0 to 1 registers it, and going
    // from 1 to 2 does nothing.
    if (numRays_++ == 0) {
        simulator_.addRaySolid(this);
    }
}

void BulletSolid::addPlane(float abcd[4], const Material& m) {
    const char* where = "pelk::BulletSolid::addPlane";
    // checkPlane is given the solid's static state, so whether a dynamic solid may hold a plane is
    // decided there.
    if (!checkPlane(where, isStatic(), abcd, m)) {
        return;
    }
    auto shape = std::make_unique<BulletShape>();
    shape->type = PLANE_SHAPE;
    shape->a = abcd[0];
    shape->b = abcd[1];
    shape->c = abcd[2];
    shape->d = abcd[3];
    shape->material = m;
    shape->solid = this;
    // Fixed in the world, whatever the solid does: a plane follows no pose.
    shape->collisionShape.reset(
        new btStaticPlaneShape(btVector3(abcd[0], abcd[1], abcd[2]), abcd[3]));
    // The shape's user pointer names the record, while the object's names the solid.
    shape->collisionShape->setUserPointer(shape.get());
    shape->planeObject = std::make_unique<btCollisionObject>();
    shape->planeObject->setCollisionShape(shape->collisionShape.get());
    shape->planeObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    shape->planeObject->setUserPointer(this);
    shape->planeObject->setContactProcessingThreshold(0);
    if (btDiscreteDynamicsWorld* world = simulator_.getDynamicsWorld()) {
        // Placed in the static group with a mask that excludes static objects, so a plane never
        // pairs with other static objects.
        world->addCollisionObject(shape->planeObject.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    shapes_.push_back(std::move(shape));
    noteStateChange();
}

void BulletSolid::addBodyShape(std::unique_ptr<BulletShape> shape) {
    shape->solid = this;
    shape->collisionShape->setUserPointer(shape.get());
    // The record is taken before the move; the unique_ptr keeps the same object, so the reference
    // stays valid.
    const BulletShape& record = *shape;
    shapes_.push_back(std::move(shape));
    addShapeMass(record);
    rebuildCollisionShape();
    noteStateChange();
}

void BulletSolid::rebuildCollisionShape() {
    std::vector<BulletShape*> bodyShapes;
    for (const auto& shape : shapes_) {
        // Planes have their own objects and rays have no collision shape, so only boxes, spheres
        // and capsules are gathered.
        if (shape->collisionShape && !shape->planeObject) {
            bodyShapes.push_back(shape.get());
        }
    }
    // The old compound is kept alive until the body has been given its new shape, so the body
    // never points at a freed compound.
    std::unique_ptr<btCompoundShape> oldCompound = std::move(compound_);
    btCollisionShape* wanted = &simulator_.getEmptyShape();
    if (bodyShapes.size() == 1 && isIdentity(bodyShapes[0]->offset)) {
        // A single shape at the origin needs no compound around it.
        bodyShapes[0]->childIndex = -1;
        wanted = bodyShapes[0]->collisionShape.get();
    } else if (!bodyShapes.empty()) {
        // With more than eight children the compound builds a dynamic AABB tree over them.
        compound_ = std::make_unique<btCompoundShape>(bodyShapes.size() > 8);
        for (BulletShape* shape : bodyShapes) {
            shape->childIndex = compound_->getNumChildShapes();
            compound_->addChildShape(toBulletPose(shape->offset), shape->collisionShape.get());
        }
        wanted = compound_.get();
    }
    // A body changes its shape outside the world, so that no pair keeps a
    // collision algorithm made for the old one.
    removeFromWorld();
    body_.setCollisionShape(wanted);
    addToWorld();
}

void BulletSolid::addShapeMass(const BulletShape& shape) {
    // Static solids and massless types add nothing; a mass that cannot be computed or used warns
    // and is skipped.
    if (isStatic() || !hasMass(shape.type)) {
        return;
    }
    BulletMass mass;
    if (!BulletMass::ofShape(shape, mass) || !mass.isUsable()) {
        warnShapeWithoutMass("pelk::BulletSolid::addMass");
        return;
    }
    // The shape's mass is moved to its offset before it is summed into the running total.
    mass.placeAt(shape.offset);
    BulletMass total = mass_;
    total.add(mass);
    setBodyMass(total, "pelk::BulletSolid::addMass");
}

void BulletSolid::setBodyMass(const BulletMass& total, const char* where) {
    // An unusable total leaves the previous mass and body properties unchanged.
    if (!total.isUsable()) {
        warnInvalidMass(where);
        return;
    }
    mass_ = total;
    // Bullet keeps the inertia as three moments about the body's axes; the
    // products of inertia of turned or off-centre shapes are left out.
    const btVector3 inertia(static_cast<btScalar>(total.inertia(0, 0)),
                            static_cast<btScalar>(total.inertia(1, 1)),
                            static_cast<btScalar>(total.inertia(2, 2)));
    body_.setMassProps(static_cast<btScalar>(total.getMass()), inertia);
    body_.updateInertiaTensor();
    // Gravity is handed to the body again after each mass change.
    applyGravity(simulator_.getGravity());
}

void BulletSolid::applyGravity(const Vec3& gravity) {
    if (!isStatic()) {
        body_.setGravity(toBullet(gravity));
    }
}

void BulletSolid::setSleepThreshold(float threshold) {
    body_.setSleepingThresholds(threshold, threshold);
}

// Turns a decay rate per second into Bullet's damping fraction, which Bullet applies as (1-d)^dt,
// giving e^(-rate·dt); a rate of 1 gives about 0.632, and a negative rate gives 0.
float BulletSolid::bulletDamping(float rate) {
    return 1.0f - std::exp(-std::max(rate, 0.0f));
}

void BulletSolid::setLinearDamping(float damping) {
    Solid::setLinearDamping(damping);
    applyDamping();
}

void BulletSolid::setAngularDamping(float damping) {
    Solid::setAngularDamping(damping);
    applyDamping();
}

void BulletSolid::applyDamping() {
    body_.setDamping(bulletDamping(getLinearDamping()), bulletDamping(getAngularDamping()));
}

bool BulletSolid::hasMovingBody() const {
    return !isStatic();
}

void BulletSolid::writeVelocity(Velocity which, const Vec3& v) {
    // Body-frame vectors are rotated into the world by the body's basis, and angular values arrive
    // in degrees and are stored in radians.
    const btMatrix3x3& basis = body_.getWorldTransform().getBasis();
    switch (which) {
        case Velocity::BODY_LINEAR:
            body_.setLinearVelocity(basis * toBullet(v));
            break;
        case Velocity::BODY_ANGULAR:
            body_.setAngularVelocity(basis * toBullet(v) * kDegToRad);
            break;
        case Velocity::WORLD_LINEAR:
            body_.setLinearVelocity(toBullet(v));
            break;
        case Velocity::WORLD_ANGULAR:
            body_.setAngularVelocity(toBullet(v) * kDegToRad);
            break;
    }
}

Vec3 BulletSolid::readVelocity(Velocity which) const {
    const btMatrix3x3& basis = body_.getWorldTransform().getBasis();
    switch (which) {
        case Velocity::BODY_LINEAR:
            // The transposed basis is the inverse rotation and takes world vectors into the body
            // frame.
            return toVec3(basis.transpose() * body_.getLinearVelocity());
        case Velocity::BODY_ANGULAR:
            return toVec3(basis.transpose() * body_.getAngularVelocity()) * kRadToDeg;
        case Velocity::WORLD_LINEAR:
            return toVec3(body_.getLinearVelocity());
        case Velocity::WORLD_ANGULAR:
            return toVec3(body_.getAngularVelocity()) * kRadToDeg;
    }
    // Unreachable for the four listed kinds.
    return Vec3();
}

void BulletSolid::setPosition(float x, float y, float z) {
    if (!checkPosition("pelk::BulletSolid::setPosition", x, y, z)) {
        return;
    }
    // Only the origin changes; the body keeps its current rotation.
    btTransform pose = body_.getWorldTransform();
    pose.setOrigin(btVector3(x, y, z));
    body_.setCenterOfMassTransform(pose);
    refreshBounds();
    recordPosition(x, y, z);
    noteStateChange();
}

void BulletSolid::shiftMassCenter(const Vec3& d) {
    if (isStatic()) {
        return;
    }
    // Static solids and non-finite shifts leave the mass unchanged.
    if (!isFinite(d)) {
        warnNonFinite("pelk::BulletSolid::shiftMassCenter", "shift");
        return;
    }
    BulletMass shifted = mass_;
    shifted.translate(d.x, d.y, d.z);
    setBodyMass(shifted, "pelk::BulletSolid::shiftMassCenter");
    noteStateChange();
}

void BulletSolid::attachJoint(BulletJointLink* joint) {
    joints_.push_back(joint);
}

void BulletSolid::forgetJoint(BulletJointLink* joint) {
    joints_.erase(std::remove(joints_.begin(), joints_.end(), joint), joints_.end());
}

void BulletSolid::detachJoints() {
    while (!joints_.empty()) {
        // Detaching takes the joint off the lists of both its solids.
        joints_.back()->detach();
    }
}

// Body-frame forces and points are rotated into the world, and world points are taken relative to
// the body's origin, which Bullet treats as the centre of mass.
void BulletSolid::applyForceToEngine(const TimedForce& f) {
    if (isStatic()) {
        return;
    }
    if (!isFinite(f.vector) || !isFinite(f.point)) {
        warnNonFinite("pelk::BulletSolid::applyForceToEngine", "force");
        return;
    }
    const btTransform& pose = body_.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 v = toBullet(f.vector);
    const btVector3 p = toBullet(f.point);
    switch (f.kind) {
        case BODY_FORCE:
            body_.applyCentralForce(basis * v);
            break;
        case WORLD_FORCE:
            body_.applyCentralForce(v);
            break;
        case BODY_TORQUE:
            body_.applyTorque(basis * v);
            break;
        case WORLD_TORQUE:
            body_.applyTorque(v);
            break;
        case BODY_FORCE_AT_BODY_POINT:
            body_.applyForce(basis * v, basis * p);
            break;
        case BODY_FORCE_AT_WORLD_POINT:
            body_.applyForce(basis * v, p - pose.getOrigin());
            break;
        case WORLD_FORCE_AT_BODY_POINT:
            body_.applyForce(v, basis * p);
            break;
        case WORLD_FORCE_AT_WORLD_POINT:
            body_.applyForce(v, p - pose.getOrigin());
            break;
    }
}

bool BulletSolid::worldRay(const BulletShape& ray, btVector3& from, btVector3& to) {
    // A zero, negative or NaN length, or a ray with no owning solid, yields no segment.
    if (!(ray.length > 0.0f) || ray.solid == nullptr) {
        return false;
    }
    const btTransform pose = ray.solid->getBody()->getWorldTransform() * toBulletPose(ray.offset);
    // With identity poses, origin (0,0,0), direction (0,0,2) and length 3 give from (0,0,0) and to
    // (0,0,3).
    const btVector3 direction = (pose.getBasis() * toBullet(ray.direction)).normalized();
    from = pose(toBullet(ray.origin));
    to = from + direction * ray.length;
    return true;
}

}  // namespace pelk
