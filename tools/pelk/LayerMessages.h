#pragma once

#include <cstdio>

#include "pelk/log/Log.h"

namespace pelktool {

// While alive, the layer's messages go to standard error instead of
// standard output, which then holds only what the command itself prints
// (summaries, CSV, JSON). A message that knows where in a blueprint it
// arises is printed in the compiler form "file:line:column: warning: text"
// with its element path on the next line; any other as the layer prints it.
// Counts the errors, so that a command can say the world is not what the
// file describes.
class LayerMessages {
public:
    explicit LayerMessages(std::FILE* to = stderr);
    ~LayerMessages();
    LayerMessages(const LayerMessages&) = delete;
    LayerMessages& operator=(const LayerMessages&) = delete;

    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    void print(const pelk::LogRecord& record);

    std::FILE* to_;
    int errors_ = 0;
    int warnings_ = 0;
    pelk::LogHandler previous_;
};

}  // namespace pelktool
