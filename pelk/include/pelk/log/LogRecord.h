#pragma once

#include <string>

namespace pelk {

enum LogSeverity : int {
    LOG_ERROR = 0,
    LOG_WARNING = 1,
};

// One message of the layer: how bad it is, the qualified operation that
// reports it ("pelk::BlueprintManager::loadJoint") and what it says.
//
// Messages about a blueprint also say where in it they arise: the file, the
// 1-based line and column of the element or attribute (columns count
// characters, a tab as one) and the element's path, such as
// "PelkBlueprint[vostrel]/Solid[crate1]/Shape". Each is empty or 0 when
// unknown. The printed line never shows them.
struct LogRecord {
    LogSeverity severity = LOG_ERROR;
    std::string origin;
    std::string text;
    std::string file{};
    int line = 0;
    int column = 0;
    std::string elementPath{};
};

}  // namespace pelk
