#include "pelk/world/EngineSimulator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <type_traits>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/log/LogLocator.h"
#include "pelk/log/LogScope.h"
#include "pelk/motors/Motor.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/rules/Finite.h"
#include "pelk/world/DestructionListener.h"
#include "pelk/world/EngineSolid.h"
#include "pelk/world/Solid.h"
#include "pelk/world/Space.h"
#include "pelk/world/StepListener.h"

namespace pelk {

namespace {

const char* const kInstantiate = "pelk::Simulator::instantiateBlueprint";

// The step used when a caller hands in one that cannot work: a step of zero
// or less would make advance loop for ever.
constexpr float kFallbackStepSize = 0.01f;

bool isUsableStepSize(float stepSize) {
    return isFinite(stepSize) && stepSize > 0.0f;
}

const char* const kSpeedLimitRule = "Speed limit must be a finite, non-negative number";

bool isUsableSpeedLimit(float speed) {
    return isFinite(speed) && speed >= 0.0f;
}

// A setting that breaks its rule leaves the current value, with a warning
// under `where` that states the rule.
bool acceptSetting(bool usable, const char* where, const char* rule) {
    if (!usable) {
        logWarning(where, std::string(rule) + "; keeping the current one");
    }
    return usable;
}

// Removes the element at index by moving the last one into its place.
template <typename T>
void swapRemove(std::vector<T*>& list, size_t index) {
    list[index] = list.back();
    list.pop_back();
}

template <typename T>
bool isRegistered(const std::vector<T*>& list, const T* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

template <typename T>
void deleteAllFromBack(std::vector<T*>& list) {
    while (!list.empty()) {
        T* object = list.back();
        list.pop_back();
        delete object;
    }
}

// Every simulator of the process gets a number of its own, so that a state
// is never put back into a simulator that did not capture it.
std::uint64_t nextSimulatorId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Every solid a simulator holds was made by its engine.
EngineSolid& engineSide(Solid* s) {
    return *static_cast<EngineSolid*>(s);
}

float clampComponent(float v, float limit) {
    return std::min(std::max(v, -limit), limit);
}

void addShape(Solid* s, const std::string& solidName, const ShapeData& shape) {
    switch (shape.type) {
        case BOX_SHAPE:
            s->addBox(shape.dimensions, shape.offset, shape.material);
            break;
        case SPHERE_SHAPE:
            s->addSphere(shape.radius, shape.offset, shape.material);
            break;
        case CAPSULE_SHAPE:
            s->addCapsule(shape.radius, shape.length, shape.offset, shape.material);
            break;
        case PLANE_SHAPE: {
            float abcd[4] = {shape.a, shape.b, shape.c, shape.d};
            s->addPlane(abcd, shape.material);
            break;
        }
        case RAY_SHAPE:
            s->addRay(shape.origin, shape.direction, shape.length, shape.offset, shape.material);
            break;
        default:
            logWarning(kInstantiate, "Solid " + solidName + " has a shape of unknown type " +
                                         std::to_string(static_cast<int>(shape.type)) +
                                         "; ignoring Shape");
            break;
    }
}

// Locates what is reported while one record of a blueprint read from a file
// is built, the engine's own checks included.
class RecordLocator : public LogLocator {
public:
    RecordLocator(const std::string& file, const SourceLocation& where)
        : file_(file), where_(where) {}
    void locate(LogRecord& record) const override {
        record.file = file_;
        record.line = where_.line;
        record.column = where_.column;
    }

private:
    const std::string& file_;
    SourceLocation where_;
};

// Limits of an axis apply only when every lower-numbered axis has limits too.
void applyLimits(Joint* joint, const JointData& j) {
    for (int axis = 0; axis < 3 && j.limitsEnabled[axis]; ++axis) {
        joint->setAxisLimits(j.limits[axis].low, j.limits[axis].high, axis);
    }
}

}  // namespace

EngineSimulator::EngineSimulator(float stepSize) : stepSize_(stepSize), id_(nextSimulatorId()) {
    if (!isUsableStepSize(stepSize)) {
        logWarning("pelk::Simulator::Simulator", "Step size must be a positive number; using " +
                                                     std::to_string(kFallbackStepSize));
        stepSize_ = kFallbackStepSize;
    }
}

EngineSimulator::~EngineSimulator() {
    destroyAllObjects();
}

void EngineSimulator::setSleepTendency(float s) {
    sleepTendency_ = s;
}

void EngineSimulator::setSolverQuality(SolverQuality q) {
    solverQuality_ = q;
}

void EngineSimulator::releaseResources() {
    destroyAllObjects();
}

void EngineSimulator::setStepSize(float stepSize) {
    if (acceptSetting(isUsableStepSize(stepSize), "pelk::Simulator::setStepSize",
                      "Step size must be a positive number")) {
        stepSize_ = stepSize;
    }
}

void EngineSimulator::setMaxLinearSpeed(float speed) {
    if (acceptSetting(isUsableSpeedLimit(speed), "pelk::Simulator::setMaxLinearSpeed",
                      kSpeedLimitRule)) {
        maxLinearSpeed_ = speed;
    }
}

void EngineSimulator::setMaxAngularSpeed(float speed) {
    if (acceptSetting(isUsableSpeedLimit(speed), "pelk::Simulator::setMaxAngularSpeed",
                      kSpeedLimitRule)) {
        maxAngularSpeed_ = speed;
    }
}

void EngineSimulator::advance(float elapsed) {
    if (!isFinite(elapsed) || elapsed < 0.0f) {
        // A NaN would freeze the accumulator for good and an infinite time
        // would never run out without the step cap.
        logWarning("pelk::Simulator::advance",
                   "Elapsed time must be a finite, non-negative number; no time added");
        elapsed = 0.0f;
    }
    pushPendingPoses();
    accumulator_ += elapsed;
    if (stepCapEnabled_ && accumulator_ >= 10.0f * stepSize_) {
        accumulator_ = 10.0f * stepSize_;
    }
    restartAdvanceStatistics();
    while (accumulator_ >= stepSize_) {
        stepOnce();
        accumulator_ -= stepSize_;
        finishStep();
    }
}

void EngineSimulator::step() {
    pushPendingPoses();
    restartAdvanceStatistics();
    stepOnce();
    finishStep();
}

void EngineSimulator::restartAdvanceStatistics() {
    // The counts stay those of the last step when a call runs none.
    lastAdvance_.collisionNanoseconds = 0;
    lastAdvance_.solverNanoseconds = 0;
    lastAdvance_.layerNanoseconds = 0;
    lastAdvance_.totalNanoseconds = 0;
    lastAdvance_.steps = 0;
}

void EngineSimulator::pushPendingPoses() {
    for (size_t i = 0; i < solids_.size(); ++i) {
        Matrix44& transform = solids_[i]->getTransform();
        if (transform.modified) {
            engineSide(solids_[i]).applyTransformToEngine();
            transform.modified = false;
            ++stateVersion_;
        }
    }
}

SimulatorClock EngineSimulator::getClock() const {
    SimulatorClock clock;
    clock.stepCount = stepCount_;
    clock.simulatedTime = simulatedTime_;
    clock.accumulatedTime = accumulator_;
    return clock;
}

void EngineSimulator::finishStep() {
    ++stepCount_;
    simulatedTime_ += stepSize_;
    if (stepListener_ != nullptr) {
        stepListener_->onStepFinished(*this);
    }
}

void EngineSimulator::setStatisticsEnabled(bool on) {
    statisticsEnabled_ = on;
    if (!on) {
        const size_t steps = lastAdvance_.steps;
        lastStep_ = StepStatistics();
        lastAdvance_ = StepStatistics();
        lastAdvance_.steps = steps;
    }
}

void EngineSimulator::setContactRecording(bool on) {
    if (on && !contactRecording_) {
        restingContactsUnknown_ = true;
    }
    contactRecording_ = on;
    if (!on) {
        contacts_.clear();
        previousContacts_.clear();
        restingContacts_ = 0;
    }
}

void EngineSimulator::stepOnce() {
    // A listener may switch statistics during the step: the step is measured
    // only when they are on from its start to its end.
    const bool measuring = statisticsEnabled_;
    const StepClock::time_point start = measuring ? StepClock::now() : StepClock::time_point();
    beginContacts();
    for (size_t i = 0; i < motors_.size(); ++i) {
        motors_[i]->update();
    }
    for (size_t i = 0; i < solids_.size(); ++i) {
        if (solids_[i]->getNumQueuedForces() != 0) {
            engineSide(solids_[i]).applyQueuedForces(stepSize_);
            ++stateVersion_;
        }
    }
    breakJoints();
    stepEngine();
    // A sleeping solid did not move and keeps the zero velocity its engine
    // gave it; the engine's read-back skips solids whose pose is unchanged.
    // The solids are counted by state on the way, as that costs nothing more.
    SolidCounts counts;
    for (size_t i = 0; i < solids_.size(); ++i) {
        Solid* s = solids_[i];
        if (!s->isAsleep()) {
            limitVelocities(s);
            ++counts.awake;
        } else if (s->isStatic()) {
            ++counts.statics;
        } else {
            ++counts.sleeping;
        }
        engineSide(s).syncTransformFromEngine();
        if (!s->isAsleep() && !isInWorld(s->getTransform())) {
            stopAtTheEdge(s);
        }
    }
    previousContacts_.clear();
    if (contactRecording_) {
        restingContactsUnknown_ = false;
    }
    if (measuring && statisticsEnabled_) {
        finishStepStatistics(start, counts);
    }
    ++lastAdvance_.steps;
}

void EngineSimulator::beginContacts() {
    madeContacts_ = 0;
    engineCollision_ = StepClock::duration::zero();
    engineSolver_ = StepClock::duration::zero();
    if (!contactRecording_) {
        return;
    }
    // The vectors trade places so that neither gives its memory back.
    previousContacts_.swap(contacts_);
    contacts_.clear();
    restingContacts_ = 0;
}

void EngineSimulator::finishStepStatistics(StepClock::time_point start, const SolidCounts& counts) {
    const std::int64_t total =
        std::chrono::duration_cast<std::chrono::nanoseconds>(StepClock::now() - start).count();
    // Clamped, so that the parts never exceed the whole whatever an engine
    // reports.
    const std::int64_t collision = std::clamp<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(engineCollision_).count(), 0, total);
    const std::int64_t solver = std::clamp<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(engineSolver_).count(), 0,
        total - collision);
    StepStatistics& step = lastStep_;
    step.collisionNanoseconds = collision;
    step.solverNanoseconds = solver;
    step.layerNanoseconds = total - collision - solver;
    step.totalNanoseconds = total;
    step.steps = 1;
    step.awakeSolids = counts.awake;
    step.sleepingSolids = counts.sleeping;
    step.staticSolids = counts.statics;
    step.contacts = madeContacts_;
    step.restingContacts = restingContacts_;
    step.joints = joints_.size();
    step.motors = motors_.size();

