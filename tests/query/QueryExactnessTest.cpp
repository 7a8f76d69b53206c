// The touching-solids query and the ray cast go through the layer's shape
// index. Over many random scenes, with solids that move, sleep, are moved by
// hand, change between static and dynamic, come and go, sit in nested
// spaces and carry shapes at offsets, every answer must equal two
// exhaustive ones: ODE's own space query over the whole root space (what the
// layer asked before it had an index), and a brute-force loop over every
// shape of the world with ODE's bounds test and narrow phase.

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pelk/math/Matrix44.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpaceKind.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "pelk/world/Space.h"

using namespace pelk;

namespace {

bool boundsOverlap(dGeomID g1, dGeomID g2) {
    dReal a[6];
    dReal b[6];
    dGeomGetAABB(g1, a);
    dGeomGetAABB(g2, b);
    return !(a[0] > b[1] || a[1] < b[0] || a[2] > b[3] || a[3] < b[2] || a[4] > b[5] ||
             a[5] < b[4]);
}

// ODE's answer: the probe geom against the whole root space, descending into
// nested spaces, as the query worked before the index.
struct SpaceSearch {
    std::set<Solid*> found;
    dGeomID ray = nullptr;
    std::vector<std::pair<float, ODEShapeData*>> hits;
};

void touchThroughSpaces(void* data, dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) != 0 || dGeomIsSpace(o2) != 0) {
        dSpaceCollide2(o1, o2, data, &touchThroughSpaces);
        return;
    }
    dBodyID b1 = dGeomGetBody(o1);
    if (b1 != nullptr && b1 == dGeomGetBody(o2)) {
        return;
    }
    auto* d1 = static_cast<ODEShapeData*>(dGeomGetData(o1));
    auto* d2 = static_cast<ODEShapeData*>(dGeomGetData(o2));
    // o1 is the probe, o2 the space's member: the hash space leaves out
    // members of no size, nested simple spaces do not, the layer does
    // everywhere.
    dContactGeom contact;
    if (d1 == nullptr || d2 == nullptr || pelk::ODEShapeIndex::hasNoSize(*d2) ||
        dCollide(o1, o2, 1, &contact, sizeof contact) == 0) {
        return;
    }
    auto* search = static_cast<SpaceSearch*>(data);
    search->found.insert(d1->solid);
    search->found.insert(d2->solid);
}

void rayThroughSpaces(void* data, dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) != 0 || dGeomIsSpace(o2) != 0) {
        dSpaceCollide2(o1, o2, data, &rayThroughSpaces);
        return;
    }
    auto* search = static_cast<SpaceSearch*>(data);
    dGeomID shapeGeom = o1 == search->ray ? o2 : o1;
    auto* shape = static_cast<ODEShapeData*>(dGeomGetData(shapeGeom));
    dContactGeom contact;
    if (shape == nullptr || pelk::ODEShapeIndex::hasNoSize(*shape) ||
        dCollide(shapeGeom, search->ray, 1, &contact, sizeof contact) == 0) {
        return;
    }
    search->hits.emplace_back(static_cast<float>(contact.depth), shape);
}

std::vector<ODEShapeData*> allShapes(const Simulator& sim) {
    std::vector<ODEShapeData*> shapes;
    for (Solid* s : sim.getSolids()) {
        for (ODEShapeData* shape : static_cast<ODESolid*>(s)->getShapes()) {
            shapes.push_back(shape);
        }
    }
    return shapes;
}

class RandomWorld {
public:
    RandomWorld(ODESpaceKind kind, unsigned seed)
        : sim_(new ODESimulator(Vec3(0, -9.81f, 0), 0.01f, kind)), random_(seed) {
        sim_->setSleepTendency(1.0f);
        // Nested spaces as blueprints make them, in the root space. (With
        // spaces nested two deep and solids moving between them, ODE's step
        // stops the program on its space bookkeeping, with or without the
        // index and whatever the kind of the root space.)
        spaces_.push_back(nullptr);
        for (int i = 0; i < 3; ++i) {
            spaces_.push_back(sim_->createSpace(nullptr));
        }
        Solid* ground = sim_->createSolid(true, Matrix44());
        float plane[4] = {0, 1, 0, -6};
        ground->addPlane(plane, defaultMaterial);
        for (int i = 0; i < 50; ++i) {
            addRandomSolid();
        }
        // Far-away solids that only make the world larger.
        for (int i = 0; i < 100; ++i) {
            Solid* s = sim_->createSolid(
                true, translation(uniform(-400, 400), uniform(-5, 5), uniform(-400, 400)));
            s->addSphere(uniform(0.2f, 2.0f), Matrix44(), defaultMaterial);
        }
    }

