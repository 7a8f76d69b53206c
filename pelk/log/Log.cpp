/*
 * Every message goes through report or logRecord: the innermost LogScope first fills in a location
 * the record lacks, then deliver hands the record to the installed handler, or prints it to
 * standard output when no handler is set.
 */
#include "pelk/log/Log.h"

#include <iostream>
#include <utility>

#include "pelk/log/LogScope.h"

namespace pelk {

namespace {

// This is a function-local static, so the handler exists from first use and starts empty.
LogHandler& currentHandler() {
    static LogHandler handler;
    return handler;
}

void deliver(const LogRecord& record) {
    const LogHandler& handler = currentHandler();
    if (handler) {
        handler(record);
    } else {
        printLogRecord(record);
    }
}

void report(LogSeverity severity, const std::string& origin, const std::string& text) {
    LogRecord record{severity, origin, text};
    LogScope::locate(record);
    deliver(record);
}

}  // namespace

// Returns the previous handler so a caller can put it back; installing an empty handler restores
// printing.
LogHandler setLogHandler(LogHandler handler) {
    LogHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

std::string formatLogRecord(const LogRecord& record) {
    // Any severity other than LOG_WARNING is labelled "Error".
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

// A record that already carries a location keeps it.
void logRecord(LogRecord record) {
    LogScope::locate(record);
    deliver(record);
}

}  // namespace pelk
