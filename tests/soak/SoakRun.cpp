/*
 * Runs the demo application through a long, fixed-step simulated session and judges the result.
 * Each frame injects scripted player input, and in sandbox mode also pause, rewind, reload and
 * view keys. The frame is then drawn, or on skipped render frames only its start and end events
 * are fired. After each frame the run counts fires lit and burned out, grabs, peak entities and
 * lights, bad solid poses, and memory, file and thread use read from /proc. The application is
 * destroyed before its recording is checked with ffprobe. check() then joins every broken
 * expectation into one failure text, and describe() formats the whole SoakResult as a report.
 */
#include "SoakRun.h"

#include <dirent.h>

#include <OgreFrameListener.h>
#include <OgreLight.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/scene/EntityKind.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/demo/views/DebugViews.h"
#include "app/shell/BaseFrameListener.h"
#include "app/shell/InputKey.h"
#include "app/shell/InputSnapshot.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// Anything farther from the origin than this has been flung out of the scene.
constexpr float kFarAway = 10000.0F;
// Length of one round of the scripted input, seconds.
constexpr float kScriptPeriod = 24.0F;
// No rekindling this close to the end, so every fire has burned out by then.
constexpr float kQuietEnd = 180.0F;

// The sandbox's keys: each press is down for one frame and up the next, as
// a tap of a real key is.
constexpr int kStepsBack = 10;
// After the ten Left taps of a rewind, three Right taps step forward again.
constexpr int kStepsForward = 3;
// Seconds between two presses of a view key.
constexpr float kViewToggleEvery = 7.0F;
// The view keys are pressed in this order, one per period, then the cycle starts again.
constexpr int kViewKeys[] = {KC_C, KC_B, KC_J, KC_G, KC_I};

// Returns the number after the first line of /proc/self/status that starts with the given field.
// For example, "VmRSS:\t  12345 kB" gives 12345, since atol skips the blanks and stops at " kB". A
// missing field gives 0.
long statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = field;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return 0;
}

// Every name beginning with '.' is skipped, which for this folder means only "." and "..".
int openFiles() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    // The descriptor of the listing itself.
    return count - 1;
}

int threadCount() {
    return static_cast<int>(statusField("Threads:"));
}

long residentKb() {
    return statusField("VmRSS:");
}

// Half-open: t equal to `to` belongs to the next span, so back-to-back spans never overlap.
bool inRange(float t, float from, float to) {
    return t >= from && t < to;
}

// The player's input at time t: one round of looking down at what lies
// ahead, walking up to it holding the grab button and backing off with it,
// looking up, a turn, side steps, a second carry, the turn back, and the
// flammable keys (2 only every fourth round). Every motion is undone within
// the round, so the player stays near the scene.
InputSnapshot scriptedInput(float t, int frame) {
    // t = 30 gives round 1 and r = 6. The mouse moves 6 units only on odd frames, so each frame
    // with motion is followed by one without.
    InputSnapshot s;
    const int round = static_cast<int>(t / kScriptPeriod);
    const float r = std::fmod(t, kScriptPeriod);
    const int step = (frame % 2) != 0 ? 6 : 0;
    if (inRange(r, 1.0F, 4.0F) || inRange(r, 14.0F, 17.0F)) {
        s.setKeyDown(KC_W);
    }
    if (inRange(r, 4.0F, 7.0F) || inRange(r, 17.0F, 20.0F)) {
        s.setKeyDown(KC_S);
    }
    if (inRange(r, 9.0F, 11.0F)) {
        s.setKeyDown(KC_A);
    }
    if (inRange(r, 11.0F, 13.0F)) {
        s.setKeyDown(KC_D);
    }
    if (inRange(r, 1.0F, 7.0F) || inRange(r, 14.0F, 20.0F)) {
        s.setButtonDown(MB_LEFT);
    }
    int dx = 0;
    int dy = 0;
    if (inRange(r, 0.0F, 1.0F) || inRange(r, 13.0F, 14.0F)) {
        dy = step;  // looking down
    } else if (inRange(r, 7.0F, 8.0F) || inRange(r, 20.0F, 21.0F)) {
        dy = -step;
    } else if (inRange(r, 8.0F, 9.0F)) {
        dx = step;
    } else if (inRange(r, 21.0F, 22.0F)) {
        dx = -step;
    }
    s.setRelativeMotion(dx, dy);
    // The spans of 0.1 s press key 1 in every round, and key 2 only in rounds 3, 7, 11 and so on.
    // The first press of key 2 is at t = 3 * 24 + 23 = 95 s.
    if (inRange(r, 22.0F, 22.1F)) {
        s.setKeyDown(KC_1);
    }
    if (round % 4 == 3 && inRange(r, 23.0F, 23.1F)) {
        s.setKeyDown(KC_2);
    }
    return s;
}