    ODESimulator& sim() { return *sim_; }
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random_);
    }
    unsigned pick(size_t n) { return static_cast<unsigned>(random_() % n); }

    Matrix44 translation(float x, float y, float z) {
        Matrix44 m;
        m.translate(x, y, z);
        return m;
    }

    Matrix44 randomPose(float range) {
        Matrix44 m =
            translation(uniform(-range, range), uniform(-4, range), uniform(-range, range));
        m.rotate(uniform(-180, 180), uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1));
        return m;
    }

    Matrix44 randomOffset() {
        if (pick(3) != 0) {
            return Matrix44();
        }
        Matrix44 m = translation(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        m.rotate(uniform(-90, 90), 0, 1, 0);
        return m;
    }

    // A size that is now and then exactly zero. (Only boxes get one: ODE's
    // narrow phase stops the program on a ray against a sphere of radius
    // 0, which the step would meet in a nested space.)
    float size(float lo, float hi) { return pick(15) == 0 ? 0.0f : uniform(lo, hi); }

    void addRandomShape(Solid* s) {
        switch (pick(5)) {
            case 0:
                s->addBox(Vec3(size(0.2f, 2), size(0.2f, 2), size(0.2f, 2)), randomOffset(),
                          defaultMaterial);
                break;
            case 1:
                s->addSphere(uniform(0.1f, 1.2f), randomOffset(), defaultMaterial);
                break;
            case 2:
                s->addCapsule(uniform(0.1f, 0.6f), uniform(0, 2), randomOffset(), defaultMaterial);
                break;
            case 3:
                s->addRay(Point3(0, 0, 0), Vec3(uniform(-1, 1), uniform(-1, 1), 1), uniform(0, 3),
                          randomOffset(), defaultMaterial);
                break;
            default:
                s->addBox(Vec3(uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3)),
                          randomOffset(), defaultMaterial);
                break;
        }
    }

    Solid* addRandomSolid() {
        Solid* s = sim_->createSolid(pick(3) == 0, randomPose(8), spaces_[pick(spaces_.size())]);
        const unsigned shapes = 1 + pick(3);
        for (unsigned i = 0; i < shapes; ++i) {
            addRandomShape(s);
        }
        return s;
    }

    // One random change to the world, then now and then some steps.
    void change() {
        const std::vector<Solid*>& solids = sim_->getSolids();
        Solid* s = solids[1 + pick(solids.size() - 1)];
        switch (pick(8)) {
            case 0:
                addRandomSolid();
                break;
            case 1:
                if (solids.size() > 20) {
                    sim_->destroySolid(s);
                }
                break;
            case 2:
                s->setTransform(randomPose(8));
                break;
            case 3:
                s->setPosition(uniform(-8, 8), uniform(-4, 8), uniform(-8, 8));
                break;
            case 4:
                s->setStatic(!s->isStatic());
                break;
            case 5:
                s->setAsleep(!s->isAsleep());
                break;
            case 6:
                if (!s->isStatic()) {
                    s->setWorldLinearVelocity(
                        Vec3(uniform(-20, 20), uniform(-20, 20), uniform(-20, 20)));
                }
                break;
            default:
                s->setSpace(spaces_[1 + pick(spaces_.size() - 1)]);
                break;
        }
        if (pick(3) == 0) {
            sim_->advance(0.01f * static_cast<float>(1 + pick(5)));
        }
    }

private:
    std::unique_ptr<ODESimulator> sim_;
    std::mt19937 random_;
    std::vector<Space*> spaces_;
};

using pelk::ODEShapeIndex;

std::set<Solid*> bruteForceTouching(const Simulator& sim, Solid* probe) {
    std::set<Solid*> found;
    const std::vector<ODEShapeData*> shapes = allShapes(sim);
    for (ODEShapeData* mine : static_cast<ODESolid*>(probe)->getShapes()) {
        if (ODEShapeIndex::hasNoSize(*mine)) {
            continue;
        }
        dGeomID g1 = mine->placedGeom();
        for (ODEShapeData* other : shapes) {
            dGeomID g2 = other->placedGeom();
            if (other->solid == probe || ODEShapeIndex::hasNoSize(*other) ||
                !boundsOverlap(g1, g2)) {
                continue;
            }
            dBodyID b1 = dGeomGetBody(g1);
            if (b1 != nullptr && b1 == dGeomGetBody(g2)) {
                continue;
            }
            dContactGeom contact;
            if (dCollide(g1, g2, 1, &contact, sizeof contact) != 0) {
                found.insert(other->solid);
            }
        }
    }
    return found;
}

std::set<Solid*> spaceTouching(ODESimulator& sim, Solid* probe) {
    SpaceSearch search;
    for (ODEShapeData* shape : static_cast<ODESolid*>(probe)->getShapes()) {
        if (!ODEShapeIndex::hasNoSize(*shape)) {
            dSpaceCollide2(shape->placedGeom(), reinterpret_cast<dGeomID>(sim.getRootSpaceID()),
                           &search, &touchThroughSpaces);
        }
    }
    search.found.erase(probe);
    return search.found;
}

