// The recorder on the real ffmpeg: frames at 30 per simulated second, files
// numbered from 1, and clear messages when ffmpeg is missing or fails. Each
// case runs in a fresh working folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo/recording/VideoRecorder.h"

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What ffprobe reads from a video: "<width>,<height>,<frames>".
std::string probe(const std::string& file) {
    // ffprobe decodes the first video stream to count its frames and prints width, height and
    // frame count as bare CSV. stderr is merged in, so an ffprobe error ends up in the returned
    // text and fails the comparison visibly.
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 "
        "-show_entries stream=width,height,nb_read_frames -of csv=p=0 " +
        file + " 2>&1";
    std::string out;
    // If popen fails, the result stays empty, which never equals an expected "w,h,n".
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), p) != nullptr) {
            out += buffer;
        }
        ::pclose(p);
    }
    // Trailing line ends are stripped so the text compares equal to strings like "64,48,31".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// A picture whose rows get lighter from top to bottom.
std::vector<unsigned char> picture(int width, int height) {
    // Three bytes per pixel with no padding, so the stride callers pass is width * 3.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width * 3; ++col) {
            // Each row has one grey value, row * 255 / height. For height 48, row 0 gives 0 and
            // row 47 gives 249, so 255 is never reached.
            rgb[static_cast<size_t>(row) * width * 3 + col] =
                static_cast<unsigned char>(row * 255 / height);
        }
    }
    return rgb;
}

// Runs the recorder as the demo does: a frame's simulated time, then the
// current picture as often as frames fell due.
void simulate(VideoRecorder& recorder, const std::vector<unsigned char>& rgb, int stride, int steps,
              double step) {
    // advance(0.0) returns how many frames are due at the very start, which is one, so the first
    // picture always goes in before any time passes. Each later advance returns the frames that
    // fell due during its step, and writeFrame takes that count and writes the same picture that
    // many times.
    recorder.writeFrame(rgb.data(), stride, recorder.advance(0.0));
    for (int i = 0; i < steps; ++i) {
        recorder.writeFrame(rgb.data(), stride, recorder.advance(step));
    }
}

class RecorderTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's of this writable array in place and creates the folder.
        char pattern[] = "/tmp/vostrel-recorder.XXXXXX";
        folder = ::mkdtemp(pattern);
        ASSERT_FALSE(folder.empty());
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        previousFolder = cwd;
        // The recorder writes recording_N.mp4 into the working folder, so moving there keeps each
        // case's files apart and lets the tests check them by bare names.
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        const char* path = std::getenv("PATH");
        previousPath = path != nullptr ? path : "";
    }

    void TearDown() override {
        ::setenv("PATH", previousPath.c_str(), 1);
        ASSERT_EQ(::chdir(previousFolder.c_str()), 0);
        // This also removes fake-bin, so fake programs never outlive their case.
        std::system(("rm -rf " + folder).c_str());
    }

    // A program of that name in a folder of its own, put before /bin on PATH.
    void fakeProgram(const std::string& name, const std::string& script) {
        // A failing mkdir on a second call is ignored, so the folder is reused. PATH then holds
        // only fake-bin, /usr/bin and /bin, so a real ffmpeg anywhere else is hidden.
        const std::string bin = folder + "/fake-bin";
        ::mkdir(bin.c_str(), 0755);
        const std::string path = bin + "/" + name;
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before chmod makes it executable.
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        ::chmod(path.c_str(), 0755);
        ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    }

    std::string folder;
    std::string previousFolder;
    std::string previousPath;
};

struct DueCase {
    const char* name;
    double seconds;
    int frames;
};

// This lets gtest name a failing case by its label instead of dumping its bytes.
void PrintTo(const DueCase& c, std::ostream* out) {
    *out << c.name;
}

class FramesForTest : public testing::TestWithParam<DueCase> {};

TEST_P(FramesForTest, OneAtTheStartAndOneEveryThirtiethOfASecond) {
    EXPECT_EQ(VideoRecorder::framesFor(GetParam().seconds), GetParam().frames);
}

