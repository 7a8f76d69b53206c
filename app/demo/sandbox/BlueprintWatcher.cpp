/*
 * Compares stat signatures of one file, taken at most every POLL_INTERVAL, and reports a change
 * once the signature differs from the last accepted one and has held still for SETTLE_TIME. seen
 * holds the last accepted state, pending the latest one observed, and pendingSince when that one
 * appeared.
 */
#include "app/demo/sandbox/BlueprintWatcher.h"

#include <sys/stat.h>

#include <utility>

bool BlueprintWatcher::Signature::operator==(const Signature& other) const {
    return exists == other.exists && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds && inode == other.inode &&
           device == other.device;
}

BlueprintWatcher::BlueprintWatcher(std::string path) : path(std::move(path)) {
    markSeen();
}

void BlueprintWatcher::markSeen() {
    seen = read();
    pending = seen;
    changing = false;
}

BlueprintWatcher::Signature BlueprintWatcher::read() const {
    Signature signature;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing or unreadable file gives the default signature, so a file that disappears
        // counts as a change.
        return signature;
    }
    signature.exists = true;
    signature.size = static_cast<long long>(info.st_size);
    signature.modifiedNanoseconds =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    signature.inode = static_cast<unsigned long long>(info.st_ino);
    signature.device = static_cast<unsigned long long>(info.st_dev);
    return signature;
}

bool BlueprintWatcher::poll(double now) {
    // lastPoll starts far in the past, so the first call always reads the file.
    if (now - lastPoll < POLL_INTERVAL) {
        return false;
    }
    lastPoll = now;
    const Signature current = read();
    if (current != pending) {
        // Still being written (or written again): wait for it to settle.
        pending = current;
        pendingSince = now;
        // A file that changes and then returns to its seen state is no longer treated as changed.
        changing = current != seen;
        return false;
    }
    // A change first seen at 1.0 s is reported at the poll where now - 1.0 reaches 0.25, that is
    // at 1.3 s with polls every 0.1 s.
    if (!changing || now - pendingSince < SETTLE_TIME) {
        return false;
    }
    seen = current;
    changing = false;
    return true;
}
