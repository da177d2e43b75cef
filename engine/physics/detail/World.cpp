// The 3D world: its Bullet objects, its settings and the step.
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

// Builds, steps and tears down the one Bullet world behind the physics components. The Bullet
// objects are made on demand by EnsureWorld and dropped by DestroyWorldIfEmpty once no body,
// collider or joint record is left, while the settings stay in World and are copied into each new
// Bullet world. Simulate works in a fixed order: transforms in, velocities prepared, joints,
// Bullet, transforms out, joint breaks, contacts, then reports. While stepping_ is set, nested
// steps are refused and the Bullet world is kept alive.
World& World::Get() {
    static World* world = new World();  // lives for the process
    return *world;
}

// These callbacks are Bullet globals, not members of a world, so setting them once outlasts every
// rebuild of dynamics_.
World::World() {
    ResetSettings();
    gContactAddedCallback = &OnContactAdded;
    gCompoundChildShapePairCallback = &CompoundChildPair;
    gCompoundCompoundChildShapePairCallback = &CompoundChildPair;
}

void World::ResetSettings() {
    // ~0 sets all 32 bits, so each layer collides with every layer, itself included.
    for (int& m : layerMasks_) m = ~0;
    queriesHitTriggers = true;
    bounceThreshold = 2.0f;
    solverIterations = 10;
    autoSimulation = true;
    SetGravity(Vector3(0.0f, -9.81f, 0.0f));
    // Without a Bullet world the members are enough, because EnsureWorld copies them in when it
    // builds one.
    if (dynamics_) {
        dynamics_->getSolverInfo().m_numIterations = solverIterations;
        dynamics_->getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
        for (auto& b : bodies_) RefreshBody(*b);
        for (auto& c : colliders_)
            if (c->object) RefreshProxy(c->object.get());
    }
}

void World::EnsureWorld() {
    if (dynamics_) return;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    filter_ = std::make_unique<PairFilter>(this);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Sleeping and static objects keep their boxes; the world updates the rest, and
    // moved static colliders are updated one by one.
    dynamics_->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = dynamics_->getSolverInfo();
    info.m_numIterations = solverIterations;
    info.m_restitutionVelocityThreshold = bounceThreshold;
    // Slot numbers count within one Bullet world, so they start again with it.
    slots_.clear();
    pairs_.Clear();
    structureDirty_ = true;
}

void World::DestroyWorldIfEmpty() {
    // A removal in mid-step must not free the world Bullet is working on; Simulate calls this
    // again once the step is over.
    if (!dynamics_ || stepping_) return;
    if (!bodies_.empty() || !colliders_.empty() || !joints_.empty()) return;
    // The world goes first, as it holds raw pointers to the parts released after it.
    dynamics_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    slots_.clear();
    pairs_.Clear();
}

// ---------------------------------------------------------------------------------
// The step

void World::Simulate(float dt) {
    if (stepping_ || delivering_) {
        Log::Error("Physics.Simulate: called from inside a physics step or its reports; ignored");
        return;
    }
    // Written as a negation so that NaN is dropped along with zero and negative steps.
    if (!(dt > 0)) return;
    PhysicsStepProfile* const prof = profile;
    const auto start = prof ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const long long allocStart = prof && prof->allocationCount ? prof->allocationCount() : 0;
    if (dynamics_) {
        stepping_ = true;
        SyncTransforms();
        for (auto& bp : bodies_) {
            BodyRec& b = *bp;
            if (b.kinematic) continue;
            // dampingDt starts at -1, which no accepted dt equals, so a new body gets its factors
            // on its first step.
            if (b.dampingDt != dt) UpdateDamping(b, dt);
            const btVector3 w = b.rb->getAngularVelocity();
            const float maxW = b.comp->maxAngularVelocity_;
            // Shortens the spin but keeps its axis: with maxW 7, (0, 14, 0) is multiplied by 7 /
            // 14 and becomes (0, 7, 0).
            if (w.length2() > maxW * maxW) b.rb->setAngularVelocity(w * (maxW / w.length()));
            // Taken after the clamp and before Bullet runs, because the solver overwrites the
            // velocities.
            b.preLinear = b.rb->getLinearVelocity();
            b.preAngular = b.rb->getAngularVelocity();
            b.prePosition = b.rb->getCenterOfMassPosition();
        }
        StepJoints(dt);
        g_stepMark = uintptr_t(stepCount_ + 1);
        if (prof) {
            const auto t0 = std::chrono::steady_clock::now();
            // With zero substeps Bullet takes dt as one variable step and carries no leftover time
            // into the next call.
            dynamics_->stepSimulation(dt, 0, dt);
            prof->bullet += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } else {
            dynamics_->stepSimulation(dt, 0, dt);
        }
        WriteBack();
        CheckJointBreaks(dt);
        CollectContacts();
        stepping_ = false;
    }
    // Delivery stands outside the dynamics_ test, so it also runs when there is no Bullet world.
    if (prof) {
        const auto t0 = std::chrono::steady_clock::now();
        const long long a0 = prof->allocationCount ? prof->allocationCount() : 0;
        Deliver();
        const long long a1 = prof->allocationCount ? prof->allocationCount() : 0;
        prof->delivery += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        prof->allocationsInDelivery += a1 - a0;
        prof->allocationsInStep += a0 - allocStart;
    } else {
        Deliver();
    }
    DestroyWorldIfEmpty();
    if (prof) {
        ++prof->steps;
        prof->simulate += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

}  // namespace Engine::PhysicsDetail
