/*
 * Keeps a stack of scopes for each thread, linked through outer_: constructing a scope pushes it
 * and destroying it pops it, so scopes on one thread must end in reverse order of creation.
 */
#include "pelk/log/LogScope.h"

namespace pelk {

namespace {

thread_local const LogScope* innermost = nullptr;

// A column alone does not count as a location.
bool hasLocation(const LogRecord& record) {
    return !record.file.empty() || record.line != 0 || !record.elementPath.empty();
}

}  // namespace

LogScope::LogScope(const LogLocator& locator) : locator_(locator), outer_(innermost) {
    innermost = this;
}

LogScope::~LogScope() {
    innermost = outer_;
}

void LogScope::locate(LogRecord& record) {
    if (innermost != nullptr && !hasLocation(record)) {
        innermost->locator_.locate(record);
    }
}

}  // namespace pelk
