// The kinds of ODE root space: each is the ODE space it names, and all of
// them hand the step the same touching pairs of shapes, so the choice of
// kind changes the cost of the collision pass and the order of its pairs,
// not which contacts the world gets.

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "pelk/math/Matrix44.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpace.h"
#include "pelk/ode/ODESpaceKind.h"
#include "pelk/world/Solid.h"
#include "pelk/world/Space.h"

using namespace pelk;

namespace {

const ODESpaceKind kKinds[] = {ODESpaceKind::HASH, ODESpaceKind::SWEEP_AND_PRUNE,
                               ODESpaceKind::QUAD_TREE};

TEST(SpaceKindTest, EachKindMakesTheSpaceItNames) {
    const struct {
        ODESpaceKind kind;
        int odeClass;
        const char* name;
    } cases[] = {
        {ODESpaceKind::HASH, dHashSpaceClass, "hash"},
        {ODESpaceKind::SWEEP_AND_PRUNE, dSweepAndPruneSpaceClass, "sweep and prune"},
        {ODESpaceKind::QUAD_TREE, dQuadTreeSpaceClass, "quadtree"},
    };
    for (const auto& c : cases) {
        ODESimulator sim(Vec3(), 0.01f, c.kind);
        EXPECT_EQ(dSpaceGetClass(sim.getRootSpaceID()), c.odeClass) << c.name;
        EXPECT_STREQ(spaceKindName(c.kind), c.name);
    }
    ODESimulator hash(Vec3(), 0.01f, ODESpaceKind::HASH);
    int minLevel = 0;
    int maxLevel = 0;
    dHashSpaceGetLevels(hash.getRootSpaceID(), &minLevel, &maxLevel);
    EXPECT_EQ(minLevel, -5);
    EXPECT_EQ(maxLevel, 9);
}

// Solid index, solid index, contacts: one entry per touching pair of shapes.
using Pair = std::tuple<size_t, size_t, int>;

struct PairLog {
    std::map<const Solid*, size_t> index;
    std::multiset<Pair> pairs;
};

void logPair(void* data, dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) != 0 || dGeomIsSpace(o2) != 0) {
        dSpaceCollide2(o1, o2, data, &logPair);
        return;
    }
    auto* log = static_cast<PairLog*>(data);
    auto* d1 = static_cast<ODEShapeData*>(dGeomGetData(o1));
    auto* d2 = static_cast<ODEShapeData*>(dGeomGetData(o2));
    size_t a = log->index.at(d1->solid);
    size_t b = log->index.at(d2->solid);
    if (a == b) {
        return;
    }
    // Measured the same way round whatever order the space chose.
    dGeomID first = a < b ? o1 : o2;
    dGeomID second = a < b ? o2 : o1;
    dContactGeom contacts[32];
    const int n = dCollide(first, second, 32, contacts, sizeof(dContactGeom));
    if (n > 0) {
        log->pairs.emplace(std::min(a, b), std::max(a, b), n);
    }
}

// A crowd of overlapping boxes, spheres and capsules over a plane, some at
// offsets, some far out, a third of them in two nested spaces; the pairs
// the step would collide in its first pass.
std::multiset<Pair> firstPassPairs(ODESpaceKind kind, unsigned seed) {
    ODESimulator sim(Vec3(), 0.01f, kind);
    std::mt19937 random(seed);
    auto uniform = [&random](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    Space* spaces[] = {nullptr, sim.createSpace(), sim.createSpace()};
    Solid* ground = sim.createSolid(true, Matrix44());
    float plane[4] = {0, 1, 0, 0};
    ground->addPlane(plane, defaultMaterial);
    for (int i = 0; i < 300; ++i) {
        Matrix44 pose;
        const float range = i % 10 == 0 ? 300.0f : 6.0f;
        pose.translate(uniform(-range, range), uniform(-1, 6), uniform(-range, range));
        pose.rotate(uniform(-180, 180), uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1));
        Solid* s = sim.createSolid(random() % 4 == 0, pose, spaces[random() % 3]);
        Matrix44 offset;
        if (random() % 3 == 0) {
            offset.translate(uniform(-1, 1), 0, uniform(-1, 1));
        }
        switch (random() % 3) {
            case 0:
                s->addBox(Vec3(uniform(0.3f, 2), uniform(0.3f, 2), uniform(0.3f, 2)), offset,
                          defaultMaterial);
                break;
            case 1:
                s->addSphere(uniform(0.2f, 1.2f), offset, defaultMaterial);
                break;
            default:
                s->addCapsule(uniform(0.2f, 0.6f), uniform(0, 2), offset, defaultMaterial);
                break;
        }
    }
    PairLog log;
    for (size_t i = 0; i < sim.getSolids().size(); ++i) {
        log.index[sim.getSolids()[i]] = i;
    }
    // As the step does: the root space, then each nested space within.
    dSpaceCollide(sim.getRootSpaceID(), &log, &logPair);
    for (Space* space : sim.getSpaces()) {
        dSpaceCollide(static_cast<ODESpace*>(space)->getSpaceID(), &log, &logPair);
    }
    return log.pairs;
}

TEST(SpaceKindTest, AllKindsFindTheSameTouchingPairs) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const std::multiset<Pair> reference = firstPassPairs(kKinds[0], seed);
        EXPECT_GT(reference.size(), 100u) << "seed " << seed;
        for (ODESpaceKind kind : kKinds) {
            EXPECT_EQ(firstPassPairs(kind, seed), reference)
                << spaceKindName(kind) << ", seed " << seed;
        }
    }
}

}  // namespace
