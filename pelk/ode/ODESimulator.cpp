#include "pelk/ode/ODESimulator.h"

#include <algorithm>

#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/ode/ODEServoMotor.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpace.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/SolverIterations.h"
#include "pelk/world/ContactEvent.h"

namespace pelk {

namespace {

constexpr int kMaxContacts = 32;

// A body more than this many times heavier than the other treats the contact
// as if the other were not there.
constexpr dReal kMassRatioLimit = 1000;

ODEShapeData* shapeOf(dGeomID geom) {
    return static_cast<ODEShapeData*>(dGeomGetData(geom));
}

dReal massOf(dBodyID body) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(body, &m);
    return m.mass;
}

// Which of the two bodies a contact pushes.
struct Attachment {
    dBodyID first = nullptr;
    dBodyID second = nullptr;
    bool attached = true;
};

// The contact acts on both, on one of them as if the other were immovable,
// or on none. Between two bodies, a solid more than a thousand times heavier
// and a solid whose listener rejected the contact are not pushed, and a
// rejecting solid that is far lighter does not stop the other either. A
// static solid is never pushed, and its dynamic partner always is.
Attachment chooseAttachment(dBodyID b1, dBodyID b2, bool accept1, bool accept2) {
    Attachment a;
    if (b1 != nullptr && b2 != nullptr) {
        const dReal ratio = massOf(b1) / massOf(b2);
        const bool firstHeavy = ratio > kMassRatioLimit;
        const bool secondHeavy = ratio < 1 / kMassRatioLimit;
        const bool pushFirst = accept1 && !firstHeavy;
        const bool pushSecond = accept2 && !secondHeavy;
        const bool bothRegular = accept1 && accept2 && !firstHeavy && !secondHeavy;
        if (bothRegular) {
            a.first = b1;
            a.second = b2;
        } else if (pushSecond && (firstHeavy || !accept1)) {
            a.second = b2;
        } else if (pushFirst && (secondHeavy || !accept2)) {
            a.first = b1;
        } else {
            a.attached = false;
        }
        return a;
    }
    // One side is static: it never moves, and the contact acts on the other
    // unless both listeners rejected it (that pair ended before this). A
    // dynamic solid passes through a static one only when both agree.
    if (b1 != nullptr) {
        a.first = b1;
    } else {
        a.second = b2;
    }
    return a;
}

// Wakes a sleeping body. An awake body is left alone: enabling it again
// would restart its count of idle steps, so a body resting on the ground
// would never fall asleep.
void wake(dBodyID body) {
    static_cast<ODESolid*>(dBodyGetData(body))->wake();
}

void attachContact(dJointID contact, const Attachment& a) {
    // A body that was asleep is pushed alone here, so nothing else would
    // wake it.
    if (a.first != nullptr && a.second == nullptr) {
        wake(a.first);
    } else if (a.first == nullptr && a.second != nullptr) {
        wake(a.second);
    }
    dJointAttach(contact, a.first, a.second);
}

}  // namespace

ODESimulator::ODESimulator(const Vec3& gravity, float stepSize, ODESpaceKind rootSpaceKind,
                           int threads)
    : EngineSimulator(stepSize) {
    // Balanced by dCloseODE in releaseResources; ODE counts both.
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    world_ = dWorldCreate();
    threadPool_ = std::make_unique<ODEThreadPool>(threads);
    threadPool_->serve(world_);
    ODESimulator::setGravity(gravity);
    rootSpace_ = createRootSpace(rootSpaceKind);
    contactGroup_ = dJointGroupCreate(0);
    dWorldSetContactMaxCorrectingVel(world_, 40.0f);
    dWorldSetContactSurfaceLayer(world_, 0.001f);
    useQuickStep_ = 1;
    dWorldSetQuickStepNumIterations(world_, 20);
    recordSolverQuality(QUALITY_MEDIUM);
    ODESimulator::setSleepTendency(0.5f);
    queryStamp_ = 0;
}

ODESimulator::~ODESimulator() {
    ODESimulator::releaseResources();
}

void ODESimulator::releaseResources() {
    if (world_ == nullptr) {
        return;
    }
    // The layer's objects hold bodies, geoms and joints of this world: they
    // go first.
    destroyAllObjects();
    dSpaceDestroy(rootSpace_);
    threadPool_->release(world_);
    threadPool_.reset();
    dWorldDestroy(world_);
    dJointGroupDestroy(contactGroup_);
    dCloseODE();
    rootSpace_ = nullptr;
    world_ = nullptr;
    contactGroup_ = nullptr;
    queryResults_.clear();
    queryResults_.shrink_to_fit();
}

