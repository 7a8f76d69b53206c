/*
 * Drives an ffmpeg child process that encodes raw RGB frames, read from a pipe, into an MP4 file.
 * start finds the program, picks an unused file name, spawns the child with the pipe's read end as
 * its standard input, and keeps the write end. advance turns reported simulated time into a count
 * of frames due, and writeFrame pushes picture rows down the pipe. stop, or a failed write, closes
 * the pipe and reaps the child through finish, which leaves the outcome in message.
 */
#include "app/demo/recording/VideoRecorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <vector>

// The environment handed unchanged to the spawned program.
extern char** environ;

namespace {

// Room for rounding in the simulated time, in frames: fifty steps of the
// float 0.01 add up to a hair under half a second, and hours of them stay
// within this.
constexpr double FRAME_SLACK = 1e-4;

// Loops because a pipe write may take fewer bytes than asked; an interrupted write is retried, and
// any other error, such as EPIPE once ffmpeg has exited, fails.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string VideoRecorder::nameOf(int number) {
    return "recording_" + std::to_string(number) + ".mp4";
}

VideoRecorder::~VideoRecorder() {
    if (isRecording()) {
        stop();
    }
}

int VideoRecorder::framesFor(double seconds) {
    // Negative and NaN seconds both fail this test and count as the start frame only.
    if (!(seconds >= 0.0)) {
        return 1;
    }
    // Fifty float steps of 0.01 sum just under 0.5 s, giving 14.99... frames; adding the slack
    // makes floor give 15, plus the start frame gives 16.
    return static_cast<int>(std::floor(seconds * FRAMES_PER_SECOND + FRAME_SLACK)) + 1;
}

std::string VideoRecorder::findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as empty, so nothing is found.
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries are skipped rather than read as the current folder.
        if (folder.empty()) {
            continue;
        }
        std::string candidate = folder;
        candidate += "/";
        candidate += name;
        struct stat info {};
        // Must be a regular executable file: a folder of that name is passed over.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

bool VideoRecorder::start(int pictureWidth, int pictureHeight) {
    // A second start while recording keeps the running file and reports success.
    if (isRecording()) {
        return true;
    }
    const std::string program = findProgram(PROGRAM);
    if (program.empty()) {
        message = "Cannot record: ffmpeg was not found on PATH (install the ffmpeg package)";
        return false;
    }
    // Even sizes: the video's colour format halves both.
    const int evenWidth = pictureWidth - pictureWidth % 2;
    // Together with the width: 801 x 601 records at 800 x 600.
    const int evenHeight = pictureHeight - pictureHeight % 2;
    if (evenWidth <= 0 || evenHeight <= 0) {
        message = "Cannot record: the window has no pictures to record";
        return false;
    }
    // A file left by an earlier run, or by anything else, is never written over.
    int number = lastNumber + 1;
    // Starts after the last number this object used, so no number at or below it is reused even if
    // that file is gone.
    while (fileExists(nameOf(number))) {
        ++number;
    }
    const std::string name = nameOf(number);
    const std::string size = std::to_string(evenWidth) + "x" + std::to_string(evenHeight);
    const std::string rate = std::to_string(FRAMES_PER_SECOND);
    // -n makes ffmpeg refuse to overwrite if the name was taken after the check. The input is raw
    // rgb24 of the even size at FRAMES_PER_SECOND from standard input, encoded with libx264 into
    // yuv420p with no audio.
    std::vector<std::string> arguments = {
        program,    "-hide_banner", "-loglevel", "error",   "-n",   "-f",
        "rawvideo", "-pix_fmt",     "rgb24",     "-s",      size,   "-r",
        rate,       "-i",           "-",         "-an",     "-c:v", "libx264",
        "-preset",  "veryfast",     "-pix_fmt",  "yuv420p", name};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // These pointers point into arguments, which must outlive the spawn call.
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int ends[2];
    // Close-on-exec keeps both ends out of ffmpeg apart from the duplicated standard input, so
    // ffmpeg sees end of input once this side closes the write end.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        message = "Cannot record: no pipe to ffmpeg";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // ffmpeg's standard output is discarded; its errors still reach the inherited standard error.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: Ctrl+C in the terminal ends the program, which then
    // closes the pipe so that ffmpeg can finish the file, instead of ending
    // ffmpeg halfway.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        message = "Cannot record: ffmpeg did not start";
        return false;
    }
    // A write to a pipe whose reader is gone must come back as an error,
    // not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    child = pid;
    pipeFd = ends[1];
    width = evenWidth;
    height = evenHeight;
    ++recordingCount;
    lastNumber = number;
    framesWritten = 0;
    // The first frame is due at once: a first advance(0) returns framesFor(0) - 0 = 1.
    framesDue = 1;
    recordedSeconds = 0.0;
    fileName = name;
    message = "Recording " + fileName;
    return true;
}

int VideoRecorder::advance(double simulatedSeconds) {
    if (!isRecording()) {
        return 0;
    }
    // Zero, negative and NaN steps add nothing.
    if (simulatedSeconds > 0.0) {
        recordedSeconds += simulatedSeconds;
    }
    framesDue = framesFor(recordedSeconds);
    // Can exceed 1 after a long step (0.1 s at 30 frames a second makes 3 more due), and is 0 when
    // no frame boundary was crossed.
    return framesDue - framesWritten;
}

bool VideoRecorder::writeFrame(const unsigned char* rgb, int stride, int copies) {
    if (!isRecording() || rgb == nullptr) {
        return false;
    }
    // Each copy is one whole frame; repeating the same picture fills frames that fell due in a
    // single step.
    for (int copy = 0; copy < copies; ++copy) {
        for (int row = 0; row < height; ++row) {
            // Rows go out one at a time, so any bytes beyond width * 3 in each stride are left
            // out.
            if (!writeAll(pipeFd, rgb + static_cast<size_t>(row) * stride,
                          static_cast<size_t>(width) * 3)) {
                // finish runs here, so isRecording is false afterwards and later writes return
                // false at once.
                finish("Recording stopped: ffmpeg ended before " + fileName + " was complete");
                return false;
            }
        }
        ++framesWritten;
    }
    return true;
}

void VideoRecorder::stop() {
    if (!isRecording()) {
        return;
    }
    finish(std::string());
}

void VideoRecorder::finish(const std::string& reason) {
    ::close(pipeFd);
    pipeFd = -1;
    int status = 0;
    // Waits for the child to end, retrying when a signal interrupts the wait; the status decides
    // the message.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    if (!reason.empty()) {
        message = reason;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        message = "Wrote " + fileName + " (" + std::to_string(framesWritten) + " frames)";
    } else {
        message = "ffmpeg could not write " + fileName;
    }
}
