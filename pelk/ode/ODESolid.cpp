#include "pelk/ode/ODESolid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "pelk/log/Log.h"
#include "pelk/math/AngleUnits.h"
#include "pelk/math/Identity.h"
#include "pelk/math/Orientation.h"
#include "pelk/ode/ODESpace.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/ShapeInput.h"
#include "pelk/rules/SolidInput.h"

namespace pelk {

namespace {

// ODE's call for each kind of force, in the order of ForceKind: a force or
// torque alone, then a force at a point.
using Push = void (*)(dBodyID, dReal, dReal, dReal);
using PushAt = void (*)(dBodyID, dReal, dReal, dReal, dReal, dReal, dReal);
const Push kPushes[] = {dBodyAddRelForce, dBodyAddForce, dBodyAddRelTorque, dBodyAddTorque};
const PushAt kPushesAt[] = {dBodyAddRelForceAtRelPos, dBodyAddRelForceAtPos, dBodyAddForceAtRelPos,
                            dBodyAddForceAtPos};

void toODERotation(const Matrix44& m, dMatrix3 r) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[4 * row + col] = m[4 * col + row];
        }
        r[4 * row + 3] = 0;
    }
}

void fromODEPose(const dReal* r, const dReal* pos, Matrix44& m) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            m[4 * col + row] = static_cast<float>(r[4 * row + col]);
        }
    }
    m[3] = 0.0f;
    m[7] = 0.0f;
    m[11] = 0.0f;
    m[12] = static_cast<float>(pos[0]);
    m[13] = static_cast<float>(pos[1]);
    m[14] = static_cast<float>(pos[2]);
    m[15] = 1.0f;
}

void placeGeom(dGeomID geom, const Matrix44& pose) {
    dMatrix3 r;
    toODERotation(pose, r);
    dGeomSetRotation(geom, r);
    dGeomSetPosition(geom, pose[12], pose[13], pose[14]);
}

