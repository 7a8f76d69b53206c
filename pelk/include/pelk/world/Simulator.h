#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/debug/StepStatistics.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/motors/ServoMode.h"
#include "pelk/state/RestoreReport.h"
#include "pelk/state/SimulatorClock.h"
#include "pelk/world/ContactEvent.h"
#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/SolverQuality.h"

namespace pelk {

class Blueprint;
class DebugDraw;
class DestructionListener;
class Joint;
struct JointData;
class Motor;
class ServoMotor;
class SimulatorState;
class Solid;
class Space;
class SpringMotor;
class StepListener;

// The engine-neutral physical world: owns every solid, joint, motor and space
// it creates, advances time in fixed steps and builds scenes from blueprints.
// The engine side implements the pure operations.
class Simulator {
public:
    explicit Simulator(float stepSize);
    virtual ~Simulator();

    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The engine this simulator stands on.
    virtual PhysicsEngine getEngine() const = 0;

    // Appends every solid other than probe that touches one of probe's
    // shapes, each once; out is not cleared.
    virtual void findTouchingSolids(Solid* probe, std::vector<Solid*>& out) = 0;
    // Fills hit with the nearest shape along the segment.
    virtual void castRay(const Point3& origin, const Vec3& direction, float length,
                         RayHit& hit) = 0;
    virtual void setGravity(const Vec3& g) = 0;
    virtual Vec3 getGravity() const = 0;
    // 0: solids never fall asleep; up to 1: resting solids fall asleep sooner.
    virtual void setSleepTendency(float s);
    float getSleepTendency() const { return sleepTendency_; }
    virtual void setSolverQuality(SolverQuality q);
    SolverQuality getSolverQuality() const { return solverQuality_; }

    virtual Solid* createSolid(bool isStatic, const Matrix44& transform,
                               Space* space = nullptr) = 0;
    virtual Space* createSpace(Space* parent = nullptr) = 0;

