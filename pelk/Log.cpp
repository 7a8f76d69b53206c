#include "pelk/Log.h"

#include <iostream>

namespace pelk {

namespace {
void logLine(const char* kind, const std::string& where, const std::string& text) {
    std::cout << kind << " in " << where << ": " << text << std::endl;
}
}  // namespace

void logError(const std::string& where, const std::string& text) {
    logLine("Error", where, text);
}

void logWarning(const std::string& where, const std::string& text) {
    logLine("Warning", where, text);
}

}  // namespace pelk
