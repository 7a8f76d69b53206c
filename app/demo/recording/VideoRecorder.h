#pragma once

#include <sys/types.h>

#include <string>

// Records pictures into recording_N.mp4 in the working folder by piping raw
// RGB frames to the ffmpeg program. N counts from 1, like the screenshots,
// but skips every file already there: a recording never replaces one an
// earlier run made.
// The video runs at FRAMES_PER_SECOND of simulated time, whatever the
// rendering speed: the caller reports the simulated time that passes and
// writes the current picture as often as frames fall due.
//
// Every outcome worth telling (started, written, ffmpeg missing or failing)
// leaves a one-line message for the screen in getMessage().
class VideoRecorder {
public:
    static constexpr int FRAMES_PER_SECOND = 30;
    static constexpr const char* PROGRAM = "ffmpeg";

    VideoRecorder() = default;
    // Ends a recording still running, so that its file is complete.
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Starts ffmpeg on the next free recording_N.mp4 for pictures of width x
    // height (an odd size loses its last row or column). False, with nothing
    // else changed, when ffmpeg is not on PATH or cannot be started. The
    // first frame falls due at once.
    bool start(int width, int height);
    // Closes the pipe and waits for ffmpeg to finish the file.
    void stop();
    bool isRecording() const { return child > 0; }

    // Simulated time has passed: returns how many frames fall due now
    // (0 while not recording).
    int advance(double simulatedSeconds);
    // Writes the picture `copies` times: width x height RGB pixels, rows
    // from the top, `stride` bytes apart. A failed write (ffmpeg gone) ends
    // the recording with a message. False when nothing could be written.
    bool writeFrame(const unsigned char* rgb, int stride, int copies);

    // The frames a recording of `seconds` simulated seconds holds: one at
    // the start and one for every whole 1/30 s after it.
    static int framesFor(double seconds);
    // The program's full path when an executable of that name is in one of
    // PATH's folders, otherwise empty.
    static std::string findProgram(const std::string& name);

    const std::string& getMessage() const { return message; }
    const std::string& getFileName() const { return fileName; }
    int getFramesWritten() const { return framesWritten; }
    double getRecordedSeconds() const { return recordedSeconds; }
    // Recordings started so far.
    int getRecordingCount() const { return recordingCount; }
    // "recording_<number>.mp4".
    static std::string nameOf(int number);

private:
    void finish(const std::string& reason);

    pid_t child = -1;
    int pipeFd = -1;
    int width = 0;
    int height = 0;
    int recordingCount = 0;
    // The number of the last file started; the next is the first free one after it.
    int lastNumber = 0;
    int framesWritten = 0;
    int framesDue = 0;
    double recordedSeconds = 0.0;
    std::string fileName;
    std::string message;
};
