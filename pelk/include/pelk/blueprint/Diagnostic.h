#pragma once

#include <string>

#include "pelk/log/LogRecord.h"

namespace pelk {

enum DiagnosticSeverity : int {
    // Instantiation would skip or refuse something: a joint naming an absent
    // solid, a shape of negative size, a word the reader does not know.
    DIAGNOSTIC_ERROR = 0,
    // The reader or the engine ignores or replaces something: an unknown
    // attribute, a number that is not finite, a limit set the wrong way.
    DIAGNOSTIC_WARNING = 1,
    // The file cannot be used at all: unreadable, not XML, no blueprint.
    DIAGNOSTIC_FATAL = 2,
};

// One finding about a blueprint file, engine-neutral and ready to show: in a
// terminal, an editor's problem list or an on-screen panel.
struct Diagnostic {
    std::string file;
    int line = 0;    // 1-based; 0 when the finding concerns the whole file
    int column = 0;  // 1-based characters, a tab counting as one; 0 when unknown
    DiagnosticSeverity severity = DIAGNOSTIC_ERROR;
    std::string message;
    // Where the element sits, e.g. "PelkBlueprint[vostrel]/Solid[crate1]/Shape";
    // empty when the finding concerns the whole file.
    std::string elementPath{};
};

// The compiler form editors and CI jump to: "file:line:column: error: message"
// ("file:line: ..." without a column, "file: ..." without a line, only
// "error: ..." without a file). A fatal finding is an error there.
std::string formatDiagnostic(const Diagnostic& d);

// "error", "warning" or "fatal".
const char* severityName(DiagnosticSeverity severity);

// A message of the layer as a finding: its location and text, with the
// trailing " in <file>" of the layer's lines left out (the location says it)
// and runs of white space made one space.
Diagnostic diagnosticFromLogRecord(const LogRecord& record);

}  // namespace pelk