Vec3 toVec3(const dReal* v) {
    return Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// The pose that starts a ray at `origin` and points its z axis, along which
// ODE casts, in `direction` (any length but zero).
Matrix44 rayFrame(const Point3& origin, const Vec3& direction) {
    const Vec3 z = normalised(direction);
    // Any axis not parallel to z gives the other two.
    const Vec3 helper = std::fabs(z.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 x = normalised(cross(helper, z));
    const Vec3 y = cross(z, x);
    Matrix44 m;
    // The axes are the first three columns, the origin the last.
    auto setColumn = [&m](int c, float a, float b, float d) {
        m[4 * c] = a;
        m[4 * c + 1] = b;
        m[4 * c + 2] = d;
    };
    setColumn(0, x.x, x.y, x.z);
    setColumn(1, y.x, y.y, y.z);
    setColumn(2, z.x, z.y, z.z);
    setColumn(3, origin.x, origin.y, origin.z);
    return m;
}

// A shape mass ODE will take: positive, with mass and inertia within the
// float range of the layer's values. ODE computes in double, where a huge
// box of huge density still has a finite mass, but the squares in its step
// then overflow and ODE aborts on the rotation they poison.
bool isUsableMass(const dMass& m) {
    const dReal kMaxValue = std::numeric_limits<float>::max();
    if (!std::isfinite(m.mass) || m.mass <= 0 || m.mass > kMaxValue) {
        return false;
    }
    for (int i = 0; i < 12; ++i) {
        if (!std::isfinite(m.I[i]) || std::fabs(m.I[i]) > kMaxValue) {
            return false;
        }
    }
    return true;
}

// The mass record of a shape, or false for shapes without mass. A shape
// whose size or density leaves no mass is not even handed to ODE's mass
// functions, which would complain about the zero mass.
bool shapeMass(const ODEShapeData& shape, dMass& mass) {
    dMassSetZero(&mass);
    const dReal density = shape.material.density;
    if (!(density > 0)) {
        return false;
    }
    switch (shape.type) {
        case BOX_SHAPE:
            if (!(shape.dimensions.x > 0 && shape.dimensions.y > 0 && shape.dimensions.z > 0)) {
                return false;
            }
            dMassSetBox(&mass, density, shape.dimensions.x, shape.dimensions.y, shape.dimensions.z);
            return true;
        case SPHERE_SHAPE:
            if (!(shape.radius > 0)) {
                return false;
            }
            dMassSetSphere(&mass, density, shape.radius);
            return true;
        case CAPSULE_SHAPE:
            if (!(shape.radius > 0)) {
                return false;
            }
            dMassSetCapsule(&mass, density, 3, shape.radius, shape.length);
            return true;
        default:
            return false;
    }
}

dSpaceID outermostSpace(dSpaceID space) {
    while (space != nullptr) {
        dSpaceID parent = dGeomGetSpace(reinterpret_cast<dGeomID>(space));
        if (parent == nullptr) {
            return space;
        }
        space = parent;
    }
    return nullptr;
}

bool hasMass(ShapeType type) {
    return type == BOX_SHAPE || type == SPHERE_SHAPE || type == CAPSULE_SHAPE;
}

// ODE marks geom transforms as deprecated in favour of geom offsets, but
// offsets need a body and static solids have none; a geom transform carries
// a shape at its offset on static and dynamic solids alike.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
dGeomID createTransformGeom(dSpaceID space) {
    dGeomID transform = dCreateGeomTransform(space);
    // The shape record destroys the wrapped geom itself.
    dGeomTransformSetCleanup(transform, 0);
    return transform;
}

void wrapGeom(dGeomID transform, dGeomID geom) {
    dGeomTransformSetGeom(transform, geom);
}
#pragma GCC diagnostic pop

// A geom's pose: relative to its geom transform for a wrapped geom, in the
// world otherwise.
Matrix44 geomPose(dGeomID geom) {
    Matrix44 pose;
    fromODEPose(dGeomGetRotation(geom), dGeomGetPosition(geom), pose);
    return pose;
}

}  // namespace

ODESolid::ODESolid(dWorldID world, dSpaceID space, bool isStatic, float linearDamping,
                   float angularDamping, const Matrix44& transform, ODEShapeIndex* index,
                   ODEWorldShare* share)
    : EngineSolid("pelk::ODESolid", isStatic, linearDamping, angularDamping),
      world_(world),
      space_(space),
      share_(share),
      index_(index) {
    if (!isStatic) {
        createBody();
    }
    if (checkCreationTransform("pelk::ODESolid::ODESolid", transform)) {
        getTransform() = transform;
    }
    ODESolid::applyTransformToEngine();
}

void ODESolid::countGeomChange() {
    if (share_ != nullptr) {
        ++share_->geomChanges;
    }
    noteStateChange();
}

ODESolid::~ODESolid() {
    if (!shapes_.empty()) {
        countGeomChange();
    }
    if (index_ != nullptr) {
        index_->forget(this, &indexEntry_);
    }
    while (!shapes_.empty()) {
        ODEShapeData* shape = shapes_.back();
        shapes_.pop_back();
        if (index_ != nullptr) {
            index_->remove(shape);
        }
        if (shape->transformGeom != nullptr) {
            dGeomDestroy(shape->transformGeom);
        }
        dGeomDestroy(shape->geom);
        delete shape;
    }
    if (body_ != nullptr) {
        dBodyDestroy(body_);
    }
}

void ODESolid::createBody() {
    body_ = dBodyCreate(world_);
    // ODE's step and the contacts that wake a body find its solid through
    // the body's data.
    dBodySetData(body_, this);
    const bool later = share_ != nullptr && share_->movesMarkedLater;
    dBodySetMovedCallback(body_, later ? &ODESolid::bodyMovedOnAnyThread : &ODESolid::bodyMoved);
    poseUnread_ = true;
    if (share_ != nullptr) {
        idleRule_ = share_->idleRule;
    }
    restartIdleCount();
}

// Called by ODE's step for every body it moved: bodies at rest are not.
void ODESolid::bodyMoved(dBodyID body) {
    static_cast<ODESolid*>(dBodyGetData(body))->poseChanged();
}

// On several threads the body only marks itself: the state version and the
// shape index are the simulator's, touched on its thread (passOnMove).
void ODESolid::bodyMovedOnAnyThread(dBodyID body) {
    static_cast<ODESolid*>(dBodyGetData(body))->movedInStep_ = true;
}

// Also what ODE's step calls for every body it moves, so a step that moves
// anything counts in the state version from here.
void ODESolid::poseChanged() {
    noteStateChange();
    poseUnread_ = body_ != nullptr;
    if (index_ != nullptr) {
        index_->markMoved(&indexEntry_);
    }
}

void ODESolid::syncTransformFromEngine() {
    if (body_ == nullptr) {
        return;
    }
    Matrix44& m = getTransform();
    // A body that has not moved since it was read stands where the
    // transform says, unless the transform was changed meanwhile.
    if (!poseUnread_ && !m.modified) {
        return;
    }
    fromODEPose(dBodyGetRotation(body_), dBodyGetPosition(body_), m);
    m.modified = false;
    poseUnread_ = false;
}

void ODESolid::applyTransformToEngine() {
    const Matrix44& m = std::as_const(*this).getTransform();
    if (!checkEngineTransform("pelk::ODESolid::applyTransformToEngine", m)) {
        return;
    }
    if (body_ != nullptr) {
        dMatrix3 r;
        toODERotation(m, r);
        dBodySetRotation(body_, r);
        rotationSet_ = true;
        dBodySetPosition(body_, m[12], m[13], m[14]);
        poseChanged();
    } else if (allShapesPlaceable_) {
        for (ODEShapeData* shape : shapes_) {
            placeGeom(shape->placedGeom(), m);
        }
        poseChanged();
    }
}

void ODESolid::setStatic(bool makeStatic) {
    if (makeStatic == isStatic()) {
        return;
    }
    noteStateChange();
    if (makeStatic) {
        setStaticFlag(true);
        // ODE leaves the geoms at the body's last pose and detaches every
        // joint on the body.
        dBodyDestroy(body_);
        body_ = nullptr;
        return;
    }
    setStaticFlag(false);
    createBody();
    applyTransformToEngine();
    for (ODEShapeData* shape : shapes_) {
        addShapeMass(*shape);
        if (shape->type != PLANE_SHAPE) {
            dGeomSetBody(shape->placedGeom(), body_);
        }
    }
    // The shapes now follow the body, wherever they stood before.
    poseChanged();
}

void ODESolid::setSpace(Space* space) {
    auto* odeSpace = dynamic_cast<ODESpace*>(space);
    if (odeSpace == nullptr) {
        warnNoSpace("pelk::ODESolid::setSpace");
        return;
    }
    // A space of another simulator would take the shapes with it when that
    // simulator ends.
    if (outermostSpace(odeSpace->getSpaceID()) != outermostSpace(space_)) {
        warnForeignSpace("pelk::ODESolid::setSpace");
        return;
    }
    space_ = odeSpace->getSpaceID();
    for (ODEShapeData* shape : shapes_) {
        if (shape->space == space_) {
            continue;
        }
        dSpaceRemove(shape->space, shape->placedGeom());
        dSpaceAdd(space_, shape->placedGeom());
        countGeomChange();
        shape->space = space_;
    }
}

void ODESolid::restartIdleCount() {
    idleStepsLeft_ = dBodyGetAutoDisableSteps(body_);
    idleTimeLeft_ = dBodyGetAutoDisableTime(body_);
}

void ODESolid::setAsleep(bool sleep) {
    if (body_ == nullptr) {
        return;
    }
    if (sleep) {
        dBodyDisable(body_);
    } else {
        dBodyEnable(body_);
        restartIdleCount();
    }
    noteStateChange();
}

void ODESolid::wake() {
    if (body_ != nullptr && dBodyIsEnabled(body_) == 0) {
        dBodyEnable(body_);
        restartIdleCount();
        noteStateChange();
    }
}

void ODESolid::countIdleStep(dReal stepSize) {
    // ODE's own test, in the order it makes it: only an awake body that may
    // fall asleep and touches something (a body in the air never sleeps)
    // counts. Over one sample of velocity, which is ODE's default and the
    // layer's setting, "idle" is both squared speeds at most their threshold.
    if (body_ == nullptr || dBodyGetJoint(body_, 0) == nullptr ||
        dBodyGetAutoDisableFlag(body_) == 0 || dBodyIsEnabled(body_) == 0 ||
        dBodyGetAutoDisableAverageSamplesCount(body_) == 0) {
        return;
    }
    const dReal* v = dBodyGetLinearVel(body_);
    bool idle = !(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > idleRule_.linearSquared);
    if (idle) {
        const dReal* w = dBodyGetAngularVel(body_);
        idle = !(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] > idleRule_.angularSquared);
    }
    if (idle) {
        --idleStepsLeft_;
        idleTimeLeft_ -= stepSize;
    } else {
        restartIdleCount();
    }
}

