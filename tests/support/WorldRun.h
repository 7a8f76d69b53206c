#pragma once

// Loading blueprint files and running the worlds built from them the way the
// programs do, for the tests of the format reference and of the example worlds.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace worldtest {

// The programs' world: gravity (0, -19.62, 0) and steps of 0.01 s, set up in
// their order. The two-argument factory picks the engine the environment
// asks for, so these tests run on every backend.
inline std::unique_ptr<pelk::Simulator> programSimulator() {
    std::unique_ptr<pelk::Simulator> sim(pelk::createSimulator(pelk::Vec3(0, -19.62f, 0), 0.0167f));
    sim->setStepSize(0.01f);
    return sim;
}

constexpr float kStep = 0.01f;

// Whole steps of simulated time: each call of advance adds exactly one step.
inline void runSteps(pelk::Simulator& sim, int steps) {
    for (int i = 0; i < steps; ++i) {
        sim.advance(kStep);
    }
}

inline int stepsFor(float seconds) {
    return static_cast<int>(std::lround(seconds / kStep));
}

// Runs `action` and returns everything it printed on standard output.
inline std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

inline bool isFinite(const pelk::Matrix44& m) {
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) {
            return false;
        }
    }
    return true;
}

// The number of the simulator's solids whose pose holds anything but finite numbers.
inline int nonFinitePoses(const pelk::Simulator& sim) {
    int count = 0;
    for (const pelk::Solid* solid : sim.getSolids()) {
        if (!isFinite(solid->getTransform())) {
            ++count;
        }
    }
    return count;
}

// The solid's up axis (its y axis) in the world.
inline pelk::Vec3 upAxis(const pelk::Solid* solid) {
    const pelk::Matrix44& m = solid->getTransform();
    return pelk::Vec3(m[4], m[5], m[6]);
}

inline float distance(const pelk::Point3& a, const pelk::Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The names of the blueprints in an XML text, as the reader finds them (the
// root's PelkBlueprint children), in document order and each once.
inline std::vector<std::string> blueprintNames(const std::string& xml) {
    std::vector<std::string> names;
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* root = doc.RootElement();
    if (root == nullptr) {
        return names;
    }
    for (const TiXmlElement* e = root->FirstChildElement("PelkBlueprint"); e != nullptr;
         e = e->NextSiblingElement("PelkBlueprint")) {
        const char* name = e->Attribute("name");
        const std::string text = name != nullptr ? name : "";
        bool seen = false;
        for (const std::string& n : names) {
            seen = seen || n == text;
        }
        if (!seen) {
            names.push_back(text);
        }
    }
    return names;
}

}  // namespace worldtest
