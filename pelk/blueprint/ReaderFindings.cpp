/*
 * Sorts the reader's log records for one document into a check's findings, moving each to the
 * place of the mistake and merging records that share a cause. take walks the records in order and
 * sends missing attributes, unknown words, joints lacking an element and duplicate names each to
 * their own method; any other record is added as it is. Findings are tied to the values they
 * explain through cause keys, so a later record can attach to a finding that the schema or an
 * earlier record already made. plainMissing_ holds findings that still say only "Missing
 * attribute", which an unknown-word message at the same key replaces. Missing "Dimensions"
 * attributes are gathered per shape and worded only once every record has been taken.
 */
#include "pelk/blueprint/ReaderFindings.h"

#include "pelk/blueprint/BlueprintKeywords.h"

namespace pelk {

namespace {

const char* const kGetAttribute = "pelk::BlueprintManager::getAttribute";
const char* const kLoadJoint = "pelk::BlueprintManager::loadJoint";
const std::string kMissingAttribute = "Missing attribute: ";

bool startsWith(const std::string& text, const std::string& head) {
    // compare limits the count to the text's length, so a text shorter than the head never
    // matches.
    return text.compare(0, head.size(), head) == 0;
}

// What a value read from a missing attribute is.
std::string readsAs(const std::string& name) {
    return isTextAttribute(name.c_str()) ? " is empty" : " reads as 0";
}

// An unknown-word record is an error whose text starts "Invalid " and contains " requested";
// warnings of that shape are not counted.
bool isKeywordError(const LogRecord& record) {
    const std::string& t = record.text;
    return record.severity == LOG_ERROR && startsWith(t, "Invalid ") &&
           t.find(" requested") != std::string::npos;
}

// What the reader does with the element whose word it does not know.
std::string keywordConsequence(const std::string& origin) {
    // The consequence is chosen by the method that logged the record; any other origin is treated
    // as a joint.
    if (origin == "pelk::BlueprintManager::loadOffset") {
        return "the transform is skipped";
    }
    if (origin == "pelk::BlueprintManager::loadShape") {
        return "the shape becomes a box of size 0";
    }
    return "the joint is left out";
}

// The reader's same-solid warning says less than the rules' error about
// the same joint, which always comes with it.
bool isSameSolidWarning(const LogRecord& record) {
    return record.severity == LOG_WARNING && record.origin == kLoadJoint &&
           record.text.find(" refers to the same Solid twice") != std::string::npos;
}

// The record's line and column, which point at the element the reader was loading.
SourceLocation locationOf(const LogRecord& record) {
    return SourceLocation{record.line, record.column};
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            text += i + 1 == words.size() ? " and " : ", ";
        }
        text += words[i];
    }
    return text;
}

}  // namespace

// Both references are kept, so the schema and the findings must outlive this object.
ReaderFindings::ReaderFindings(const BlueprintSchema& schema, CheckFindings& findings)
    : schema_(schema), findings_(findings) {}

