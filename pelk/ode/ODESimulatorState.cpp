// ODESimulator's part of capturing and restoring a simulator's state: the
// bodies at ODE's precision with their idle counts, the joints' last
// feedback, the order of every space's geoms and the quick step's seed.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpace.h"
#include "pelk/ode/ODEState.h"
#include "pelk/ode/joints/ODEJoint.h"
#include "pelk/rules/SimulatorInput.h"
#include "pelk/state/SimulatorState.h"

namespace pelk {

namespace {

// ODE cannot list the geoms of a quadtree space.
bool canListGeoms(dSpaceID space) {
    return dSpaceGetClass(space) != dQuadTreeSpaceClass;
}

void appendGeoms(dSpaceID space, std::vector<dGeomID>& out) {
    const int count = dSpaceGetNumGeoms(space);
    for (int i = 0; i < count; ++i) {
        out.push_back(dSpaceGetGeom(space, i));
    }
}

// Planes cannot be placed, so nothing can tell ODE that one moved.
bool canBeMarkedMoved(dGeomID geom) {
    return dGeomIsSpace(geom) == 0 && dGeomGetClass(geom) != dPlaneClass;
}

// Tells ODE that the geom moved, changing nothing: placed where it is.
void markMoved(dGeomID geom) {
    if (canBeMarkedMoved(geom)) {
        const dReal* p = dGeomGetPosition(geom);
        dGeomSetPosition(geom, p[0], p[1], p[2]);
    }
}

// ODE tests pairs in an order that follows each space's list of geoms, and
// a space rearranges its list as geoms move, so the order depends on the
// history; restoring poses upsets it. Every step leaves the lists settled
// (nothing waiting for new bounds), and a restore puts each list back as it
// was captured, settled too:
//   1. every geom comes out of its space; the poses are put back and each
//      geom is marked moved while it is out;
//   2. the geoms go back in and the space settles them: every bound is
//      computed afresh (a plane, which cannot be marked moved, waits behind
//      the others, as ODE needs of a geom that has nothing to update);
//   3. they come out and go back once more in the captured order, settled
//      already, and the space settles its list again.
struct SpaceOrder {
    dSpaceID space = nullptr;
    std::vector<dGeomID> current;
    const dGeomID* captured = nullptr;
    size_t capturedCount = 0;
};

void takeGeomsOut(dSpaceID space, const std::vector<dGeomID>& geoms) {
    for (dGeomID geom : geoms) {
        dSpaceRemove(space, geom);
    }
}

// Adds the geoms so that the space lists them in this order: a sweep and
// prune space lists new geoms last, the others first.
void putGeomsIn(dSpaceID space, const std::vector<dGeomID>& geoms) {
    if (dSpaceGetClass(space) == dSweepAndPruneSpaceClass) {
        for (dGeomID geom : geoms) {
            dSpaceAdd(space, geom);
        }
    } else {
        for (auto it = geoms.rbegin(); it != geoms.rend(); ++it) {
            dSpaceAdd(space, *it);
        }
    }
    if (geoms.empty()) {
        // An empty space tells its parent it moved when a geom comes or goes.
        dGeomID probe = dCreateSphere(nullptr, 1);
        dSpaceAdd(space, probe);
        dSpaceRemove(space, probe);
        dGeomDestroy(probe);
    }
    dSpaceClean(space);
}

// The captured order of the geoms still there, after those added since the
// capture. With the same geoms as at the capture (`sameGeoms`) the captured
// list is all there is.
std::vector<dGeomID> wantedOrder(const SpaceOrder& order, bool sameGeoms) {
    if (sameGeoms) {
        return std::vector<dGeomID>(order.captured, order.captured + order.capturedCount);
    }
    std::vector<dGeomID> currentSorted(order.current);
    std::sort(currentSorted.begin(), currentSorted.end());
    std::vector<dGeomID> capturedSorted(order.captured, order.captured + order.capturedCount);
    std::sort(capturedSorted.begin(), capturedSorted.end());
    std::vector<dGeomID> wanted;
    wanted.reserve(order.current.size());
    for (dGeomID geom : order.current) {
        if (!std::binary_search(capturedSorted.begin(), capturedSorted.end(), geom)) {
            wanted.push_back(geom);
        }
    }
    for (size_t i = 0; i < order.capturedCount; ++i) {
        if (std::binary_search(currentSorted.begin(), currentSorted.end(), order.captured[i])) {
            wanted.push_back(order.captured[i]);
        }
    }
    return wanted;
}

void settleInOrder(const SpaceOrder& order, bool sameGeoms) {
    std::vector<dGeomID> planesLast;
    planesLast.reserve(order.current.size());
    for (dGeomID geom : order.current) {
        if (dGeomIsSpace(geom) != 0 || canBeMarkedMoved(geom)) {
            planesLast.push_back(geom);
        }
    }
    for (dGeomID geom : order.current) {
        if (dGeomIsSpace(geom) == 0 && !canBeMarkedMoved(geom)) {
            planesLast.push_back(geom);
        }
    }
    putGeomsIn(order.space, planesLast);
    takeGeomsOut(order.space, planesLast);
    putGeomsIn(order.space, wantedOrder(order, sameGeoms));
}

}  // namespace

void ODESimulator::captureEngineState(SimulatorState& state) const {
    if (world_ == nullptr) {
        state.engine.reset();
        return;
    }
    auto* ode = dynamic_cast<ODEState*>(state.engine.get());
    if (ode == nullptr) {
        state.engine = std::make_unique<ODEState>();
        ode = static_cast<ODEState*>(state.engine.get());
    }
    const std::vector<Solid*>& solids = getSolids();
    ode->bodyIndex.resize(solids.size());
    ode->bodies.clear();
    ode->bodies.reserve(solids.size());
    ode->rotations.clear();
    ODEBodyRecord body;
    for (size_t i = 0; i < solids.size(); ++i) {
        const auto* solid = static_cast<const ODESolid*>(solids[i]);
        if (solid->captureBody(body, ode->rotations, state.solids[i])) {
            ode->bodyIndex[i] = static_cast<std::int32_t>(ode->bodies.size());
            ode->bodies.push_back(body);
        } else {
            ode->bodyIndex[i] = -1;
        }
    }

    // Only a breakable joint reads its feedback (the load of the last step,
    // judged at the next); ODE writes it anew in every step.
    const std::vector<Joint*>& joints = getJoints();
    ode->feedback.clear();
    ode->feedbackJoint.clear();
    for (size_t i = 0; i < joints.size(); ++i) {
        if (joints[i]->getBreakMode() == UNBREAKABLE_MODE) {
            continue;
        }
        if (const auto* joint = dynamic_cast<const ODEJoint*>(joints[i])) {
            ode->feedback.push_back(joint->getFeedback());
            ode->feedbackJoint.push_back(static_cast<std::uint32_t>(i));
        }
    }

    ode->geomOrder.clear();
    ode->geomCounts.clear();
    ode->rootListed = canListGeoms(rootSpace_);
    if (ode->rootListed) {
        appendGeoms(rootSpace_, ode->geomOrder);
    }
    ode->geomCounts.push_back(static_cast<std::uint32_t>(ode->geomOrder.size()));
    for (Space* space : getSpaces()) {
        const size_t before = ode->geomOrder.size();
        appendGeoms(static_cast<ODESpace*>(space)->getSpaceID(), ode->geomOrder);
        ode->geomCounts.push_back(static_cast<std::uint32_t>(ode->geomOrder.size() - before));
    }
    ode->randomSeed = randomSeed_;
    ode->geomChanges = share_.geomChanges;
}

void ODESimulator::restoreEngineState(const SimulatorState& state,
                                      const std::vector<Solid*>& solids,
                                      const std::vector<Joint*>& joints) {
    if (isReleased("pelk::ODESimulator::restoreEngineState")) {
        return;
    }
    const auto* ode = dynamic_cast<const ODEState*>(state.engine.get());
    if (ode == nullptr || !ode->isComplete(state.solids.size(), state.joints.size())) {
        warnIncompleteRecord("pelk::ODESimulator::restoreEngineState", "ODE");
        EngineSimulator::restoreEngineState(state, solids, joints);
        return;
    }
    // The spaces in the capture's order: the root first, then the spaces of
    // the simulator (which are never destroyed, only added to). The nested
    // spaces come out of the root with its other geoms. A space whose geoms
    // could not be listed keeps its order.
    const std::vector<Space*>& spaces = getSpaces();
    std::vector<SpaceOrder> orders;
    size_t offset = 0;
    for (size_t s = 0; s < ode->geomCounts.size() && s <= spaces.size(); ++s) {
        const size_t count = ode->geomCounts[s];
        if (offset + count > ode->geomOrder.size()) {
            break;
        }
        SpaceOrder order;
        order.space = s == 0 ? rootSpace_ : static_cast<ODESpace*>(spaces[s - 1])->getSpaceID();
        order.captured = ode->geomOrder.data() + offset;
        order.capturedCount = count;
        offset += count;
        if (s == 0 && !ode->rootListed) {
            continue;
        }
        appendGeoms(order.space, order.current);
        takeGeomsOut(order.space, order.current);
        orders.push_back(std::move(order));
    }

    for (size_t i = 0; i < solids.size(); ++i) {
        if (solids[i] != nullptr) {
            const std::int32_t body = ode->bodyIndex[i];
            static_cast<ODESolid*>(solids[i])->restoreBody(
                body >= 0 ? &ode->bodies[static_cast<size_t>(body)] : nullptr, ode->rotations);
        }
    }
    // With the same geoms and solids as at the capture, every geom on a body
    // has just been moved with its body; the others are marked here.
    const bool sameGeoms = ode->geomChanges == share_.geomChanges;
    const bool allSolidsRestored = sameGeoms && solids.size() == getSolids().size() &&
                                   std::find(solids.begin(), solids.end(), nullptr) == solids.end();
    for (const SpaceOrder& order : orders) {
        for (dGeomID geom : order.current) {
            if (!allSolidsRestored || dGeomGetBody(geom) == nullptr) {
                markMoved(geom);
            }
        }
    }
    // Inner spaces first, so that the root takes them back settled.
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
        settleInOrder(*it, sameGeoms);
    }
    dSpaceClean(rootSpace_);
    for (size_t k = 0; k < ode->feedback.size(); ++k) {
        if (auto* joint = dynamic_cast<ODEJoint*>(joints[ode->feedbackJoint[k]])) {
            joint->restoreFeedback(ode->feedback[k]);
        }
    }

    randomSeed_ = ode->randomSeed;
}

}  // namespace pelk
