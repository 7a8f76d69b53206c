#pragma once

#include <map>
#include <string>
#include <vector>

namespace clitest {

// The folder of the broken blueprint files and the shipped scene.
extern const std::string kData;
extern const std::string kShippedScene;

// What one run of the pelk program gave.
struct Outcome {
    int status = -1;        // exit status; -1 when it did not exit by itself
    bool timedOut = false;  // killed after the time limit
    int signal = 0;         // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Runs the built pelk program with `arguments` in the folder `cwd`, with
// `environment` added to this process's environment, standard input from
// /dev/null, and kills it after `limitSeconds`.
Outcome runPelk(const std::vector<std::string>& arguments, const std::string& cwd = kData,
                const std::map<std::string, std::string>& environment = {}, int limitSeconds = 60);

// The lines of a text, without their newlines.
std::vector<std::string> linesOf(const std::string& text);

// A folder of its own for one test's files, removed afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);

}  // namespace clitest
