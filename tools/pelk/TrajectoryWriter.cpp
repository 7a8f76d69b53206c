/*
 * Writes recorded solid states to a CSV or JSON-lines file on a background thread. open picks the
 * format from the extension, escapes the names once and starts the thread; record is called on the
 * simulation thread and waits while the queue is full; close drains the queue, joins the thread
 * and reports the first write failure. State vectors go back and forth through spare_, so a long
 * run reuses a few buffers instead of allocating one per step. Calls must come in the order open,
 * then takeBuffer and record, then close; the destructor calls close.
 */
#include "TrajectoryWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "FloatText.h"

namespace pelktool {

namespace {

// Snapshots waiting for the writer at most; a slow disk then holds the
// simulation back rather than filling the memory.
constexpr size_t kMaxQueued = 4;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string csvField(const std::string& text) {
    // Quoted only when a comma, quote, carriage return or line feed appears; quotes inside are
    // doubled, so a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string jsonString(const std::string& text) {
    // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing; ensure_ascii is
    // off, so other characters stay as they are.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// JSON has no NaN or infinity: those become null.
void appendJsonFloat(std::string& out, float value) {
    if (std::isfinite(value)) {
        appendFloat(out, value);
    } else {
        out += "null";
    }
}

void appendJsonArray(std::string& out, const float* values, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ',';
        }
        appendJsonFloat(out, values[i]);
    }
    out += ']';
}

// The column order must match the one format writes.
const char* const kCsvHeader = "step,time,solid,x,y,z,qw,qx,qy,qz,vx,vy,vz,asleep\n";

}  // namespace

// Any failure is dropped here; callers who need it call close themselves first.
TrajectoryWriter::~TrajectoryWriter() {
    std::string ignored;
    close(ignored);
}

bool TrajectoryWriter::open(const std::string& path, const std::vector<std::string>& names,
                            std::string& problem) {
    // The extension alone picks the format, and any other ending is turned down before a file is
    // created.
    if (endsWith(path, ".jsonl")) {
        json_ = true;
    } else if (!endsWith(path, ".csv")) {
        problem = path + ": the output file must end in .csv or .jsonl";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        problem = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    path_ = path;
    names_.clear();
    for (const std::string& name : names) {
        // Names are escaped once here, and format pastes them into every row.
        names_.push_back(json_ ? jsonString(name) : csvField(name));
    }
    // A failed header does not stop open: the failure is kept and reported by close.
    if (!json_ && std::fputs(kCsvHeader, file_) < 0) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
    // The thread starts last, once the file, names and format are settled.
    writer_ = std::thread([this] { writeLoop(); });
    return true;
}

std::vector<SolidState> TrajectoryWriter::takeBuffer() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) {
        // Until the writer hands buffers back, callers get fresh empty vectors.
        return std::vector<SolidState>();
    }
    std::vector<SolidState> buffer = std::move(spare_.back());
    spare_.pop_back();
    buffer.clear();
    return buffer;
}

void TrajectoryWriter::record(long long step, float time, std::vector<SolidState> states) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while kMaxQueued snapshots are pending.
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(Snapshot{step, time, std::move(states)});
    ++recorded_;
    changed_.notify_all();
}

bool TrajectoryWriter::close(std::string& problem) {
    if (file_ == nullptr) {
        // Never opened or already closed: nothing to report.
        return true;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so the writer's wait predicate cannot miss it.
        closing_ = true;
    }
    changed_.notify_all();
    // The writer returns only when the queue is empty and closing_ is set, so every queued
    // snapshot has been handled before the file is closed.
    writer_.join();
    // An fclose error is kept only when nothing failed before, so the first cause is the one
    // reported.
    if (std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
    // Cleared so that the destructor's close returns at once.
    file_ = nullptr;
    if (failed_) {
        problem = path_ + ": writing failed: " + failure_;
        return false;
    }
    return true;
}

void TrajectoryWriter::writeLoop() {
    std::string text;
    for (;;) {
        Snapshot snapshot;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) {
                return;
            }
            snapshot = std::move(queue_.front());
            queue_.pop_front();
        }
        // Wakes a record call that is waiting for room in the queue.
        changed_.notify_all();
        if (failed_) {
            // Snapshots are still taken off the queue after a failure, so record keeps finding
            // room.
            continue;  // nothing more reaches a file that failed; the run says so at the end
        }
        text.clear();
        format(snapshot, text);
        // A short write count is treated as a failure, with errno giving the reason.
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            failed_ = true;
            failure_ = std::strerror(errno);
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(snapshot.states));
    }
}

void TrajectoryWriter::format(const Snapshot& snapshot, std::string& text) const {
    // The step and time text are built once per snapshot and reused on each of its rows.
    std::string head = std::to_string(snapshot.step);
    std::string time;
    appendFloat(time, snapshot.time);
    // Rows stop at the shorter of the states and the names.
    for (size_t i = 0; i < snapshot.states.size() && i < names_.size(); ++i) {
        const SolidState& s = snapshot.states[i];
        if (json_) {
            text += "{\"step\":";
            text += head;
            text += ",\"time\":";
            text += time;
            text += ",\"solid\":";
            text += names_[i];
            text += ",\"position\":";
            appendJsonArray(text, s.position, 3);
            text += ",\"orientation\":";
            appendJsonArray(text, s.orientation, 4);
            text += ",\"velocity\":";
            appendJsonArray(text, s.velocity, 3);
            text += s.asleep ? ",\"asleep\":true}\n" : ",\"asleep\":false}\n";
            continue;
        }
        text += head;
        text += ',';
        text += time;
        text += ',';
        text += names_[i];
        for (const float* group : {s.position, s.orientation, s.velocity}) {
            // The orientation group is told apart by its address and gets four values.
            const int count = group == s.orientation ? 4 : 3;
            for (int k = 0; k < count; ++k) {
                text += ',';
                appendFloat(text, group[k]);
            }
        }
        text += s.asleep ? ",1\n" : ",0\n";
    }
}

}  // namespace pelktool