// What the sandbox presses in this frame, added to the player's input; counts
// what it pressed into the result.
void addSandboxInput(const SoakOptions& options, long frame, long totalFrames, InputSnapshot& s,
                     SoakResult& r) {
    // Converts a period in seconds to frames, never fewer than 1. For example, 7 s at a frame time
    // of 1/60 s is 420 frames.
    const auto every = [&options](float seconds) {
        return std::max(1L, std::lround(seconds / options.frameTime));
    };
    const auto press = [&s](int key) { s.setKeyDown(key); };
    if (frame == 1) {
        // The first press of the run is V, on frame 1.
        press(KC_V);
    }
    // Pause, tap Left ten times and Right three times, run again.
    const long inRewind = frame % every(options.rewindEvery) - 10;
    if (frame > 10 && inRewind >= 0 && inRewind % 2 == 0) {
        const long tap = inRewind / 2;
        if (tap == 0 || tap == 1 + kStepsBack + kStepsForward) {
            press(KC_SPACE);
        } else if (tap <= kStepsBack) {
            press(KC_LEFT);
        } else if (tap <= kStepsBack + kStepsForward) {
            press(KC_RIGHT);
        }
        // A rewind counts once, on its tenth Left tap.
        r.rewinds += tap == kStepsBack ? 1 : 0;
    }
    // A run too short for a quiet end reads the file throughout.
    const long quietFrames = std::lround(kQuietEnd / options.frameTime);
    // At a frame time of 1/60 s, quietFrames is 10800. A 30000-frame run stops reloading at frame
    // 19200, while a 20000-frame run is not more than twice that long and reloads to the end.
    const long quietFrame = totalFrames > 2 * quietFrames ? totalFrames - quietFrames : totalFrames;
    // Reloads fall halfway through each period, away from the rewinds at its start.
    if (frame > 0 && frame % every(options.reloadEvery) == every(options.reloadEvery) / 2 &&
        frame < quietFrame) {
        press(KC_F5);
        ++r.reloads;
    }
    const long viewFrames = every(kViewToggleEvery);
    if (frame > 0 && frame % viewFrames == viewFrames / 3) {
        // Period 0 presses C, period 1 presses B, and period 5 is back to C.
        const size_t which = static_cast<size_t>(frame / viewFrames) % std::size(kViewKeys);
        press(kViewKeys[which]);
        ++r.viewToggles;
    }
}

// The newest recording_N.mp4 in the working folder, or empty.
std::string newestRecording() {
    std::string newest;
    int highest = 0;
    if (DIR* dir = opendir(".")) {
        while (const dirent* entry = readdir(dir)) {
            int number = 0;
            // Keeps the name with the highest number. A file numbered 0 is never chosen, because
            // highest starts at 0.
            if (std::sscanf(entry->d_name, "recording_%d.mp4", &number) == 1 && number > highest) {
                highest = number;
                newest = entry->d_name;
            }
        }
        closedir(dir);
    }
    return newest;
}

// The frames of a video as ffprobe counts them by decoding it; -1 when it
// cannot read the file.
long framesInVideo(const std::string& file) {
    // The name is put in single quotes so the shell receives it as one word; ffprobe's errors are
    // discarded.
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 "
        "-show_entries stream=nb_read_frames -of csv=p=0 '" +
        file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    long frames = -1;
    // Output that does not start with an integer counts as unreadable and gives -1.
    if (std::fscanf(pipe, "%ld", &frames) != 1) {
        frames = -1;
    }
    pclose(pipe);
    return frames;
}

