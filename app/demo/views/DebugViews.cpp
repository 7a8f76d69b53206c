/*
 * Runs the demo's debug views each frame as a frame participant. The SWITCHES part turns key
 * presses into toggles, and the VIEWS part calls frameUpdated. frameUpdated takes the simulated
 * time since the last frame, gathers physics statistics, draws the world overlays and ImGui
 * panels, and feeds a frame to the video recorder. frameEnded then adds the render time measured
 * from the end of frameUpdated. The simulator's statistics and contact recording are switched to
 * follow the profiler and contact views whenever either changes or a new simulator is bound.
 */
#include "app/demo/views/DebugViews.h"

#include <OgreCamera.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>

#include "app/demo/frame/FrameState.h"
#include "app/demo/recording/SceneCapture.h"
#include "app/demo/scene/Player.h"
#include "app/shell/ImGuiLayer.h"
#include "app/shell/InputKey.h"
#include "app/shell/PanelStyle.h"
#include "pelk/debug/DebugDrawFlags.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// The inspected solid's bounds.
const pelk::DebugColour HIGHLIGHT(1.0F, 1.0F, 1.0F);
constexpr float REC_DOT_RADIUS = 6.0F;

// A key code paired with the member function that handleKeys calls when that key goes down.
struct KeyAction {
    int key;
    void (DebugViews::*toggle)();
};

constexpr KeyAction KEY_ACTIONS[] = {
    {KC_C, &DebugViews::toggleContacts},  {KC_J, &DebugViews::toggleJoints},
    {KC_B, &DebugViews::toggleShapes},    {KC_G, &DebugViews::toggleProfiler},
    {KC_I, &DebugViews::toggleInspector}, {KC_V, &DebugViews::toggleRecording},
};

void drawBox(pelk::DebugDraw& draw, const pelk::Point3& low, const pelk::Point3& high,
             const pelk::DebugColour& colour) {
    // Bit 0 of the index picks x, bit 1 picks y and bit 2 picks z. For example, corner(5) is
    // (high.x, low.y, high.z).
    auto corner = [&](int i) {
        return pelk::Point3((i & 1) != 0 ? high.x : low.x, (i & 2) != 0 ? high.y : low.y,
                            (i & 4) != 0 ? high.z : low.z);
    };
    // Each corner is joined to the corner one set bit above it, so each of the box's 12 edges is
    // drawn once: 8 corners times 3 bits, halved.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if ((i & bit) == 0) {
                draw.drawLine(corner(i), corner(i | bit), colour);
            }
        }
    }
}

}  // namespace

DebugViews::DebugViews(Ogre::RenderWindow* window, Ogre::Camera* camera, pelk::Simulator* simulator,
                       ImGuiLayer* panels, const Player* player)
    : window(window),
      camera(camera),
      simulator(simulator),
      panels(panels),
      player(player),
      drawer(camera->getSceneManager()) {
    // Steps the simulator made before construction are not counted as simulated time of the first
    // frame.
    seenSteps = simulator != nullptr ? simulator->getStepCount() : 0;
    updateSimulatorSwitches();
}

DebugViews::~DebugViews() {
    // The file is finished before the engine goes.
    recorder.stop();
    capture.reset();
}

bool DebugViews::takePart(FramePart part, FrameState& frame) {
    switch (part) {
        case FramePart::SWITCHES:
            handleKeys(frame.snapshot);
            frame.timeEntities = profiling;
            break;
        case FramePart::VIEWS:
            if (frame.timeEntities) {
                entitySeconds = frame.entitySeconds;
            }
            frameUpdated(frame.dt, frame.worldStands);
            break;
        default:
            break;
    }
    // Every part returns true, including parts these views do not handle.
    return true;
}

void DebugViews::handleKeys(const InputSnapshot& snapshot) {
    const bool keyboardTaken = panels != nullptr && panels->wantsKeyboard();
    for (const KeyAction& action : KEY_ACTIONS) {
        if (!keyboardTaken && snapshot.isKeyDown(action.key) && !previous.isKeyDown(action.key)) {
            (this->*action.toggle)();
        }
    }
    // The snapshot is kept even while ImGui has the keyboard, so a key already held when ImGui
    // lets go does not count as a fresh press.
    previous = snapshot;
}

void DebugViews::toggleContacts() {
    showContacts = !showContacts;
    updateSimulatorSwitches();
    // Contact recording changes with this toggle, so the standing world's gathered state is
    // forgotten along with it.
    standing.forget();
}

void DebugViews::toggleJoints() {
    showJoints = !showJoints;
}

void DebugViews::toggleShapes() {
    showShapes = !showShapes;
}

void DebugViews::toggleProfiler() {
    profiling = !profiling;
    if (profiling) {
        // The graphs start afresh rather than with frames from long ago.
        profiler = ProfilerPanel();
    }
    updateSimulatorSwitches();
    standing.forget();
}

void DebugViews::toggleInspector() {
    inspecting = !inspecting;
    inspected = nullptr;
    inspectorLines.clear();
}

void DebugViews::toggleRecording() {
    if (recorder.isRecording()) {
        stopRecording();
    } else {
        // From the next picture of the scene on, after this frame's step.
        startRequested = true;
    }
}

