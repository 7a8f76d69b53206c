/*
 * Turns each frame's input into actions on a SandboxHost. Keys pause, step, scale time, move
 * through the PhysicsHistory and rebuild the scene; dropped files and watched-file changes reload
 * the blueprint. handleKeys sets paused and stepRequested, which advanceWorld reads. The frame's
 * worldDt, written in the ADVANCE part, sets the particle speed in the PANELS part.
 */
#include "app/demo/sandbox/SandboxControls.h"

#include <chrono>
#include <utility>

#include "app/demo/frame/FrameState.h"

#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/shell/InputKey.h"
#include "app/shell/InputReader.h"
#include "pelk/world/Simulator.h"

namespace {
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SandboxControls::SandboxControls(SandboxHost& host)
    : host(host),
      clock(secondsNow),
      watcher(host.getBlueprintFile()),
      history(host.getFireTally()) {
    // The host gets the history by pointer and must stop using it when this object goes; the
    // destructor clears the pointer.
    host.setRecorder(&history);
}

SandboxControls::~SandboxControls() {
    host.setRecorder(nullptr);
}

void SandboxControls::setClock(std::function<double()> newClock) {
    // An empty function falls back to the steady clock, so clock is always callable.
    clock = newClock ? std::move(newClock) : std::function<double()>(secondsNow);
}

bool SandboxControls::takePart(FramePart part, FrameState& frame) {
    switch (part) {
        case FramePart::CONTROLS: {
            // May build the scene again, with a new player and simulator.
            handleKeys(frame.snapshot, clock());
            // Of several files dropped at once, the last one is opened.
            const std::vector<std::string> dropped = frame.input.takeDroppedFiles();
            if (!dropped.empty()) {
                open(dropped.back());
            }
            // Polled after the keys and drops, so a reload they caused has already marked the file
            // seen and is not repeated.
            watchBlueprint(clock());
            break;
        }
        case FramePart::ADVANCE:
            frame.worldDt = advanceWorld(frame.dt);
            // Stays true for a frame that ran a single N step.
            frame.worldStands = paused;
            break;
        case FramePart::PANELS:
            applyParticleSpeed(frame.dt, frame.worldDt);
            drawPanels();
            break;
        default:
            break;
    }
    return true;
}

bool SandboxControls::wentDown(const InputSnapshot& snapshot, int key) const {
    // previous is the snapshot stored at the end of the last handleKeys, so a key held over
    // several frames counts once.
    return snapshot.isKeyDown(key) && !previous.isKeyDown(key);
}

bool SandboxControls::acts(const InputSnapshot& snapshot, RepeatKey& repeat, double now) const {
    if (!snapshot.isKeyDown(repeat.key)) {
        return false;
    }
    // A fresh press acts at once and arms the first repeat REPEAT_DELAY later.
    if (wentDown(snapshot, repeat.key)) {
        repeat.nextRepeat = now + REPEAT_DELAY;
        return true;
    }
    if (now < repeat.nextRepeat) {
        return false;
    }
    // At most once a frame: a slow frame does not make up for the repeats
    // it missed.
    repeat.nextRepeat += REPEAT_INTERVAL;
    // With a repeat due at 1.0, a frame at 1.02 acts and sets 1.0333; a frame at 1.2 then acts
    // once and sets 1.2333 instead of 1.0667.
    if (repeat.nextRepeat <= now) {
        repeat.nextRepeat = now + REPEAT_INTERVAL;
    }
    return true;
}

void SandboxControls::handleKeys(const InputSnapshot& snapshot, double now) {
    if (wentDown(snapshot, KC_SPACE)) {
        setPaused(!paused);
    }
    // acts runs first, so the repeat timing moves on even while running; the step only counts when
    // paused.
    if (acts(snapshot, stepKey, now) && paused) {
        stepRequested = true;
    }
    if (wentDown(snapshot, KC_LBRACKET)) {
        timeScale.slower();
    }
    if (wentDown(snapshot, KC_RBRACKET)) {
        timeScale.faster();
    }
    if (acts(snapshot, backKey, now) && paused) {
        history.stepBack();
    }
    if (acts(snapshot, forwardKey, now) && paused) {
        history.stepForward();
    }
    if (wentDown(snapshot, KC_H)) {
        helpVisible = !helpVisible;
    }
    if (wentDown(snapshot, KC_RETURN) || wentDown(snapshot, KC_NUMPADENTER)) {
        errors.dismiss();
    }
    if (wentDown(snapshot, KC_BACK)) {
        reset();
    }
    if (wentDown(snapshot, KC_F5)) {
        reload();
    }
    // Must stay last: each wentDown above compares against the frame before.
    previous = snapshot;
}

void SandboxControls::setPaused(bool pause) {
    paused = pause;
    // A step requested before any pause change is dropped, so unpausing never leaves a step
    // pending.
    stepRequested = false;
}

void SandboxControls::watchBlueprint(double now) {
    if (watcher.poll(now)) {
        reload();
    }
}

void SandboxControls::reset() {
    host.resetScene();
}

void SandboxControls::reload() {
    showReloadResult(host.reloadBlueprint());
}

void SandboxControls::open(const std::string& file) {
    const SandboxHost::ReloadResult result = host.openBlueprintFile(file);
    // Replaced because the watched path may have changed; the new watcher starts from the file's
    // present state.
    watcher = BlueprintWatcher(host.getBlueprintFile());
    showReloadResult(result);
}

void SandboxControls::showReloadResult(const SandboxHost::ReloadResult& result) {
    // Whatever came of it, the file as it is now has been read.
    watcher.markSeen();
    if (!result.loaded) {
        // The running scene stays, and the errors stay on screen until Enter or a clean reload
        // dismisses them.
        showProblems("The blueprint has errors: kept the running scene", result.problems);
    } else if (!result.problems.empty()) {
        showProblems("The blueprint has warnings: applied it", result.problems);
    } else {
        errors.dismiss();
    }
}

void SandboxControls::showProblems(const std::string& headline,
                                   const std::vector<pelk::Diagnostic>& problems) {
    errors.show(headline, host.getBlueprintFile(), problems);
}

float SandboxControls::advanceWorld(float dt) {
    pelk::Simulator* simulator = host.getSimulator();
    if (simulator == nullptr) {
        // Without a simulator the entities still get the frame's time, or none while paused.
        return paused ? 0.0F : dt;
    }
    if (paused) {
        if (!stepRequested) {
            return 0.0F;
        }
        stepRequested = false;
        // Runs exactly one fixed step whatever dt and the time scale are; the flag was cleared
        // above so that one action gives one step.
        simulator->step();
        return simulator->getStepSize();
    }
    // A 1/60 s frame at factor 0.5 advances the world by 1/120 s.
    const float worldDt = dt * timeScale.getFactor();
    simulator->advance(worldDt);
    return worldDt;
}

void SandboxControls::applyParticleSpeed(float dt, float worldDt) {
    // The ratio of world time to real time; with dt 0 it falls back to the controls: 0 while
    // paused, otherwise the scale factor.
    const float speed = dt > 0.0F ? worldDt / dt : (paused ? 0.0F : timeScale.getFactor());
    for (PhysicalEntity* entity : host.getEntities()) {
        if (entity->getKind() == FIRE_ENTITY) {
            // The kind check guards this cast, and only fire entities get a particle speed.
            static_cast<FireEntity*>(entity)->setParticleSpeed(speed);
        }
    }
}

StatusPanel::Line SandboxControls::statusLine() const {
    StatusPanel::Line line;
    line.paused = paused;
    if (const pelk::Simulator* simulator = host.getSimulator()) {
        line.steps = simulator->getStepCount();
        line.seconds = simulator->getSimulatedTime();
    }
    if (!timeScale.isNormal()) {
        line.timeScale = timeScale.toText();
    }
    line.rewound = history.getRewoundSeconds();
    line.jointsGone = history.getJointsGone();
    line.solidsGone = history.getSolidsGone();
    line.firesGone = history.getFiresGone();
    if (host.lacksMeshes()) {
        line.notice = NO_MESH_NOTICE;
    }
    // Runs last, so the contributor can change any field set above.
    if (statusContributor) {
        statusContributor(line);
    }
    return line;
}

HelpPanel::State SandboxControls::helpState() const {
    HelpPanel::State state;
    state.paused = paused;
    state.timeScale = timeScale.toText();
    state.recordedSeconds = history.getRecordedSeconds();
    state.historySeconds = PhysicsHistory::DEFAULT_SECONDS;
    state.historyLimited = history.isLimitedByMemory();
    state.rewoundSeconds = history.getRewoundSeconds();
    return state;
}

void SandboxControls::drawPanels() const {
    const float statusBottom = StatusPanel::draw(statusLine());
    // The error panel goes 6 below the status panel, or at 8 when the status panel returned no
    // positive bottom.
    errors.draw(statusBottom > 0.0F ? statusBottom + 6.0F : 8.0F);
    if (helpVisible) {
        HelpPanel::draw(helpState());
    }
}
