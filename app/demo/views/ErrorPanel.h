#pragma once

#include <string>
#include <vector>

#include "pelk/blueprint/Diagnostic.h"

// The blueprint's problems on screen, near the top centre below the status
// line: what happened (a reload that kept the running scene or applied a
// file with warnings, a start with errors), the file, and each finding as
// `pelk check` prints it (file:line:column, severity and message, with the
// element's path below), until the next clean load or a key dismisses them.
class ErrorPanel {
public:
    // Findings shown at most; the rest are counted (`pelk check FILE` lists
    // them all).
    static constexpr size_t MAX_SHOWN = 8;

    void show(std::string headline, std::string file,
              const std::vector<pelk::Diagnostic>& findings);
    void dismiss();
    bool isVisible() const { return visible; }

    const std::string& getHeadline() const { return headline; }
    const std::string& getFile() const { return file; }
    const std::vector<pelk::Diagnostic>& getFindings() const { return findings; }
    // Everything the panel says, as drawn, one line per element.
    std::string text() const;

    // Draws the panel with its top edge `top` pixels below the window's top.
    void draw(float top) const;

private:
    bool visible = false;
    std::string headline;
    std::string file;
    std::vector<pelk::Diagnostic> findings;
};