// The expected counts fit one frame at time zero plus one for each full thirtieth of a second. For
// example, 0.0333 s gives 0.999 thirtieths and so still 1 frame, while 1.0 s gives 30 + 1 = 31. A
// negative time still gets the first frame.
INSTANTIATE_TEST_SUITE_P(
    SimulatedTimes, FramesForTest,
    testing::Values(DueCase{"Start", 0.0, 1}, DueCase{"JustBeforeTheSecondFrame", 0.0333, 1},
                    DueCase{"SecondFrame", 1.0 / 30.0, 2}, DueCase{"AlmostOneSecond", 0.999, 30},
                    DueCase{"OneSecond", 1.0, 31}, DueCase{"TenSeconds", 10.0, 301},
                    DueCase{"NegativeTime", -1.0, 1}),
    [](const testing::TestParamInfo<DueCase>& info) { return info.param.name; });

// 0.01 has no exact binary form, so the sum need not be exactly 1.0, and framesFor must still
// count 31.
TEST(FramesForTest, ASecondOfHundredthStepsGivesThirtyOneFrames) {
    double t = 0.0;
    for (int i = 0; i < 100; ++i) {
        t += 0.01;
    }
    EXPECT_EQ(VideoRecorder::framesFor(t), 31);
}

// PATH names a folder that does not exist, so ffmpeg cannot be found. Every later call is then
// expected to do nothing: advance returns 0, writeFrame fails, and stop leaves no file.
TEST_F(RecorderTest, WithoutFfmpegNothingStartsAndTheMessageSaysWhy) {
    ::setenv("PATH", (folder + "/nothing-here").c_str(), 1);
    VideoRecorder recorder;
    EXPECT_FALSE(recorder.start(WIDTH, HEIGHT));
    EXPECT_EQ(recorder.getMessage(),
              "Cannot record: ffmpeg was not found on PATH (install the ffmpeg package)");
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.getRecordingCount(), 0);
    EXPECT_EQ(recorder.advance(1.0), 0);
    const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
    EXPECT_FALSE(recorder.writeFrame(rgb.data(), WIDTH * 3, 1));
    recorder.stop();
    EXPECT_FALSE(exists("recording_1.mp4"));
    EXPECT_EQ(VideoRecorder::findProgram("ffmpeg"), "");
}

TEST_F(RecorderTest, FindsOnlyExecutablesOnPath) {
    fakeProgram("tool", "exit 0");
    const std::string plain = folder + "/fake-bin/plain";
    // This file is written without an execute bit, so findProgram must pass it over.
    std::ofstream(plain) << "not a program\n";
    EXPECT_EQ(VideoRecorder::findProgram("tool"), folder + "/fake-bin/tool");
    EXPECT_EQ(VideoRecorder::findProgram("plain"), "");
    EXPECT_EQ(VideoRecorder::findProgram("no-such-tool"), "");
    ::setenv("PATH", "", 1);
    EXPECT_EQ(VideoRecorder::findProgram("tool"), "");
}

// One simulated second in steps of 0.01: 31 frames, whatever the number of
// calls; the next recording is numbered 2.
TEST_F(RecorderTest, RecordsThirtyFramesPerSimulatedSecondIntoNumberedFiles) {
    VideoRecorder recorder;
    const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
    ASSERT_TRUE(recorder.start(WIDTH, HEIGHT)) << recorder.getMessage();
    EXPECT_EQ(recorder.getMessage(), "Recording recording_1.mp4");
    EXPECT_TRUE(recorder.isRecording());
    simulate(recorder, rgb, WIDTH * 3, 100, 0.01);
    EXPECT_EQ(recorder.getFramesWritten(), 31);
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.getMessage(), "Wrote recording_1.mp4 (31 frames)");
    EXPECT_EQ(probe("recording_1.mp4"), "64,48,31");

    // Slow frames: a tenth of a second each, three or four frames apiece.
    ASSERT_TRUE(recorder.start(WIDTH, HEIGHT));
    EXPECT_EQ(recorder.getFileName(), "recording_2.mp4");
    // 20 steps of 0.1 cover two seconds, which gives 1 + 60 = 61 frames.
    simulate(recorder, rgb, WIDTH * 3, 20, 0.1);
    recorder.stop();
    EXPECT_EQ(recorder.getMessage(), "Wrote recording_2.mp4 (61 frames)");
    EXPECT_EQ(probe("recording_2.mp4"), "64,48,61");
    EXPECT_EQ(recorder.getRecordingCount(), 2);
}

