#include "pelk/bullet/BulletSimulator.h"

#include <algorithm>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletShape.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/BulletSpace.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/motors/JointServoMotor.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/SimulatorInput.h"
#include "pelk/rules/SolverIterations.h"
#include "pelk/world/ContactEvent.h"

namespace pelk {

namespace {

// Bullet tries a plane against turned copies of a shape until its manifold
// holds this many points: four, so that a box resting on a plane is held at
// its four corners as on ODE (Bullet's own default stops at three).
constexpr int kPlaneContactTries = 6;
constexpr int kPlaneContactPoints = 4;

bool isAwakeBody(const btCollisionObject* object) {
    return !object->isStaticOrKinematicObject() && object->isActive();
}

// ODE's contact surface layer: the depth two shapes may sink into each other
// before contacts push them apart, so resting contacts do not jitter.
constexpr float kSurfaceLayer = 0.001f;

}  // namespace

BulletSimulator::BulletSimulator(const Vec3& gravity, float stepSize) : EngineSimulator(stepSize) {
    btRigidBody::btRigidBodyConstructionInfo fixedInfo(0, nullptr, nullptr);
    fixedBody_ = std::make_unique<btRigidBody>(fixedInfo);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    // A shape that lands flat on a plane gets all its corners at once, as
    // ODE gives them, not one corner per step that tips it over.
    configuration_->setPlaneConvexMultipointIterations(kPlaneContactTries, kPlaneContactPoints);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    iterativeSolver_ =
        std::make_unique<BulletContactSolver<btSequentialImpulseConstraintSolver>>(*fixedBody_);
    dantzig_ = std::make_unique<btDantzigSolver>();
    exactSolver_ = std::make_unique<BulletContactSolver<btMLCPSolver>>(*fixedBody_, dantzig_.get());
    world_ = std::make_unique<BulletWorld>(dispatcher_.get(), broadphase_.get(),
                                           iterativeSolver_.get(), configuration_.get(), rays_,
                                           static_cast<BulletCollisionObserver&>(*this));
    // Static and sleeping bodies get their bounds refreshed when they move,
    // not in every step.
    world_->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world_->getSolverInfo();
    info.m_numIterations = iterations_;
    info.m_linearSlop = kSurfaceLayer;
    // Each contact point carries its own bounce and whether it bounces at all
    // (BulletContactRules).
    info.m_restitutionVelocityThreshold = 0.0f;
    BulletSimulator::setGravity(gravity);
    recordSolverQuality(QUALITY_MEDIUM);
    BulletSimulator::setSleepTendency(0.5f);
}

BulletSimulator::~BulletSimulator() {
    BulletSimulator::releaseResources();
}

void BulletSimulator::releaseResources() {
    if (!world_) {
        return;
    }
    // The layer's objects hold bodies, shapes and constraints of this world:
    // they go first.
    destroyAllObjects();
    world_.reset();
    exactSolver_.reset();
    dantzig_.reset();
    iterativeSolver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    configuration_.reset();
    queryResults_.clear();
    queryResults_.shrink_to_fit();
}

bool BulletSimulator::isReleased(const char* where) const {
    if (world_) {
        return false;
    }
    reportReleased(where);
    return true;
}

btDiscreteDynamicsWorld* BulletSimulator::getDynamicsWorld() const {
    return world_.get();
}

BulletSleepRule BulletSimulator::getSleepRule() const {
    BulletSleepRule rule = sleepRule_;
    rule.restTime = std::max(static_cast<float>(restSteps_) * getStepSize(), restSeconds_);
    return rule;
}

void BulletSimulator::stepEngine() {
    if (isReleased("pelk::BulletSimulator::stepEngine")) {
        return;
    }
    world_->setSleepRule(getSleepRule());
    const bool timing = timingStep();
    world_->setTiming(timing);
    // The collision pass skips pairs in which no body is awake.
    keepRestingContacts();
    const StepClock::time_point start = timing ? StepClock::now() : StepClock::time_point();
    if (world_->stepOnce(getStepSize())) {
        noteStateChange();
    }
    if (timing) {
        const StepClock::duration collision = world_->getCollisionTime();
        reportEngineTimes(collision, StepClock::now() - start - collision);
    }
}

void BulletSimulator::afterCollision(btDispatcher& dispatcher) {
    const bool recording = isContactRecording();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() == 0) {
            continue;
        }
        const bool resting = !isAwakeBody(manifold.getBody0()) && !isAwakeBody(manifold.getBody1());
        if (resting) {
            // Bullet keeps a resting pair's manifold as it was when the pair
            // last acted: those are its contacts, read once when asked for.
            if (recording && needsRestingContacts()) {
                recordManifold(manifold, true);
            }
            continue;
        }
        if (BulletContactRules::pushOf(manifold) == ContactPush::NONE) {
            continue;
        }
        // The solver takes only the points where the shapes touch.
        std::size_t acting = 0;
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            acting += manifold.getContactPoint(p).getDistance() <= 0.0f ? 1 : 0;
        }
        countContacts(acting);
        if (recording) {
            recordManifold(manifold, false);
        }
    }
}

