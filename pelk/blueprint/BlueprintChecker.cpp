/*
 * Checks a blueprint file or text and returns its findings as sorted Diagnostics. A document that
 * cannot be used gives a single fatal finding. Otherwise the schema walk supplies structural
 * findings, and the manager's own reader is run again while its log messages are captured, so that
 * they can be turned into findings. The checker then repeats addBlueprint's duplicate and empty
 * rules and runs BlueprintRules on each blueprint that would be kept. Where a finding follows from
 * a value already reported, it is attached to that earlier finding as a consequence instead of
 * being added on its own.
 */
#include "pelk/blueprint/BlueprintChecker.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <tinyxml.h>

#include "pelk/blueprint/BlueprintDocument.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/BlueprintRules.h"
#include "pelk/blueprint/BlueprintSchema.h"
#include "pelk/blueprint/CheckFindings.h"
#include "pelk/blueprint/ReaderFindings.h"
#include "pelk/log/Log.h"
#include "pelk/xml/XmlPath.h"

namespace pelk {

namespace {

// Collects the layer's messages instead of printing them, for as long as it
// lives; the handler in place before is back afterwards.
class RecordCapture {
public:
    // The lambda holds a reference to the vector, so the vector must outlive the capture; in
    // checkDocument it is declared before it.
    explicit RecordCapture(std::vector<LogRecord>& into)
        : previous_(setLogHandler([&into](const LogRecord& r) { into.push_back(r); })) {}
    ~RecordCapture() { setLogHandler(std::move(previous_)); }
    RecordCapture(const RecordCapture&) = delete;
    RecordCapture& operator=(const RecordCapture&) = delete;

private:
    LogHandler previous_;
};

// A column means nothing without a line, so it is cleared when the line is 0.
Diagnostic fatal(const std::string& file, const std::string& message, int line = 0, int column = 0,
                 const std::string& path = std::string()) {
    Diagnostic d;
    d.file = file;
    d.line = line;
    d.column = line > 0 ? column : 0;
    d.severity = DIAGNOSTIC_FATAL;
    d.message = message;
    d.elementPath = path;
    return d;
}

// Why a file could not be read, as plainly as the file system tells.
std::string unreadableReason(const std::string& filename) {
    namespace fs = std::filesystem;
    // The cases are tested in order, so a missing path is reported as "No such file" before the
    // general error test.
    std::error_code error;
    const fs::file_status status = fs::status(filename, error);
    if (status.type() == fs::file_type::not_found) {
        return "No such file";
    }
    if (status.type() == fs::file_type::directory) {
        return "Is a directory, not a blueprint file";
    }
    if (error || status.type() == fs::file_type::unknown) {
        return "Cannot be read: " + error.message();
    }
    if (status.type() != fs::file_type::regular) {
        return "Not a regular file (a device, pipe or socket is not read)";
    }
    return "Cannot be read";
}

// LOADED falls through to an empty list, which checkDocument never returns from here, since it
// only calls this for other statuses.
std::vector<Diagnostic> unusable(const BlueprintDocument& doc, BlueprintDocument::Status status) {
    const std::string& file = doc.filename();
    switch (status) {
        case BlueprintDocument::UNREADABLE:
            return {fatal(file, unreadableReason(file))};
        case BlueprintDocument::TOO_LARGE:
            return {fatal(file, "File larger than " +
                                    std::to_string(BlueprintManager::kMaxFileBytes >> 20) +
                                    " MiB; it is not read")};
        case BlueprintDocument::TOO_DEEP:
            return {fatal(file, "Elements nested deeper than " +
                                    std::to_string(BlueprintManager::kMaxNesting) +
                                    " levels; the file is not read")};
        case BlueprintDocument::NOT_XML:
            // An empty file gets its own message instead of the parser's error text.
            if (doc.isEmpty()) {
                return {fatal(file, "Empty file: there is no XML in it")};
            }
            return {fatal(file, "Not well-formed XML (" + doc.errorText() + ")", doc.errorLine(),
                          doc.errorColumn())};
        case BlueprintDocument::NO_ROOT:
            return {fatal(file, "No root element; the file holds no blueprint")};
        case BlueprintDocument::LOADED:
            break;
    }
    return {};
}

// The rules' findings, pointed at the attribute or element they are about,
// or said in the finding of their cause.
class PointingSink : public BlueprintRules::Sink {
public:
    PointingSink(const BlueprintSchema& schema, CheckFindings& findings)
        : schema_(schema), findings_(findings) {}

