#pragma once

#include <map>
#include <string>
#include <vector>

#include "pelk/blueprint/Diagnostic.h"
#include "pelk/blueprint/ValueKey.h"

namespace pelk {

// The findings of one check as they are gathered, each mistake once. A
// finding that only follows from another one is said in the message of its
// cause instead of on its own: a misspelt attribute leaves the attribute
// missing, the missing number reads as 0, and a shape of density 0 adds no
// mass, which makes one finding, "Unknown attribute 'densty' on Material; did
// you mean 'density'? Without it, density reads as 0, so the box shape of
// solid 'crate' adds no mass".
class CheckFindings {
public:
    // Adds a finding and returns its index. `reading` is what its message
    // leaves unsaid about the value it reads, such as "; it reads as 0",
    // said before its first consequence.
    int add(const Diagnostic& d, const std::string& reading = std::string());

    // Makes the value of `key` follow from finding `cause`.
    void setCause(const ValueKey& key, int cause);
    // The finding the value of `key` follows from; -1 when none.
    int causeOf(const ValueKey& key) const;

    // Adds `text` to the message of finding `index`, raising the finding to
    // `severity` when that is worse, and leaves `reading` unsaid next.
    void append(int index, const std::string& text, DiagnosticSeverity severity,
                const std::string& reading = std::string());
    // Says what the finding's value does: ", so " and the consequence the
    // first time, " and " and the consequence after that.
    void addConsequence(int index, const std::string& consequence, DiagnosticSeverity severity);
    // Says the finding anew, as a finding of `severity`.
    void replace(int index, const std::string& message, DiagnosticSeverity severity);

    const Diagnostic& operator[](int index) const { return entries_[index].finding; }

    // Every finding, in order of position in the file (those about the whole
    // file first); equal positions keep the order they were added in.
    std::vector<Diagnostic> sorted() const;

private:
    struct Entry {
        Diagnostic finding;
        std::string reading;
        bool hasConsequence = false;
    };
    void raise(Entry& entry, DiagnosticSeverity severity);

    std::vector<Entry> entries_;
    std::map<ValueKey, int> causes_;
};

}  // namespace pelk
