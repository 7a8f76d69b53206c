#pragma once

#include <string>

namespace pelk {

// The layer's diagnostics: one line on standard output, ended and flushed, so
// that a message is never lost or interleaved when the program stops right
// after it. `where` is the qualified operation, e.g.
// "pelk::BlueprintManager::loadJoint".
void logError(const std::string& where, const std::string& text);
void logWarning(const std::string& where, const std::string& text);

}  // namespace pelk
