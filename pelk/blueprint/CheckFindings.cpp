/*
 * Gathers the findings of one check as entries in a vector, plus a map from value keys to the
 * index of the finding each value follows from. add returns the index that append, addConsequence
 * and replace later use to extend or rewrite that finding's message. A finding's severity only
 * ever rises, except through replace. Each entry's pending reading is said once, just before its
 * first consequence.
 */
#include "pelk/blueprint/CheckFindings.h"

#include <algorithm>

namespace pelk {

namespace {

// Ranks severities for raise, from 0 for a warning to 2 for fatal or any other value.
int badness(DiagnosticSeverity severity) {
    switch (severity) {
        case DIAGNOSTIC_WARNING:
            return 0;
        case DIAGNOSTIC_ERROR:
            return 1;
        case DIAGNOSTIC_FATAL:
            break;
    }
    return 2;
}

}  // namespace

int CheckFindings::add(const Diagnostic& d, const std::string& reading) {
    entries_.push_back(Entry{d, reading, false});
    return static_cast<int>(entries_.size()) - 1;
}

void CheckFindings::setCause(const ValueKey& key, int cause) {
    causes_[key] = cause;
}

int CheckFindings::causeOf(const ValueKey& key) const {
    const auto found = causes_.find(key);
    return found == causes_.end() ? -1 : found->second;
}

void CheckFindings::raise(Entry& entry, DiagnosticSeverity severity) {
    if (badness(severity) > badness(entry.finding.severity)) {
        entry.finding.severity = severity;
    }
}

void CheckFindings::append(int index, const std::string& text, DiagnosticSeverity severity,
                           const std::string& reading) {
    Entry& entry = entries_[index];
    entry.finding.message += text;
    entry.reading = reading;
    raise(entry, severity);
}

void CheckFindings::addConsequence(int index, const std::string& consequence,
                                   DiagnosticSeverity severity) {
    Entry& entry = entries_[index];
    // With reading "; it reads as 0", the first consequence gives "...; it reads as 0, so X"; a
    // second one adds " and Y".
    entry.finding.message += entry.hasConsequence ? " and " : entry.reading + ", so ";
    entry.finding.message += consequence;
    entry.reading.clear();
    entry.hasConsequence = true;
    raise(entry, severity);
}

void CheckFindings::replace(int index, const std::string& message, DiagnosticSeverity severity) {
    Entry& entry = entries_[index];
    entry.finding.message = message;
    // Sets the severity outright, even when it is lower, unlike raise.
    entry.finding.severity = severity;
    entry.reading.clear();
}

std::vector<Diagnostic> CheckFindings::sorted() const {
    std::vector<Diagnostic> out;
    out.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        out.push_back(entry.finding);
    }
    // A stable sort keeps findings at the same line and column in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.line < b.line || (a.line == b.line && a.column < b.column);
    });
    return out;
}

}  // namespace pelk
