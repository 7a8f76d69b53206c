#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/demo/frame/FrameParticipant.h"
#include "app/demo/sandbox/BlueprintWatcher.h"
#include "app/demo/sandbox/PhysicsHistory.h"
#include "app/demo/sandbox/SandboxHost.h"
#include "app/demo/sandbox/TimeScale.h"
#include "app/demo/views/ErrorPanel.h"
#include "app/demo/views/HelpPanel.h"
#include "app/demo/views/StatusPanel.h"
#include "app/shell/InputSnapshot.h"

class PhysicalEntity;

// The playground's sandbox: pause, single steps, slow and fast motion, reset,
// reading the blueprint again (by key or when the file changes), stepping
// back through the last seconds, and the panels that show all of it. It takes
// part in the demo's frames: each frame's keys and files (the CONTROLS part),
// the world's advance (ADVANCE) and its panels (PANELS); the host rebuilds
// the scene when asked.
//
// Keys act when they go down, once per press. N, Left and Right repeat while
// held, as a keyboard does: after REPEAT_DELAY, then every REPEAT_INTERVAL,
// both counted on the wall clock, never in frame time (a slow frame is no
// longer press).
class SandboxControls : public FrameParticipant {
public:
    static constexpr double REPEAT_DELAY = 0.4;
    static constexpr double REPEAT_INTERVAL = 1.0 / 30.0;
    // The status line's word for a world that has solids but no mesh.
    static constexpr const char* NO_MESH_NOTICE = "No solid has a mesh: showing shapes (B)";

    // The host records its scene's steps with the controls' history from now
    // on, also after every rebuild; the controls (pause, time scale, help,
    // errors) stay as they were over a rebuild.
    explicit SandboxControls(SandboxHost& host);
    ~SandboxControls() override;
    SandboxControls(const SandboxControls&) = delete;
    SandboxControls& operator=(const SandboxControls&) = delete;

    // CONTROLS: the keys, the last of the files dropped on the window, the
    // watcher (each may build the scene again). ADVANCE: advanceWorld.
    // PANELS: applyParticleSpeed and drawPanels.
    bool takePart(FramePart part, FrameState& frame) override;

    // The keys of this frame, read at `now` (seconds of a steady clock).
    // Backspace and F5 rebuild the scene through the host.
    void handleKeys(const InputSnapshot& snapshot, double now);
    // The clock the frames read the keys and the blueprint file by: seconds
    // of a steady clock, unless a test gives its own (none: the steady clock
    // again).
    void setClock(std::function<double()> newClock);
    // Looks at the blueprint file (now: seconds of a steady clock) and reads
    // it again once a change has settled.
    void watchBlueprint(double now);
    // Advances the world for a frame of `dt` real seconds as the controls
    // say, and returns the time the scene's entities advance by: dt times the
    // time scale; while paused nothing, or one step's time for N.
    float advanceWorld(float dt);
    // Flames and smoke move with the world's time: stopped while paused, slow
    // or fast with the time scale. `dt` is the frame's real time and
    // `worldDt` what advanceWorld returned.
    void applyParticleSpeed(float dt, float worldDt);
    void drawPanels() const;

    // Shows problems the blueprint had (at start, or in a reload) in the
    // error panel.
    void showProblems(const std::string& headline, const std::vector<pelk::Diagnostic>& problems);

    // Reads the file again and rebuilds the scene from it (F5, or a change
    // on disk); a file with errors keeps the running scene and shows them,
    // one with warnings only is applied and shows them.
    void reload();
    // Opens another blueprint file (one dropped on the window): from now on
    // it is the file that F5 and the watcher read. Its problems keep the
    // running scene, as a reload's do.
    void open(const std::string& file);
    void reset();

    // The blueprint file as it is now was written by the program itself:
    // the watcher does not read it back.
    void markBlueprintSeen() { watcher.markSeen(); }
    // Adds its share to every status line from now on (the editor's last
    // message); none: nothing more.
    void setStatusContributor(std::function<void(StatusPanel::Line&)> contributor) {
        statusContributor = std::move(contributor);
    }

    bool isPaused() const { return paused; }
    void setPaused(bool pause);
    const TimeScale& getTimeScale() const { return timeScale; }
    bool isHelpVisible() const { return helpVisible; }
    const PhysicsHistory& getHistory() const { return history; }
    const ErrorPanel& getErrors() const { return errors; }
    StatusPanel::Line statusLine() const;
    HelpPanel::State helpState() const;

private:
    void showReloadResult(const SandboxHost::ReloadResult& result);
    struct RepeatKey {
        int key;
        // When the key acts again if it stays down.
        double nextRepeat = 0.0;
    };

    bool wentDown(const InputSnapshot& snapshot, int key) const;
    // Went down now, or held until its next repeat fell due.
    bool acts(const InputSnapshot& snapshot, RepeatKey& repeat, double now) const;

    SandboxHost& host;
    std::function<double()> clock;
    std::function<void(StatusPanel::Line&)> statusContributor;
    BlueprintWatcher watcher;
    PhysicsHistory history;
    ErrorPanel errors;
    TimeScale timeScale;
    InputSnapshot previous;
    RepeatKey stepKey{KC_N};
    RepeatKey backKey{KC_LEFT};
    RepeatKey forwardKey{KC_RIGHT};
    bool paused = false;
    bool stepRequested = false;
    bool helpVisible = false;
};