void DebugViews::rebind(pelk::Simulator* newSimulator, const Player* newPlayer) {
    simulator = newSimulator;
    player = newPlayer;
    inspected = nullptr;
    inspectorLines.clear();
    inspector.setJointNames({});
    // Counting restarts from the new simulator's step count, so its earlier steps are not taken as
    // this frame's time.
    seenSteps = simulator != nullptr ? simulator->getStepCount() : 0;
    updateSimulatorSwitches();
    standing.forget();
}

float DebugViews::takeSimulatedSeconds() {
    if (simulator == nullptr) {
        return 0.0F;
    }
    const std::uint64_t now = simulator->getStepCount();
    // Example: seenSteps 120 and now 123 give 3 steps, which is 0.05 s at a step size of 1/60. A
    // count that fell, say to 100 after a step back, gives 0 and becomes the new seenSteps.
    const std::uint64_t made = now > seenSteps ? now - seenSteps : 0;
    seenSteps = now;
    return static_cast<float>(made) * simulator->getStepSize();
}

void DebugViews::updateSimulatorSwitches() {
    if (simulator == nullptr) {
        return;
    }
    simulator->setStatisticsEnabled(profiling);
    simulator->setContactRecording(showContacts);
}

void DebugViews::frameUpdated(float dt, bool worldStands) {
    if (!message.empty()) {
        messageAge += dt;
        // While recording, the message is never cleared for age. drawStatus shows the REC mark in
        // its place.
        if (messageAge > MESSAGE_TIME && !recorder.isRecording()) {
            message.clear();
        }
    }
    float simulatedSeconds = takeSimulatedSeconds();
    if (startRequested) {
        // The video starts with the picture of this frame, after its step.
        startRequested = false;
        startRecording();
        // Time simulated before the start does not count toward the video.
        simulatedSeconds = 0.0F;
    }
    // The frame's own steps, before the standing world is looked at.
    pelk::StepStatistics physics =
        simulator != nullptr ? simulator->getAdvanceStatistics() : pelk::StepStatistics();
    // The standing world is updated only when the world stands and something reads it: the contact
    // view or the profiler.
    const bool stands = worldStands && simulator != nullptr && (showContacts || profiling);
    if (stands) {
        standing.update(*simulator, showContacts);
    }
    if (inspecting) {
        inspect();
    }
    drawWorld();
    if (profiling && simulator != nullptr) {
        // A frame without a step (paused, or stepped back) took no physics
        // time; the world it shows is still counted.
        if (simulatedSeconds <= 0.0F) {
            physics.collisionNanoseconds = 0;
            physics.solverNanoseconds = 0;
            physics.layerNanoseconds = 0;
            physics.totalNanoseconds = 0;
            physics.steps = 0;
        }
        // Only the counts are taken from the standing world. The times stay those of the frame's
        // own steps, zeroed above when there were none.
        if (stands) {
            const pelk::StepStatistics& now = standing.getCounts();
            physics.awakeSolids = now.awakeSolids;
            physics.sleepingSolids = now.sleepingSolids;
            physics.staticSolids = now.staticSolids;
            physics.contacts = now.contacts;
            physics.restingContacts = now.restingContacts;
            physics.joints = now.joints;
            physics.motors = now.motors;
        }
        profiler.addPhysics(physics);
        profiler.addEntityTime(entitySeconds);
    }
    drawPanels();
    record(simulatedSeconds);
    if (profiling) {
        // Set at the end of this call so that frameEnded measures only what happens between here
        // and the end of rendering.
        renderStart = Clock::now();
    }
}

void DebugViews::frameEnded() {
    if (profiling) {
        profiler.addRenderTime(std::chrono::duration<double>(Clock::now() - renderStart).count());
    }
}

void DebugViews::inspect() {
    // Cleared each frame so that no solid from a previous frame stays highlighted when there is no
    // simulator.
    inspected = nullptr;
    if (simulator != nullptr) {
        const Ogre::Vector3 eye = camera->getDerivedPosition();
        const Ogre::Vector3 look = camera->getDerivedDirection();
        const pelk::Solid* body = player != nullptr ? player->getSolid() : nullptr;
        inspected = InspectorPanel::pick(*simulator, pelk::Point3(eye.x, eye.y, eye.z),
                                         pelk::Vec3(look.x, look.y, look.z), body);
        inspectorLines = inspector.describe(*simulator, inspected);
    }
}

