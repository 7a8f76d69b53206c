/*
 * Runs this executable again through /proc/self/exe with posix_spawn, standard output going into a
 * pipe that the parent reads through a FILE stream. start must succeed before readLine returns
 * anything; finish closes the stream, reaps the child and is also run by the destructor.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelktool {

ChildProcess::~ChildProcess() {
    finish();
}

bool ChildProcess::start(const std::vector<std::string>& arguments, std::string& problem) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. Only the dup2 copy on descriptor 1 survives
    // into it, because dup2 clears the flag on the target.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        problem = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    const std::string program = "/proc/self/exe";
    std::vector<std::string> all;
    all.push_back("pelk");
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // posix_spawn returns its error number instead of setting errno.
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that reading sees end of file once the child exits.
    // Otherwise readLine would block forever.
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        pid_ = -1;
        problem = std::string("cannot start a child process: ") + std::strerror(error);
        return false;
    }
    output_ = fdopen(pipeEnds[0], "r");
    if (output_ == nullptr) {
        close(pipeEnds[0]);
        problem = std::string("cannot read the child process: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ChildProcess::readLine(std::string& line) {
    line.clear();
    if (output_ == nullptr) {
        return false;
    }
    for (int c = std::fgetc(output_); c != EOF; c = std::fgetc(output_)) {
        if (c == '\n') {
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a trailing newline is still returned. An empty line before the end
    // returns true with an empty string.
    return !line.empty();
}

int ChildProcess::finish() {
    // The pipe is closed before waiting, so a child still writing gets a broken pipe instead of
    // blocking the wait forever. If that kills it, the result is -1.
    if (output_ != nullptr) {
        std::fclose(output_);
        output_ = nullptr;
    }
    if (pid_ < 0) {
        return -1;
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // pid_ is reset, so a second call (the destructor after an explicit finish) returns -1 without
    // waiting again.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pelktool
