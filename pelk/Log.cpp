/*
 * Sends each warning or error to one process-wide handler, or prints it to standard output when no
 * handler is set.
 */
#include "pelk/Log.h"

#include <iostream>
#include <utility>

namespace pelk {

namespace {

// A function-local static, so the handler exists before the first message, whenever that comes.
LogHandler& currentHandler() {
    static LogHandler handler;
    return handler;
}

void report(LogSeverity severity, const std::string& origin, const std::string& text) {
    const LogRecord record{severity, origin, text};
    const LogHandler& handler = currentHandler();
    // An empty std::function tests false, so clearing the handler returns to printing.
    if (handler) {
        handler(record);
    } else {
        printLogRecord(record);
    }
}

}  // namespace

void setLogHandler(LogHandler handler) {
    currentHandler() = std::move(handler);
}

std::string formatLogRecord(const LogRecord& record) {
    const char* kind = record.severity == LOG_WARNING ? "Warning" : "Error";
    return std::string(kind) + " in " + record.origin + ": " + record.text;
}

void printLogRecord(const LogRecord& record) {
    std::cout << formatLogRecord(record) << std::endl;
}

void logError(const std::string& origin, const std::string& text) {
    report(LOG_ERROR, origin, text);
}

void logWarning(const std::string& origin, const std::string& text) {
    report(LOG_WARNING, origin, text);
}

}  // namespace pelk
