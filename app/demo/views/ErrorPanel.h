#pragma once

#include <string>
#include <vector>

#include "pelk/log/LogRecord.h"

// The blueprint's problems on screen, near the top centre below the status
// line: what happened (a reload that kept the running scene, or a start with
// errors), the file, and each message of the physics layer, until the next
// good load or a key dismisses them.
class ErrorPanel {
public:
    // Messages shown at most; the rest are counted (all of them are on
    // standard output).
    static constexpr size_t MAX_SHOWN = 8;

    struct Entry {
        // Where in the file, when the message says so ("vostrel.xml:12:5");
        // otherwise the operation that reported it.
        std::string where;
        std::string text;
        bool isError = true;
    };

    // One message of the physics layer as the panel shows it.
    static Entry entryOf(const pelk::LogRecord& record);

    void show(std::string headline, std::string file, const std::vector<pelk::LogRecord>& records);
    void dismiss();
    bool isVisible() const { return visible; }

    const std::string& getHeadline() const { return headline; }
    const std::string& getFile() const { return file; }
    const std::vector<Entry>& getEntries() const { return entries; }
    // Everything the panel says, as drawn, one line per element.
    std::string text() const;

    // Draws the panel with its top edge `top` pixels below the window's top.
    void draw(float top) const;

private:
    bool visible = false;
    std::string headline;
    std::string file;
    std::vector<Entry> entries;
};
