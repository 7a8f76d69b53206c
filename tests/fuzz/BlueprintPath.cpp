/*
 * Runs arbitrary bytes through the blueprint layer. runBytes writes them to a temporary file for
 * this process. findNames takes candidate blueprint names from name attributes in the raw bytes.
 * runFile loads the file, then builds and steps each named, non-empty blueprint in a fresh
 * simulator, tallying solids, joints, non-finite poses and the farthest position.
 * checkAgainstLayer then compares the blueprint checker's findings with the messages logged while
 * reading and building the same file, and the file is removed. Loading goes through the
 * BlueprintManager singleton, so it is shared by every call in the process.
 */
#include "BlueprintPath.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/log/Log.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace vostrel_fuzz {

namespace {

// The five entities every XML reader resolves; others stay as written.
std::string resolveEntities(const std::string& text) {
    // Entities are tried in table order at each position. The replaced text is not scanned again,
    // so "&amp;lt;" becomes "&lt;", not "<".
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& e : kEntities) {
            const std::string entity(e.entity);
            if (text.compare(i, entity.size(), entity) == 0) {
                out += e.c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that may sit inside a name. findNames uses them to skip "name" at the end of a longer
// word, such as "bodyname=".
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':' ||
           c == '.';
}

// A pose counts as finite only if all 16 transform entries are finite.
bool poseIsFinite(const pelk::Solid& s) {
    const pelk::Matrix44& m = s.getTransform();
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> findNames(const std::string& bytes) {
    const std::string key = "name";
    std::set<std::string> seen;
    std::vector<std::string> names;
    // The search resumes one byte past each hit, so occurrences inside earlier values are tried
    // too.
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        if (at > 0 && isNameChar(bytes[at - 1])) {
            continue;
        }
        size_t i = at + key.size();
        while (i < bytes.size() && isSpace(bytes[i])) {
            ++i;
        }
        // Spaces are allowed on either side of '='. The value must then open with a single or
        // double quote and end at the next quote of the same kind.
        if (i >= bytes.size() || bytes[i] != '=') {
            continue;
        }
        ++i;
        while (i < bytes.size() && isSpace(bytes[i])) {
            ++i;
        }
        if (i >= bytes.size() || (bytes[i] != '\'' && bytes[i] != '"')) {
            continue;
        }
        const size_t end = bytes.find(bytes[i], i + 1);
        // An unterminated value is skipped, not taken to the end of the input.
        if (end == std::string::npos) {
            continue;
        }
        // For example, name = 'a&amp;b' yields "a&b". Each name is kept once, in the order first
        // seen.
        std::string name = resolveEntities(bytes.substr(i + 1, end - i - 1));
        if (seen.insert(name).second) {
            names.push_back(name);
        }
    }
    return names;
}

PathOutcome runFile(const std::string& filename, const std::vector<std::string>& names) {
    PathOutcome outcome;
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    manager.loadFile(filename);
    for (const std::string& name : names) {
        const pelk::Blueprint bp = manager.getBlueprint(name);
        // A blueprint with neither solids nor joints is treated as not found, and it is not
        // counted.
        if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
            continue;
        }
        ++outcome.blueprintsFound;
        // Each blueprint gets its own simulator, with gravity of 9.81 down y and the same fixed
        // step, so results do not depend on earlier names.
        pelk::Simulator* sim = pelk::createSimulator(pelk::Vec3(0.0f, -9.81f, 0.0f), kStepSize);
        const pelk::BlueprintInstance instance = sim->instantiateBlueprint(bp);
        outcome.solids += static_cast<int>(sim->getNumSolids());
        outcome.joints += static_cast<int>(sim->getNumJoints());
        for (int step = 0; step < kSteps; ++step) {
            sim->advance(kStepSize);
        }
        for (const pelk::Solid* s : sim->getSolids()) {
            if (!poseIsFinite(*s)) {
                ++outcome.nonFinitePoses;
                continue;
            }
            const pelk::Matrix44& m = s->getTransform();
            // Distance from the origin of the translation in entries 12 to 14.
            outcome.farthest = std::max(outcome.farthest,
                                        std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14]));
        }
        // Destroying solid by solid takes their joints and motors along,
        // which is a path of its own; the simulator then deletes the rest.
        for (const auto& entry : instance.solids) {
            if (entry.second.solid != nullptr) {
                sim->destroySolid(entry.second.solid);
            }
        }
        delete sim;
    }
    return outcome;
}