// Recordings of an earlier run stay as they are: each new one takes the
// next number that no file has.
TEST_F(RecorderTest, RecordingsLeftByAnEarlierRunAreNeverWrittenOver) {
    // With numbers 1 and 3 taken, the first new recording takes 2 and the second skips 3 to take
    // 4. Ten steps of 0.01 give 1 + 3 = 4 frames each.
    std::ofstream("recording_1.mp4") << "earlier run";
    std::ofstream("recording_3.mp4") << "earlier run";
    VideoRecorder recorder;
    const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
    for (const char* expected : {"recording_2.mp4", "recording_4.mp4"}) {
        ASSERT_TRUE(recorder.start(WIDTH, HEIGHT)) << recorder.getMessage();
        EXPECT_EQ(recorder.getFileName(), expected);
        simulate(recorder, rgb, WIDTH * 3, 10, 0.01);
        recorder.stop();
        EXPECT_EQ(recorder.getMessage(), std::string("Wrote ") + expected + " (4 frames)");
        EXPECT_EQ(probe(expected), "64,48,4");
    }
    for (const char* kept : {"recording_1.mp4", "recording_3.mp4"}) {
        std::ifstream in(kept);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "earlier run") << kept;
    }
}

TEST_F(RecorderTest, AnOddSizeLosesItsLastRowAndColumn) {
    VideoRecorder recorder;
    const std::vector<unsigned char> rgb = picture(WIDTH + 1, HEIGHT + 1);
    // A 65×49 picture, passed with its true stride of 65 * 3, is expected to come out as 64×48.
    ASSERT_TRUE(recorder.start(WIDTH + 1, HEIGHT + 1));
    simulate(recorder, rgb, (WIDTH + 1) * 3, 10, 0.01);
    recorder.stop();
    EXPECT_EQ(probe("recording_1.mp4"), "64,48,4");
}

TEST_F(RecorderTest, ARecordingStillRunningIsFinishedWhenTheRecorderGoes) {
    {
        VideoRecorder recorder;
        const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
        ASSERT_TRUE(recorder.start(WIDTH, HEIGHT));
        simulate(recorder, rgb, WIDTH * 3, 30, 0.01);
    }
    // Thirty steps of 0.01 give 1 + 9 = 10 frames. The recorder was destroyed without stop, yet
    // the file is expected to be complete.
    EXPECT_EQ(probe("recording_1.mp4"), "64,48,10");
}

TEST_F(RecorderTest, AnFfmpegThatEndsEarlyStopsTheRecordingWithAMessage) {
    // This fake ffmpeg exits without reading, so the pipe has no reader. The loop writes one frame
    // every 5 ms until writeFrame reports failure, and the deadline bounds a run in which that
    // never happens.
    fakeProgram("ffmpeg", "exit 0");
    VideoRecorder recorder;
    const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
    ASSERT_TRUE(recorder.start(WIDTH, HEIGHT));
    // The pipe takes a few frames before its reader is known to be gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.writeFrame(rgb.data(), WIDTH * 3, 1) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.getMessage(),
              "Recording stopped: ffmpeg ended before recording_1.mp4 was complete");
}

TEST_F(RecorderTest, AnFfmpegThatFailsIsReportedWhenTheRecordingStops) {
    // This fake ffmpeg reads all input and then exits with status 3, so writes succeed and the
    // failure only appears once stop collects its exit status.
    fakeProgram("ffmpeg", "cat > /dev/null\nexit 3");
    VideoRecorder recorder;
    const std::vector<unsigned char> rgb = picture(WIDTH, HEIGHT);
    ASSERT_TRUE(recorder.start(WIDTH, HEIGHT));
    simulate(recorder, rgb, WIDTH * 3, 10, 0.01);
    recorder.stop();
    EXPECT_EQ(recorder.getMessage(), "ffmpeg could not write recording_1.mp4");
}

TEST_F(RecorderTest, NoPicturesNoRecording) {
    VideoRecorder recorder;
    // A zero height is refused before anything starts, and no recording is counted.
    EXPECT_FALSE(recorder.start(1, 0));
    EXPECT_EQ(recorder.getMessage(), "Cannot record: the window has no pictures to record");
    EXPECT_EQ(recorder.getRecordingCount(), 0);
}

}  // namespace