// A set of pointers, so the fires before and after a frame can be compared by membership.
std::set<PhysicalEntity*> firesIn(const std::vector<PhysicalEntity*>& entities) {
    std::set<PhysicalEntity*> fires;
    for (PhysicalEntity* e : entities) {
        if (e->getKind() == FIRE_ENTITY) {
            fires.insert(e);
        }
    }
    return fires;
}

int countKind(const std::vector<PhysicalEntity*>& entities, EntityKind kind) {
    return static_cast<int>(
        std::count_if(entities.begin(), entities.end(),
                      [kind](PhysicalEntity* e) { return e->getKind() == kind; }));
}

// First solid whose pose is not finite or lies far out, described; empty if none.
std::string badPose(const pelk::Simulator& sim) {
    // Every element must be finite. Elements 12 to 14, which the message reports as the position,
    // must also lie within kFarAway of the origin.
    for (const pelk::Solid* s : sim.getSolids()) {
        const pelk::Matrix44& m = s->getTransform();
        bool bad = false;
        for (int i = 0; i < 16; ++i) {
            bad = bad || !std::isfinite(m[i]);
        }
        for (int i = 12; i < 15; ++i) {
            bad = bad || std::fabs(m[i]) > kFarAway;
        }
        if (bad) {
            std::ostringstream out;
            out << "solid at (" << m[12] << ", " << m[13] << ", " << m[14] << ")";
            return out.str();
        }
    }
    return std::string();
}

// Sets every flammable object back to unburnt and lights one of them, a
// different one each time.
void rekindle(std::vector<PhysicalEntity*>& entities, int turn) {
    // Only flammables that still have a solid are used.
    std::vector<FlammableEntity*> flammables;
    for (PhysicalEntity* e : entities) {
        if (e->getKind() == FLAMMABLE_ENTITY && e->getSolid() != nullptr) {
            flammables.push_back(static_cast<FlammableEntity*>(e));
        }
    }
    if (flammables.empty()) {
        return;
    }
    for (FlammableEntity* f : flammables) {
        f->setBurning(false);
    }
    // Each turn picks the next flammable in order. For example, turn 5 with 3 flammables lights
    // the one at index 2.
    FlammableEntity* first = flammables[static_cast<size_t>(turn) % flammables.size()];
    SceneContext::getInstance().ignite(first, pelk::Vec3(0.0F, 0.0F, 0.0F));
}

void addFailure(std::string& failure, const std::string& text) {
    // Joins failures with "; ", without a separator before the first.
    failure += (failure.empty() ? "" : "; ") + text;
}