void expectSameTouching(ODESimulator& sim, Solid* probe, const std::string& where) {
    std::vector<Solid*> out = {nullptr};  // the query appends
    sim.findTouchingSolids(probe, out);
    ASSERT_EQ(out.front(), nullptr) << where;
    out.erase(out.begin());
    const std::set<Solid*> found(out.begin(), out.end());
    EXPECT_EQ(found.size(), out.size()) << where << ": a solid listed twice";
    EXPECT_EQ(found.count(probe), 0u) << where << ": the probe found itself";
    EXPECT_EQ(found, bruteForceTouching(sim, probe)) << where;
    EXPECT_EQ(found, spaceTouching(sim, probe)) << where;
}

// The nearest hit; on equal distances the shape made first.
struct Nearest {
    ODEShapeData* shape = nullptr;
    float distance = 0.0f;
    void offer(float depth, ODEShapeData* candidate) {
        if (shape == nullptr || depth < distance ||
            (depth == distance && candidate->serial < shape->serial)) {
            shape = candidate;
            distance = depth;
        }
    }
};

void expectSameRay(ODESimulator& sim, const Point3& origin, const Vec3& direction, float length,
                   const std::string& where) {
    RayHit hit;
    sim.castRay(origin, direction, length, hit);

    dGeomID ray = dCreateRay(nullptr, length);
    dGeomRaySet(ray, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    Nearest brute;
    for (ODEShapeData* shape : allShapes(sim)) {
        dContactGeom contact;
        if (!ODEShapeIndex::hasNoSize(*shape) && boundsOverlap(shape->placedGeom(), ray) &&
            dCollide(shape->placedGeom(), ray, 1, &contact, sizeof contact) != 0) {
            brute.offer(static_cast<float>(contact.depth), shape);
        }
    }
    SpaceSearch search;
    search.ray = ray;
    dSpaceCollide2(ray, reinterpret_cast<dGeomID>(sim.getRootSpaceID()), &search,
                   &rayThroughSpaces);
    Nearest viaSpace;
    for (const auto& h : search.hits) {
        viaSpace.offer(h.first, h.second);
    }
    ASSERT_EQ(brute.shape, viaSpace.shape) << where;
    if (brute.shape == nullptr) {
        EXPECT_EQ(hit.solid, nullptr) << where;
    } else {
        dContactGeom contact;
        dCollide(brute.shape->placedGeom(), ray, 1, &contact, sizeof contact);
        EXPECT_EQ(hit.solid, brute.shape->solid) << where;
        EXPECT_EQ(hit.distance, brute.distance) << where;
        EXPECT_EQ(hit.point.x, static_cast<float>(contact.pos[0])) << where;
        EXPECT_EQ(hit.point.y, static_cast<float>(contact.pos[1])) << where;
        EXPECT_EQ(hit.point.z, static_cast<float>(contact.pos[2])) << where;
        EXPECT_EQ(hit.normal.x, static_cast<float>(contact.normal[0])) << where;
        EXPECT_EQ(hit.normal.y, static_cast<float>(contact.normal[1])) << where;
        EXPECT_EQ(hit.normal.z, static_cast<float>(contact.normal[2])) << where;
    }
    dGeomDestroy(ray);
}

// With each kind of root space: the index does not depend on it, the
// answers of ODE's own query do not either.
class QueryExactnessTest : public testing::TestWithParam<ODESpaceKind> {};

TEST_P(QueryExactnessTest, RandomScenesMatchExhaustiveAnswers) {
    int touchingFound = 0;
    int raysHit = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        RandomWorld world(GetParam(), seed);
        ODESimulator& sim = world.sim();
        for (int round = 0; round < 60; ++round) {
            world.change();
            const std::string where =
                "seed " + std::to_string(seed) + ", round " + std::to_string(round);
            // A solid of the world as the probe.
            const std::vector<Solid*>& solids = sim.getSolids();
            Solid* probe = solids[world.pick(solids.size())];
            expectSameTouching(sim, probe, where + ", solid probe");
            std::vector<Solid*> found;
            sim.findTouchingSolids(probe, found);
            touchingFound += static_cast<int>(found.size());

            // A fire's probe: made, asked about and destroyed again.
            Solid* temporary = sim.createSolid(world.pick(2) == 0, world.randomPose(8),
                                               world.pick(2) == 0 ? nullptr : sim.getSpaces()[0]);
            world.addRandomShape(temporary);
            expectSameTouching(sim, temporary, where + ", new probe");
            sim.destroySolid(temporary);

            const Point3 origin(world.uniform(-12, 12), world.uniform(-6, 12),
                                world.uniform(-12, 12));
            const Vec3 direction(world.uniform(-1, 1), world.uniform(-1, 1), world.uniform(-1, 1));
            if (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f) {
                const float length = world.pick(10) == 0 ? 1000.0f : world.uniform(0, 25);
                expectSameRay(sim, origin, direction, length, where);
                RayHit hit;
                sim.castRay(origin, direction, length, hit);
                raysHit += hit.solid != nullptr ? 1 : 0;
            }
            // Every shape is indexed once, created and destroyed ones
            // included.
            EXPECT_EQ(sim.getShapeIndex().getNumIndexed(), allShapes(sim).size()) << where;
            EXPECT_TRUE(sim.getShapeIndex().getTree().isValid()) << where;
            if (HasFailure()) {
                return;
            }
        }
    }
    // The scenes are dense enough for the comparison to mean something.
    EXPECT_GT(touchingFound, 100);
    EXPECT_GT(raysHit, 200);
}