bool ODESimulator::isReleased(const char* where) const {
    if (world_ != nullptr) {
        return false;
    }
    logError(where, "Simulator resources were released; nothing done");
    return true;
}

dSurfaceParameters ODESimulator::contactSurface(const Material& m1, const Material& m2) {
    dSurfaceParameters surface{};
    surface.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
    surface.soft_erp = ((m1.solidness + m2.solidness) * 0.5f) * 0.7f + 0.2f;
    surface.soft_cfm = 1e-8f;
    if (m1.friction == 1.0f && m2.friction == 1.0f) {
        surface.mu = dInfinity;
    } else {
        surface.mu = m1.friction * m2.friction * 1000.0f;
    }
    const float bounce = (m1.bounciness + m2.bounciness) * 0.5f;
    surface.bounce = bounce;
    surface.bounce_vel = 10.0f - 10.0f * bounce;
    return surface;
}

void ODESimulator::stepEngine() {
    if (isReleased("pelk::ODESimulator::stepEngine")) {
        return;
    }
    // A step in which every body sleeps and stays still changes nothing a
    // captured state holds but the clock: the state version stays.
    bool changing = false;
    for (Solid* s : getSolids()) {
        changing = dampSolid(s) || changing;
    }
    const bool timing = timingStep();
    // The collision below skips pairs that all sleep or are static.
    keepRestingContacts();
    const StepClock::time_point collisionStart =
        timing ? StepClock::now() : StepClock::time_point();
    // Every pair is tested once: the root space and each nested space test
    // their own members against each other; a member that is a space is
    // tested against the other party by descending into it.
    dSpaceCollide(rootSpace_, this, &ODESimulator::nearCallback);
    for (Space* space : getSpaces()) {
        dSpaceCollide(static_cast<ODESpace*>(space)->getSpaceID(), this,
                      &ODESimulator::nearCallback);
    }
    // The world step begins with ODE's idle count; the solids count along.
    const dReal stepSize = getStepSize();
    for (Solid* s : getSolids()) {
        static_cast<ODESolid*>(s)->countIdleStep(stepSize);
    }
    const StepClock::time_point solverStart = timing ? StepClock::now() : StepClock::time_point();
    // ODE's quick step reorders constraints with one random generator shared
    // by the whole process: each simulator keeps a seed of its own, so that
    // its steps do not depend on what other simulators stepped before.
    dRandSetSeed(randomSeed_);
    if (useQuickStep_ != 0) {
        dWorldQuickStep(world_, getStepSize());
    } else {
        dWorldStep(world_, getStepSize());
    }
    if (timing) {
        reportEngineTimes(solverStart - collisionStart, StepClock::now() - solverStart);
    }
    if (changing || randomSeed_ != dRandGetSeed()) {
        noteStateChange();
    }
    randomSeed_ = dRandGetSeed();
    dJointGroupEmpty(contactGroup_);
    // Bounds of what the step moved are brought up to date now rather than
    // at the next collision pass: between steps the spaces' lists stand
    // settled, which is how a captured state keeps them and puts them back.
    dSpaceClean(rootSpace_);
}

bool ODESimulator::dampSolid(Solid* s) {
    dBodyID body = static_cast<ODESolid*>(s)->getBodyID();
    if (body == nullptr) {
        return false;
    }
    if (dBodyIsEnabled(body) == 0) {
        const dReal* v = dBodyGetLinearVel(body);
        const dReal* w = dBodyGetAngularVel(body);
        const bool stopping =
            v[0] != 0 || v[1] != 0 || v[2] != 0 || w[0] != 0 || w[1] != 0 || w[2] != 0;
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
        return stopping;
    }
    dMass mass;
    dMassSetZero(&mass);
    dBodyGetMass(body, &mass);
    // The damping force is applied for a whole step: a coefficient above one
    // per step would reverse the velocity and amplify it step after step, and
    // a negative one would feed energy in, until ODE meets a body far outside
    // any space and stops the program. Within [0, 1/step] damping can at most
    // bring a solid to rest.
    const dReal maxDamping = 1.0 / getStepSize();
    const dReal linear =
        std::min(std::max<dReal>(s->getLinearDamping(), 0), maxDamping) * mass.mass;
    const dReal* v = dBodyGetLinearVel(body);
    dBodyAddForce(body, -linear * v[0], -linear * v[1], -linear * v[2]);

    const dReal angular = std::min(std::max<dReal>(s->getAngularDamping(), 0), maxDamping);
    const dReal* w = dBodyGetAngularVel(body);
    dVector3 wb;
    dBodyVectorFromWorld(body, w[0], w[1], w[2], wb);
    dReal torque[3];
    for (int r = 0; r < 3; ++r) {
        torque[r] = -angular * (mass.I[4 * r + 0] * wb[0] + mass.I[4 * r + 1] * wb[1] +
                                mass.I[4 * r + 2] * wb[2]);
    }
    dBodyAddRelTorque(body, torque[0], torque[1], torque[2]);
    return true;
}

