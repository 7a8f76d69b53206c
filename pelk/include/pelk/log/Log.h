#pragma once

#include <functional>
#include <string>

#include "pelk/log/LogRecord.h"

namespace pelk {

// Receives every message of the layer, on the thread that reports it.
using LogHandler = std::function<void(const LogRecord&)>;

// Routes the layer's messages to `handler`; an empty handler restores the
// default, which prints each message as one line on standard output.
// Returns the handler it replaces, so that a caller who listens for a while
// can put it back.
LogHandler setLogHandler(LogHandler handler);

// The line the default handler prints, without its newline:
// "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: a.xml".
std::string formatLogRecord(const LogRecord& record);

// Prints the record's line on standard output, ended and flushed, so that a
// message is never lost or interleaved when the program stops right after it.
// A handler that adds to the default calls this itself.
void printLogRecord(const LogRecord& record);

// The layer's own reporting: hands a record to the current handler. `origin`
// is the qualified operation, e.g. "pelk::BlueprintManager::loadJoint".
void logError(const std::string& origin, const std::string& text);
void logWarning(const std::string& origin, const std::string& text);
// The same for a record that already says where it arises.
void logRecord(LogRecord record);

}  // namespace pelk
