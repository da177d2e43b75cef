// The 3D world: report delivery.
#include "engine/physics/detail/WorldInternal.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/GameObject.h"

namespace Engine::PhysicsDetail {

// ---------------------------------------------------------------------------------
// Report delivery: the queued trigger and contact reports (through the shared
// queue), then the joint breaks.

void Reports3D::Fill(Collision& col, const Report& r, Collider* self, Collider* other) {
    col.collider = other;
    // The other collider may be gone by the time of delivery. The rigidbody then comes from the
    // reference kept in the report, and the game object and transform below are derived from that
    // body; with neither left, all of them are null.
    col.rigidbody = other ? other->attachedRigidbody() : r.otherBody.Get();
    col.gameObject = other ? other->gameObject() : (col.rigidbody ? col.rigidbody->gameObject() : nullptr);
    col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
    col.thisCollider = self;
    col.relativeVelocity = r.relativeVelocity;
    col.impulse = r.impulse;
    // Contacts are rewritten as well, so that each one names its colliders from the receiver's
    // point of view.
    for (auto& c : col.contacts) {
        c.thisCollider = self;
        c.otherCollider = other;
    }
}

void World::Deliver() {
    if (reports_.empty() && breaks_.empty()) return;
    delivering_ = true;
    // Breaks queued by the handlers wait for the next delivery.
    std::vector<JointBreak>& breaks = deliveryBreaks_;
    // Cleared before the swap so that breaks_ receives an empty vector. The two vectors trade
    // their storage on each delivery, which saves allocating anew.
    breaks.clear();
    breaks.swap(breaks_);
    reports_.Deliver();
    std::vector<Ref<Behaviour>>& targets = reports_.targets();
    for (auto& br : breaks) {
        // A handler that ran earlier in this delivery may have destroyed the joint, in which case
        // its break is dropped.
        Joint* j = br.joint.Get();
        if (!j) continue;
        targets.clear();
        reports_.Gather(j->gameObject(), targets);
        // Each target is resolved and checked right before its call, since a previous handler may
        // have destroyed or disabled it.
        for (auto& ref : targets)
            if (Behaviour* b = ref.Get())
                if (b->isActiveAndEnabled()) b->OnJointBreak(br.force);
        // The joint is looked up again because the handlers could have destroyed it themselves. A
        // broken joint that still exists is destroyed only after they have all been told.
        if ((j = br.joint.Get())) Object::Destroy(j);
    }
    breaks.clear();
    targets.clear();
    delivering_ = false;
}

void World::DiscardPendingReports() {
    reports_.Discard();
    breaks_.clear();
}

}  // namespace Engine::PhysicsDetail
