/*
 * Collects log records through the physics layer's handler into a bounded deque, counting every
 * record so that callers can fetch those that arrived after a total they remembered.
 */
#include "app/demo/sandbox/RecentMessages.h"

#include <cstddef>

#include "pelk/log/Log.h"

RecentMessages::~RecentMessages() {
    uninstall();
}

void RecentMessages::install() {
    // The lambda captures this, so the handler must be removed before the object is destroyed,
    // which the destructor does through uninstall.
    pelk::setLogHandler([this](const pelk::LogRecord& record) {
        pelk::printLogRecord(record);
        add(record);
    });
    installed = true;
}

void RecentMessages::uninstall() {
    if (installed) {
        pelk::setLogHandler(nullptr);
        installed = false;
    }
}

void RecentMessages::add(const pelk::LogRecord& record) {
    ++total;
    records.push_back(record);
    if (records.size() > CAPACITY) {
        records.pop_front();
    }
}

std::vector<pelk::LogRecord> RecentMessages::since(size_t earlierTotal) const {
    // With total 100, earlierTotal 30 and 64 kept, newer is 70 and is capped to 64; an
    // earlierTotal above total gives nothing.
    const size_t newer = total > earlierTotal ? total - earlierTotal : 0;
    const size_t kept = newer < records.size() ? newer : records.size();
    return std::vector<pelk::LogRecord>(records.end() - static_cast<std::ptrdiff_t>(kept),
                                        records.end());
}