void BulletSimulator::recordManifold(const btPersistentManifold& manifold, bool resting) {
    const btManifoldPoint& first = manifold.getContactPoint(0);
    const BulletShape* shape0 = BulletContactRules::shapeOf(manifold.getBody0(), first.m_index0);
    const BulletShape* shape1 = BulletContactRules::shapeOf(manifold.getBody1(), first.m_index1);
    if (shape0 == nullptr || shape1 == nullptr) {
        return;
    }
    // A listener would have had its say on a resting pair's contacts: without
    // asking it (it must not hear of contacts that do not act), they are
    // left out.
    if (resting && (shape0->solid->hasListener() || shape1->solid->hasListener())) {
        return;
    }
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (point.getDistance() > 0.0f) {
            continue;
        }
        // Bullet's normal points from the second body towards the first: it
        // pushes the first away.
        ContactEvent contact;
        contact.solid = shape0->solid;
        contact.otherSolid = shape1->solid;
        contact.point = toPoint3(point.getPositionWorldOnB());
        contact.normal = toVec3(point.m_normalWorldOnB);
        contact.depth = -point.getDistance();
        if (resting) {
            recordRestingContact(contact);
        } else {
            recordContact(contact);
        }
    }
}

void BulletSimulator::setGravity(const Vec3& g) {
    if (isReleased("pelk::BulletSimulator::setGravity")) {
        return;
    }
    if (!checkGravity("pelk::BulletSimulator::setGravity", g)) {
        return;
    }
    gravity_ = g;
    world_->setGravity(toBullet(g));
    for (Solid* s : getSolids()) {
        static_cast<BulletSolid*>(s)->applyGravity(g);
    }
}

Vec3 BulletSimulator::getGravity() const {
    return world_ ? gravity_ : Vec3();
}

void BulletSimulator::setSleepTendency(float s) {
    if (isReleased("pelk::BulletSimulator::setSleepTendency")) {
        return;
    }
    if (!checkSleepTendency("pelk::BulletSimulator::setSleepTendency", s)) {
        return;
    }
    // The same rule as on ODE: s = 0 never sleeps; a solid slower than
    // 0.2 * s that rested 60 - 59 * s steps and 0.4 - 0.4 * s seconds falls
    // asleep.
    sleepRule_.enabled = s != 0.0f;
    sleepRule_.threshold = s * 0.2f;
    restSteps_ = static_cast<int>(60.0f - s * 59.0f);
    restSeconds_ = 0.4f - s * 0.4f;
    for (Solid* solid : getSolids()) {
        static_cast<BulletSolid*>(solid)->setSleepThreshold(sleepRule_.threshold);
    }
    EngineSimulator::setSleepTendency(s);
}

void BulletSimulator::setSolverQuality(SolverQuality q) {
    if (isReleased("pelk::BulletSimulator::setSolverQuality")) {
        return;
    }
    const int iterations = solverIterationsOf(q);
    if (q == QUALITY_EXACT) {
        exactSolverInUse_ = true;
        world_->setConstraintSolver(exactSolver_.get());
    } else if (iterations > 0) {
        exactSolverInUse_ = false;
        iterations_ = iterations;
        world_->getSolverInfo().m_numIterations = iterations;
        world_->setConstraintSolver(iterativeSolver_.get());
    }
    EngineSimulator::setSolverQuality(q);
}

bool BulletSimulator::ownsSpace(const Space* space) const {
    const std::vector<Space*>& spaces = getSpaces();
    return std::find(spaces.begin(), spaces.end(), space) != spaces.end();
}

const BulletSpace* BulletSimulator::engineSpace(Space* space, const char* where) const {
    if (space == nullptr) {
        return nullptr;
    }
    if (!ownsSpace(space)) {
        warnSpaceNotOwned(where);
        return nullptr;
    }
    return static_cast<const BulletSpace*>(space);
}

Solid* BulletSimulator::createSolid(bool isStatic, const Matrix44& transform, Space* space) {
    const char* where = "pelk::BulletSimulator::createSolid";
    if (isReleased(where)) {
        return nullptr;
    }
    auto* solid = new BulletSolid(*this, engineSpace(space, where), isStatic,
                                  getDefaultLinearDamping(), getDefaultAngularDamping(), transform);
    registerSolid(solid);
    return solid;
}

Space* BulletSimulator::createSpace(Space* parent) {
    const char* where = "pelk::BulletSimulator::createSpace";
    if (isReleased(where)) {
        return nullptr;
    }
    auto* space = new BulletSpace(this, engineSpace(parent, where));
    registerSpace(space);
    return space;
}

ServoMotor* BulletSimulator::createServoMotor(Joint* joint, int axis, ServoMode mode, float gain) {
    const std::vector<Joint*>& joints = getJoints();
    if (joint == nullptr || std::find(joints.begin(), joints.end(), joint) == joints.end()) {
        reportJointNotOwned("pelk::BulletSimulator::createServoMotor");
        return nullptr;
    }
    auto* motor = new JointServoMotor(joint, axis, mode, gain);
    registerMotor(motor);
    return motor;
}

}  // namespace pelk