    StepStatistics& advance = lastAdvance_;
    const size_t steps = advance.steps;
    const std::int64_t collisionSum = advance.collisionNanoseconds + collision;
    const std::int64_t solverSum = advance.solverNanoseconds + solver;
    const std::int64_t layerSum = advance.layerNanoseconds + step.layerNanoseconds;
    const std::int64_t totalSum = advance.totalNanoseconds + total;
    advance = step;
    advance.collisionNanoseconds = collisionSum;
    advance.solverNanoseconds = solverSum;
    advance.layerNanoseconds = layerSum;
    advance.totalNanoseconds = totalSum;
    advance.steps = steps;
}

void EngineSimulator::reportEngineTimes(StepClock::duration collision, StepClock::duration solver) {
    engineCollision_ = collision;
    engineSolver_ = solver;
}

void EngineSimulator::recordContact(const ContactEvent& contact) {
    if (!contactRecording_) {
        return;
    }
    if (contact.solid != nullptr && contact.solid->isStatic() && contact.otherSolid != nullptr &&
        !contact.otherSolid->isStatic()) {
        ContactEvent turned = contact;
        turned.solid = contact.otherSolid;
        turned.otherSolid = contact.solid;
        turned.normal = Vec3(-contact.normal.x, -contact.normal.y, -contact.normal.z);
        contacts_.push_back(turned);
        return;
    }
    contacts_.push_back(contact);
}