bool ODESolid::captureBody(ODEBodyRecord& out, std::vector<ODEState::Rotation>& rotations,
                           SimulatorState::SolidRecord& record) const {
    if (body_ == nullptr) {
        record.asleep = true;
        record.linearVelocity = Vec3();
        record.angularVelocity = Vec3();
        return false;
    }
    const dReal* p = dBodyGetPosition(body_);
    const dReal* q = dBodyGetQuaternion(body_);
    const dReal* r = dBodyGetRotation(body_);
    const dReal* v = dBodyGetLinearVel(body_);
    const dReal* w = dBodyGetAngularVel(body_);
    for (int i = 0; i < 3; ++i) {
        out.position[i] = p[i];
        out.linearVelocity[i] = v[i];
        out.angularVelocity[i] = w[i];
    }
    for (int i = 0; i < 4; ++i) {
        out.quaternion[i] = q[i];
    }
    // After a step the matrix is the one ODE makes from the quaternion;
    // only a rotation set since needs a look, and a copy if it differs.
    out.rotationIndex = -1;
    if (rotationSet_) {
        dMatrix3 fromQuaternion;
        dQtoR(q, fromQuaternion);
        if (std::equal(r, r + 12, fromQuaternion)) {
            rotationSet_ = false;
        } else {
            out.rotationIndex = static_cast<std::int32_t>(rotations.size());
            ODEState::Rotation rotation;
            std::copy(r, r + 12, rotation.begin());
            rotations.push_back(rotation);
        }
    }
    out.idleStepsLeft = idleStepsLeft_;
    out.idleTimeLeft = idleTimeLeft_;
    out.enabled = dBodyIsEnabled(body_) != 0;
    record.asleep = !out.enabled;
    record.linearVelocity = toVec3(v);
    record.angularVelocity = toVec3(w) * kRadToDeg;
    return true;
}

