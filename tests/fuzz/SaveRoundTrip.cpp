/*
 * Runs randomly edited worlds through a save and a second build, and reports the first way the
 * rebuilt world differs from the one saved. runSaveRoundTrip writes the input to a scratch file
 * and reads its blueprints. For each distinct, non-empty blueprint up to kMaxSavedWorlds, it
 * restores the file, builds the blueprint on a fresh simulator and wraps the result in a
 * BlueprintSaver. An Editor then changes the world through the simulator and the saver together.
 * After the save, compareWithSaved reads the file again, builds the blueprint of the same name and
 * compares the two worlds. Every layer call goes through errorsDuring, which swaps the
 * process-wide log handler for the duration of the call.
 */
#include "SaveRoundTrip.h"

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/blueprint/SaveReport.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace vostrel_fuzz {

namespace {

namespace fs = std::filesystem;

// The step size the simulators are created with, and the size of each advance the steps edit
// makes.
constexpr float kStepSize = 0.01f;

void writeBytes(const std::string& file, const std::string& bytes) {
    // Truncating matters because a save can change the file's length; without it, rewriting the
    // input could leave an earlier save's tail behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `action` with the layer's errors counted instead of printed; keeps
// the first one's line in `first`, if given.
int errorsDuring(const std::function<void()>& action, std::string* first = nullptr) {
    int errors = 0;
    // Only LOG_ERROR records are counted; records of other severities reach neither this handler
    // nor the previous one while it is installed.
    pelk::LogHandler previous = pelk::setLogHandler([&errors, first](const pelk::LogRecord& r) {
        if (r.severity == pelk::LOG_ERROR) {
            if (errors == 0 && first != nullptr) {
                *first = pelk::formatLogRecord(r);
            }
            ++errors;
        }
    });
    action();
    // The handler refers to the local errors and first, so the handler that was in place before
    // must be restored before this function returns.
    pelk::setLogHandler(std::move(previous));
    return errors;
}

bool poseIsFinite(const pelk::Matrix44& m) {
    // Assumes the matrix stores its 16 elements contiguously from data(); a single NaN or infinity
    // makes the pose count as not finite.
    return std::all_of(m.data(), m.data() + 16, [](float v) { return std::isfinite(v); });
}

// The largest difference of two poses, each element measured against its
// size: a pose is written as the shortest text that reads back as its float,
// and its rotation is rebuilt from an axis and an angle.
float poseGap(const pelk::Matrix44& a, const pelk::Matrix44& b) {
    float worst = 0.0f;
    for (int i = 0; i < 16; ++i) {
        // The scale comes from a alone, with a floor of 1. For example, 100 against 100.001 gives
        // 0.001/100 = 1e-5, and 0.5 against 0.50001 gives 1e-5/1 = 1e-5.
        const float scale = std::max(1.0f, std::fabs(a[i]));
        worst = std::max(worst, std::fabs(a[i] - b[i]) / scale);
    }
    return worst;
}

// One world built from a blueprint, with the saver that writes it back.
struct EditedWorld {
    std::unique_ptr<pelk::Simulator> sim;
    pelk::BlueprintInstance instance;
    std::unique_ptr<pelk::BlueprintSaver> saver;
    // Errors the first build logged. A rebuild may report errors only when this is non-zero, and
    // the checker runs only when it is zero.
    int buildErrors = 0;
};

std::unique_ptr<pelk::Simulator> newSimulator() {
    std::unique_ptr<pelk::Simulator> sim(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), kStepSize));
    return sim;
}

// The random edits of one world: what the building keys of the programs do.
class Editor {
public:
    Editor(EditedWorld& world, std::uint64_t seed) : world_(world), rng_(seed) {}

    // Makes one edit and says which, for the report of a difference.
    std::string edit() {
        // Each of the six cases has the same chance, so steps between edits are as likely as any
        // single edit.
        switch (pick(6)) {
            case 0:
                return place(false);
            case 1:
                return place(true);
            case 2:
                return remove();
            case 3:
                return move();
            case 4:
                return freeze();
            default:
                return steps();
        }
    }

    // Public so that runSaveRoundTrip can draw the number of edits from the same generator; the
    // seed then fixes both the count and the edits. count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }

private:
    float uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(rng_);
    }

    pelk::Matrix44 randomPose() {
        pelk::Matrix44 pose;
        pose.translate(uniform(-10.0f, 10.0f), uniform(0.0f, 10.0f), uniform(-10.0f, 10.0f));
        // The x component lies between 0.1 and 1, so the axis is never zero before it is
        // normalised.
        const pelk::Vec3 axis = pelk::normalised(
            pelk::Vec3(uniform(0.1f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)));
        pose.rotate(uniform(-180.0f, 180.0f), axis.x, axis.y, axis.z);
        return pose;
    }

    pelk::Solid* anySolid() {
        const std::vector<pelk::Solid*>& solids = world_.sim->getSolids();
        if (solids.empty()) {
            return nullptr;
        }
        return solids[static_cast<size_t>(pick(static_cast<int>(solids.size())))];
    }

    std::string place(bool thrown) {
        // Only placed solids can be static, with one chance in four; thrown solids stay dynamic so
        // that their velocity takes effect.
        const bool isStatic = !thrown && pick(4) == 0;
        const pelk::Matrix44 pose = randomPose();
        pelk::SolidData data;
        data.transform = pose;
        data.isStatic = isStatic;
        pelk::ShapeData shape;
        // The values 0 to 2 are cast to a ShapeType; the switch below adds a box for any type
        // other than sphere and capsule.
        shape.type = static_cast<pelk::ShapeType>(pick(3));
        shape.dimensions =
            pelk::Vec3(uniform(0.2f, 2.0f), uniform(0.2f, 2.0f), uniform(0.2f, 2.0f));
        shape.radius = uniform(0.1f, 1.0f);
        shape.length = uniform(0.1f, 2.0f);
        if (shape.type == pelk::BOX_SHAPE) {
            data.params = {{"mesh", "crate.mesh"}};
        }
        data.shapes.push_back(shape);

        // The solid is built directly in the simulator, and the same description goes to the saver
        // in data, so both describe one solid.
        pelk::Solid* solid = world_.sim->createSolid(isStatic, pose);
        switch (shape.type) {
            case pelk::SPHERE_SHAPE:
                solid->addSphere(shape.radius, shape.offset, shape.material);
                break;
            case pelk::CAPSULE_SHAPE:
                solid->addCapsule(shape.radius, shape.length, shape.offset, shape.material);
                break;
            default:
                solid->addBox(shape.dimensions, shape.offset, shape.material);
                break;
        }
        if (thrown) {
            solid->setWorldLinearVelocity(
                pelk::Vec3(uniform(-15.0f, 15.0f), uniform(-15.0f, 15.0f), uniform(-15.0f, 15.0f)));
        }
        // addSolid is given only a prefix and returns the name it registered; nameOf later answers
        // with that name for this solid.
        const std::string name = world_.saver->addSolid(thrown ? "thrown" : "placed", data, solid);
        return std::string(thrown ? "throw " : "place ") + name;
    }

    std::string remove() {
        pelk::Solid* solid = anySolid();
        if (solid == nullptr) {
            return "remove (nothing left)";
        }
        // The name is taken while the solid still exists; the pointer cannot be asked after
        // destroySolid.
        const std::string name = world_.saver->nameOf(solid);
        world_.sim->destroySolid(solid);
        return "remove " + name;
    }

    std::string move() {
        pelk::Solid* solid = anySolid();
        if (solid == nullptr) {
            return "move (nothing left)";
        }
        solid->setTransform(randomPose());
        return "move " + world_.saver->nameOf(solid);
    }

    // The joints on a solid made static constrain nothing from then on, even
    // once it is dynamic again, and a plane belongs to a static solid: a
    // file can say neither, so the solids frozen or thawed here hold no
    // joint and no plane.
    std::string freeze() {
        pelk::Solid* solid = anySolid();
        if (solid == nullptr || holdsJointOrPlane(*solid)) {
            return "freeze (no solid without joints and planes picked)";
        }
        // Toggles the flag, so the same solid picked twice is frozen and then thawed.
        solid->setStatic(!solid->isStatic());
        return std::string(solid->isStatic() ? "freeze " : "thaw ") + world_.saver->nameOf(solid);
    }

    bool holdsJointOrPlane(const pelk::Solid& solid) const {
        for (const pelk::Joint* joint : world_.sim->getJoints()) {
            if (joint->getSolid1() == &solid || joint->getSolid2() == &solid) {
                return true;
            }
        }
        pelk::ShapeData shape;
        // getWorldShape returns false past the last shape, which ends the loop.
        for (std::size_t i = 0; solid.getWorldShape(i, shape); ++i) {
            if (shape.type == pelk::PLANE_SHAPE) {
                return true;
            }
        }
        return false;
    }

    std::string steps() {
        // Between 1 and 30 steps.
        const int count = 1 + pick(30);
        for (int i = 0; i < count; ++i) {
            world_.sim->advance(kStepSize);
        }
        return std::to_string(count) + " steps";
    }

    EditedWorld& world_;
    std::mt19937_64 rng_;
};

