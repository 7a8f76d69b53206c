/*
 * Starts a private Xvfb server as a child process and stops it again. The child arranges to
 * receive SIGTERM when the test process dies, silences its output and execs Xvfb with -displayfd
 * pointing at a pipe. The parent reads the display number from that pipe, then exports DISPLAY and
 * forces software GL. stop() sends SIGTERM and reaps the child.
 */
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace {

constexpr int START_TIMEOUT_MS = 20000;

}  // namespace

bool PrivateDisplay::start(std::string& reason) {
    int fds[2];
    if (pipe(fds) != 0) {
        reason = "cannot make a pipe";
        return false;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        reason = "cannot fork";
        return false;
    }
    if (pid_ == 0) {
        // The server must not outlive a test binary that crashed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child quits at once.
        if (getppid() != parent) {
            _exit(1);
        }
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. The exit closes the write end, so the parent reads
        // end-of-file and sees no number.
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read() return end-of-file once the child
    // exits, instead of waiting out the timeout.
    close(fds[1]);

    // Xvfb writes its display number to the pipe once it accepts clients.
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    // Each character gets its own wait of up to START_TIMEOUT_MS. A timeout, a poll error,
    // end-of-file or the newline ends the loop, and only the digits gathered so far count.
    while (poll(&waiting, 1, START_TIMEOUT_MS) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        reason = "Xvfb did not start (is it installed?)";
        // Kills and reaps a child that may still be running without having reported a display.
        stop();
        return false;
    }
    // For example, a reported "1" becomes DISPLAY=":1" and overwrites any value already set.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}

void PrivateDisplay::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
