#include "BlueprintPath.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "pelk/Blueprint.h"
#include "pelk/BlueprintInstance.h"
#include "pelk/BlueprintManager.h"
#include "pelk/Matrix44.h"
#include "pelk/Simulator.h"
#include "pelk/Solid.h"
#include "pelk/Vec3.h"

namespace vostrel_fuzz {

namespace {

// The five entities every XML reader resolves; others stay as written.
std::string resolveEntities(const std::string& text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& e : kEntities) {
            const std::string entity(e.entity);
            if (text.compare(i, entity.size(), entity) == 0) {
                out += e.c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':' ||
           c == '.';
}

bool poseIsFinite(const pelk::Solid& s) {
    const pelk::Matrix44& m = s.getTransform();
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> findNames(const std::string& bytes) {
    const std::string key = "name";
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        if (at > 0 && isNameChar(bytes[at - 1])) {
            continue;
        }
        size_t i = at + key.size();
        while (i < bytes.size() && isSpace(bytes[i])) {
            ++i;
        }
        if (i >= bytes.size() || bytes[i] != '=') {
            continue;
        }
        ++i;
        while (i < bytes.size() && isSpace(bytes[i])) {
            ++i;
        }
        if (i >= bytes.size() || (bytes[i] != '\'' && bytes[i] != '"')) {
            continue;
        }
        const size_t end = bytes.find(bytes[i], i + 1);
        if (end == std::string::npos) {
            continue;
        }
        std::string name = resolveEntities(bytes.substr(i + 1, end - i - 1));
        if (seen.insert(name).second) {
            names.push_back(name);
        }
    }
    return names;
}

PathOutcome runFile(const std::string& filename, const std::vector<std::string>& names) {
    PathOutcome outcome;
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    manager.loadFile(filename);
    for (const std::string& name : names) {
        const pelk::Blueprint bp = manager.getBlueprint(name);
        if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
            continue;
        }
        ++outcome.blueprintsFound;
        pelk::Simulator* sim = pelk::createSimulator(pelk::Vec3(0.0f, -9.81f, 0.0f), kStepSize);
        const pelk::BlueprintInstance instance = sim->instantiateBlueprint(bp);
        outcome.solids += static_cast<int>(sim->getNumSolids());
        outcome.joints += static_cast<int>(sim->getNumJoints());
        for (int step = 0; step < kSteps; ++step) {
            sim->advance(kStepSize);
        }
        for (const pelk::Solid* s : sim->getSolids()) {
            if (!poseIsFinite(*s)) {
                ++outcome.nonFinitePoses;
                continue;
            }
            const pelk::Matrix44& m = s->getTransform();
            outcome.farthest = std::max(outcome.farthest,
                                        std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14]));
        }
        // Destroying solid by solid takes their joints and motors along,
        // which is a path of its own; the simulator then deletes the rest.
        for (const auto& entry : instance.solids) {
            if (entry.second.solid != nullptr) {
                sim->destroySolid(entry.second.solid);
            }
        }
        delete sim;
    }
    return outcome;
}

PathOutcome runBytes(const std::string& bytes) {
    static const std::string filename =
        "/tmp/vostrel_fuzz_input_" + std::to_string(static_cast<long>(getpid())) + ".xml";
    {
        std::ofstream out(filename, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const PathOutcome outcome = runFile(filename, findNames(bytes));
    std::remove(filename.c_str());
    return outcome;
}

}  // namespace vostrel_fuzz