    // The first pointer.from value that already has a finding turns this one into a consequence of
    // it. Otherwise the finding is placed at pointer.at when that can be located.
    void add(Diagnostic finding, const SourceLocation& record,
             const BlueprintRules::Pointer& pointer) override {
        for (const std::string& from : pointer.from) {
            const BlueprintSchema::Spot value = schema_.locate(record, from);
            const int cause = findings_.causeOf(value.key);
            if (value.found && cause >= 0) {
                findings_.addConsequence(cause, pointer.consequence, finding.severity);
                return;
            }
        }
        const BlueprintSchema::Spot at = schema_.locate(record, pointer.at);
        if (at.found) {
            finding.line = at.line;
            finding.column = at.column;
            finding.elementPath = at.path;
        }
        findings_.add(finding);
    }

private:
    const BlueprintSchema& schema_;
    CheckFindings& findings_;
};

std::vector<Diagnostic> checkDocument(const BlueprintDocument& doc,
                                      BlueprintDocument::Status status,
                                      BlueprintChecker::Totals* totals) {
    // Reset first, so that every early return leaves zero totals.
    if (totals != nullptr) {
        *totals = BlueprintChecker::Totals();
    }
    if (status != BlueprintDocument::LOADED) {
        return unusable(doc, status);
    }
    const std::string& file = doc.filename();
    const TiXmlElement* root = doc.root();
    BlueprintSchema schema(file);
    schema.walk(root);
    CheckFindings findings;
    for (const Diagnostic& d : schema.findings()) {
        findings.add(d);
    }
    // Records which finding each bad value produced, so later findings about the same value can be
    // linked to it.
    for (const auto& [key, index] : schema.valueFindings()) {
        findings.setCause(key, index);
    }

    // The reader's own findings, as loadFile would report them, except that
    // the blueprints are kept here instead of in the manager.
    std::vector<LogRecord> records;
    std::vector<Blueprint> blueprints;
    {
        // The inner scope ends the capture and restores the handler before ReaderFindings
        // processes the records.
        const RecordCapture capture(records);
        const BlueprintManager& reader = BlueprintManager::getInstance();
        for (const TiXmlElement* e = root->FirstChildElement("PelkBlueprint"); e != nullptr;
             e = e->NextSiblingElement("PelkBlueprint")) {
            blueprints.push_back(reader.loadBlueprint(e, file));
        }
    }
    ReaderFindings reading(schema, findings);
    reading.take(records);

    // What the manager's addBlueprint would keep, and what instantiation
    // would meet in each blueprint kept.
    BlueprintRules rules;
    // The rules are given the places where the reader already logged errors.
    rules.setReaderErrors(reading.errorLocations());
    PointingSink sink(schema, findings);
    std::set<std::string> kept;
    BlueprintChecker::Totals held;
    for (const Blueprint& bp : blueprints) {
        Diagnostic d;
        d.file = file;
        d.line = bp.getSourceLocation().line;
        d.column = bp.getSourceLocation().column;
        d.severity = DIAGNOSTIC_WARNING;
        d.elementPath = schema.pathAt(bp.getSourceLocation());
        // When the name attribute itself has a finding, for example because it is missing, the
        // duplicate is reported as a consequence of that finding. An empty attribute key means the
        // name could not be located.
        if (kept.count(bp.getName()) != 0) {
            const BlueprintSchema::Spot name = schema.locate(bp.getSourceLocation(), "@name");
            const int cause = name.key.attribute.empty() ? -1 : findings.causeOf(name.key);
            if (cause >= 0) {
                findings.addConsequence(
                    cause, "the blueprint is another one without a name and is ignored",
                    DIAGNOSTIC_WARNING);
                continue;
            }
            d.line = name.line;
            d.column = name.column;
            d.message = "Blueprint " + bp.getName() + " already exists; ignoring Blueprint";
            findings.add(d);
            continue;
        }
        // Same test as addBlueprint: no solids and no joints.
        if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
            d.message = "Empty blueprint will be ignored";
            findings.add(d);
            continue;
        }
        kept.insert(bp.getName());
        ++held.blueprints;
        held.solids += bp.getNumSolids();
        held.joints += bp.getNumJoints();
        rules.check(bp, sink);
    }
    // A fatal finding when no blueprint would be kept. Its message explains the common mistake of
    // using a PelkBlueprint element as the root.
    if (kept.empty()) {
        std::string message =
            "No blueprint to use: the root element holds no PelkBlueprint "
            "element with a solid or a joint";
        if (std::string(root->Value()) == "PelkBlueprint" &&
            root->FirstChildElement("PelkBlueprint") == nullptr) {
            message =
                "No blueprint to use: blueprints are read from the PelkBlueprint elements "
                "inside the root element, and this root element is itself one";
        }
        findings.add(fatal(file, message, root->Row(), root->Column(), xmlElementPath(root)));
    }
    if (totals != nullptr) {
        *totals = held;
    }
    return findings.sorted();
}

}  // namespace

std::vector<Diagnostic> BlueprintChecker::checkFile(const std::string& filename, Totals* totals) {
    // Uses the manager's limits, so the checker refuses exactly the files loadFile refuses.
    BlueprintDocument doc(BlueprintManager::kMaxFileBytes, BlueprintManager::kMaxNesting);
    const BlueprintDocument::Status status = doc.loadFile(filename);
    return checkDocument(doc, status, totals);
}

std::vector<Diagnostic> BlueprintChecker::checkText(const std::string& bytes,
                                                    const std::string& filename, Totals* totals) {
    BlueprintDocument doc(BlueprintManager::kMaxFileBytes, BlueprintManager::kMaxNesting);
    const BlueprintDocument::Status status = doc.parse(bytes, filename);
    return checkDocument(doc, status, totals);
}

std::vector<Diagnostic> BlueprintChecker::checkBlueprint(const Blueprint& bp) {
    std::vector<Diagnostic> findings;
    // Runs only the rules, with no file. stable_sort keeps the rules' order among findings at the
    // same line and column.
    BlueprintRules().check(bp, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return a.line < b.line || (a.line == b.line && a.column < b.column);
                     });
    return findings;
}

bool BlueprintChecker::has(const std::vector<Diagnostic>& findings, DiagnosticSeverity severity) {
    return std::any_of(findings.begin(), findings.end(),
                       [severity](const Diagnostic& d) { return d.severity == severity; });
}

}  // namespace pelk
