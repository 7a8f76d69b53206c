#include "pelk/bullet/BulletSimulator.h"

#include <algorithm>

#include "pelk/Finite.h"
#include "pelk/Joint.h"
#include "pelk/Log.h"
#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletServoMotor.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/BulletSpace.h"

namespace pelk {

namespace {

// ODE's contact surface layer: the depth two shapes may sink into each other
// before contacts push them apart, so resting contacts do not jitter.
constexpr float kSurfaceLayer = 0.001f;

}  // namespace

BulletSimulator::BulletSimulator(const Vec3& gravity, float stepSize) : Simulator(stepSize) {
    btRigidBody::btRigidBodyConstructionInfo fixedInfo(0, nullptr, nullptr);
    fixedBody_ = std::make_unique<btRigidBody>(fixedInfo);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    // A shape that lands flat on a plane gets all its corners at once, as
    // ODE gives them, not one corner per step that tips it over.
    configuration_->setPlaneConvexMultipointIterations();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    iterativeSolver_ =
        std::make_unique<BulletContactSolver<btSequentialImpulseConstraintSolver>>(*fixedBody_);
    dantzig_ = std::make_unique<btDantzigSolver>();
    exactSolver_ = std::make_unique<BulletContactSolver<btMLCPSolver>>(*fixedBody_, dantzig_.get());
    world_ = std::make_unique<BulletWorld>(dispatcher_.get(), broadphase_.get(),
                                           iterativeSolver_.get(), configuration_.get(), rays_);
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
    logError(where, "Simulator resources were released; nothing done");
    return true;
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
    world_->stepOnce(getStepSize());
}

void BulletSimulator::setGravity(const Vec3& g) {
    if (isReleased("pelk::BulletSimulator::setGravity")) {
        return;
    }
    if (!isFinite(g)) {
        logWarning("pelk::BulletSimulator::setGravity", "Non-finite gravity ignored");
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
    if (!isFinite(s)) {
        logWarning("pelk::BulletSimulator::setSleepTendency", "Non-finite sleep tendency ignored");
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
    Simulator::setSleepTendency(s);
}

void BulletSimulator::setSolverQuality(SolverQuality q) {
    if (isReleased("pelk::BulletSimulator::setSolverQuality")) {
        return;
    }
    int iterations = 0;
    switch (q) {
        case QUALITY_LOWEST:
            iterations = 5;
            break;
        case QUALITY_LOW:
            iterations = 10;
            break;
        case QUALITY_MEDIUM:
            iterations = 20;
            break;
        case QUALITY_HIGH:
            iterations = 40;
            break;
        case QUALITY_EXACT:
            exactSolverInUse_ = true;
            world_->setConstraintSolver(exactSolver_.get());
            break;
    }
    if (iterations > 0) {
        exactSolverInUse_ = false;
        iterations_ = iterations;
        world_->getSolverInfo().m_numIterations = iterations;
        world_->setConstraintSolver(iterativeSolver_.get());
    }
    Simulator::setSolverQuality(q);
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
        logWarning(where, "Space does not belong to this Simulator; using the root space");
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
        logError("pelk::BulletSimulator::createServoMotor",
                 "Joint does not belong to this Simulator; no motor created");
        return nullptr;
    }
    auto* motor = new BulletServoMotor(joint, axis, mode, gain);
    registerMotor(motor);
    return motor;
}

}  // namespace pelk
