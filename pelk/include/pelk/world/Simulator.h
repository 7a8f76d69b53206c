#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
#include "pelk/world/SimulatorOptions.h"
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
// This is what a user of the layer calls; each engine implements it. Made by
// makeSimulator or createSimulator.
class Simulator {
public:
    virtual ~Simulator() = default;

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
    virtual void setSleepTendency(float s) = 0;
    virtual float getSleepTendency() const = 0;
    virtual void setSolverQuality(SolverQuality q) = 0;
    virtual SolverQuality getSolverQuality() const = 0;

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
    virtual void releaseResources() = 0;

    virtual void setStepSize(float stepSize) = 0;
    virtual float getStepSize() const = 0;
    // Elapsed time handed to advance and not yet simulated.
    virtual float getAccumulatedTime() const = 0;

    // Runs whole fixed steps for the elapsed real time (at most ten per call
    // while the step cap is on) and carries the rest over.
    virtual void advance(float elapsed) = 0;
    // Runs exactly one step now, whatever time advance has collected (which
    // stays as it is). Pending poses reach the engine first, as in advance.
    virtual void step() = 0;

    // Steps made since the simulator was created, and the simulated time
    // they make up (the sum of their step sizes).
    virtual std::uint64_t getStepCount() const = 0;
    virtual double getSimulatedTime() const = 0;
    // The step count, the simulated time and the time collected by advance.
    virtual SimulatorClock getClock() const = 0;

    // Hears of every finished step (none by default). Clear it before the
    // listener goes away.
    virtual void setStepListener(StepListener* listener) = 0;
    virtual StepListener* getStepListener() const = 0;

    // Takes everything the simulator needs to go on from this moment exactly
    // as it would: see SimulatorState. `out` keeps its storage for reuse.
    virtual void captureState(SimulatorState& out) const = 0;
    // Puts the world back to a moment captureState took from this simulator.
    // What was destroyed since stays destroyed and what was made since is
    // left as it is (the report counts both); whether a solid is static is
    // not changed. A state that is empty or from another simulator is refused
    // with a message and nothing changes. With no objects made or destroyed
    // in between, the steps after a restore repeat those after the capture
    // exactly, as far as the engine allows (ODE: bit for bit).
    virtual RestoreReport restoreState(const SimulatorState& state) = 0;
    // The same, with the clock given instead of the state's: puts back a
    // later moment whose state version was still that of the capture (see
    // getStateVersion), so one state serves a whole stretch of steps at rest.
    // A clock with a time that is not finite, or negative, is refused with a
    // message and nothing changes.
    virtual RestoreReport restoreState(const SimulatorState& state, const SimulatorClock& clock) = 0;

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
    virtual std::uint64_t getStateVersion() const = 0;

    // Destroys s, the joints attached to it, and every motor that drives s or
    // one of those joints. Safe inside a joint-break notification.
    virtual void destroySolid(Solid* s) = 0;
    // Destroys the joint and the motors that drive it. An intact joint goes
    // without a break notification.
    virtual void destroyJoint(Joint* j) = 0;
    virtual void destroyMotor(Motor* m) = 0;
    virtual SpringMotor* createSpringMotor(Solid* s) = 0;

    // Hears of every solid this simulator destroys (none by default). Clear it
    // before the listener goes away.
    virtual void setDestructionListener(DestructionListener* listener) = 0;
    virtual DestructionListener* getDestructionListener() const = 0;

    virtual BlueprintInstance instantiateBlueprint(const Blueprint& bp) = 0;

    virtual void setDefaultLinearDamping(float d) = 0;
    virtual float getDefaultLinearDamping() const = 0;
    virtual void setDefaultAngularDamping(float d) = 0;
    virtual float getDefaultAngularDamping() const = 0;
    // Each velocity component is kept within [-max, +max] after every step.
    virtual void setMaxLinearSpeed(float speed) = 0;
    virtual float getMaxLinearSpeed() const = 0;
    virtual void setMaxAngularSpeed(float speed) = 0;
    virtual float getMaxAngularSpeed() const = 0;
    virtual void setStepCapEnabled(bool enabled) = 0;
    virtual bool isStepCapEnabled() const = 0;

    // Draws what `flags` select (DebugDrawFlag values combined with |) into
    // the sink, as the engine holds it now; contacts are those of the last
    // step (getContacts), so they need contact recording on. Unknown flag
    // bits are reported and left out.
    virtual void debugDraw(DebugDraw& draw, unsigned int flags) = 0;

    // Step statistics: what each step cost and what it worked on (see
    // StepStatistics). On by default; measuring costs about 1 % of a small
    // step and far less of a large one. Switching it off zeroes the records.
    virtual void setStatisticsEnabled(bool on) = 0;
    virtual bool isStatisticsEnabled() const = 0;

    // The last step's statistics, and those of the last call to advance or step
    // (times summed over its steps, counts after its last one). All zero
    // while statistics are off, except the advance's number of steps, which
    // is always counted.
    virtual const StepStatistics& getLastStepStatistics() const = 0;
    virtual const StepStatistics& getAdvanceStatistics() const = 0;

    // Contact recording: every step keeps the contacts it made, for
    // getContacts and debug drawing. Off by default, as keeping them costs a
    // few per cent of a step in a scene at rest; switching it off forgets
    // them.
    virtual void setContactRecording(bool on) = 0;
    virtual bool isContactRecording() const = 0;

    // The contacts of the last step, each seen from its first solid (the
    // normal pushes `solid` away from `otherSolid`); a dynamic solid touching
    // a static one is always `solid`. Those of resting pairs (every solid
    // asleep or static) come first: engines that do not test such pairs keep
    // their contacts from the step in which they were made, and in the first
    // recorded step look for them once. Otherwise only contacts that acted
    // are listed. Empty while recording is off.
    virtual const std::vector<ContactEvent>& getContacts() const = 0;

    virtual size_t getNumSolids() const = 0;
    virtual size_t getNumJoints() const = 0;
    virtual size_t getNumMotors() const = 0;
    virtual size_t getNumSpaces() const = 0;
    virtual const std::vector<Solid*>& getSolids() const = 0;
    virtual const std::vector<Joint*>& getJoints() const = 0;
    virtual const std::vector<Motor*>& getMotors() const = 0;
    virtual const std::vector<Space*>& getSpaces() const = 0;

protected:
    Simulator() = default;
};

// A simulator with the gravity, the fixed step length in seconds and the
// options given (by default those the environment names, see
// SimulatorOptions::fromEnvironment). An unknown engine is reported with a
// warning and gives ODE.
std::unique_ptr<Simulator> makeSimulator(
    const Vec3& gravity, float stepSize,
    const SimulatorOptions& options = SimulatorOptions::fromEnvironment());

// The same as makeSimulator, for callers that own the simulator themselves:
// the caller deletes it.
Simulator* createSimulator(const Vec3& gravity, float stepSize, const SimulatorOptions& options);
// With the options the environment names (PELK_ENGINE, PELK_SPACE).
Simulator* createSimulator(const Vec3& gravity, float stepSize);
// On the given engine, with the other options the environment names.
Simulator* createSimulator(const Vec3& gravity, float stepSize, PhysicsEngine engine);

}  // namespace pelk