void EngineSimulator::recordRestingContact(const ContactEvent& contact) {
    if (!contactRecording_) {
        return;
    }
    const size_t before = contacts_.size();
    recordContact(contact);
    // Moved in behind the other resting contacts.
    std::rotate(contacts_.begin() + static_cast<std::ptrdiff_t>(restingContacts_),
                contacts_.begin() + static_cast<std::ptrdiff_t>(before), contacts_.end());
    ++restingContacts_;
}

void EngineSimulator::keepRestingContacts() {
    if (!contactRecording_) {
        return;
    }
    auto rests = [](const Solid* s) { return s->isStatic() || s->isAsleep(); };
    for (const ContactEvent& c : previousContacts_) {
        // Most contacts are of awake solids: the first test settles them.
        if (!rests(c.solid) || !rests(c.otherSolid)) {
            continue;
        }
        // Two static solids never touch; one of them was made static since.
        if (c.solid->isStatic() && c.otherSolid->isStatic()) {
            continue;
        }
        contacts_.push_back(c);
    }
    restingContacts_ = contacts_.size();
}

void EngineSimulator::forgetContactsOf(const Solid* s) {
    auto touches = [s](const ContactEvent& c) { return c.solid == s || c.otherSolid == s; };
    size_t kept = 0;
    size_t keptResting = 0;
    for (size_t i = 0; i < contacts_.size(); ++i) {
        if (touches(contacts_[i])) {
            continue;
        }
        if (i < restingContacts_) {
            ++keptResting;
        }
        contacts_[kept++] = contacts_[i];
    }
    contacts_.resize(kept);
    restingContacts_ = keptResting;
    previousContacts_.erase(
        std::remove_if(previousContacts_.begin(), previousContacts_.end(), touches),
        previousContacts_.end());
}