void ODESolid::restoreBody(const ODEBodyRecord* record,
                           const std::vector<ODEState::Rotation>& rotations) {
    if (body_ == nullptr || record == nullptr) {
        // Made static or dynamic since: the pose is all there is to go on.
        applyTransformToEngine();
        if (body_ != nullptr) {
            dBodySetLinearVel(body_, 0, 0, 0);
            dBodySetAngularVel(body_, 0, 0, 0);
            dBodyEnable(body_);
            restartIdleCount();
        }
        return;
    }
    const ODEBodyRecord& in = *record;
    dBodySetPosition(body_, in.position[0], in.position[1], in.position[2]);
    // ODE normalises a quaternion it is given, which may change its last
    // bit; the captured values go back through the pointers ODE hands out to
    // its own storage, and the matrix with them. (Setting it first still
    // tells the body's geoms that it moved.)
    dBodySetQuaternion(body_, in.quaternion);
    auto* q = const_cast<dReal*>(dBodyGetQuaternion(body_));
    auto* r = const_cast<dReal*>(dBodyGetRotation(body_));
    if (in.rotationIndex >= 0 && static_cast<size_t>(in.rotationIndex) < rotations.size()) {
        std::copy(in.quaternion, in.quaternion + 4, q);
        const ODEState::Rotation& rotation = rotations[static_cast<size_t>(in.rotationIndex)];
        std::copy(rotation.begin(), rotation.end(), r);
        rotationSet_ = true;
    } else if (!std::equal(in.quaternion, in.quaternion + 4, q)) {
        std::copy(in.quaternion, in.quaternion + 4, q);
        dQtoR(q, r);
    }
    dBodySetLinearVel(body_, in.linearVelocity[0], in.linearVelocity[1], in.linearVelocity[2]);
    dBodySetAngularVel(body_, in.angularVelocity[0], in.angularVelocity[1], in.angularVelocity[2]);
    dBodySetForce(body_, 0, 0, 0);
    dBodySetTorque(body_, 0, 0, 0);
    // Enabling a body copies its idle limits into its count: with the
    // captured count as limits for that moment, the count comes back.
    const int idleSteps = dBodyGetAutoDisableSteps(body_);
    const dReal idleTime = dBodyGetAutoDisableTime(body_);
    dBodySetAutoDisableSteps(body_, in.idleStepsLeft);
    dBodySetAutoDisableTime(body_, in.idleTimeLeft);
    dBodyEnable(body_);
    dBodySetAutoDisableSteps(body_, idleSteps);
    dBodySetAutoDisableTime(body_, idleTime);
    idleStepsLeft_ = in.idleStepsLeft;
    idleTimeLeft_ = in.idleTimeLeft;
    if (!in.enabled) {
        dBodyDisable(body_);
    }
    poseChanged();
}