void ODESimulator::nearCallback(void* data, dGeomID o1, dGeomID o2) {
    static_cast<ODESimulator*>(data)->collidePair(o1, o2);
}

void ODESimulator::collidePair(dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) != 0 || dGeomIsSpace(o2) != 0) {
        dSpaceCollide2(o1, o2, this, &ODESimulator::nearCallback);
        return;
    }
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    if (b1 == nullptr && b2 == nullptr) {
        return;
    }
    if (b1 == b2) {
        return;
    }
    // Resting pairs (every body asleep) are not tested, except once to find
    // their contacts for the record (findRestingContacts).
    const bool bothBodies = b1 != nullptr && b2 != nullptr;
    const bool resting = bothBodies ? dBodyIsEnabled(b1) == 0 && dBodyIsEnabled(b2) == 0
                                    : dBodyIsEnabled(b1 != nullptr ? b1 : b2) == 0;
    if (resting && !needsRestingContacts()) {
        return;
    }
    if (bothBodies && dAreConnectedExcluding(b1, b2, dJointTypeContact) != 0) {
        return;
    }
    if (resting) {
        findRestingContacts(o1, o2);
        return;
    }
    ODEShapeData* d1 = shapeOf(o1);
    ODEShapeData* d2 = shapeOf(o2);
    if (d1 == nullptr || d2 == nullptr) {
        return;
    }
    ODESolid* s1 = d1->solid;
    ODESolid* s2 = d2->solid;
    // The solids are asked for their listeners once the pair touches; their
    // memory is fetched while the narrow phase runs instead of after it.
    __builtin_prefetch(s1);
    __builtin_prefetch(s2);
    dContactGeom contacts[kMaxContacts];
    const int n = dCollide(o1, o2, kMaxContacts, contacts, sizeof(dContactGeom));
    if (n <= 0) {
        return;
    }
    bool accept1 = true;
    bool accept2 = true;
    if (s1->hasListener() || s2->hasListener()) {
        ContactEvent event;
        event.solid = s1;
        event.otherSolid = s2;
        event.point = Point3(contacts[0].pos[0], contacts[0].pos[1], contacts[0].pos[2]);
        event.normal = Vec3(contacts[0].normal[0], contacts[0].normal[1], contacts[0].normal[2]);
        event.depth = static_cast<float>(contacts[0].depth);
        accept1 = s1->notifyContact(event);
        event.solid = s2;
        event.otherSolid = s1;
        event.normal = Vec3(-event.normal.x, -event.normal.y, -event.normal.z);
        accept2 = s2->notifyContact(event);
        if (!accept1 && !accept2) {
            return;
        }
    }
    // A ray shape is a sensor: its listener hears what it crosses and how far
    // along (ODE's depth of a ray contact is the distance from the ray's
    // start), but it pushes nothing. As a contact it would push the harder
    // the farther the surface is, without end: a feeler pointing at the
    // ground launched its solid into the sky.
    if (d1->type == RAY_SHAPE || d2->type == RAY_SHAPE) {
        return;
    }
    const Attachment attachment = chooseAttachment(b1, b2, accept1, accept2);
    if (!attachment.attached) {
        return;
    }
    dContact contact{};
    contact.surface = contactSurface(d1->material, d2->material);
    const bool recording = isContactRecording();
    countContacts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        contact.geom = contacts[i];
        dJointID joint = dJointCreateContact(world_, contactGroup_, &contact);
        attachContact(joint, attachment);
        if (recording) {
            // ODE's normal points into the first geom: it pushes s1 away.
            ContactEvent made;
            made.solid = s1;
            made.otherSolid = s2;
            made.point = Point3(contacts[i].pos[0], contacts[i].pos[1], contacts[i].pos[2]);
            made.normal = Vec3(contacts[i].normal[0], contacts[i].normal[1], contacts[i].normal[2]);
            made.depth = static_cast<float>(contacts[i].depth);
            recordContact(made);
        }
    }
}

