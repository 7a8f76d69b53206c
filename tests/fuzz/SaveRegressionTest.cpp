// Saving randomly edited worlds and building them again, as the save fuzzer
// does, on the inputs it starts from and on every input it found: the seed
// corpus, the blueprint fuzzer's regressions, the shipped worlds, the saving
// tests' worlds and the save fuzzer's own findings (save_regressions/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SaveRoundTrip.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void addXmlFiles(const fs::path& folder, bool recursive, std::vector<fs::path>& files) {
    if (!fs::is_directory(folder)) {
        return;
    }
    const auto add = [&files](const fs::directory_entry& entry) {
        if (entry.is_regular_file() && entry.path().extension() != ".expect") {
            files.push_back(entry.path());
        }
    };
    if (recursive) {
        std::for_each(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator(),
                      add);
    } else {
        std::for_each(fs::directory_iterator(folder), fs::directory_iterator(), add);
    }
}

std::vector<fs::path> inputs() {
    const fs::path fuzz(VOSTREL_FUZZ_DIR);
    std::vector<fs::path> files;
    addXmlFiles(fuzz / "corpus", false, files);
    addXmlFiles(fuzz / "regressions", false, files);
    addXmlFiles(fuzz / "save_regressions", false, files);
    addXmlFiles(fs::path(VOSTREL_SOURCE_DIR) / "data/physics", true, files);
    addXmlFiles(fs::path(VOSTREL_SOURCE_DIR) / "tests/saving/data", false, files);
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(const testing::TestParamInfo<fs::path>& info) {
    std::string name =
        info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

class SavedInput : public testing::TestWithParam<fs::path> {};

// The seed the fuzzer takes from the bytes, and a few more: each gives
// other edits of the same world.
TEST_P(SavedInput, BuildsTheWorldThatWasSaved) {
    const std::string bytes = readFile(GetParam());
    testing::internal::CaptureStdout();
    std::vector<vostrel_fuzz::SaveOutcome> outcomes = {vostrel_fuzz::runSaveBytes(bytes)};
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        outcomes.push_back(vostrel_fuzz::runSaveRoundTrip(bytes, seed));
    }
    testing::internal::GetCapturedStdout();
    for (const vostrel_fuzz::SaveOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.sameWorld) << GetParam() << ": " << outcome.difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Save, SavedInput, testing::ValuesIn(inputs()), testName);

}  // namespace
