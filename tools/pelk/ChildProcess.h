#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pelktool {

// This same program run again as a child process, its standard output read
// line by line through a pipe; standard input is /dev/null and standard
// error is shared.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program with these arguments (without the program name).
    bool start(const std::vector<std::string>& arguments, std::string& problem);
    // The next line of its output without the newline; false at the end.
    bool readLine(std::string& line);
    // Waits for it to end; its exit status, or -1 when it was killed.
    int finish();

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

}  // namespace pelktool
