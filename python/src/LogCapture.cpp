/*
 * Keeps the layer's log records in a list per thread that take() empties, so a stepping thread's
 * messages wait until that thread holds the GIL.
 */
#include "LogCapture.h"

#include <utility>

#include "pelk/log/Log.h"

namespace pelkpy {

namespace {

std::vector<pelk::LogRecord>& pending() {
    thread_local std::vector<pelk::LogRecord> records;
    return records;
}

}  // namespace

void LogCapture::install() {
    pelk::setLogHandler([](const pelk::LogRecord& record) { pending().push_back(record); });
}

std::vector<pelk::LogRecord> LogCapture::take() {
    std::vector<pelk::LogRecord> taken;
    // The swap leaves the thread's list empty for the next messages.
    taken.swap(pending());
    return taken;
}

}  // namespace pelkpy
