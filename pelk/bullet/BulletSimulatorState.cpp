// Bullet's part of capturing and restoring a simulator's state.

#include <unordered_map>

#include "pelk/bullet/BulletShape.h"
#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/BulletState.h"
#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/rules/SimulatorInput.h"
#include "pelk/state/SimulatorState.h"

namespace pelk {

namespace {

// Which of its solid's collision objects `object` is: -1 for the body,
// otherwise the position of the plane shape it carries.
std::int32_t objectIndex(const BulletSolid& solid, const btCollisionObject* object) {
    // Returns -1 for the body, the shape's index for a plane object, and -2 for an object that
    // belongs to neither.
    if (object == solid.getBody()) {
        return -1;
    }
    const auto& shapes = solid.getShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i]->planeObject.get() == object) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -2;
}

// A pair of shapes as the state names it; false for objects that are not
// the layer's.
bool nameManifold(const btPersistentManifold& manifold, BulletState::Manifold& name) {
    // Both sides must carry an owning solid; a manifold with an object that has none is not named,
    // so it is neither captured nor matched.
    const auto* solid0 = static_cast<const BulletSolid*>(manifold.getBody0()->getUserPointer());
    const auto* solid1 = static_cast<const BulletSolid*>(manifold.getBody1()->getUserPointer());
    if (solid0 == nullptr || solid1 == nullptr) {
        return false;
    }
    name.serial0 = solid0->getSerial();
    name.serial1 = solid1->getSerial();
    name.object0 = objectIndex(*solid0, manifold.getBody0());
    name.object1 = objectIndex(*solid1, manifold.getBody1());
    // Only the child indices of the first contact point name the pair, so both callers skip
    // manifolds with no contacts before calling.
    const btManifoldPoint& first = manifold.getContactPoint(0);
    name.child0 = first.m_index0;
    name.child1 = first.m_index1;
    return true;
}

// Hashable copy of a manifold's name, used to match the manifolds live after a restore to those
// recorded at capture.
struct ManifoldKey {
    std::uint64_t serial0;
    std::uint64_t serial1;
    std::int32_t object0;
    std::int32_t object1;
    std::int32_t child0;
    std::int32_t child1;

    explicit ManifoldKey(const BulletState::Manifold& m)
        : serial0(m.serial0),
          serial1(m.serial1),
          object0(m.object0),
          object1(m.object1),
          child0(m.child0),
          child1(m.child1) {}

    // All six fields must match, in order: a pair recorded as (A,B) does not match one named
    // (B,A).
    bool operator==(const ManifoldKey& o) const {
        return serial0 == o.serial0 && serial1 == o.serial1 && object0 == o.object0 &&
               object1 == o.object1 && child0 == o.child0 && child1 == o.child1;
    }
};

struct ManifoldKeyHash {
    size_t operator()(const ManifoldKey& k) const {
        size_t h = std::hash<std::uint64_t>()(k.serial0);
        for (std::uint64_t v :
             {k.serial1, static_cast<std::uint64_t>(k.object0),
              static_cast<std::uint64_t>(k.object1), static_cast<std::uint64_t>(k.child0),
              static_cast<std::uint64_t>(k.child1)}) {
            // Combines each field into the running hash; the negative indices, such as -1 for a
            // body, become large unsigned values but remain distinct.
            h = h * 1000003u ^ std::hash<std::uint64_t>()(v);
        }
        return h;
    }
};

}  // namespace

