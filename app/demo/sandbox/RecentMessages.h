#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "pelk/log/LogRecord.h"

// Keeps the physics layer's latest messages so that a program can show them
// on screen. While installed it is the layer's message handler: every message
// still goes to standard output exactly as without it, and the newest
// CAPACITY of them are kept here as well.
class RecentMessages {
public:
    static constexpr size_t CAPACITY = 64;

    RecentMessages() = default;
    ~RecentMessages();
    RecentMessages(const RecentMessages&) = delete;
    RecentMessages& operator=(const RecentMessages&) = delete;

    // Makes this object the layer's handler; uninstall (or destruction) gives
    // the layer its default handler back.
    void install();
    void uninstall();
    bool isInstalled() const { return installed; }

    void add(const pelk::LogRecord& record);
    // Oldest first.
    const std::deque<pelk::LogRecord>& getRecords() const { return records; }
    // Messages received since construction, the dropped ones included.
    size_t getTotal() const { return total; }
    // The messages received after getTotal() was `total`, as far as they are
    // still kept, oldest first.
    std::vector<pelk::LogRecord> since(size_t total) const;
    void clear() { records.clear(); }

private:
    std::deque<pelk::LogRecord> records;
    size_t total = 0;
    bool installed = false;
};