void ReaderFindings::take(const std::vector<LogRecord>& records) {
    for (const LogRecord& record : records) {
        // Dropped before anything else, so it is neither added nor counted in errorLocations.
        if (isSameSolidWarning(record)) {
            continue;
        }
        const std::string& text = record.text;
        // Missing-attribute records are handled before the severity check, so they never enter
        // errors_.
        if (record.origin == kGetAttribute && startsWith(text, kMissingAttribute)) {
            takeMissingAttribute(record, text.substr(kMissingAttribute.size()));
            continue;
        }
        if (record.severity == LOG_ERROR) {
            errors_.insert({record.line, record.column});
        }
        if (isKeywordError(record)) {
            takeKeyword(record);
        } else if (record.origin == kLoadJoint && startsWith(text, "Direction element") &&
                   text.find("from Axis") != std::string::npos) {
            // "Direction element ... missing from Axis0 element": at the joint,
            // about its axis element.
            const std::string axis = text.substr(text.find("from Axis") + 5, 5);
            const BlueprintSchema::Spot parent = schema_.locate(locationOf(record), axis);
            takeMissingElement(record, "Direction", SourceLocation{parent.line, parent.column});
        } else if (record.origin == kLoadJoint &&
                   text.find(" element missing") != std::string::npos) {
            // The element is the text's first word: "Anchor element missing" gives "Anchor". It is
            // looked for under the joint itself.
            takeMissingElement(record, text.substr(0, text.find(' ')), locationOf(record));
        } else if (record.origin == "pelk::Blueprint::addSolid") {
            takeDuplicate(record, "solid");
        } else if (record.origin == "pelk::Blueprint::addJoint") {
            takeDuplicate(record, "joint");
        } else {
            const int index = findings_.add(diagnosticFromLogRecord(record));
            // A number that is not finite reads as 0, as its message says.
            if (record.origin == kGetAttribute) {
                // The key has no attribute name, which marks an attribute present at its own line
                // and column, so findings about the value can be traced back to this one.
                findings_.setCause(ValueKey{record.line, record.column, std::string()}, index);
            }
        }
    }
    // Must run after the loop, so that each shape's list holds every attribute the reader missed.
    finishMissingDimensions();
}

// A missing attribute goes to one of three places: a shared finding per shape lacking
// "Dimensions", the schema's finding for a misspelt attribute, or a new finding of its own. In
// every case the value's key is tied to that finding.
void ReaderFindings::takeMissingAttribute(const LogRecord& record, const std::string& name) {
    const SourceLocation where = locationOf(record);
    const ValueKey key{record.line, record.column, name};
    // Without "Dimensions" the reader reports each of its attributes at the
    // shape.
    if (name != "type" && schema_.nameAt(where) == "Shape") {
        // The shape's line and column, so every attribute reported at one shape collects into one
        // entry.
        const auto at = std::make_pair(record.line, record.column);
        auto found = missingDimensions_.find(at);
        if (found == missingDimensions_.end()) {
            // The first record at a shape decides its finding: the schema's finding for a misspelt
            // "Dimensions" element when there is one, otherwise a new finding from this record,
            // whose text finishMissingDimensions rewrites later.
            const int misspelt = schema_.misspeltElement(record.line, record.column, "Dimensions");
            const int finding =
                misspelt >= 0 ? misspelt : findings_.add(diagnosticFromLogRecord(record));
            found =
                missingDimensions_.emplace(at, MissingDimensions{finding, misspelt >= 0, {}}).first;
        }
        found->second.names.push_back(name);
        findings_.setCause(key, found->second.finding);
        return;
    }
    const int misspelt = schema_.misspeltAttribute(record.line, record.column, name);
    if (misspelt >= 0) {
        // The schema's misspelling message gains the effect, e.g. " Without it, mass reads as 0",
        // and the finding becomes a warning.
        findings_.append(misspelt, " Without it, " + name + readsAs(name), DIAGNOSTIC_WARNING);
        findings_.setCause(key, misspelt);
        return;
    }
    // Only findings made here go into plainMissing_, so takeKeyword can tell them from the
    // schema's misspelling findings.
    const int index = findings_.add(diagnosticFromLogRecord(record), "; it" + readsAs(name));
    plainMissing_.insert(index);
    findings_.setCause(key, index);
}

