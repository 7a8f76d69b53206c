#include "pelk/blueprint/Diagnostic.h"

namespace pelk {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Runs of spaces, tabs and line breaks become one space; blanks at either end are dropped, because
// a space is only added before a following non-blank character and never into an empty result. "
// a \n b  " gives "a b".
std::string collapsedBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}

// An empty tail matches any text.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Any value outside the three cases also names itself "error".
const char* severityName(DiagnosticSeverity severity) {
    switch (severity) {
        case DIAGNOSTIC_WARNING:
            return "warning";
        case DIAGNOSTIC_FATAL:
            return "fatal";
        case DIAGNOSTIC_ERROR:
            break;
    }
    return "error";
}

std::string formatDiagnostic(const Diagnostic& d) {
    std::string out = d.file;
    if (d.line > 0) {
        out += ':' + std::to_string(d.line);
        if (d.column > 0) {
            out += ':' + std::to_string(d.column);
        }
    }
    if (!out.empty()) {
        out += ": ";
    }
    // A fatal diagnostic also prints as "error: "; only severityName tells the two apart.
    out += d.severity == DIAGNOSTIC_WARNING ? "warning: " : "error: ";
    out += d.message;
    return out;
}

Diagnostic diagnosticFromLogRecord(const LogRecord& record) {
    Diagnostic d;
    d.file = record.file;
    d.line = record.line > 0 ? record.line : 0;
    // A column is kept only with a line, so a diagnostic never has a column but no line.
    d.column = d.line > 0 && record.column > 0 ? record.column : 0;
    d.severity = record.severity == LOG_WARNING ? DIAGNOSTIC_WARNING : DIAGNOSTIC_ERROR;
    std::string text = record.text;
    const std::string inFile = " in " + record.file;
    // The file must be set: with an empty file the tail would be just " in ", and any text ending
    // that way would be cut. "Missing attribute: x in a.xml" from file "a.xml" becomes "Missing
    // attribute: x".
    if (!record.file.empty() && endsWith(text, inFile)) {
        text.erase(text.size() - inFile.size());
    }
    d.message = collapsedBlanks(text);
    d.elementPath = record.elementPath;
    return d;
}

}  // namespace pelk
