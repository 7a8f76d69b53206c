#pragma once

#include <sys/types.h>
#include <string>

// A private X server (Xvfb) for the tests of this binary, with Mesa's software
// GL: the tests get a real window whether or not the machine has a display, and
// never touch a person's desktop. The server picks a free display itself.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts the server and points DISPLAY at it; false (and a reason) on failure.
    bool start(std::string& reason);
    void stop();

private:
    pid_t pid_ = -1;
};
