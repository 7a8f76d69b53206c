#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "VariantText.h"
#include "pelk/pelk.h"

namespace pelkpy {

// One simulator built from one blueprint, as the Python module offers it:
// the solids in a fixed order (by name, as the blueprint instance keeps
// them), stepping one fixed step at a time, and the counts a run reports.
class World {
public:
    struct Options {
        std::string blueprint;  // empty: the first with a solid or a joint
        pelk::PhysicsEngine engine = pelk::ENGINE_ODE;
        pelk::Vec3 gravity{0.0f, -19.62f, 0.0f};
        float stepSize = 0.01f;
        Variant variant;
    };

    enum class Problem { NONE, BLUEPRINT, VARIANT };

    // What opening a blueprint gave: the world, or the reason there is none.
    struct Opened {
        std::unique_ptr<World> world;
        // Everything the checker found in the text the world is built from
        // (the variant's, when there is one), then any message of the layer
        // while reading and building that the checker did not foresee.
        std::vector<pelk::Diagnostic> findings;
        Problem problem = Problem::NONE;
        std::string reason;
    };

    // Reads the blueprint file at `path` and builds its world.
    static Opened openFile(const std::string& path, const Options& options);
    // The same for a file's bytes held in memory; `filename` names them.
    static Opened openBytes(const std::string& bytes, const std::string& filename,
                            const Options& options);

    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Makes up to `wanted` steps, stopping early once `budget` has passed
    // (after one step at least), and returns how many it made. Safe to call
    // without the GIL; holds this world's lock meanwhile.
    long long stepFor(long long wanted, std::chrono::nanoseconds budget);

    // Guards every access to the simulator: a step runs without the GIL.
    std::mutex& mutex() { return mutex_; }

    // Destroys the simulator; later calls find isClosed().
    void close();
    bool isClosed() const { return simulator_ == nullptr; }

    pelk::Simulator& simulator() { return *simulator_; }
    const pelk::Simulator& simulator() const { return *simulator_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<pelk::Solid*>& solids() const { return solids_; }
    // The index of the solid of that name in names(), or -1.
    long indexOf(const std::string& name) const;
    // The name of a solid of this world, or "" for one it does not know.
    const std::string& nameOf(const pelk::Solid* solid) const;

    const std::string& blueprintName() const { return blueprintName_; }
    const std::string& filename() const { return filename_; }
    pelk::PhysicsEngine engine() const { return engine_; }
    // A number no other world of the process has.
    std::uint64_t serial() const { return serial_; }

    // Contact points the engine made in the steps since the world was built
    // (as the layer's step statistics count them; no recording needed).
    long long contactsMade() const { return contactsMade_; }
    void setContactsMade(long long made) { contactsMade_ = made; }
    int jointsBuilt() const { return jointsBuilt_; }
    int jointsBroken() const;

    // What opening the world found (Opened::findings).
    const std::vector<pelk::Diagnostic>& findings() const { return findings_; }

private:
    World() = default;
    // Checks the bytes, applies the variant, checks again and builds.
    static Opened checkAndBuild(const std::string& bytes, const std::string& filename,
                                const Options& options);
    static Opened build(const std::string& text, const std::string& filename,
                        const Options& options, std::vector<pelk::Diagnostic> findings);

    std::mutex mutex_;
    std::unique_ptr<pelk::Simulator> simulator_;
    pelk::BlueprintInstance instance_;
    std::vector<std::string> names_;
    std::vector<pelk::Solid*> solids_;
    std::unordered_map<std::string, long> indexOfName_;
    std::unordered_map<const pelk::Solid*, long> indexOfSolid_;
    std::string blueprintName_;
    std::string filename_;
    pelk::PhysicsEngine engine_ = pelk::ENGINE_ODE;
    std::uint64_t serial_ = 0;
    long long contactsMade_ = 0;
    int jointsBuilt_ = 0;
    std::vector<pelk::Diagnostic> findings_;
};

// Every finding of a check of the file at `path`, as `pelk check` reports
// them. Safe while other threads step worlds.
std::vector<pelk::Diagnostic> checkFile(const std::string& path);

}  // namespace pelkpy
