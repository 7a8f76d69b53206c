#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "pelk/blueprint/BlueprintManager.h"

namespace bptest {

// The file name the element readers are given in these tests.
inline const std::string kFile = "test.xml";

inline pelk::BlueprintManager& manager() {
    return pelk::BlueprintManager::getInstance();
}

// Runs `action` and returns everything it printed on standard output.
inline std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

inline std::string missingAttribute(const std::string& name) {
    return "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: " + name + "\n";
}

inline std::string notFinite(const std::string& name) {
    return "Warning in pelk::BlueprintManager::getAttribute: Attribute " + name +
           " is not a finite number; using 0\n";
}

// An XML snippet whose root element is handed to an element reader.
class Snippet {
public:
    explicit Snippet(const std::string& xml) {
        doc_.Parse(xml.c_str());
        EXPECT_FALSE(doc_.Error()) << xml;
    }
    const TiXmlElement* root() const { return doc_.RootElement(); }

private:
    TiXmlDocument doc_;
};

// A directory of its own for the files one test writes; removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = root() / ("vostrel_bp_" + std::to_string(::getpid()) + "_" +
                          std::to_string(counter++) + "_" + (info != nullptr ? info->name() : "x"));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `content` byte for byte and returns the file's path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string file = (path_ / name).string();
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return file;
    }
    std::string path() const { return path_.string(); }

private:
    // Memory-backed when the system has it: some tests write thousands of
    // small files.
    static std::filesystem::path root() {
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
            return "/dev/shm";
        }
        return testing::TempDir();
    }

    std::filesystem::path path_;
};

// Loads `content` as a file and returns what loading printed; `file`
// receives the path used in the messages.
inline std::string loadText(const ScratchDir& dir, const std::string& content,
                            std::string* file = nullptr, const std::string& name = "bp.xml") {
    const std::string path = dir.write(name, content);
    if (file != nullptr) {
        *file = path;
    }
    return captured([&] { manager().loadFile(path); });
}

}  // namespace bptest
