#pragma once

#include <string>

// A long run of the demo scene in fast time: the real engine in a real
// window, the real physics, fixed-length frames handed to the frame
// listener one after another without waiting, and a scripted player who
// walks, looks around, grabs and carries things and presses the demo's
// keys. Every few simulated minutes the soak rekindles the flammable
// objects, so fires keep spreading and burning out for the whole run.
struct SoakOptions {
    std::string blueprintFile;
    float simulatedSeconds = 20.0F;
    // Length of every frame, seconds.
    float frameTime = 1.0F / 60.0F;
    // Every this many frames one is rendered; the others only run the
    // frame listeners (the engine's own frame events, with the same time).
    int renderEvery = 30;
    // Memory is taken as settled after this much simulated time: the first
    // fires have burned out by then and every pool has been filled once.
    float warmUpSeconds = 300.0F;
    // Time between rekindlings; none within the last three minutes, so that
    // every fire has burned out (after two minutes) by the end.
    float rekindleEvery = 300.0F;
    // Growth of the resident memory after warm-up that still counts as flat.
    long maxGrowthKb = 8 * 1024;
    // A progress line on standard error every this many simulated seconds (0: none).
    float reportEvery = 0.0F;

    // The sandbox played too: a video recorded from the first frame to the
    // end, a pause with ten steps back and three forward every
    // `rewindEvery` seconds, the file read again (F5) every `reloadEvery`
    // seconds but in the last three minutes (a reading lights the scene's
    // first fire again), and one of the views (C, B, J, G, I) toggled every
    // seven seconds.
    bool sandbox = false;
    float rewindEvery = 5.0F;
    float reloadEvery = 60.0F;
    // Open files and threads after warm-up that still count as flat.
    int maxMoreFiles = 4;
    int maxMoreThreads = 2;
};

struct SoakResult {
    bool started = false;       // the engine and the scene came up
    bool stoppedEarly = false;  // a listener ended the loop before the time was up
    double simulatedSeconds = 0.0;
    long frames = 0;
    long rssStartKb = 0;  // after the scene was built
    long rssWarmKb = 0;   // after warm-up
    long rssEndKb = 0;    // at the end
    long rssPeakKb = 0;
    int entitiesStart = 0;  // scene entities after construction (fires included)
    int entitiesEnd = 0;
    int entitiesPeak = 0;
    int firesStart = 0;
    int firesEnd = 0;
    int firesLit = 0;        // fires that appeared during the run
    int firesBurnedOut = 0;  // fires that finished and were removed
    int rekindled = 0;
    int grabs = 0;  // frames in which the player began to hold a solid
    int lightCountEnd = 0;
    int lightCountPeak = 0;
    int engineLightsEnd = 0;  // lights the scene manager really holds at the end
    int nonFiniteFrames = 0;  // frames with a non-finite or far-flung pose
    std::string firstBadPose;
    int solidsEnd = 0;
    // Open file descriptors and threads of the process.
    int filesWarm = 0;
    int filesEnd = 0;
    int filesPeak = 0;
    int threadsWarm = 0;
    int threadsEnd = 0;
    int threadsPeak = 0;
    // The sandbox's part: what was pressed, and the video as ffprobe reads it.
    int rewinds = 0;
    int reloads = 0;
    int viewToggles = 0;
    std::string videoFile;      // empty when no recording was found
    long videoFramesRead = -1;  // -1: ffprobe could not read the video
    long videoFramesWritten = 0;
    std::string failure;  // empty when every check held

    bool memoryFlat(long maxGrowthKb) const { return rssEndKb - rssWarmKb <= maxGrowthKb; }
};

// Runs the soak in the current working folder, which must hold the engine
// files ("plugins.cfg", "ogre.cfg", "resources.cfg") as a programs' folder does.
SoakResult runSoak(const SoakOptions& options);

// The figures as lines of "name: value".
std::string describe(const SoakResult& result);