std::string CheckAgreement::describe() const {
    std::string text;
    // A disagreement about errors takes precedence. Otherwise, layer messages with no checker
    // finding at all are named. The first message of each side is always appended.
    if (layerErrors != checkerErrors) {
        text += layerErrors ? "the layer reports an error the checker does not find"
                            : "the checker finds an error the layer does not report";
    } else if (layerMessages && !checkerFindings) {
        text += "the layer reports something the checker does not find";
    }
    return text + " (layer: " + (layerFirst.empty() ? "nothing" : layerFirst) +
           "; checker: " + (checkerFirst.empty() ? "nothing" : checkerFirst) + ")";
}

CheckAgreement checkAgainstLayer(const std::string& filename) {
    CheckAgreement agreement;
    const std::vector<pelk::Diagnostic> findings = pelk::BlueprintChecker::checkFile(filename);
    for (const pelk::Diagnostic& d : findings) {
        agreement.checkerFindings = true;
        // Unusable for want of a blueprint is the checker's verdict, not an
        // error the layer reports; unusable for want of a document is both.
        const bool noBlueprint = d.severity == pelk::DIAGNOSTIC_FATAL && !d.elementPath.empty();
        if (d.severity == pelk::DIAGNOSTIC_ERROR ||
            (d.severity == pelk::DIAGNOSTIC_FATAL && !noBlueprint)) {
            agreement.checkerErrors = true;
        }
    }
    if (!findings.empty()) {
        agreement.checkerFirst = pelk::formatDiagnostic(findings.front());
    }

    // Every log record raised while the layer reads and builds sets layerMessages. An error-level
    // record also sets layerErrors, and the first record is formatted for describe. The previous
    // handler is restored afterwards.
    pelk::LogHandler previous = pelk::setLogHandler([&agreement](const pelk::LogRecord& r) {
        agreement.layerMessages = true;
        agreement.layerErrors = agreement.layerErrors || r.severity == pelk::LOG_ERROR;
        if (agreement.layerFirst.empty()) {
            agreement.layerFirst = pelk::formatLogRecord(r);
        }
    });
    const std::vector<pelk::Blueprint> read =
        pelk::BlueprintManager::getInstance().readFile(filename);
    // What the manager would keep: the first blueprint of a name, none empty;
    // it says so for the others.
    std::set<std::string> kept;
    for (const pelk::Blueprint& bp : read) {
        // Mirrors the manager's rule for keeping blueprints. A repeated name or an empty blueprint
        // logs a warning instead of being built.
        if (kept.count(bp.getName()) != 0 || (bp.getNumSolids() == 0 && bp.getNumJoints() == 0)) {
            pelk::logWarning("pelk::BlueprintManager::addBlueprint", "not kept");
            continue;
        }
        kept.insert(bp.getName());
        // The checker speaks for the default engine: Bullet refuses shapes
        // and masses beyond what its single precision holds, which ODE takes
        // (pelk/bullet/README.md), and no engine-neutral check can know that.
        std::unique_ptr<pelk::Simulator> sim(
            pelk::createSimulator(pelk::Vec3(0.0f, -9.81f, 0.0f), kStepSize, pelk::ENGINE_ODE));
        sim->instantiateBlueprint(bp);
    }
    pelk::setLogHandler(std::move(previous));
    return agreement;
}

PathOutcome runBytes(const std::string& bytes) {
    // Computed once per process. The process id keeps parallel fuzz processes from writing the
    // same file.
    static const std::string filename =
        "/tmp/vostrel_fuzz_input_" + std::to_string(static_cast<long>(getpid())) + ".xml";
    {
        // The inner scope closes the stream, which flushes the bytes before runFile and the
        // checker open the file.
        std::ofstream out(filename, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    PathOutcome outcome = runFile(filename, findNames(bytes));
    // The checker pass reads the same file, so it must run before the file is removed.
    const CheckAgreement agreement = checkAgainstLayer(filename);
    outcome.checkerAgrees = agreement.agrees();
    if (!outcome.checkerAgrees) {
        outcome.disagreement = agreement.describe();
    }
    std::remove(filename.c_str());
    return outcome;
}

}  // namespace vostrel_fuzz
