#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelktool {

// What a run records of one solid at one step.
struct SolidState {
    float position[3];
    float orientation[4];  // quaternion w, x, y, z
    float velocity[3];     // linear, world frame
    bool asleep;
};

// Writes the recorded steps of a run to a CSV file (".csv": a header row,
// then one row per solid and step) or a JSON lines file (".jsonl": one
// object per solid and step). Every float is written as the shortest text
// that reads back as exactly the same float. Formatting and writing happen
// on a thread of their own, on copies of the states, so the simulation does
// not wait for the disk.
class TrajectoryWriter {
public:
    TrajectoryWriter() = default;
    ~TrajectoryWriter();
    TrajectoryWriter(const TrajectoryWriter&) = delete;
    TrajectoryWriter& operator=(const TrajectoryWriter&) = delete;

    // Opens `path` for the names of the solids, in the order their states
    // will come. False, with the reason in `problem`, for an unknown
    // extension or a file that cannot be created.
    bool open(const std::string& path, const std::vector<std::string>& names, std::string& problem);
    // A buffer for the next step's states, with room from earlier steps:
    // once the run is under way, recording allocates no memory, so the
    // engine's own allocations in the steps meet the same heap as without.
    std::vector<SolidState> takeBuffer();
    // Queues one step; waits only when several are still being written.
    void record(long long step, float time, std::vector<SolidState> states);
    // Writes what is queued and closes the file. False, with the reason,
    // when anything could not be written.
    bool close(std::string& problem);

    long long steps() const { return recorded_; }

private:
    struct Snapshot {
        long long step;
        float time;
        std::vector<SolidState> states;
    };

    void writeLoop();
    void format(const Snapshot& snapshot, std::string& text) const;

    std::FILE* file_ = nullptr;
    std::string path_;
    bool json_ = false;
    std::vector<std::string> names_;  // already quoted for the format
    long long recorded_ = 0;

    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Snapshot> queue_;
    std::vector<std::vector<SolidState>> spare_;
    bool closing_ = false;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace pelktool
