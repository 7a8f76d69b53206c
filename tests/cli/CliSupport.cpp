/*
 * Provides the shared test helpers: the data locations, reading a file whole, a scratch folder for
 * each test, and running the built pelk program as a child process. runPelk makes its own Scratch
 * and sends the child's stdout and stderr to files there. It reads those files back only after the
 * child has been reaped, and the folder is removed when runPelk returns. Scratch folder names
 * combine the process id with a counter, so folders from separate test processes and from one
 * process do not collide.
 */
#include "CliSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The POSIX process environment, copied in runPelk to build the child's environment.
extern char** environ;

namespace clitest {

// CLI_TEST_DATA and VOSTREL_BLUEPRINT_FILE are macros that must be defined when this file is
// compiled.
const std::string kData = CLI_TEST_DATA;
const std::string kShippedScene = VOSTREL_BLUEPRINT_FILE;

namespace {

// Prefers /dev/shm when it is a writable directory, which on Linux keeps scratch files in memory;
// otherwise it uses the system temp folder. The error_code overload stops is_directory from
// throwing.
std::string scratchRoot() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path().string();
}

}  // namespace

std::string readFile(const std::string& path) {
    // Binary mode returns the bytes unchanged. A file that cannot be opened yields an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Scratch::Scratch() {
    static int counter = 0;
    // For example, the third Scratch made in process 4242 gets <root>/vostrel_cli_4242_2.
    path_ = scratchRoot() + "/vostrel_cli_" + std::to_string(::getpid()) + "_" +
            std::to_string(counter++);
    std::filesystem::create_directories(path_);
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string Scratch::write(const std::string& name, const std::string& content) const {
    std::string path = file(name);
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
}

Outcome runPelk(const std::vector<std::string>& arguments, const std::string& cwd,
                const std::map<std::string, std::string>& environment, int limitSeconds) {
    Outcome outcome;
    const Scratch streams;
    const std::string outPath = streams.file("stdout");
    const std::string errPath = streams.file("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input from /dev/null gives the child end-of-file at once instead of leaving it
    // waiting on the test's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child changes into cwd before exec, so relative paths such as "joints.xml" resolve
    // against it. This is the glibc _np extension.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    // argv and envp point into the strings of args and env through data(), so those vectors must
    // outlive the posix_spawn call.
    std::vector<std::string> args = {PELK_TOOL};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // Inherited variables are copied unless their name is overridden, and the overrides are
    // appended after them. For example, PELK_ENGINE with value "" still puts "PELK_ENGINE=" in the
    // environment, present but empty.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (environment.count(entry.substr(0, entry.find('='))) == 0) {
            env.push_back(entry);
        }
    }
    for (const auto& entry : environment) {
        env.push_back(entry.first + "=" + entry.second);
    }
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, PELK_TOOL, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno. On failure the status stays
    // -1 and only err is filled.
    if (error != 0) {
        outcome.err = std::string("cannot start pelk: ") + std::strerror(error);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    // Polls every 5 ms without blocking. Past the deadline it sends SIGKILL, then waits blocking
    // so the child is reaped and its status reports the signal.
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A killed child leaves status at -1 and has its signal recorded instead.
    if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    // The files are read only after the child has ended, so they hold all of its output.
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

// getline drops each newline: a final line without one is still kept, and a trailing newline adds
// no empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace clitest
