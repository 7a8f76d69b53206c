#pragma once

#include <string>

namespace pelk {

// The most threads a simulator steps on.
constexpr int kMaxThreads = 64;

// The cores of this machine as the system reports them; 1 when it cannot tell.
int machineThreadCount();
// The count a text names: a whole number from 1 to kMaxThreads. False for
// any other text, leaving `count` as it was.
bool threadCountFromText(const std::string& text, int& count);
// The count PELK_THREADS names: `fallback` when it is unset or empty. Any
// other value is reported with a warning naming the accepted ones, and gives
// `fallback`.
int threadCountFromEnvironment(int fallback);

}  // namespace pelk