void EngineSimulator::breakJoints() {
    // Measure every joint before anyone hears of a break: a listener may
    // destroy solids, joints and motors, and the pass must not walk a list
    // that changes under it.
    std::vector<Joint*> broken;
    for (Joint* joint : joints_) {
        // A load gathered by a joint between sleeping solids (the forces of
        // their last step, judged again) changes the state of a world at rest.
        const float load = joint->accumulatedLoad;
        joint->updateBreakState();
        if (joint->accumulatedLoad != load) {
            ++stateVersion_;
        }
        if (joint->isBroken()) {
            broken.push_back(joint);
        }
    }
    for (Joint* joint : broken) {
        // A listener may already have destroyed it with one of its solids,
        // and then it was told and deleted there.
        if (isRegistered(joints_, joint)) {
            retireJoint(joint);
        }
    }
}

void EngineSimulator::retireJoint(Joint* joint) {
    const auto it = std::find(joints_.begin(), joints_.end(), joint);
    if (it == joints_.end()) {
        return;
    }
    // Out of the list first, so that whatever the listener destroys cannot
    // reach this joint again.
    swapRemove(joints_, static_cast<size_t>(it - joints_.begin()));
    ++stateVersion_;
    if (joint->isBroken()) {
        joint->notifyBreak();
    }
    // The joint's motors go with it, so none is updated on a joint that no
    // longer exists.
    destroyMotorsDrivingJoint(joint);
    delete joint;
}

// A huge force or speed can carry a solid beyond kMaxCoordinate within one
// step, before the speed limits act. No pose out there is ever accepted from
// a caller, and at the next step's collision ODE would stop the program: the
// solid is stopped at the edge instead, and the engine told at once, as more
// steps of the same call may follow.
void EngineSimulator::stopAtTheEdge(Solid* s) {
    Matrix44& m = s->getTransform();
    for (int i = 12; i < 15; ++i) {
        m[i] = std::isnan(m[i]) ? 0.0f : clampComponent(m[i], kMaxCoordinate);
    }
    for (int i = 0; i < 12; ++i) {
        if (!std::isfinite(m[i])) {
            const Matrix44 identity;
            for (int j = 0; j < 12; ++j) {
                m[j] = identity[j];
            }
            break;
        }
    }
    engineSide(s).applyTransformToEngine();
    m.modified = false;
    s->setWorldLinearVelocity(Vec3());
    s->setWorldAngularVelocity(Vec3());
    ++stateVersion_;
    logWarning("pelk::Simulator::step",
               "A solid went farther than 1e6 from the origin; stopped at that distance");
}