void check(const SoakOptions& options, SoakResult& r) {
    // With no started scene nothing else is measured, so no other check applies.
    if (!r.started) {
        addFailure(r.failure, "the scene did not start");
        return;
    }
    if (r.stoppedEarly) {
        addFailure(r.failure, "a frame listener ended the loop early");
    }
    if (r.nonFiniteFrames > 0) {
        addFailure(r.failure,
                   std::to_string(r.nonFiniteFrames) +
                       " frames with a non-finite or far-flung pose, first: " + r.firstBadPose);
    }
    // A peak above MAX_LIGHTS fails even if the count later falls.
    if (r.lightCountPeak > SceneContext::MAX_LIGHTS) {
        addFailure(r.failure, "light count rose to " + std::to_string(r.lightCountPeak));
    }
    // The context's light count must match the number of Light objects the scene manager holds at
    // the end.
    if (r.lightCountEnd != r.engineLightsEnd) {
        addFailure(r.failure, "light count " + std::to_string(r.lightCountEnd) + " but " +
                                  std::to_string(r.engineLightsEnd) + " lights in the scene");
    }
    // Fires may come and go, but the number of all other entities must end where it started.
    if (r.entitiesEnd - r.firesEnd != r.entitiesStart - r.firesStart) {
        addFailure(r.failure, "entities other than fires changed from " +
                                  std::to_string(r.entitiesStart - r.firesStart) + " to " +
                                  std::to_string(r.entitiesEnd - r.firesEnd));
    }
    // Only a run long enough for the quiet end and one more rekindling must end with no fires and
    // with at least one burned out.
    const bool longRun = options.simulatedSeconds >= kQuietEnd + options.rekindleEvery;
    if (longRun && r.firesEnd != 0) {
        addFailure(r.failure, std::to_string(r.firesEnd) + " fires still burning at the end");
    }
    if (longRun && r.firesBurnedOut == 0) {
        addFailure(r.failure, "no fire burned out");
    }
    // Growth in memory, files and threads is judged only when the run is at least twice the
    // warm-up, so the part after warm-up is no shorter than the warm-up itself.
    if (options.simulatedSeconds >= 2.0F * options.warmUpSeconds) {
        if (!r.memoryFlat(options.maxGrowthKb)) {
            addFailure(r.failure, "resident memory grew by " +
                                      std::to_string(r.rssEndKb - r.rssWarmKb) +
                                      " KB after warm-up");
        }
        if (r.filesEnd > r.filesWarm + options.maxMoreFiles) {
            addFailure(r.failure, "open files grew from " + std::to_string(r.filesWarm) +
                                      " after warm-up to " + std::to_string(r.filesEnd));
        }
        if (r.threadsEnd > r.threadsWarm + options.maxMoreThreads) {
            addFailure(r.failure, "threads grew from " + std::to_string(r.threadsWarm) +
                                      " after warm-up to " + std::to_string(r.threadsEnd));
        }
    }
    // In sandbox mode a recording must exist, and ffprobe must decode exactly as many frames as
    // the program counted writing.
    if (options.sandbox) {
        if (r.videoFile.empty()) {
            addFailure(r.failure, "no recording was made");
        } else if (r.videoFramesRead != r.videoFramesWritten) {
            addFailure(r.failure, "ffprobe read " + std::to_string(r.videoFramesRead) +
                                      " frames of " + r.videoFile + ", the program wrote " +
                                      std::to_string(r.videoFramesWritten));
        }
    }
}

}  // namespace

