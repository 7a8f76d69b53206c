#include "pelk/ode/ODESimulator.h"

#include <algorithm>

#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/ode/ODEServoMotor.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpace.h"
#include "pelk/rules/ContactRule.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/SimulatorInput.h"
#include "pelk/rules/SolverIterations.h"
#include "pelk/world/ContactEvent.h"

namespace pelk {

namespace {

constexpr int kMaxContacts = 32;

ODEShapeData* shapeOf(dGeomID geom) {
    return static_cast<ODEShapeData*>(dGeomGetData(geom));
}

dReal massOf(dBodyID body) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(body, &m);
    return m.mass;
}

// Wakes a sleeping body. An awake body is left alone: enabling it again
// would restart its count of idle steps, so a body resting on the ground
// would never fall asleep.
void wake(dBodyID body) {
    static_cast<ODESolid*>(dBodyGetData(body))->wake();
}

ContactEvent eventOf(ODESolid* s1, ODESolid* s2, const dContactGeom& contact) {
    ContactEvent event;
    event.solid = s1;
    event.otherSolid = s2;
    event.point = Point3(contact.pos[0], contact.pos[1], contact.pos[2]);
    event.normal = Vec3(contact.normal[0], contact.normal[1], contact.normal[2]);
    event.depth = static_cast<float>(contact.depth);
    return event;
}

// A static side has no body, and a side the contact does not push is
// attached as if it were static.
void attachContact(dJointID contact, dBodyID b1, dBodyID b2, ContactPush push) {
    dBodyID first = push == ContactPush::BOTH || push == ContactPush::FIRST_ONLY ? b1 : nullptr;
    dBodyID second = push == ContactPush::BOTH || push == ContactPush::SECOND_ONLY ? b2 : nullptr;
    // A body that was asleep is pushed alone here, so nothing else would
    // wake it.
    if (first != nullptr && second == nullptr) {
        wake(first);
    } else if (first == nullptr && second != nullptr) {
        wake(second);
    }
    dJointAttach(contact, first, second);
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
    share_.movesMarkedLater = threadPool_->getThreads() > 1;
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
    reportReleased(where);
    return true;
}

dSurfaceParameters ODESimulator::contactSurface(const ContactSurface& rule) {
    dSurfaceParameters surface{};
    surface.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
    surface.soft_erp = rule.erp;
    surface.soft_cfm = rule.cfm;
    // ODE's mu limits each contact's friction force.
    surface.mu = rule.unlimitedFriction ? dInfinity : rule.frictionProduct * kFrictionPerUnit;
    surface.bounce = rule.bounce;
    surface.bounce_vel = rule.bounceSpeed;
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
    if (share_.movesMarkedLater) {
        for (Solid* s : getSolids()) {
            static_cast<ODESolid*>(s)->passOnMove();
        }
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
    ContactSide first{s1, &d1->material, b1 != nullptr, 0.0};
    ContactSide second{s2, &d2->material, b2 != nullptr, 0.0};
    bool accept1 = true;
    bool accept2 = true;
    if (!ContactRule::askListeners(
            first, second, Point3(contacts[0].pos[0], contacts[0].pos[1], contacts[0].pos[2]),
            Vec3(contacts[0].normal[0], contacts[0].normal[1], contacts[0].normal[2]),
            static_cast<float>(contacts[0].depth), accept1, accept2)) {
        return;
    }
    // A ray shape is a sensor: its listener hears what it crosses and how far
    // along (ODE's depth of a ray contact is the distance from the ray's
    // start), but it pushes nothing. As a contact it would push the harder
    // the farther the surface is, without end: a feeler pointing at the
    // ground launched its solid into the sky.
    if (d1->type == RAY_SHAPE || d2->type == RAY_SHAPE) {
        return;
    }
    if (bothBodies) {
        first.mass = massOf(b1);
        second.mass = massOf(b2);
    }
    const ContactPush push = ContactRule::push(first, second, accept1, accept2);
    if (push == ContactPush::NONE) {
        return;
    }
    makeContacts(*d1, *d2, b1, b2, push, contacts, n);
}

void ODESimulator::makeContacts(const ODEShapeData& d1, const ODEShapeData& d2, dBodyID b1,
                                dBodyID b2, ContactPush push, const dContactGeom* contacts, int n) {
    dContact contact{};
    contact.surface = contactSurface(ContactRule::surface(d1.material, d2.material));
    const bool recording = isContactRecording();
    countContacts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        contact.geom = contacts[i];
        dJointID joint = dJointCreateContact(world_, contactGroup_, &contact);
        attachContact(joint, b1, b2, push);
        if (recording) {
            // ODE's normal points into the first geom: it pushes s1 away.
            recordContact(eventOf(d1.solid, d2.solid, contacts[i]));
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
        recordRestingContact(eventOf(d1->solid, d2->solid, contacts[i]));
    }
}

void ODESimulator::setGravity(const Vec3& g) {
    if (isReleased("pelk::ODESimulator::setGravity")) {
        return;
    }
    if (!checkGravity("pelk::ODESimulator::setGravity", g)) {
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
    if (!checkSleepTendency("pelk::ODESimulator::setSleepTendency", s)) {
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
        warnSpaceNotOwned(where);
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
        reportJointNotOwned("pelk::ODESimulator::createServoMotor");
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
        reportSolidNotOwned("pelk::ODESimulator::findTouchingSolids");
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
    if (!checkRayCast(where, origin, direction, length)) {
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