// Unknown-word errors are moved to the place and wording the schema gives the keyword. The
// consequence either joins the finding that already explains a missing word, or replaces a plain
// missing-attribute finding, or stands as a new finding.
void ReaderFindings::takeKeyword(const LogRecord& record) {
    Diagnostic d = diagnosticFromLogRecord(record);
    const BlueprintSchema::Keyword* keyword = schema_.keyword(record.line, record.column);
    // Without a schema entry for the place, the record is added unchanged.
    if (keyword == nullptr) {
        findings_.add(d);
        return;
    }
    d.message = keyword->message;
    d.line = keyword->spot.line;
    d.column = keyword->spot.column;
    d.elementPath = keyword->spot.path;
    // A word that is missing: its attribute is reported missing already.
    const int cause =
        keyword->spot.key.attribute.empty() ? -1 : findings_.causeOf(keyword->spot.key);
    const std::string consequence = keywordConsequence(record.origin);
    if (cause >= 0 && plainMissing_.count(cause) == 0) {
        // The cause is the schema's misspelling finding, which already says what is wrong; it only
        // gains the consequence.
        findings_.addConsequence(cause, consequence, DIAGNOSTIC_ERROR);
        return;
    }
    // "...; did you mean 'hinge'? The joint is left out", "No joint type
    // given; expected ...; the joint is left out".
    if (!d.message.empty() && d.message.back() == '?') {
        // Turns the first letter into a capital, relying on every consequence starting with a
        // lowercase letter: "the joint is left out" becomes "The joint is left out".
        d.message += " " + std::string(1, static_cast<char>(consequence[0] - 'a' + 'A')) +
                     consequence.substr(1);
    } else {
        d.message += "; " + consequence;
    }
    if (cause < 0) {
        findings_.add(d);
    } else {
        // The plain "Missing attribute" text gives way to this fuller message at the same index,
        // and the finding is no longer plain, so a later keyword at the same key takes the
        // addConsequence path.
        findings_.replace(cause, d.message, DIAGNOSTIC_ERROR);
        plainMissing_.erase(cause);
    }
}

void ReaderFindings::takeMissingElement(const LogRecord& record, const std::string& element,
                                        const SourceLocation& parent) {
    // The misspelt element is looked for under the parent given, which for a missing "Direction"
    // is the axis element, not the joint.
    const int misspelt = schema_.misspeltElement(parent.line, parent.column, element);
    if (misspelt >= 0) {
        findings_.append(misspelt, " Without it, the joint is left out", DIAGNOSTIC_ERROR);
        return;
    }
    Diagnostic d = diagnosticFromLogRecord(record);
    d.message += "; the joint is left out";
    findings_.add(d);
}

// A duplicate name is reported at its "name" attribute. When that attribute is missing and already
// has a finding, the duplicate is only a consequence of that finding: two unnamed elements clash.
void ReaderFindings::takeDuplicate(const LogRecord& record, const char* what) {
    const BlueprintSchema::Spot name = schema_.locate(locationOf(record), "@name");
    const int cause = name.key.attribute.empty() ? -1 : findings_.causeOf(name.key);
    if (cause >= 0) {
        findings_.addConsequence(
            cause, "the " + std::string(what) + " is another one without a name and is ignored",
            DIAGNOSTIC_WARNING);
        return;
    }
    Diagnostic d = diagnosticFromLogRecord(record);
    // When the name attribute cannot be located, the record keeps the reader's place.
    if (name.found) {
        d.line = name.line;
        d.column = name.column;
        d.elementPath = name.path;
    }
    findings_.add(d);
}

// Entries come out in order of the shape's line and column. With names "width" and "height", the
// text is "width and height read as 0"; it is appended as " Without it, ..." to a misspelling
// finding, or else replaces the whole finding as "Dimensions element missing; ...". Both become
// warnings.
void ReaderFindings::finishMissingDimensions() {
    for (const auto& entry : missingDimensions_) {
        const MissingDimensions& missing = entry.second;
        const std::string zero =
            listed(missing.names) + (missing.names.size() == 1 ? " reads as 0" : " read as 0");
        if (missing.misspelt) {
            findings_.append(missing.finding, " Without it, " + zero, DIAGNOSTIC_WARNING);
        } else {
            findings_.replace(missing.finding, "Dimensions element missing; " + zero,
                              DIAGNOSTIC_WARNING);
        }
    }
}

}  // namespace pelk