void EngineSimulator::limitVelocities(Solid* s) {
    const Vec3 v = s->getWorldLinearVelocity();
    const Vec3 limitedV(clampComponent(v.x, maxLinearSpeed_), clampComponent(v.y, maxLinearSpeed_),
                        clampComponent(v.z, maxLinearSpeed_));
    if (limitedV.x != v.x || limitedV.y != v.y || limitedV.z != v.z) {
        s->setWorldLinearVelocity(limitedV);
    }
    const Vec3 w = s->getWorldAngularVelocity();
    const Vec3 limitedW(clampComponent(w.x, maxAngularSpeed_),
                        clampComponent(w.y, maxAngularSpeed_),
                        clampComponent(w.z, maxAngularSpeed_));
    if (limitedW.x != w.x || limitedW.y != w.y || limitedW.z != w.z) {
        s->setWorldAngularVelocity(limitedW);
    }
}

template <typename Drives>
void EngineSimulator::destroyMotorsThat(Drives drives) {
    size_t p = 0;
    while (p < motors_.size()) {
        if (drives(*motors_[p])) {
            Motor* motor = motors_[p];
            swapRemove(motors_, p);
            ++stateVersion_;
            delete motor;
        } else {
            ++p;
        }
    }
}

void EngineSimulator::destroyMotorsDrivingJoint(Joint* j) {
    destroyMotorsThat([j](const Motor& motor) { return motor.drivesJoint(j); });
}

void EngineSimulator::destroySolid(Solid* s) {
    if (s == nullptr) {
        return;
    }
    destroyMotorsThat([s](const Motor& motor) { return motor.drivesSolid(s); });
    // Searched from the newest: short-lived solids (a fire's probes) are
    // found at once however many solids the world holds.
    if (std::find(solids_.rbegin(), solids_.rend(), s) == solids_.rend()) {
        return;
    }
    // Joints on the solid go with it: nothing may reach the solid through
    // them afterwards (a servo waking the joint's solids, for one). A joint
    // that broke in this step and was not yet announced is announced now.
    std::vector<Joint*> attached;
    for (Joint* joint : joints_) {
        if (joint->getSolid1() == s || joint->getSolid2() == s) {
            attached.push_back(joint);
        }
    }
    for (Joint* joint : attached) {
        retireJoint(joint);
    }
    // A break listener heard above may have destroyed the solid itself.
    const auto found = std::find(solids_.rbegin(), solids_.rend(), s);
    if (found == solids_.rend()) {
        return;
    }
    swapRemove(solids_, static_cast<size_t>(solids_.rend() - found) - 1);
    ++stateVersion_;
    forgetContactsOf(s);
    if (destructionListener_ != nullptr) {
        destructionListener_->onSolidDestroyed(s);
    }
    delete s;
}

void EngineSimulator::destroyJoint(Joint* j) {
    if (j != nullptr) {
        retireJoint(j);
    }
}

void EngineSimulator::destroyMotor(Motor* m) {
    auto it = std::find(motors_.begin(), motors_.end(), m);
    if (it == motors_.end()) {
        return;
    }
    swapRemove(motors_, static_cast<size_t>(it - motors_.begin()));
    ++stateVersion_;
    delete m;
}

SpringMotor* EngineSimulator::createSpringMotor(Solid* s) {
    if (s == nullptr || std::find(solids_.begin(), solids_.end(), s) == solids_.end()) {
        logError("pelk::Simulator::createSpringMotor",
                 "Solid does not belong to this Simulator; no motor created");
        return nullptr;
    }
    auto* motor = new SpringMotor(s);
    registerMotor(motor);
    return motor;
}

