/*
 * Redirects the layer's log records to a stream for the lifetime of one object: the constructor
 * installs a handler and keeps the one it replaced, and the destructor puts that one back.
 */
#include "LayerMessages.h"

#include <string>
#include <utility>

#include "pelk/blueprint/Diagnostic.h"

namespace pelktool {

LayerMessages::LayerMessages(std::FILE* to) : to_(to) {
    // The handler captures this, so the object must outlive every log call made while it is
    // installed.
    previous_ = pelk::setLogHandler([this](const pelk::LogRecord& r) { print(r); });
}

LayerMessages::~LayerMessages() {
    pelk::setLogHandler(std::move(previous_));
}

void LayerMessages::print(const pelk::LogRecord& record) {
    // Anything that is not a warning counts as an error.
    if (record.severity == pelk::LOG_WARNING) {
        ++warnings_;
    } else {
        ++errors_;
    }
    std::string text;
    // An empty file means the record has no blueprint location, so it is printed in the layer's
    // own form.
    if (record.file.empty()) {
        text = pelk::formatLogRecord(record) + "\n";
    } else {
        const pelk::Diagnostic d = pelk::diagnosticFromLogRecord(record);
        text = pelk::formatDiagnostic(d) + "\n";
        if (!d.elementPath.empty()) {
            text += "  " + d.elementPath + "\n";
        }
    }
    std::fputs(text.c_str(), to_);
    std::fflush(to_);
}

}  // namespace pelktool
