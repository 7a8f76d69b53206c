#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/world/Simulator.h"

namespace pelk {

// What both engines' simulators are made of: the engine-neutral half of every
// operation of Simulator (the lists of objects, the fixed-step time advance
// and the order of work in a step, blueprint instantiation, state capture,
// statistics and contact records), and the protocol through which an engine
// takes part in it. An engine derives from this class, implements the pure
// operations of both, and calls the protected helpers below; a user of the
// layer never sees it.
class EngineSimulator : public Simulator {
public:
    explicit EngineSimulator(float stepSize);
    ~EngineSimulator() override;

    void setSleepTendency(float s) override;
    float getSleepTendency() const final { return sleepTendency_; }
    void setSolverQuality(SolverQuality q) override;
    SolverQuality getSolverQuality() const final { return solverQuality_; }
    void releaseResources() override;

    void setStepSize(float stepSize) final;
    float getStepSize() const final { return stepSize_; }
    float getAccumulatedTime() const final { return accumulator_; }
    void advance(float elapsed) final;
    void step() final;
    std::uint64_t getStepCount() const final { return stepCount_; }
    double getSimulatedTime() const final { return simulatedTime_; }
    SimulatorClock getClock() const final;
    void setStepListener(StepListener* listener) final { stepListener_ = listener; }
    StepListener* getStepListener() const final { return stepListener_; }

    void captureState(SimulatorState& out) const final;
    RestoreReport restoreState(const SimulatorState& state) final;
    RestoreReport restoreState(const SimulatorState& state, const SimulatorClock& clock) final;
    std::uint64_t getStateVersion() const final { return stateVersion_; }

    void destroySolid(Solid* s) final;
    void destroyJoint(Joint* j) final;
    void destroyMotor(Motor* m) final;
    SpringMotor* createSpringMotor(Solid* s) final;
    void setDestructionListener(DestructionListener* listener) final {
        destructionListener_ = listener;
    }
    DestructionListener* getDestructionListener() const final { return destructionListener_; }

    BlueprintInstance instantiateBlueprint(const Blueprint& bp) final;

    void setDefaultLinearDamping(float d) final { defaultLinearDamping_ = d; }
    float getDefaultLinearDamping() const final { return defaultLinearDamping_; }
    void setDefaultAngularDamping(float d) final { defaultAngularDamping_ = d; }
    float getDefaultAngularDamping() const final { return defaultAngularDamping_; }
    void setMaxLinearSpeed(float speed) final;
    float getMaxLinearSpeed() const final { return maxLinearSpeed_; }
    void setMaxAngularSpeed(float speed) final;
    float getMaxAngularSpeed() const final { return maxAngularSpeed_; }
    void setStepCapEnabled(bool enabled) final { stepCapEnabled_ = enabled; }
    bool isStepCapEnabled() const final { return stepCapEnabled_; }

    void debugDraw(DebugDraw& draw, unsigned int flags) final;

    void setStatisticsEnabled(bool on) final;
    bool isStatisticsEnabled() const final { return statisticsEnabled_; }
    const StepStatistics& getLastStepStatistics() const final { return lastStep_; }
    const StepStatistics& getAdvanceStatistics() const final { return lastAdvance_; }
    void setContactRecording(bool on) final;
    bool isContactRecording() const final { return contactRecording_; }
    const std::vector<ContactEvent>& getContacts() const final { return contacts_; }

    size_t getNumSolids() const final { return solids_.size(); }
    size_t getNumJoints() const final { return joints_.size(); }
    size_t getNumMotors() const final { return motors_.size(); }
    size_t getNumSpaces() const final { return spaces_.size(); }
    const std::vector<Solid*>& getSolids() const final { return solids_; }
    const std::vector<Joint*>& getJoints() const final { return joints_; }
    const std::vector<Motor*>& getMotors() const final { return motors_; }
    const std::vector<Space*>& getSpaces() const final { return spaces_; }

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
    void registerSolid(Solid* s) { enlist(solids_, s); }
    void registerJoint(Joint* j) { enlist(joints_, j); }
    void registerMotor(Motor* m) { enlist(motors_, m); }
    void registerSpace(Space* s) { enlist(spaces_, s); }

    // Records without reaching the engine (used by engine construction).
    void recordSleepTendency(float s) { sleepTendency_ = s; }
    void recordSolverQuality(SolverQuality q) { solverQuality_ = q; }

private:
    // order but for the moved last one.
    template <typename Drives>
    void destroyMotorsThat(Drives drives);
    // Adds an object to its list; a change to what a captured state holds.
    template <typename T>
    void enlist(std::vector<T*>& list, T* object);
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
    // Stops a solid that a step carried beyond kMaxCoordinate at that edge.
    void stopAtTheEdge(Solid* s);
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

}  // namespace pelk
