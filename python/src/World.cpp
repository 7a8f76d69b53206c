#include "World.h"

#include <atomic>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "BlueprintText.h"
#include "ElementPath.h"
#include "LayerGate.h"
#include "LogCapture.h"

namespace pelkpy {

namespace {

// ODE's solver reorders constraints with one random generator for the whole
// process; each simulator sets its own seed before its solver runs and reads
// it back after. Two ODE worlds stepping at once in two threads would mix
// their draws, and neither would repeat its steps exactly, so ODE worlds
// take turns. Bullet keeps its generator in each world and needs no turns.
std::mutex& odeTurns() {
    static std::mutex turns;
    return turns;
}

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

const pelk::Diagnostic* firstFatal(const std::vector<pelk::Diagnostic>& findings) {
    for (const pelk::Diagnostic& d : findings) {
        if (d.severity == pelk::DIAGNOSTIC_FATAL) {
            return &d;
        }
    }
    return nullptr;
}

// The layer's own messages while reading and building say again what the
// checker found, in other words. One of the same severity is that finding
// when it stands at the same place, or when the finding lies within the
// element the message is about: the checker points at the attribute at
// fault (a joint's `name2`), the builder at the element (the `<Joint>`).
bool within(const std::string& path, const std::string& element) {
    return !element.empty() && path.compare(0, element.size(), element) == 0 &&
           (path.size() == element.size() || path[element.size()] == '/');
}

bool foreseen(const pelk::Diagnostic& message, const std::vector<pelk::Diagnostic>& findings,
              size_t checked) {
    if (message.line == 0) {
        return false;
    }
    for (size_t i = 0; i < checked; ++i) {
        const pelk::Diagnostic& f = findings[i];
        if (f.severity != message.severity) {
            continue;
        }
        if ((f.line == message.line && f.column == message.column) ||
            within(f.elementPath, message.elementPath)) {
            return true;
        }
    }
    return false;
}

// The path of the element that starts at line:column of the document, as
// the checker names it, or empty.
std::string pathOfElementAt(const TiXmlElement* root, int line, int column) {
    std::vector<const TiXmlElement*> pending;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        pending.push_back(e);
    }
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        if (e->Row() == line && e->Column() == column) {
            std::string path = stepName(e);
            for (const TiXmlNode* up = e->Parent(); up != nullptr && up != root;
                 up = up->Parent()) {
                path = stepName(up->ToElement()) + "/" + path;
            }
            return path;
        }
        for (const TiXmlElement* child = e->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            pending.push_back(child);
        }
    }
    return std::string();
}

// Adds the layer's messages of reading and building that the checker did not
// foresee (an engine refusing a joint, say). The builder's messages know the
// element's place but not its path; the document tells it.
void addUnforeseen(std::vector<pelk::Diagnostic>& findings,
                   const std::vector<pelk::LogRecord>& records, const TiXmlDocument& doc) {
    const size_t checked = findings.size();
    for (const pelk::LogRecord& record : records) {
        pelk::Diagnostic d = pelk::diagnosticFromLogRecord(record);
        if (d.elementPath.empty() && d.line > 0 && doc.RootElement() != nullptr) {
            d.elementPath = pathOfElementAt(doc.RootElement(), d.line, d.column);
        }
        if (!foreseen(d, findings, checked)) {
            findings.push_back(d);
        }
    }
}

World::Opened refused(World::Problem problem, std::string reason,
                      std::vector<pelk::Diagnostic> findings) {
    World::Opened opened;
    opened.problem = problem;
    opened.reason = std::move(reason);
    opened.findings = std::move(findings);
    return opened;
}

}  // namespace

World::Opened World::checkAndBuild(const std::string& bytes, const std::string& filename,
                                   const Options& options) {
    std::vector<pelk::Diagnostic> findings = pelk::BlueprintChecker::checkText(bytes, filename);
    if (const pelk::Diagnostic* fatal = firstFatal(findings)) {
        return refused(World::Problem::BLUEPRINT, pelk::formatDiagnostic(*fatal), findings);
    }
    std::string text = normalisedText(bytes);
    if (!options.variant.empty()) {
        std::string changed;
        std::string problem;
        if (!applyVariant(text, filename, options.variant, changed, problem)) {
            return refused(World::Problem::VARIANT, problem, {});
        }
        text.swap(changed);
        findings = pelk::BlueprintChecker::checkText(text, filename);
        if (const pelk::Diagnostic* fatal = firstFatal(findings)) {
            return refused(World::Problem::BLUEPRINT, pelk::formatDiagnostic(*fatal), findings);
        }
    }
    return build(text, filename, options, std::move(findings));
}