void ODESimulator::findRestingContacts(dGeomID o1, dGeomID o2) {
    ODEShapeData* d1 = shapeOf(o1);
    ODEShapeData* d2 = shapeOf(o2);
    // A listener would have had its say on these contacts: without asking it
    // (it must not hear of contacts that do not act), they are left out.
    if (d1 == nullptr || d2 == nullptr || d1->solid->hasListener() || d2->solid->hasListener()) {
        return;
    }
    // A ray is a sensor: it makes no contacts that act.
    if (d1->type == RAY_SHAPE || d2->type == RAY_SHAPE) {
        return;
    }
    dContactGeom contacts[kMaxContacts];
    const int n = dCollide(o1, o2, kMaxContacts, contacts, sizeof(dContactGeom));
    for (int i = 0; i < n; ++i) {
        ContactEvent found;
        found.solid = d1->solid;
        found.otherSolid = d2->solid;
        found.point = Point3(contacts[i].pos[0], contacts[i].pos[1], contacts[i].pos[2]);
        found.normal = Vec3(contacts[i].normal[0], contacts[i].normal[1], contacts[i].normal[2]);
        found.depth = static_cast<float>(contacts[i].depth);
        recordRestingContact(found);
    }
}

void ODESimulator::setGravity(const Vec3& g) {
    if (isReleased("pelk::ODESimulator::setGravity")) {
        return;
    }
    if (!isFinite(g)) {
        logWarning("pelk::ODESimulator::setGravity", "Non-finite gravity ignored");
        return;
    }
    dWorldSetGravity(world_, g.x, g.y, g.z);
}

Vec3 ODESimulator::getGravity() const {
    if (world_ == nullptr) {
        return Vec3();
    }
    dVector3 g;
    dWorldGetGravity(world_, g);
    return Vec3(static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2]));
}

void ODESimulator::setSleepTendency(float s) {
    if (isReleased("pelk::ODESimulator::setSleepTendency")) {
        return;
    }
    if (!isFinite(s)) {
        logWarning("pelk::ODESimulator::setSleepTendency", "Non-finite sleep tendency ignored");
        return;
    }
    dWorldSetAutoDisableFlag(world_, s != 0.0f ? 1 : 0);
    const float threshold = s * 0.2f;
    dWorldSetAutoDisableLinearThreshold(world_, threshold);
    dWorldSetAutoDisableAngularThreshold(world_, threshold);
    share_.idleRule = ODEIdleRule::fromThresholds(threshold, threshold);
    dWorldSetAutoDisableSteps(world_, static_cast<int>(60.0f - s * 59.0f));
    dWorldSetAutoDisableTime(world_, 0.4f - s * 0.4f);
    EngineSimulator::setSleepTendency(s);
}

void ODESimulator::setSolverQuality(SolverQuality q) {
    if (isReleased("pelk::ODESimulator::setSolverQuality")) {
        return;
    }
    const int iterations = solverIterationsOf(q);
    if (q == QUALITY_EXACT) {
        useQuickStep_ = 0;
    } else if (iterations > 0) {
        useQuickStep_ = 1;
        dWorldSetQuickStepNumIterations(world_, iterations);
    }
    EngineSimulator::setSolverQuality(q);
}

bool ODESimulator::ownsSpace(Space* space) const {
    const std::vector<Space*>& spaces = getSpaces();
    return std::find(spaces.begin(), spaces.end(), space) != spaces.end();
}

dSpaceID ODESimulator::engineSpace(Space* space, const char* where) const {
    if (space == nullptr) {
        return rootSpace_;
    }
    if (!ownsSpace(space)) {
        logWarning(where, "Space does not belong to this Simulator; using the root space");
        return rootSpace_;
    }
    return static_cast<ODESpace*>(space)->getSpaceID();
}

Solid* ODESimulator::createSolid(bool isStatic, const Matrix44& transform, Space* space) {
    const char* where = "pelk::ODESimulator::createSolid";
    if (isReleased(where)) {
        return nullptr;
    }
    auto* solid =
        new ODESolid(world_, engineSpace(space, where), isStatic, getDefaultLinearDamping(),
                     getDefaultAngularDamping(), transform, &index_, &share_);
    index_.addSolid(solid);
    registerSolid(solid);
    return solid;
}

Space* ODESimulator::createSpace(Space* parent) {
    const char* where = "pelk::ODESimulator::createSpace";
    if (isReleased(where)) {
        return nullptr;
    }
    auto* space = new ODESpace(engineSpace(parent, where));
    ++share_.geomChanges;
    registerSpace(space);
    return space;
}