// Returns the measurements together with the joined failure text, which is empty when every check
// passed.
SoakResult runSoak(const SoakOptions& options) {
    SoakResult r;
    // Set before the application exists, so its setup reads "ogre.cfg".
    setenv(BaseApplication::USE_OGRE_CFG_VARIABLE, "1", 1);
    {
        DemoOptions demoOptions;
        demoOptions.blueprintFile = options.blueprintFile;
        DemoApplication app(demoOptions);
        if (!app.setup()) {
            // r.started is still false here, so check adds only "the scene did not start".
            check(options, r);
            return r;
        }
        r.started = true;
        Ogre::Root* root = app.getRoot();
        // Either cast may give null. With no BaseFrameListener no input is injected, and with no
        // DemoFrameListener no written video frames are read.
        auto* listener = dynamic_cast<BaseFrameListener*>(app.getFrameListener());
        auto* demoListener = dynamic_cast<DemoFrameListener*>(listener);
        SceneContext& context = SceneContext::getInstance();

        r.rssStartKb = residentKb();
        r.entitiesStart = static_cast<int>(app.getEntities().size());
        r.entitiesPeak = r.entitiesStart;
        r.firesStart = countKind(app.getEntities(), FIRE_ENTITY);
        r.lightCountPeak = context.getLightCount();

        const long totalFrames = std::lround(options.simulatedSeconds / options.frameTime);
        const long warmFrame = std::lround(options.warmUpSeconds / options.frameTime);
        const long rekindleFrames = std::lround(options.rekindleEvery / options.frameTime);
        // Unlike in addSandboxInput, there is no fallback for short runs. For example, 600 s at
        // 0.1 s is 6000 frames, and rekindling stops at frame 4200. A run shorter than kQuietEnd
        // gives a negative value and never rekindles.
        const long quietFrame = totalFrames - std::lround(kQuietEnd / options.frameTime);
        // A reportEvery of zero or less turns the progress lines off.
        const long reportFrames =
            options.reportEvery > 0.0F ? std::lround(options.reportEvery / options.frameTime) : 0;
        bool wasHolding = false;
        for (long frame = 0; frame < totalFrames; ++frame) {
            const float t = static_cast<float>(frame) * options.frameTime;
            // The post-increment hands rekindle the turn number and moves on to the next flammable
            // for the following time.
            if (frame > 0 && frame % rekindleFrames == 0 && frame < quietFrame) {
                rekindle(app.getEntities(), r.rekindled++);
            }
            // Fires are recorded after any rekindling and before the frame runs. Comparing them
            // with the fires after the frame counts the ones lit and burned out during that frame.
            const std::set<PhysicalEntity*> before = firesIn(app.getEntities());
            if (listener != nullptr) {
                InputSnapshot input = scriptedInput(t, static_cast<int>(frame));
                if (options.sandbox) {
                    addSandboxInput(options, frame, totalFrames, input, r);
                }
                listener->injectSnapshot(input);
            }
            bool going;
            // Only every renderEvery-th frame is drawn; the others fire the frame events with the
            // same time step. Because of &&, frameEnded is not fired once frameStarted has asked
            // to stop.
            if (frame % options.renderEvery == 0) {
                going = root->renderOneFrame(options.frameTime);
            } else {
                Ogre::FrameEvent event;
                event.timeSinceLastEvent = options.frameTime;
                event.timeSinceLastFrame = options.frameTime;
                going = root->_fireFrameStarted(event) && root->_fireFrameEnded(event);
            }
            ++r.frames;
            // Simulated time is derived from the frame count, so it does not drift by adding up
            // frame times.
            r.simulatedSeconds = static_cast<double>(r.frames) * options.frameTime;

            // A reading of the file builds the scene again: its entities,
            // player and simulator are asked for anew every frame.
            const std::vector<PhysicalEntity*>& entities = app.getEntities();
            pelk::Simulator* sim = app.getSimulator();
            Player* player = app.getPlayer();
            const std::set<PhysicalEntity*> after = firesIn(entities);
            for (PhysicalEntity* f : after) {
                r.firesLit += before.count(f) == 0 ? 1 : 0;
            }
            for (PhysicalEntity* f : before) {
                r.firesBurnedOut += after.count(f) == 0 ? 1 : 0;
            }
            r.entitiesPeak = std::max(r.entitiesPeak, static_cast<int>(entities.size()));
            r.lightCountPeak = std::max(r.lightCountPeak, context.getLightCount());
            const bool holding = player != nullptr && player->getHeldSolid() != nullptr;
            // A grab counts once, when the player goes from holding nothing to holding a solid.
            r.grabs += holding && !wasHolding ? 1 : 0;
            wasHolding = holding;
            const std::string bad = badPose(*sim);
            if (!bad.empty()) {
                // The post-increment makes only the first bad frame record its description and
                // time.
                if (r.nonFiniteFrames++ == 0) {
                    r.firstBadPose = bad + " at " + std::to_string(t) + " s";
                }
            }
            // Warm readings are taken at the end of frame warmFrame - 1, that is, after warmFrame
            // frames.
            if (frame + 1 == warmFrame) {
                r.rssWarmKb = residentKb();
                r.filesWarm = openFiles();
                r.threadsWarm = threadCount();
            }
            // Peaks are sampled every 600 frames, starting with frame 0, and once more at the end.
            if (frame % 600 == 0) {
                r.rssPeakKb = std::max(r.rssPeakKb, residentKb());
                r.filesPeak = std::max(r.filesPeak, openFiles());
                r.threadsPeak = std::max(r.threadsPeak, threadCount());
            }
            if (reportFrames > 0 && (frame + 1) % reportFrames == 0) {
                std::fprintf(stderr,
                             "soak: %.0f s simulated, rss %ld KB, %d files, %d threads, %zu "
                             "entities, %d lights\n",
                             r.simulatedSeconds, residentKb(), openFiles(), threadCount(),
                             entities.size(), context.getLightCount());
            }
            if (!going) {
                r.stoppedEarly = true;
                break;
            }
        }
        r.rssEndKb = residentKb();
        r.rssPeakKb = std::max(r.rssPeakKb, r.rssEndKb);
        r.filesEnd = openFiles();
        r.filesPeak = std::max(r.filesPeak, r.filesEnd);
        r.threadsEnd = threadCount();
        r.threadsPeak = std::max(r.threadsPeak, r.threadsEnd);
        // If the run stopped before warm-up, memory falls back to its start value, and files and
        // threads to their end values, which makes their growth zero.
        if (r.rssWarmKb == 0) {
            r.rssWarmKb = r.rssStartKb;
            r.filesWarm = r.filesEnd;
            r.threadsWarm = r.threadsEnd;
        }
        // The written frame count is read while the listener still exists, that is, before the
        // application is destroyed.
        if (demoListener != nullptr && demoListener->getDebugViews() != nullptr) {
            r.videoFramesWritten = demoListener->getDebugViews()->getRecorder().getFramesWritten();
        }
        const std::vector<PhysicalEntity*>& entities = app.getEntities();
        pelk::Simulator* sim = app.getSimulator();
        r.entitiesEnd = static_cast<int>(entities.size());
        r.firesEnd = countKind(entities, FIRE_ENTITY);
        r.lightCountEnd = context.getLightCount();
        // The scene manager's own count of Light objects, compared in check with the context's
        // count.
        r.engineLightsEnd = static_cast<int>(
            app.getSceneManager()->getMovableObjects(Ogre::LightFactory::FACTORY_TYPE_NAME).size());
        r.solidsEnd = static_cast<int>(sim->getNumSolids());
    }
    // The application has ended the recording: its file is complete now.
    if (options.sandbox) {
        // By this point the application has been destroyed and the recording closed.
        r.videoFile = newestRecording();
        if (!r.videoFile.empty()) {
            r.videoFramesRead = framesInVideo(r.videoFile);
        }
    }
    check(options, r);
    return r;
}