INSTANTIATE_TEST_SUITE_P(RootSpaces, QueryExactnessTest,
                         testing::Values(ODESpaceKind::HASH, ODESpaceKind::SWEEP_AND_PRUNE,
                                         ODESpaceKind::QUAD_TREE),
                         [](const testing::TestParamInfo<ODESpaceKind>& info) {
                             switch (info.param) {
                                 case ODESpaceKind::SWEEP_AND_PRUNE:
                                     return std::string("SweepAndPrune");
                                 case ODESpaceKind::QUAD_TREE:
                                     return std::string("QuadTree");
                                 case ODESpaceKind::HASH:
                                     break;
                             }
                             return std::string("Hash");
                         });

// Two boxes in the same place: the ray's answer is the one made first,
// whichever order the index keeps them in.
TEST(RayTieTest, EqualDistancesGoToTheShapeMadeFirst) {
    ODESimulator sim(Vec3(), 0.01f);
    std::vector<Solid*> boxes;
    for (int i = 0; i < 6; ++i) {
        Solid* s = sim.createSolid(true, Matrix44());
        s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
        boxes.push_back(s);
    }
    // Moving the first away and back re-inserts it in the tree.
    boxes[0]->setPosition(50, 0, 0);
    RayHit hit;
    sim.castRay(Point3(55, 0, 0), Vec3(-1, 0, 0), 10, hit);
    EXPECT_EQ(hit.solid, boxes[0]);
    boxes[0]->setPosition(0, 0, 0);
    sim.castRay(Point3(5, 0, 0), Vec3(-1, 0, 0), 10, hit);
    EXPECT_EQ(hit.solid, boxes[0]);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    sim.destroySolid(boxes[0]);
    sim.castRay(Point3(5, 0, 0), Vec3(-1, 0, 0), 10, hit);
    EXPECT_EQ(hit.solid, boxes[1]);
}

// A solid that falls asleep in mid-air by hand, one that keeps falling, and
// one that is woken: the queries follow each of them.
TEST(QueryFollowsMotionTest, MovingSleepingAndWokenSolids) {
    ODESimulator sim(Vec3(0, -10, 0), 0.01f);
    sim.setSleepTendency(0.0f);
    Solid* falling = sim.createSolid(false, Matrix44());
    falling->addSphere(0.5f, Matrix44(), defaultMaterial);
    Matrix44 away;
    away.translate(10, 0, 0);
    Solid* sleeper = sim.createSolid(false, away);
    sleeper->addSphere(0.5f, Matrix44(), defaultMaterial);
    sleeper->setAsleep(true);
    for (int i = 0; i < 100; ++i) {
        sim.advance(0.01f);
    }
    // After a second the first has fallen about five units; the second has
    // not moved.
    RayHit hit;
    sim.castRay(Point3(0, 10, 0), Vec3(0, -1, 0), 30, hit);
    ASSERT_EQ(hit.solid, falling);
    EXPECT_NEAR(hit.point.y, falling->getPosition().y + 0.5f, 1e-4f);
    sim.castRay(Point3(10, 10, 0), Vec3(0, -1, 0), 30, hit);
    ASSERT_EQ(hit.solid, sleeper);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-5f);

    sleeper->setAsleep(false);
    for (int i = 0; i < 100; ++i) {
        sim.advance(0.01f);
    }
    sim.castRay(Point3(10, 10, 0), Vec3(0, -1, 0), 30, hit);
    ASSERT_EQ(hit.solid, sleeper);
    EXPECT_LT(hit.point.y, -3.0f);

    Solid* probe = sim.createSolid(true, sleeper->getTransform());
    probe->addSphere(0.1f, Matrix44(), defaultMaterial);
    std::vector<Solid*> found;
    sim.findTouchingSolids(probe, found);
    EXPECT_EQ(found, std::vector<Solid*>{sleeper});
}

}  // namespace
