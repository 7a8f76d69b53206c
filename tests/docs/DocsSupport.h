#pragma once

#include <string>
#include <vector>

namespace docs {

// A file of the source tree, by its path from the repository root.
std::string sourcePath(const std::string& relative);
std::string readFile(const std::string& path);

// A folder of its own for the files one test writes; removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `content` byte for byte and returns the file's path.
    std::string write(const std::string& name, const std::string& content) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What xmllint said about a file checked against the shipped schema.
struct SchemaVerdict {
    int status = -1;  // xmllint's exit status
    std::string output;

    bool valid() const { return status == 0; }
    // Refused for what the file holds: not valid against the schema (3), or
    // not well-formed XML (1). Other statuses mean the check itself failed.
    bool rejected() const { return status == 3 || status == 1; }
};
SchemaVerdict checkAgainstSchema(const std::string& file);

// Loads the file through the blueprint manager, builds every blueprint it
// names in a simulator set up like the programs' and runs each world for
// `seconds`. Returns everything printed on the way, with the file's path
// written as `shownName`; `finite` tells whether every pose stayed finite.
struct BuildReport {
    std::string output;
    bool finite = true;
    int blueprints = 0;
};
BuildReport loadBuildAndRun(const std::string& file, float seconds,
                            const std::string& shownName = "example.xml");

// What the built pelk program printed on standard output, run in `folder`
// with `arguments`, and its exit status.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun runPelk(const std::vector<std::string>& arguments, const std::string& folder);

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace docs
