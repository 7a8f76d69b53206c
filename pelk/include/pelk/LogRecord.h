#pragma once

#include <string>

namespace pelk {

enum LogSeverity : int {
    LOG_ERROR = 0,
    LOG_WARNING = 1,
};

// One message of the layer: how bad it is, the qualified operation that
// reports it ("pelk::BlueprintManager::loadJoint") and what it says.
struct LogRecord {
    LogSeverity severity = LOG_ERROR;
    std::string origin;
    std::string text;
};

}  // namespace pelk