BlueprintInstance EngineSimulator::instantiateBlueprint(const Blueprint& bp) {
    BlueprintInstance instance;

    for (const auto& [name, d] : bp.getSolids()) {
        const RecordLocator solidPlace(bp.getSourceFile(), d.source);
        const LogScope solidScope(solidPlace);
        Solid* s = createSolid(d.isStatic, d.transform, nullptr);
        if (s == nullptr) {
            continue;
        }
        s->setLinearDamping(d.linearDamping);
        s->setAngularDamping(d.angularDamping);
        SolidEntry entry;
        entry.solid = s;
        for (const auto& [paramName, value] : d.params) {
            entry.params[paramName] = value;
        }
        for (const ShapeData& shape : d.shapes) {
            const RecordLocator shapePlace(bp.getSourceFile(), shape.source);
            const LogScope shapeScope(shapePlace);
            addShape(s, name, shape);
        }
        instance.solids[name] = entry;
    }

    for (const auto& [name, j] : bp.getJoints()) {
        const RecordLocator jointPlace(bp.getSourceFile(), j.source);
        const LogScope jointScope(jointPlace);
        Solid* s1 = instance.getSolidEntry(j.solid1Name).solid;
        Solid* s2 = instance.getSolidEntry(j.solid2Name).solid;
        if (s1 == nullptr || s2 == nullptr) {
            logError(kInstantiate, "Joint " + j.name + " refers to a nonexistant Solid");
            continue;
        }
        if (s1 == s2) {
            logError(kInstantiate, "Joint " + j.name + " refers to the same Solid twice");
            continue;
        }
        Joint* joint = createJoint(j, s1, s2);
        if (joint == nullptr) {
            continue;
        }
        applyLimits(joint, j);
        joint->setKd(j.kd);
        joint->setKs(j.ks);
        joint->setBreakMode(j.breakMode, j.breakThresh, j.accumThresh);
        instance.joints[name] = joint;
    }

    for (const auto& names : bp.getSpaces()) {
        Space* space = createSpace(nullptr);
        if (space == nullptr) {
            continue;
        }
        for (const std::string& solidName : names) {
            Solid* s = instance.getSolidEntry(solidName).solid;
            if (s == nullptr) {
                logWarning(kInstantiate,
                           "Space refers to a nonexistant Solid " + solidName + "; ignoring it");
                continue;
            }
            s->setSpace(space);
        }
    }
    return instance;
}

Joint* EngineSimulator::createJoint(const JointData& j, Solid* s1, Solid* s2) {
    switch (j.type) {
        case HINGE_JOINT:
            return createHingeJoint(s1, s2, j.anchor, j.axes[0]);
        case UNIVERSAL_JOINT:
            return createUniversalJoint(s1, s2, j.anchor, j.axes[0], j.axes[1]);
        case BALL_JOINT:
            return createBallJoint(s1, s2, j.anchor, j.axes[0], j.axes[1], j.axes[2]);
        case SLIDER_JOINT:
            return createSliderJoint(s1, s2, j.axes[0]);
        case HINGE2_JOINT:
            return createHinge2Joint(s1, s2, j.anchor, j.axes[0], j.axes[1]);
        case FIXED_JOINT:
            return createFixedJoint(s1, s2);
    }
    logError(kInstantiate, "Joint " + j.name + " has an unknown type " +
                               std::to_string(static_cast<int>(j.type)) + "; ignoring Joint");
    return nullptr;
}

void EngineSimulator::destroyAllObjects() {
    ++stateVersion_;
    contacts_.clear();
    previousContacts_.clear();
    restingContacts_ = 0;
    while (!solids_.empty()) {
        Solid* s = solids_.back();
        solids_.pop_back();
        if (destructionListener_ != nullptr) {
            destructionListener_->onSolidDestroyed(s);
        }
        delete s;
    }
    deleteAllFromBack(joints_);
    deleteAllFromBack(motors_);
    deleteAllFromBack(spaces_);
}

// Solids, joints and motors are numbered in the order they are made; solids
// and motors also count their own changes in the state version. Spaces are
// neither.
template <typename T>
void EngineSimulator::enlist(std::vector<T*>& list, T* object) {
    if (object == nullptr) {
        return;
    }
    if constexpr (std::is_same_v<T, Joint>) {
        object->serial = nextSerial_++;
    } else if constexpr (!std::is_same_v<T, Space>) {
        object->serial_ = nextSerial_++;
        object->stateVersion_ = &stateVersion_;
    }
    list.push_back(object);
    ++stateVersion_;
}

template void EngineSimulator::enlist(std::vector<Solid*>& list, Solid* object);
template void EngineSimulator::enlist(std::vector<Joint*>& list, Joint* object);
template void EngineSimulator::enlist(std::vector<Motor*>& list, Motor* object);
template void EngineSimulator::enlist(std::vector<Space*>& list, Space* object);

}  // namespace pelk