    // Joint factories: both solids' modified poses reach the engine first.
    // An engine may refuse a joint it cannot build and return null.
    virtual Joint* createHingeJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                    const Vec3& axis) = 0;
    virtual Joint* createUniversalJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                        const Vec3& axis0, const Vec3& axis1) = 0;
    virtual Joint* createBallJoint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                                   const Vec3& axis1, const Vec3& axis2) = 0;
    virtual Joint* createSliderJoint(Solid* s1, Solid* s2, const Vec3& axis) = 0;
    virtual Joint* createHinge2Joint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                                     const Vec3& axis1) = 0;
    virtual Joint* createFixedJoint(Solid* s1, Solid* s2) = 0;
    virtual ServoMotor* createServoMotor(Joint* joint, int axis, ServoMode mode, float gain) = 0;

    // Destroys every owned object. Engines release their world as well; the
    // simulator is of no further use afterwards, and deleting it stays safe.
    virtual void releaseResources();

    void setStepSize(float stepSize);
    float getStepSize() const { return stepSize_; }
    // Elapsed time handed to advance and not yet simulated.
    float getAccumulatedTime() const { return accumulator_; }

    // Runs whole fixed steps for the elapsed real time (at most ten per call
    // while the step cap is on) and carries the rest over.
    void advance(float elapsed);
    // Runs exactly one step now, whatever time advance has collected (which
    // stays as it is). Pending poses reach the engine first, as in advance.
    void step();

    // Steps made since the simulator was created, and the simulated time
    // they make up (the sum of their step sizes).
    std::uint64_t getStepCount() const { return stepCount_; }
    double getSimulatedTime() const { return simulatedTime_; }
    // The step count, the simulated time and the time collected by advance.
    SimulatorClock getClock() const;

    // Hears of every finished step (none by default). Clear it before the
    // listener goes away.
    void setStepListener(StepListener* listener) { stepListener_ = listener; }
    StepListener* getStepListener() const { return stepListener_; }

    // Takes everything the simulator needs to go on from this moment exactly
    // as it would: see SimulatorState. `out` keeps its storage for reuse.
    void captureState(SimulatorState& out) const;
    // Puts the world back to a moment captureState took from this simulator.
    // What was destroyed since stays destroyed and what was made since is
    // left as it is (the report counts both); whether a solid is static is
    // not changed. A state that is empty or from another simulator is refused
    // with a message and nothing changes. With no objects made or destroyed
    // in between, the steps after a restore repeat those after the capture
    // exactly, as far as the engine allows (ODE: bit for bit).
    RestoreReport restoreState(const SimulatorState& state);
    // The same, with the clock given instead of the state's: puts back a
    // later moment whose state version was still that of the capture (see
    // getStateVersion), so one state serves a whole stretch of steps at rest.
    // A clock with a time that is not finite, or negative, is refused with a
    // message and nothing changes.
    RestoreReport restoreState(const SimulatorState& state, const SimulatorClock& clock);

    // A number that changes whenever anything captureState takes, other than
    // the clock, may have changed. It changes with every step in which a
    // solid was awake, queued forces acted, a breakable joint's gathered load
    // grew or the engine's own record changed; with every change made between
    // steps to a solid's pose, velocity, sleep, shapes, space or being static,
    // to queued forces or motor targets; with every object made or destroyed,
    // and with every restore. It stays the same over steps in which the world
    // rests: two captures with the same version differ in their clocks only.
    // A pose written through Solid::getTransform() counts once it reaches the
    // engine (at the next step, or when a joint is built on the solid).
    std::uint64_t getStateVersion() const { return stateVersion_; }

    // Destroys s, the joints attached to it, and every motor that drives s or
    // one of those joints. Safe inside a joint-break notification.
    void destroySolid(Solid* s);
    // Destroys the joint and the motors that drive it. An intact joint goes
    // without a break notification.
    void destroyJoint(Joint* j);
    void destroyMotor(Motor* m);
    SpringMotor* createSpringMotor(Solid* s);

    // Hears of every solid this simulator destroys (none by default). Clear it
    // before the listener goes away.
    void setDestructionListener(DestructionListener* listener) { destructionListener_ = listener; }
    DestructionListener* getDestructionListener() const { return destructionListener_; }

    BlueprintInstance instantiateBlueprint(const Blueprint& bp);

    void setDefaultLinearDamping(float d) { defaultLinearDamping_ = d; }
    float getDefaultLinearDamping() const { return defaultLinearDamping_; }
    void setDefaultAngularDamping(float d) { defaultAngularDamping_ = d; }
    float getDefaultAngularDamping() const { return defaultAngularDamping_; }
    // Each velocity component is kept within [-max, +max] after every step.
    void setMaxLinearSpeed(float speed);
    float getMaxLinearSpeed() const { return maxLinearSpeed_; }
    void setMaxAngularSpeed(float speed);
    float getMaxAngularSpeed() const { return maxAngularSpeed_; }
    void setStepCapEnabled(bool enabled) { stepCapEnabled_ = enabled; }
    bool isStepCapEnabled() const { return stepCapEnabled_; }

    // Draws what `flags` select (DebugDrawFlag values combined with |) into
    // the sink, as the engine holds it now; contacts are those of the last
    // step (getContacts), so they need contact recording on. Unknown flag
    // bits are reported and left out.
    void debugDraw(DebugDraw& draw, unsigned int flags);

    // Step statistics: what each step cost and what it worked on (see
    // StepStatistics). On by default; measuring costs about 1 % of a small
    // step and far less of a large one. Switching it off zeroes the records.
    void setStatisticsEnabled(bool on);
    bool isStatisticsEnabled() const { return statisticsEnabled_; }

    // The last step's statistics, and those of the last call to advance or step
    // (times summed over its steps, counts after its last one). All zero
    // while statistics are off, except the advance's number of steps, which
    // is always counted.
    const StepStatistics& getLastStepStatistics() const { return lastStep_; }
    const StepStatistics& getAdvanceStatistics() const { return lastAdvance_; }

    // Contact recording: every step keeps the contacts it made, for
    // getContacts and debug drawing. Off by default, as keeping them costs a
    // few per cent of a step in a scene at rest; switching it off forgets
    // them.
    void setContactRecording(bool on);
    bool isContactRecording() const { return contactRecording_; }

    // The contacts of the last step, each seen from its first solid (the
    // normal pushes `solid` away from `otherSolid`); a dynamic solid touching
    // a static one is always `solid`. Those of resting pairs (every solid
    // asleep or static) come first: engines that do not test such pairs keep
    // their contacts from the step in which they were made, and in the first
    // recorded step look for them once. Otherwise only contacts that acted
    // are listed. Empty while recording is off.
    const std::vector<ContactEvent>& getContacts() const { return contacts_; }

    size_t getNumSolids() const { return solids_.size(); }
    size_t getNumJoints() const { return joints_.size(); }
    size_t getNumMotors() const { return motors_.size(); }
    size_t getNumSpaces() const { return spaces_.size(); }
    const std::vector<Solid*>& getSolids() const { return solids_; }
    const std::vector<Joint*>& getJoints() const { return joints_; }
    const std::vector<Motor*>& getMotors() const { return motors_; }
    const std::vector<Space*>& getSpaces() const { return spaces_; }

