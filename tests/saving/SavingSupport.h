#pragma once

// Files to save into: copies of blueprint files in a folder of the test's
// own, read back as text, loaded as the programs load them, and checked as
// a user would check them (the layer's checker, xmllint with the schema).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "support/WorldRun.h"

namespace savingtest {

namespace fs = std::filesystem;

inline std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A folder of its own for one test, removed with everything in it after.
class Scratch {
public:
    Scratch() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        dir_ =
            fs::temp_directory_path() / ("pelk-saving-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::permissions(file("blueprint.xml"), fs::perms::owner_all, fs::perm_options::add,
                        ignored);
        fs::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // A copy of `source` as blueprint.xml in the folder.
    std::string copy(const std::string& source) const {
        const std::string target = file("blueprint.xml");
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return target;
    }
    std::string write(const std::string& text) const {
        const std::string target = file("blueprint.xml");
        writeText(target, text);
        return target;
    }

private:
    fs::path dir_;
};

// The blueprint of that name as the file holds it now, read without storing
// it in the manager (which keeps the first reading of a file).
inline pelk::Blueprint readBlueprint(const std::string& file, const std::string& name) {
    for (const pelk::Blueprint& bp : pelk::BlueprintManager::getInstance().readFile(file)) {
        if (bp.getName() == name) {
            return bp;
        }
    }
    ADD_FAILURE() << "no blueprint " << name << " in " << file;
    return pelk::Blueprint();
}

// Every finding of the layer's checker, one per line.
inline std::string checkerFindings(const std::string& file) {
    std::string lines;
    for (const pelk::Diagnostic& d : pelk::BlueprintChecker::checkFile(file)) {
        lines += d.message + "\n";
    }
    return lines;
}

// What xmllint says of the file against the schema, and whether it passed.
inline bool validAgainstSchema(const std::string& file, std::string& output) {
    const std::string xmllint = XMLLINT_EXECUTABLE;
    if (xmllint.empty()) {
        output = "xmllint was not found when the build was configured";
        return false;
    }
    const std::string command = xmllint + " --noout --schema '" + VOSTREL_SOURCE_DIR +
                                "/data/schema/blueprint.xsd' '" + file + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        output = "cannot run " + command;
        return false;
    }
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    return ::pclose(pipe) == 0;
}

}  // namespace savingtest