// Whether the bytes parse as a whole. The reader builds what it could read
// of a document that breaks off, but such a file cannot be edited in place.
bool parsesWhole(const std::string& bytes) {
    TiXmlDocument document;
    document.Parse(bytes.c_str());
    return !document.Error();
}

bool anyBlueprintSolidLeft(const EditedWorld& world) {
    const std::vector<pelk::Solid*>& now = world.sim->getSolids();
    // instance.solids can still hold pointers to solids that a remove edit destroyed, so
    // membership is tested by pointer value and never by dereferencing.
    const std::set<const pelk::Solid*> alive(now.begin(), now.end());
    return std::any_of(
        world.instance.solids.begin(), world.instance.solids.end(),
        [&alive](const auto& entry) { return alive.count(entry.second.solid) != 0; });
}

// How the world built from the saved file differs from the one saved; empty
// when it does not.
std::string compareWithSaved(const EditedWorld& saved, const std::string& file,
                             const std::string& name, bool cleanFile) {
    std::vector<pelk::Blueprint> read;
    // Errors from reading are discarded here; what counts is what building the blueprint reports.
    errorsDuring([&] { read = pelk::BlueprintManager::getInstance().readFile(file); });
    const auto found = std::find_if(read.begin(), read.end(), [&name](const pelk::Blueprint& bp) {
        return bp.getName() == name;
    });
    if (found == read.end()) {
        return "the saved file has no blueprint " + name;
    }
    std::unique_ptr<pelk::Simulator> sim = newSimulator();
    pelk::BlueprintInstance instance;
    std::string firstError;
    const int errors =
        errorsDuring([&] { instance = sim->instantiateBlueprint(*found); }, &firstError);
    // A rebuild may log errors only if the first build logged some too.
    if (errors > 0 && saved.buildErrors == 0) {
        return "the saved world reports " + std::to_string(errors) +
               " errors, the first build none: " + firstError;
    }
    if (sim->getNumSolids() != saved.sim->getNumSolids()) {
        return "the saved world has " + std::to_string(sim->getNumSolids()) + " solids, not " +
               std::to_string(saved.sim->getNumSolids());
    }
    if (sim->getNumJoints() != saved.sim->getNumJoints()) {
        return "the saved world has " + std::to_string(sim->getNumJoints()) + " joints, not " +
               std::to_string(saved.sim->getNumJoints());
    }
    // Every solid is looked up under the name the saver knows it by, so solids added by edits must
    // come back under the names addSolid returned.
    for (const pelk::Solid* solid : saved.sim->getSolids()) {
        const std::string solidName = saved.saver->nameOf(solid);
        const pelk::Solid* again = instance.getSolidEntry(solidName).solid;
        if (again == nullptr) {
            return "the saved world has no solid \"" + solidName + "\"";
        }
        if (again->isStatic() != solid->isStatic()) {
            return "\"" + solidName + "\" is " + (again->isStatic() ? "static" : "dynamic") +
                   " in the saved world";
        }
        const float gap = poseGap(solid->getTransform(), again->getTransform());
        // Written as a negation so that a NaN gap also fails.
        if (!(gap <= 1e-5f)) {
            return "\"" + solidName + "\" stands " + std::to_string(gap) +
                   " (relative) away from where it was saved";
        }
    }
    // Findings count only for files that had none at the start and built without errors.
    if (cleanFile) {
        const std::vector<pelk::Diagnostic> findings = pelk::BlueprintChecker::checkFile(file);
        if (!findings.empty()) {
            return "the saved file has a finding: " + pelk::formatDiagnostic(findings.front());
        }
    }
    return "";
}