void DebugViews::drawWorld() {
    const bool anything = showContacts || showJoints || showShapes || inspected != nullptr;
    if (!anything) {
        // With nothing to show, an empty begin/end runs only when the drawer still shows something
        // or has labels, so the last drawing does not linger.
        if (drawer.isShowing() || drawer.getLabelCount() > 0) {
            drawer.begin();
            drawer.end();
        }
        return;
    }
    drawer.begin();
    drawer.setHiddenSolid(player != nullptr ? player->getSolid() : nullptr);
    if (simulator != nullptr) {
        // Shapes are drawn with setOnTop(false), while contacts, joints and the inspected bounds
        // are drawn with setOnTop(true). It is set back to false at the end for the next caller.
        drawer.setOnTop(false);
        if (showShapes) {
            simulator->debugDraw(drawer, pelk::DRAW_SHAPES | pelk::DRAW_BOUNDS);
        }
        drawer.setOnTop(true);
        unsigned int flags = 0;
        flags |= showContacts ? pelk::DRAW_CONTACTS : 0U;
        flags |= showJoints ? pelk::DRAW_JOINTS : 0U;
        if (flags != 0) {
            simulator->debugDraw(drawer, flags);
        }
        pelk::Point3 low;
        pelk::Point3 high;
        // A solid whose getBounds returns false gets no highlight box.
        if (inspected != nullptr && inspected->getBounds(low, high)) {
            drawBox(drawer, low, high, HIGHLIGHT);
        }
        drawer.setOnTop(false);
    }
    drawer.end();
}

void DebugViews::drawPanels() {
    if (panels == nullptr || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    if (showContacts || showJoints) {
        drawer.drawLabels(camera);
    }
    const float statusBottom = drawStatus();
    if (profiling) {
        // The profiler is given the status panel's bottom shifted by GAP minus MARGIN, or 0 when
        // no status panel shows.
        profiler.draw(statusBottom > 0.0F ? statusBottom + PanelStyle::GAP - PanelStyle::MARGIN
                                          : 0.0F);
    }
    if (inspecting) {
        InspectorPanel::draw(inspectorLines);
    }
}

float DebugViews::drawStatus() {
    const bool recording = recorder.isRecording();
    if (!recording && message.empty()) {
        return 0.0F;
    }
    float bottom = 0.0F;
    if (PanelStyle::begin("recording", PanelStyle::TOP_RIGHT)) {
        if (recording) {
            // A red dot before the mark, as on a camera.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float lineHeight = ImGui::GetTextLineHeight();
            ImGui::GetWindowDrawList()->AddCircleFilled(
                ImVec2(at.x + REC_DOT_RADIUS, at.y + lineHeight * 0.5F), REC_DOT_RADIUS,
                PanelStyle::ALERT);
            ImGui::Dummy(ImVec2(REC_DOT_RADIUS * 2.0F + 2.0F, lineHeight));
            ImGui::SameLine();
            const double seconds = recorder.getRecordedSeconds();
            // Example: 75.3 s gives minutes 1 and shows "01:15.3".
            const int minutes = static_cast<int>(seconds / 60.0);
            PanelStyle::text(PanelStyle::ALERT, "REC");
            ImGui::SameLine();
            PanelStyle::text(PanelStyle::TEXT, "%s  %02d:%04.1f  %d frames",
                             recorder.getFileName().c_str(), minutes, seconds - 60.0 * minutes,
                             recorder.getFramesWritten());
        } else {
            PanelStyle::text(PanelStyle::WARNING, "%s", message.c_str());
        }
        // The bottom is read only when the panel was begun. end is called either way.
        bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
    }
    PanelStyle::end();
    return bottom;
}

void DebugViews::startRecording() {
    // The recorder's own message tells why it failed. No capture is made in that case.
    if (!recorder.start(static_cast<int>(window->getWidth()),
                        static_cast<int>(window->getHeight()))) {
        tell(recorder.getMessage());
        return;
    }
    const int width = static_cast<int>(window->getWidth());
    const int height = static_cast<int>(window->getHeight());
    // The capture is rebuilt only when there is none or the window's size changed. The background
    // comes from the camera's viewport, or black without one.
    if (capture == nullptr || capture->getWidth() != width || capture->getHeight() != height) {
        Ogre::Viewport* viewport = camera->getViewport();
        const Ogre::ColourValue background =
            viewport != nullptr ? viewport->getBackgroundColour() : Ogre::ColourValue::Black;
        // The old capture is destroyed before the new one is made, so the two never exist at once.
        capture.reset();
        capture = std::make_unique<SceneCapture>(camera, width, height, background);
    }
    tell(recorder.getMessage());
}

void DebugViews::stopRecording() {
    recorder.stop();
    tell(recorder.getMessage());
}

void DebugViews::record(float simulatedSeconds) {
    if (!recorder.isRecording() || capture == nullptr) {
        return;
    }
    // The recorder turns the simulated seconds into a count of frames due. Zero or fewer means no
    // picture is taken this frame.
    const int due = recorder.advance(simulatedSeconds);
    if (due <= 0) {
        return;
    }
    const std::vector<unsigned char>& picture = capture->capture();
    // The row stride is three bytes per pixel of width, and the one picture is written as `due`
    // frames.
    if (!recorder.writeFrame(picture.data(), capture->getWidth() * 3, due)) {
        tell(recorder.getMessage());
    }
}

void DebugViews::tell(const std::string& text) {
    message = text;
    messageAge = 0.0F;
    // The message is logged only when Ogre's log manager exists.
    if (Ogre::LogManager::getSingletonPtr() != nullptr) {
        Ogre::LogManager::getSingleton().logMessage("vostrel: " + text);
    }
}

std::string DebugViews::getShownMessage() const {
    return message;
}