bool ODESolid::isAsleep() const {
    return body_ == nullptr || dBodyIsEnabled(body_) == 0;
}

void ODESolid::addBox(const Vec3& dimensions, const Matrix44& offset, const Material& m) {
    const char* where = "pelk::ODESolid::addBox";
    if (!checkShapeSize(where, dimensions.x) || !checkShapeSize(where, dimensions.y) ||
        !checkShapeSize(where, dimensions.z) || !checkShapeInput(where, offset, m)) {
        return;
    }
    auto* shape = new ODEShapeData;
    shape->type = BOX_SHAPE;
    shape->dimensions = dimensions;
    addShape(shape, dCreateBox(nullptr, dimensions.x, dimensions.y, dimensions.z), offset, m);
}

void ODESolid::addSphere(float radius, const Matrix44& offset, const Material& m) {
    const char* where = "pelk::ODESolid::addSphere";
    if (!checkShapeSize(where, radius) || !checkShapeInput(where, offset, m)) {
        return;
    }
    auto* shape = new ODEShapeData;
    shape->type = SPHERE_SHAPE;
    shape->radius = radius;
    addShape(shape, dCreateSphere(nullptr, radius), offset, m);
}

void ODESolid::addCapsule(float radius, float length, const Matrix44& offset, const Material& m) {
    const char* where = "pelk::ODESolid::addCapsule";
    if (!checkShapeSize(where, radius) || !checkShapeSize(where, length) ||
        !checkShapeInput(where, offset, m)) {
        return;
    }
    auto* shape = new ODEShapeData;
    shape->type = CAPSULE_SHAPE;
    shape->radius = radius;
    shape->length = length;
    addShape(shape, dCreateCapsule(nullptr, radius, length), offset, m);
}

void ODESolid::addRay(const Point3& origin, const Vec3& direction, float length,
                      const Matrix44& offset, const Material& m) {
    const char* where = "pelk::ODESolid::addRay";
    if (!checkShapeSize(where, length) || !checkShapeInput(where, offset, m)) {
        return;
    }
    if (!checkRayShape(where, origin, direction)) {
        return;
    }
    auto* shape = new ODEShapeData;
    shape->type = RAY_SHAPE;
    shape->origin = origin;
    shape->direction = direction;
    shape->length = length;
    dGeomID geom = dCreateRay(nullptr, length);
    addShape(shape, geom, offset, m, offset * rayFrame(origin, direction));
}

void ODESolid::addPlane(float abcd[4], const Material& m) {
    const char* where = "pelk::ODESolid::addPlane";
    if (!checkPlane(where, isStatic(), abcd, m)) {
        return;
    }
    auto* shape = new ODEShapeData;
    shape->type = PLANE_SHAPE;
    shape->a = abcd[0];
    shape->b = abcd[1];
    shape->c = abcd[2];
    shape->d = abcd[3];
    shape->material = m;
    shape->solid = this;
    shape->space = space_;
    shape->geom = dCreatePlane(space_, abcd[0], abcd[1], abcd[2], abcd[3]);
    allShapesPlaceable_ = false;
    addShapeRecord(shape);
    if (index_ != nullptr) {
        index_->add(shape);
    }
}

void ODESolid::addShape(ODEShapeData* shape, dGeomID geom, const Matrix44& offset,
                        const Material& m) {
    addShape(shape, geom, offset, m, offset);
}

void ODESolid::addShape(ODEShapeData* shape, dGeomID geom, const Matrix44& offset,
                        const Material& m, const Matrix44& placement) {
    shape->solid = this;
    shape->geom = geom;
    shape->space = space_;
    shape->offset = offset;
    shape->placement = placement;
    shape->material = m;
    if (isIdentity(placement)) {
        dSpaceAdd(space_, geom);
    } else {
        shape->transformGeom = createTransformGeom(space_);
    }
    addShapeMass(*shape);
    addShapeRecord(shape);
    if (index_ != nullptr) {
        index_->add(shape);
    }
}