struct ScratchFile {
    fs::path dir;
    std::string file;

    ScratchFile() {
        // One folder per process id keeps parallel fuzzer processes from writing the same file.
        dir = fs::temp_directory_path() /
              ("vostrel_save_fuzz_" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(dir);
        file = (dir / "world.xml").string();
    }
    ~ScratchFile() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(dir, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

}  // namespace

SaveOutcome runSaveRoundTrip(const std::string& bytes, std::uint64_t seed) {
    SaveOutcome outcome;
    const ScratchFile scratch;
    writeBytes(scratch.file, bytes);
    std::vector<pelk::Blueprint> blueprints;
    errorsDuring(
        [&] { blueprints = pelk::BlueprintManager::getInstance().readFile(scratch.file); });
    // Judged on the input bytes, before any save has touched the file.
    const bool cleanFile = pelk::BlueprintChecker::checkFile(scratch.file).empty();

    std::set<std::string> built;
    for (const pelk::Blueprint& bp : blueprints) {
        // The programs open the first blueprint of a name, and none empty.
        if (!built.insert(bp.getName()).second || bp.getNumSolids() == 0) {
            continue;
        }
        if (outcome.worlds == kMaxSavedWorlds) {
            break;
        }
        ++outcome.worlds;
        // Each blueprint starts from the original file, not from the previous blueprint's save,
        // and with no .bak file beside it.
        writeBytes(scratch.file, bytes);
        std::error_code ignored;
        fs::remove(scratch.file + ".bak", ignored);

        EditedWorld world;
        world.sim = newSimulator();
        world.buildErrors =
            errorsDuring([&] { world.instance = world.sim->instantiateBlueprint(bp); });
        world.saver = std::make_unique<pelk::BlueprintSaver>(bp, world.instance);

        // Each world gets its own seed: seed 1 gives its first world 2 and its second world 3.
        Editor editor(world, seed + static_cast<std::uint64_t>(outcome.worlds));
        std::string done;
        // Between 1 and 12 edits. Errors during editing are counted and ignored.
        const int edits = 1 + editor.pick(12);
        errorsDuring([&] {
            for (int i = 0; i < edits; ++i) {
                done += (done.empty() ? "" : ", ") + editor.edit();
            }
        });
        outcome.edits += edits;
        // Without this check, a non-finite pose would be passed to the saver.
        if (!std::all_of(world.sim->getSolids().begin(), world.sim->getSolids().end(),
                         [](const pelk::Solid* s) { return poseIsFinite(s->getTransform()); })) {
            // A pose that is not finite cannot be written; what the saver
            // does then is checked by the saving tests.
            continue;
        }

        pelk::SaveReport report;
        errorsDuring([&] { report = world.saver->save(*world.sim); });
        const std::string context = " (blueprint " + bp.getName() + ", seed " +
                                    std::to_string(seed) + ", edits: " + done + ")";
        if (!report.saved) {
            // A refusal is a difference only while some solid of the blueprint is alive and the
            // input parses as a whole.
            if (anyBlueprintSolidLeft(world) && parsesWhole(bytes)) {
                outcome.sameWorld = false;
                outcome.difference = "the save was refused: " + report.message + context;
                return outcome;
            }
            continue;
        }
        ++outcome.saved;
        const std::string difference = compareWithSaved(world, scratch.file, bp.getName(),
                                                        cleanFile && world.buildErrors == 0);
        if (!difference.empty()) {
            outcome.sameWorld = false;
            outcome.difference = difference + context;
            return outcome;
        }
    }
    return outcome;
}

SaveOutcome runSaveBytes(const std::string& bytes) {
    // The seed is the standard library's hash of the bytes, so within one build the same input
    // always gets the same edits.
    return runSaveRoundTrip(bytes, std::hash<std::string>()(bytes));
}

}  // namespace vostrel_fuzz