protected:
    using StepClock = std::chrono::steady_clock;

    // One engine step of getStepSize() seconds; called only by advance and step.
    virtual void stepEngine() = 0;

    // The engine's part of captureState: called after the layer's records
    // are filled (state.solids and state.joints in the order of getSolids()
    // and getJoints()) but for each solid's velocities and sleep, which the
    // engine fills in as it reads its bodies. An engine keeps what else it
    // needs in state.engine, whose old contents it may reuse. The base keeps
    // nothing of its own and fills velocities and sleep through the Solid
    // interface.
    virtual void captureEngineState(SimulatorState& state) const;
    // The engine's part of restoreState, after the layer's own values (poses,
    // forces, loads, motor targets, step count) are back. `solids` and
    // `joints` line up with state.solids and state.joints: the object each
    // record belongs to, or null where it is gone. The base puts poses,
    // velocities and sleep back through the Solid interface, as far as the
    // layer's float values go; an engine with a record of its own does better.
    virtual void restoreEngineState(const SimulatorState& state, const std::vector<Solid*>& solids,
                                    const std::vector<Joint*>& joints);
    // What an engine reports from stepEngine: while timingStep(), how long
    // its collision detection and its solver took; always the number of
    // contacts it creates; and while isContactRecording(), each of them
    // (seen from its first solid; the simulator puts a dynamic solid first).
    bool timingStep() const { return statisticsEnabled_; }
    void reportEngineTimes(StepClock::duration collision, StepClock::duration solver);
    void countContacts(std::size_t made) { madeContacts_ += made; }
    void recordContact(const ContactEvent& contact);
    // A contact of a resting pair, found while needsRestingContacts(): it
    // did not act in this step and is listed with the resting ones.
    void recordRestingContact(const ContactEvent& contact);
    // For engines that skip pairs whose solids all sleep or are static: keeps
    // such pairs' contacts from the previous step. Call before recording the
    // step's new contacts.
    void keepRestingContacts();
    // True in the first step after contact recording was switched on: no
    // contacts of resting pairs are known yet, so such engines look for those
    // of pairs without listeners too, this once (recordRestingContact),
    // without letting them act.
    bool needsRestingContacts() const { return restingContactsUnknown_; }

    // For engines: what captureState takes may have changed in this step,
    // beyond what the layer sees (a body was awake, the solver's seed moved).
    void noteStateChange() { ++stateVersion_; }

    // Deletes all solids, then joints, motors and spaces, each list from its
    // last element towards its first.
    void destroyAllObjects();

    // Null is never registered.
    void registerSolid(Solid* s);
    void registerJoint(Joint* j);
    void registerMotor(Motor* m);
    void registerSpace(Space* s);

    // Records without reaching the engine (used by engine construction).
    void recordSleepTendency(float s) { sleepTendency_ = s; }
    void recordSolverQuality(SolverQuality q) { solverQuality_ = q; }

private:
    void pushPendingPoses();
    void stepOnce();
    // Counts the step just made and tells the step listener.
    void finishStep();
    void restartAdvanceStatistics();
    struct SolidCounts {
        std::size_t awake = 0;
        std::size_t sleeping = 0;
        std::size_t statics = 0;
    };
    void beginContacts();
    void finishStepStatistics(StepClock::time_point start, const SolidCounts& counts);
    void forgetContactsOf(const Solid* s);
    void breakJoints();
    void limitVelocities(Solid* s);
    // Takes the joint out of the world: announces it if it broke, destroys
    // its motors and deletes it.
    void retireJoint(Joint* joint);
    void destroyMotorsDrivingJoint(Joint* j);
    Joint* createJoint(const JointData& j, Solid* s1, Solid* s2);

    float stepSize_;
    float accumulator_ = 0.0f;
    std::uint64_t stepCount_ = 0;
    double simulatedTime_ = 0.0;
    std::uint64_t id_;
    // Solids and motors reach it too (Solid::noteStateChange), so that every
    // setter counts its change where it makes it.
    std::uint64_t stateVersion_ = 0;
    std::uint64_t nextSerial_ = 1;
    StepListener* stepListener_ = nullptr;
    float sleepTendency_ = 0.5f;
    SolverQuality solverQuality_ = QUALITY_MEDIUM;
    float defaultLinearDamping_ = 0.15f;
    float defaultAngularDamping_ = 0.15f;
    float maxLinearSpeed_ = 10000.0f;
    float maxAngularSpeed_ = 1000.0f;
    bool stepCapEnabled_ = true;
    DestructionListener* destructionListener_ = nullptr;
    std::vector<Solid*> solids_;
    std::vector<Joint*> joints_;
    std::vector<Motor*> motors_;
    std::vector<Space*> spaces_;

    bool statisticsEnabled_ = true;
    bool contactRecording_ = false;
    bool restingContactsUnknown_ = false;
    std::vector<ContactEvent> contacts_;
    // The contacts of the step before, while a step is being recorded.
    std::vector<ContactEvent> previousContacts_;
    std::size_t restingContacts_ = 0;
    // Contacts the engine made in the step being taken.
    std::size_t madeContacts_ = 0;
    StepClock::duration engineCollision_{};
    StepClock::duration engineSolver_{};
    StepStatistics lastStep_;
    StepStatistics lastAdvance_;
};

// Creates a simulator on the engine that PELK_ENGINE names (ODE unless it
// says otherwise, see engineFromEnvironment); the caller deletes it.
Simulator* createSimulator(const Vec3& gravity, float stepSize);
// Creates a simulator on the given engine; an unknown value is reported with a
// warning and gives ODE. The caller deletes it.
Simulator* createSimulator(const Vec3& gravity, float stepSize, PhysicsEngine engine);

}  // namespace pelk