void ODESolid::addShapeRecord(ODEShapeData* shape) {
    countGeomChange();
    if (body_ != nullptr && shape->type != PLANE_SHAPE) {
        dGeomSetBody(shape->placedGeom(), body_);
    }
    if (shape->transformGeom != nullptr) {
        wrapGeom(shape->transformGeom, shape->geom);
        placeGeom(shape->geom, shape->placement);
    }
    dGeomSetData(shape->placedGeom(), shape);
    shapes_.push_back(shape);
    if (isStatic() && allShapesPlaceable_) {
        applyTransformToEngine();
    }
}

void ODESolid::addShapeMass(const ODEShapeData& shape) {
    if (body_ == nullptr || !hasMass(shape.type)) {
        return;
    }
    dMass mass;
    if (!shapeMass(shape, mass)) {
        warnShapeWithoutMass("pelk::ODESolid::addMass");
        return;
    }
    addMass(mass, shape.offset);
}

void ODESolid::addMass(const dMass& shapeMassRecord, const Matrix44& offset) {
    if (body_ == nullptr) {
        return;
    }
    if (!isUsableMass(shapeMassRecord)) {
        warnShapeWithoutMass("pelk::ODESolid::addMass");
        return;
    }
    dMass mass = shapeMassRecord;
    dMatrix3 r;
    toODERotation(offset, r);
    dMassRotate(&mass, r);
    dMassTranslate(&mass, offset[12], offset[13], offset[14]);
    dMass total;
    dMassSetZero(&total);
    dBodyGetMass(body_, &total);
    dMassAdd(&total, &mass);
    setBodyMass(total, "pelk::ODESolid::addMass");
}

void ODESolid::setBodyMass(dMass total, const char* where) {
    // ODE keeps a body's centre of mass at the body origin and stops the
    // program otherwise. The inertia stays the one about the body origin, so
    // an off-centre shape still makes the body harder to turn.
    total.c[0] = 0;
    total.c[1] = 0;
    total.c[2] = 0;
    if (!isUsableMass(total) || dMassCheck(&total) == 0) {
        warnInvalidMass(where);
        return;
    }
    dBodySetMass(body_, &total);
}

bool ODESolid::getWorldShape(std::size_t index, ShapeData& shape) const {
    if (index >= shapes_.size()) {
        return false;
    }
    const ODEShapeData& held = *shapes_[index];
    shape = held;
    if (held.type == PLANE_SHAPE) {
        return true;
    }
    // The geom's own pose, put into the world by the geom transform that
    // carries it at an offset.
    Matrix44 pose = geomPose(held.geom);
    if (held.transformGeom != nullptr) {
        pose = geomPose(held.transformGeom) * pose;
    }
    shape.offset = pose;
    if (held.type == RAY_SHAPE) {
        // ODE casts a ray from its geom's position along the geom's z axis.
        shape.origin = Point3(pose[12], pose[13], pose[14]);
        shape.direction = Vec3(pose[8], pose[9], pose[10]);
        shape.length = static_cast<float>(dGeomRayGetLength(held.geom));
    }
    return true;
}

bool ODESolid::getBounds(Point3& low, Point3& high) const {
    bool found = false;
    dReal bounds[6] = {0, 0, 0, 0, 0, 0};
    for (const ODEShapeData* shape : shapes_) {
        dReal box[6];
        dGeomGetAABB(shape->placedGeom(), box);
        bool finite = true;
        for (dReal v : box) {
            finite = finite && std::isfinite(v) && std::fabs(v) < dInfinity;
        }
        if (!finite) {
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            bounds[2 * axis] = found ? std::min(bounds[2 * axis], box[2 * axis]) : box[2 * axis];
            bounds[2 * axis + 1] =
                found ? std::max(bounds[2 * axis + 1], box[2 * axis + 1]) : box[2 * axis + 1];
        }
        found = true;
    }
    if (found) {
        low = Point3(static_cast<float>(bounds[0]), static_cast<float>(bounds[2]),
                     static_cast<float>(bounds[4]));
        high = Point3(static_cast<float>(bounds[1]), static_cast<float>(bounds[3]),
                      static_cast<float>(bounds[5]));
    }
    return found;
}