ServoMotor* ODESimulator::createServoMotor(Joint* joint, int axis, ServoMode mode, float gain) {
    const std::vector<Joint*>& joints = getJoints();
    if (joint == nullptr || std::find(joints.begin(), joints.end(), joint) == joints.end()) {
        logError("pelk::ODESimulator::createServoMotor",
                 "Joint does not belong to this Simulator; no motor created");
        return nullptr;
    }
    auto* motor = new ODEServoMotor(joint, axis, mode, gain);
    registerMotor(motor);
    return motor;
}

void ODESimulator::findTouchingSolids(Solid* probe, std::vector<Solid*>& out) {
    if (probe == nullptr || isReleased("pelk::ODESimulator::findTouchingSolids")) {
        return;
    }
    if (!index_.holdsSolid(probe)) {
        logError("pelk::ODESimulator::findTouchingSolids",
                 "Solid does not belong to this Simulator; nothing found");
        return;
    }
    ++queryStamp_;
    queryResults_.clear();
    // Each shape is tested where it really is: through its placed geom, which
    // carries a shape at an offset to its place in the world.
    for (ODEShapeData* shape : static_cast<ODESolid*>(probe)->getShapes()) {
        if (ODEShapeIndex::hasNoSize(*shape)) {
            continue;
        }
        dGeomID geom = shape->placedGeom();
        dBodyID body = dGeomGetBody(geom);
        nearShapes_.clear();
        index_.findOverlapping(geom, nearShapes_);
        for (ODEShapeData* other : nearShapes_) {
            // The probe's own shapes never count; nor do shapes on its body.
            if (other->solid == probe ||
                (body != nullptr && dGeomGetBody(other->placedGeom()) == body)) {
                continue;
            }
            // The probe first, as dSpaceCollide2 handed the pairs over: the
            // narrow phase may answer differently the other way round.
            dContactGeom contact;
            if (dCollide(geom, other->placedGeom(), 1, &contact, sizeof(dContactGeom)) != 0) {
                recordTouching(other->solid);
            }
        }
    }
    out.insert(out.end(), queryResults_.begin(), queryResults_.end());
}

void ODESimulator::recordTouching(ODESolid* solid) {
    if (solid->recordInQuery(queryStamp_)) {
        queryResults_.push_back(solid);
    }
}

void ODESimulator::castRay(const Point3& origin, const Vec3& direction, float length, RayHit& hit) {
    hit = RayHit();
    const char* where = "pelk::ODESimulator::castRay";
    if (isReleased(where)) {
        return;
    }
    if (!isFinite(origin) || !isFinite(direction) || !isFinite(length) || length < 0.0f ||
        (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)) {
        logWarning(where,
                   "Ray needs a finite origin, a finite non-zero direction and a finite, "
                   "non-negative length; nothing hit");
        return;
    }
    rayResult_ = RayHit();
    // The ray stays out of every space, so the spaces are not changed by a
    // query and the ray never meets itself.
    activeRay_ = dCreateRay(nullptr, length);
    dGeomRaySet(activeRay_, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    nearShapes_.clear();
    index_.findOverlapping(activeRay_, nearShapes_);
    for (ODEShapeData* shape : nearShapes_) {
        offerRayHit(shape);
    }
    dGeomDestroy(activeRay_);
    activeRay_ = nullptr;
    hit = rayResult_;
}

// The nearest hit wins; of hits at the same distance, the shape made first,
// so the answer does not depend on the order in which shapes are visited.
void ODESimulator::offerRayHit(ODEShapeData* shape) {
    // The shape first: the normal then points from the hit point into the
    // shape, and the depth is the distance from the ray's origin.
    dContactGeom contact;
    if (dCollide(shape->placedGeom(), activeRay_, 1, &contact, sizeof(dContactGeom)) == 0) {
        return;
    }
    RayHit& best = rayResult_;
    const auto depth = static_cast<float>(contact.depth);
    if (best.solid == nullptr || depth < best.distance ||
        (depth == best.distance && shape->serial < rayResultSerial_)) {
        best.solid = shape->solid;
        best.point = Point3(contact.pos[0], contact.pos[1], contact.pos[2]);
        best.normal = Vec3(contact.normal[0], contact.normal[1], contact.normal[2]);
        best.distance = depth;
        rayResultSerial_ = shape->serial;
    }
}

}  // namespace pelk