World::Opened World::openFile(const std::string& path, const Options& options) {
    const ExclusivePass pass;
    std::string bytes;
    if (!readBlueprintBytes(path, bytes)) {
        std::vector<pelk::Diagnostic> findings = pelk::BlueprintChecker::checkFile(path);
        const pelk::Diagnostic* fatal = firstFatal(findings);
        return refused(
            Problem::BLUEPRINT,
            fatal != nullptr ? pelk::formatDiagnostic(*fatal) : path + ": cannot be read",
            findings);
    }
    return checkAndBuild(bytes, path, options);
}

World::Opened World::openBytes(const std::string& bytes, const std::string& filename,
                               const Options& options) {
    const ExclusivePass pass;
    return checkAndBuild(bytes, filename, options);
}

World::Opened World::build(const std::string& text, const std::string& filename,
                           const Options& options, std::vector<pelk::Diagnostic> findings) {
    TiXmlDocument doc;
    if (!parseBlueprintText(text, filename, doc)) {
        return refused(Problem::BLUEPRINT, filename + ": not a blueprint file", findings);
    }
    LogCapture::take();
    pelk::Blueprint chosen;
    bool found = false;
    std::string usable;
    const pelk::BlueprintManager& reader = pelk::BlueprintManager::getInstance();
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("PelkBlueprint");
         e != nullptr && !found; e = e->NextSiblingElement("PelkBlueprint")) {
        pelk::Blueprint bp = reader.loadBlueprint(e, filename);
        // As the store keeps them: none that is empty.
        if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
            continue;
        }
        if (options.blueprint.empty() || bp.getName() == options.blueprint) {
            chosen = std::move(bp);
            found = true;
        } else {
            usable += (usable.empty() ? "" : ", ") + bp.getName();
        }
    }
    if (!found) {
        addUnforeseen(findings, LogCapture::take(), doc);
        return refused(Problem::BLUEPRINT,
                       usable.empty() ? filename + ": no blueprint with a solid or a joint in it"
                                      : filename + ": no blueprint named '" + options.blueprint +
                                            "'; it holds " + usable,
                       findings);
    }

    Opened opened;
    std::unique_ptr<World> world(new World());
    world->serial_ = nextSerial();
    world->filename_ = filename;
    world->blueprintName_ = chosen.getName();
    world->engine_ = options.engine;
    world->simulator_.reset(
        pelk::createSimulator(options.gravity, options.stepSize, options.engine));
    world->instance_ = world->simulator_->instantiateBlueprint(chosen);
    world->jointsBuilt_ = static_cast<int>(world->simulator_->getNumJoints());
    for (const auto& [name, entry] : world->instance_.solids) {
        if (entry.solid == nullptr) {
            continue;
        }
        const long index = static_cast<long>(world->names_.size());
        world->names_.push_back(name);
        world->solids_.push_back(entry.solid);
        world->indexOfName_.emplace(name, index);
        world->indexOfSolid_.emplace(entry.solid, index);
    }
    addUnforeseen(findings, LogCapture::take(), doc);
    world->findings_ = findings;
    opened.world = std::move(world);
    opened.findings = std::move(findings);
    return opened;
}

World::~World() {
    close();
}

void World::close() {
    if (simulator_ == nullptr) {
        return;
    }
    // Destroying an ODE simulator counts down ODE's initialisation, which a
    // load in another thread may be counting up.
    const ExclusivePass pass;
    const std::lock_guard<std::mutex> lock(mutex_);
    simulator_.reset();
    instance_ = pelk::BlueprintInstance();
    solids_.clear();
    indexOfSolid_.clear();
}

long long World::stepFor(long long wanted, std::chrono::nanoseconds budget) {
    using Clock = std::chrono::steady_clock;
    const SteppingPass pass;
    const std::lock_guard<std::mutex> lock(mutex_);
    std::unique_lock<std::mutex> turn(odeTurns(), std::defer_lock);
    if (engine_ == pelk::ENGINE_ODE) {
        turn.lock();
    }
    const Clock::time_point start = Clock::now();
    long long made = 0;
    while (made < wanted && simulator_ != nullptr) {
        simulator_->step();
        contactsMade_ += static_cast<long long>(simulator_->getLastStepStatistics().contacts);
        ++made;
        if (Clock::now() - start >= budget) {
            break;
        }
    }
    return made;
}

long World::indexOf(const std::string& name) const {
    const auto found = indexOfName_.find(name);
    return found == indexOfName_.end() ? -1 : found->second;
}

const std::string& World::nameOf(const pelk::Solid* solid) const {
    static const std::string unknown;
    const auto found = indexOfSolid_.find(solid);
    return found == indexOfSolid_.end() ? unknown : names_[static_cast<size_t>(found->second)];
}

int World::jointsBroken() const {
    return jointsBuilt_ - static_cast<int>(simulator_->getNumJoints());
}

std::vector<pelk::Diagnostic> checkFile(const std::string& path) {
    const ExclusivePass pass;
    return pelk::BlueprintChecker::checkFile(path);
}

}  // namespace pelkpy
