#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pelk/blueprint/BlueprintSchema.h"
#include "pelk/blueprint/CheckFindings.h"
#include "pelk/log/LogRecord.h"

namespace pelk {

// The reader's messages about one document, taken into a check's findings
// next to the schema's: each points where the mistake is (an unknown word
// at its attribute, a duplicate at its name) and says it once. A missing
// attribute that an unknown attribute misspells, a missing "Dimensions" that
// an unknown element misspells, a joint cut short for want of an element an
// unknown one misspells: each is said in the message of the misspelling. A
// missing type or break mode is said by the unknown-word message alone.
class ReaderFindings {
public:
    ReaderFindings(const BlueprintSchema& schema, CheckFindings& findings);

    // The schema's findings must be in `findings` already, at the same
    // indices as in the schema's list.
    void take(const std::vector<LogRecord>& records);

    // Locations of the records the reader reported an error at: the joints
    // it cut short and the shapes of a type it does not know.
    const std::set<std::pair<int, int>>& errorLocations() const { return errors_; }

private:
    void takeMissingAttribute(const LogRecord& record, const std::string& name);
    void takeKeyword(const LogRecord& record);
    void takeMissingElement(const LogRecord& record, const std::string& element,
                            const SourceLocation& parent);
    void takeDuplicate(const LogRecord& record, const char* what);
    // Says in one finding per shape the "Dimensions" attributes read as 0
    // for want of the element.
    void finishMissingDimensions();

    const BlueprintSchema& schema_;
    CheckFindings& findings_;
    std::set<std::pair<int, int>> errors_;
    // Findings that say only "Missing attribute: ...", which a message on an
    // unknown word at the same place replaces.
    std::set<int> plainMissing_;
    struct MissingDimensions {
        int finding;
        bool misspelt;
        std::vector<std::string> names;
    };
    std::map<std::pair<int, int>, MissingDimensions> missingDimensions_;
};

}  // namespace pelk
