#pragma once

#include <string>

// Notices when a file on disk changes, so that the program can read it again.
// It looks at the file's size, time of change and identity (an editor that
// saves by writing a new file and renaming it over the old one gives a new
// identity), and reports a change only once the file has stayed the same for
// a moment: a file written in several pieces is read once, complete, as long
// as the pieces follow each other closely. A file that stays half written is
// reported too; reading it then fails, and the next change is reported again.
//
// Times are seconds of a steady clock given by the caller, so that tests can
// drive it without waiting.
class BlueprintWatcher {
public:
    // How often the file is looked at, and how long it must stay unchanged.
    static constexpr double POLL_INTERVAL = 0.1;
    static constexpr double SETTLE_TIME = 0.25;

    // Watches `path` from now on: its present state counts as seen.
    explicit BlueprintWatcher(std::string path);

    // True once for each settled change since the last one reported (or
    // since the last call of markSeen).
    bool poll(double now);
    // The file as it is now counts as seen (it was just read).
    void markSeen();

    const std::string& getPath() const { return path; }

private:
    struct Signature {
        bool exists = false;
        long long size = 0;
        long long modifiedNanoseconds = 0;
        unsigned long long inode = 0;
        unsigned long long device = 0;

        bool operator==(const Signature& other) const;
        bool operator!=(const Signature& other) const { return !(*this == other); }
    };

    Signature read() const;

    std::string path;
    Signature seen;
    Signature pending;
    bool changing = false;
    double pendingSince = 0.0;
    double lastPoll = -1.0e9;
};
