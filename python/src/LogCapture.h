#pragma once

#include <vector>

#include "pelk/log/LogRecord.h"

namespace pelkpy {

// The layer's messages, kept on the thread that reported them until the
// Python side can take them. A message may arise while a world steps with
// the GIL released, where no Python call is allowed; the binding that
// started the work hands them to Python once it holds the GIL again.
class LogCapture {
public:
    // Routes every message of the layer into the reporting thread's list.
    // Called once, when the module is imported.
    static void install();

    // The calling thread's messages since its last take, oldest first.
    static std::vector<pelk::LogRecord> take();
};

}  // namespace pelkpy
