#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/frame/FrameParticipant.h"
#include "app/demo/recording/VideoRecorder.h"
#include "app/demo/views/InspectorPanel.h"
#include "app/demo/views/OgreDebugDrawer.h"
#include "app/demo/views/ProfilerPanel.h"
#include "app/demo/views/StandingWorld.h"
#include "app/shell/InputSnapshot.h"

namespace Ogre {
class Camera;
class RenderWindow;
}  // namespace Ogre

namespace pelk {
class Joint;
class Simulator;
}  // namespace pelk

class ImGuiLayer;
class Player;
class SceneCapture;

// The views into the physics that the demo's keys switch on and off, each on
// its key's press:
//   C  contact points, normals and depths
//   J  joint anchors, axes and limits
//   B  shapes and bounds as the physics sees them, sleeping solids tinted
//   G  the profiler (top right)
//   I  the inspector (bottom right) for the solid at the centre of the view
//   V  start or stop recording the scene to recording_N.mp4
// While recording, a "REC" mark shows at the top right corner (not in the
// video); what the recorder has to say shows there too for a few seconds.
//
// The simulator measures its steps only while the profiler shows and keeps
// its contacts only while they are drawn: with every view off a frame costs
// what it cost without them.
//
// In a frame, the views take their keys after the sandbox's controls (the
// SWITCHES part) and are drawn last (VIEWS); while the profiler shows, they
// have the entities' update timed.
class DebugViews : public FrameParticipant {
public:
    // Seconds a recorder message stays on screen.
    static constexpr float MESSAGE_TIME = 6.0F;

    DebugViews(Ogre::RenderWindow* window, Ogre::Camera* camera, pelk::Simulator* simulator,
               ImGuiLayer* panels, const Player* player);
    ~DebugViews() override;
    DebugViews(const DebugViews&) = delete;
    DebugViews& operator=(const DebugViews&) = delete;

    // SWITCHES: the frame's keys, and the entities' update timed while the
    // profiler shows. VIEWS: frameUpdated, with the entities' time.
    bool takePart(FramePart part, FrameState& frame) override;

    // The frame's keys: a key acts when it goes down, however long it is held.
    // Nothing acts while ImGui wants the keyboard.
    void handleKeys(const InputSnapshot& snapshot);

    // After the frame's simulation and entity updates, dt seconds after the
    // previous frame: draws the views and panels and records the scene.
    // While the world stands, the contacts and the profiler's counts are
    // those of the state on screen.
    void frameUpdated(float dt, bool worldStands = false);
    // After the frame was rendered.
    void frameEnded();

    void toggleContacts();
    void toggleJoints();
    void toggleShapes();
    void toggleProfiler();
    void toggleInspector();
    void toggleRecording();

    bool isShowingContacts() const { return showContacts; }
    bool isShowingJoints() const { return showJoints; }
    bool isShowingShapes() const { return showShapes; }
    bool isProfiling() const { return profiling; }
    bool isInspecting() const { return inspecting; }
    bool isRecording() const { return recorder.isRecording(); }

    // The scene was built again: its new simulator and player, which take on
    // the views' switches. The inspected solid is forgotten.
    void rebind(pelk::Simulator* newSimulator, const Player* newPlayer);

    void setJointNames(const std::map<const pelk::Joint*, std::string>& names) {
        inspector.setJointNames(names);
    }

    // The message at the top right now, empty when none shows.
    std::string getShownMessage() const;
    const std::vector<InspectorPanel::Line>& getInspectorLines() const { return inspectorLines; }
    const VideoRecorder& getRecorder() const { return recorder; }
    const ProfilerPanel& getProfiler() const { return profiler; }
    const OgreDebugDrawer& getDrawer() const { return drawer; }

private:
    using Clock = std::chrono::steady_clock;

    void updateSimulatorSwitches();
    // Simulated seconds since the previous frame: none while paused, none
    // when the world was stepped back.
    float takeSimulatedSeconds();
    void drawWorld();
    void inspect();
    void record(float simulatedSeconds);
    void startRecording();
    void stopRecording();
    void tell(const std::string& message);
    void drawPanels();
    // The recording's mark or the last message, top right; returns the
    // panel's bottom edge in the window, 0 when there is none.
    float drawStatus();

    Ogre::RenderWindow* window;
    Ogre::Camera* camera;
    pelk::Simulator* simulator;
    ImGuiLayer* panels;
    const Player* player;
    std::uint64_t seenSteps = 0;

    OgreDebugDrawer drawer;
    ProfilerPanel profiler;
    StandingWorld standing;
    InspectorPanel inspector;
    VideoRecorder recorder;
    std::unique_ptr<SceneCapture> capture;

    bool showContacts = false;
    bool showJoints = false;
    bool showShapes = false;
    bool profiling = false;
    bool inspecting = false;
    bool startRequested = false;
    InputSnapshot previous;

    const pelk::Solid* inspected = nullptr;
    std::vector<InspectorPanel::Line> inspectorLines;
    double entitySeconds = 0.0;
    Clock::time_point renderStart;
    std::string message;
    float messageAge = 0.0F;
};