void BulletSimulator::captureEngineState(SimulatorState& state) const {
    // Velocities and sleep as the layer reads them, for the layer's records.
    EngineSimulator::captureEngineState(state);
    // With no world there is nothing to record beyond what the base captures.
    if (!world_) {
        return;
    }
    auto* record = new BulletState();
    // The state takes ownership of the record, replacing any earlier engine record.
    state.engine.reset(record);
    const std::vector<Solid*>& solids = getSolids();
    // Records follow getSolids() order, and restore reads them by the same index, checked by
    // isComplete.
    record->bodies.resize(solids.size());
    for (size_t i = 0; i < solids.size(); ++i) {
        // Assumes every solid of this simulator is a BulletSolid.
        const btRigidBody& body = *static_cast<const BulletSolid*>(solids[i])->getBody();
        BulletState::Body& b = record->bodies[i];
        b.transform = body.getWorldTransform();
        b.linearVelocity = body.getLinearVelocity();
        b.angularVelocity = body.getAngularVelocity();
        b.activationState = body.getActivationState();
        b.deactivationTime = body.getDeactivationTime();
    }
    const std::vector<Joint*>& joints = getJoints();
    record->feedback.resize(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) {
        // A reference dynamic_cast throws std::bad_cast for a joint that is not a BulletJoint.
        record->feedback[i] = dynamic_cast<const BulletJoint&>(*joints[i]).getFeedback();
    }
    btDispatcher& dispatcher = *world_->getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        // Empty manifolds hold nothing to warm-start from and cannot be named, since nameManifold
        // reads contact 0.
        if (manifold.getNumContacts() == 0) {
            continue;
        }
        BulletState::Manifold kept;
        if (!nameManifold(manifold, kept)) {
            continue;
        }
        kept.count = manifold.getNumContacts();
        for (int p = 0; p < kept.count; ++p) {
            kept.points[p] = manifold.getContactPoint(p);
        }
        record->manifolds.push_back(kept);
    }
}

void BulletSimulator::restoreEngineState(const SimulatorState& state,
                                         const std::vector<Solid*>& solids,
                                         const std::vector<Joint*>& joints) {
    // Yields null when the state has no engine record or one of another type, which leads to the
    // fallback below.
    const auto* record = dynamic_cast<const BulletState*>(state.engine.get());
    // The record must cover exactly these solids and joints; otherwise only the layer's own state
    // is restored.
    if (!world_ || record == nullptr || !record->isComplete(solids.size(), joints.size())) {
        warnIncompleteRecord("pelk::BulletSimulator::restoreEngineState", "Bullet");
        EngineSimulator::restoreEngineState(state, solids, joints);
        return;
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        auto* solid = static_cast<BulletSolid*>(solids[i]);
        if (solid == nullptr) {
            continue;
        }
        const BulletState::Body& b = record->bodies[i];
        btRigidBody& body = *solid->getBody();
        // Pose is restored for static and dynamic bodies alike.
        body.setCenterOfMassTransform(b.transform);
        body.setInterpolationWorldTransform(b.transform);
        // Velocities and sleep are restored only when the solid is dynamic both now and in the
        // state, so a solid made static since capture stays at rest.
        if (!solid->isStatic() && !state.solids[i].isStatic) {
            body.setLinearVelocity(b.linearVelocity);
            body.setAngularVelocity(b.angularVelocity);
            body.setInterpolationLinearVelocity(b.linearVelocity);
            body.setInterpolationAngularVelocity(b.angularVelocity);
            body.forceActivationState(b.activationState);
            body.setDeactivationTime(b.deactivationTime);
        }
        // Forces accumulated before the restore would otherwise act in the next step.
        body.clearForces();
        // Only a body inside the broadphase has bounds to refresh.
        if (body.getBroadphaseHandle() != nullptr) {
            world_->updateSingleAabb(&body);
        }
    }
    for (size_t i = 0; i < joints.size(); ++i) {
        if (joints[i] != nullptr) {
            // Joint i gets feedback i, so joints must be passed in capture order.
            dynamic_cast<BulletJoint&>(*joints[i]).setFeedback(record->feedback[i]);
        }
    }
    // The contact points of each pair as they were, for the solver's warm
    // start; pairs that had none then start afresh.
    std::unordered_map<ManifoldKey, const BulletState::Manifold*, ManifoldKeyHash> kept;
    kept.reserve(record->manifolds.size());
    for (const BulletState::Manifold& m : record->manifolds) {
        kept.emplace(ManifoldKey(m), &m);
    }
    btDispatcher& dispatcher = *world_->getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() == 0) {
            continue;
        }
        BulletState::Manifold name;
        const bool named = nameManifold(manifold, name);
        // Every named or unnamed manifold is emptied, so no point from before the restore
        // survives; only pairs found in the record get points back.
        manifold.clearManifold();
        if (!named) {
            continue;
        }
        auto found = kept.find(ManifoldKey(name));
        if (found == kept.end()) {
            continue;
        }
        const BulletState::Manifold& m = *found->second;
        // Recorded points are written back in place, giving the solver the warm start it had at
        // capture.
        manifold.setNumContacts(m.count);
        for (int p = 0; p < m.count; ++p) {
            manifold.getContactPoint(p) = m.points[p];
        }
    }
}

}  // namespace pelk