float ODESolid::getMass() const {
    if (body_ == nullptr) {
        return 0.0f;
    }
    dMass mass;
    dMassSetZero(&mass);
    dBodyGetMass(body_, &mass);
    return static_cast<float>(mass.mass);
}

bool ODESolid::hasMovingBody() const {
    return body_ != nullptr;
}

void ODESolid::writeVelocity(Velocity which, const Vec3& v) {
    const bool linear = which == Velocity::BODY_LINEAR || which == Velocity::WORLD_LINEAR;
    const auto set = linear ? dBodySetLinearVel : dBodySetAngularVel;
    if (which == Velocity::WORLD_LINEAR || which == Velocity::WORLD_ANGULAR) {
        const Vec3 u = linear ? v : v * kDegToRad;
        set(body_, u.x, u.y, u.z);
        return;
    }
    dVector3 w;
    dBodyVectorToWorld(body_, v.x, v.y, v.z, w);
    const dReal scale = linear ? 1.0f : kDegToRad;
    set(body_, w[0] * scale, w[1] * scale, w[2] * scale);
}

Vec3 ODESolid::readVelocity(Velocity which) const {
    const bool linear = which == Velocity::BODY_LINEAR || which == Velocity::WORLD_LINEAR;
    const dReal* v = linear ? dBodyGetLinearVel(body_) : dBodyGetAngularVel(body_);
    Vec3 result = toVec3(v);
    if (which == Velocity::BODY_LINEAR || which == Velocity::BODY_ANGULAR) {
        dVector3 b;
        dBodyVectorFromWorld(body_, v[0], v[1], v[2], b);
        result = toVec3(b);
    }
    return linear ? result : result * kRadToDeg;
}

void ODESolid::setPosition(float x, float y, float z) {
    if (!checkPosition("pelk::ODESolid::setPosition", x, y, z)) {
        return;
    }
    if (body_ != nullptr) {
        dBodySetPosition(body_, x, y, z);
    } else {
        for (ODEShapeData* shape : shapes_) {
            if (shape->type != PLANE_SHAPE) {
                dGeomSetPosition(shape->placedGeom(), x, y, z);
            }
        }
    }
    poseChanged();
    recordPosition(x, y, z);
}

void ODESolid::shiftMassCenter(const Vec3& d) {
    if (body_ == nullptr) {
        return;
    }
    if (!isFinite(d)) {
        warnNonFinite("pelk::ODESolid::shiftMassCenter", "shift");
        return;
    }
    dMass mass;
    dMassSetZero(&mass);
    dBodyGetMass(body_, &mass);
    dMassTranslate(&mass, d.x, d.y, d.z);
    setBodyMass(mass, "pelk::ODESolid::shiftMassCenter");
    noteStateChange();
}

void ODESolid::setFiniteRotation(bool on) {
    if (body_ != nullptr) {
        dBodySetFiniteRotationMode(body_, on ? 1 : 0);
    }
}

bool ODESolid::hasFiniteRotation() const {
    return body_ != nullptr && dBodyGetFiniteRotationMode(body_) == 1;
}

void ODESolid::setFiniteRotationAxis(float x, float y, float z) {
    if (body_ == nullptr) {
        return;
    }
    if (!isFinite(x) || !isFinite(y) || !isFinite(z)) {
        warnNonFinite("pelk::ODESolid::setFiniteRotationAxis", "axis");
        return;
    }
    dBodySetFiniteRotationAxis(body_, x, y, z);
}

void ODESolid::applyForceToEngine(const TimedForce& f) {
    if (body_ == nullptr) {
        return;
    }
    if (!isFinite(f.vector) || !isFinite(f.point)) {
        warnNonFinite("pelk::ODESolid::applyForceToEngine", "force");
        return;
    }
    const Vec3& v = f.vector;
    const Point3& p = f.point;
    const int kind = f.kind;
    if (kind >= BODY_FORCE && kind <= WORLD_TORQUE) {
        kPushes[kind](body_, v.x, v.y, v.z);
    } else if (kind >= BODY_FORCE_AT_BODY_POINT && kind <= WORLD_FORCE_AT_WORLD_POINT) {
        kPushesAt[kind - BODY_FORCE_AT_BODY_POINT](body_, v.x, v.y, v.z, p.x, p.y, p.z);
    }
}

}  // namespace pelk