// Builds a report of several lines from a SoakResult. The sandbox and video lines are shown only
// when a recording was found or at least one rewind or reload was counted.
std::string describe(const SoakResult& r) {
    std::ostringstream out;
    out << "simulated time: " << r.simulatedSeconds << " s in " << r.frames << " frames\n"
        << "memory (resident): start " << r.rssStartKb << " KB, after warm-up " << r.rssWarmKb
        << " KB, end " << r.rssEndKb << " KB, peak " << r.rssPeakKb << " KB\n"
        << "entities: start " << r.entitiesStart << ", peak " << r.entitiesPeak << ", end "
        << r.entitiesEnd << "\n"
        << "fires: at start " << r.firesStart << ", lit " << r.firesLit << ", burned out "
        << r.firesBurnedOut << ", at end " << r.firesEnd << ", rekindlings " << r.rekindled << "\n"
        << "lights: peak " << r.lightCountPeak << ", end " << r.lightCountEnd << " (scene holds "
        << r.engineLightsEnd << ")\n"
        << "grabs: " << r.grabs << "\n"
        << "solids at end: " << r.solidsEnd << "\n"
        << "frames with a bad pose: " << r.nonFiniteFrames << "\n"
        << "open files: after warm-up " << r.filesWarm << ", end " << r.filesEnd << ", peak "
        << r.filesPeak << "\n"
        << "threads: after warm-up " << r.threadsWarm << ", end " << r.threadsEnd << ", peak "
        << r.threadsPeak << "\n";
    if (!r.videoFile.empty() || r.rewinds > 0 || r.reloads > 0) {
        out << "sandbox: " << r.rewinds << " rewinds, " << r.reloads << " readings of the file, "
            << r.viewToggles << " views toggled\n"
            << "video: " << (r.videoFile.empty() ? "none" : r.videoFile) << ", "
            << r.videoFramesWritten << " frames written, " << r.videoFramesRead
            << " read by ffprobe\n";
    }
    // The last line reads "ok" when no check failed, or else the joined failure text.
    out << "result: " << (r.failure.empty() ? "ok" : r.failure) << "\n";
    return out.str();
}
