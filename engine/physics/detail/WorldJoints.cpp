// The 3D world: joints, their constraints, springs and breaks.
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

// Turns joint components into Bullet constraints or, for spring joints, into forces applied on
// each call of StepJoints. AddJoint only makes the record. StepJoints then finds the two bodies,
// calls BuildJoint when the joint is dirty or a body has changed, and keeps the collision ignore
// between the bodies up to date. CheckJointBreaks reads the load the solver left in the record, so
// it belongs after the simulation step, while StepJoints belongs before it. Both mark an
// overloaded joint broken, release it and add it to breaks_.
void World::AddJoint(Joint* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<JointRec>();
    rec->spring = dynamic_cast<SpringJoint*>(comp);
    rec->id = nextId_++;
    rec->comp = comp;
    rec->ref = Ref<Joint>(comp);
    comp->rec_ = rec.get();
    joints_.push_back(std::move(rec));
}

void World::RemoveJoint(Joint* comp) {
    JointRec* rec = comp->rec_;
    if (!rec) return;
    // Has to come before the record is erased: the constraint writes its feedback into the record,
    // and the ignore lists of the bodies may hold an entry made by this joint.
    ReleaseJointConstraint(*rec);
    comp->rec_ = nullptr;
    EraseRec(joints_, rec);
    DestroyWorldIfEmpty();
}


// ---------------------------------------------------------------------------------
// Joints

void World::JointChanged(JointRec* j) { j->dirty = true; }

// Changes the springs in place instead of marking the joint dirty, because a rebuild would take
// the current pose as the new rest pose. With no constraint yet this does nothing, and BuildJoint
// sets the drives itself.
void World::JointDrivesChanged(JointRec* j) { UpdateDrives(*j); }

// Also serves joints without a constraint, such as springs, whose collision ignore still has to be
// undone.
void World::ReleaseJointConstraint(JointRec& j) {
    if (j.constraint) {
        // Bullet's world keeps a plain pointer, so the constraint must leave it before being
        // freed.
        if (dynamics_) dynamics_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    // Works on the bodies of the last build, which is why BuildJoint releases first and only then
    // stores the new ones.
    SetJointCollisionIgnore(j, false);
    j.built = false;
}

// Each joint adds its own entry to both lists, so duplicates are meant: with two joints between
// the same bodies a list holds the id twice, and releasing one joint leaves one entry, which still
// keeps the pair ignored.
void World::SetJointCollisionIgnore(JointRec& j, bool ignore) {
    if (ignore == j.ignoringCollision) return;
    BodyRec* a = j.bodyA;
    BodyRec* b = j.bodyB;
    // A joint to the world has no second body to ignore, so the flag stays false.
    if (ignore && (!a || !b)) return;
    j.ignoringCollision = ignore;
    if (!a || !b) return;
    if (ignore) {
        a->ignoredWith.push_back(b->id);
        b->ignoredWith.push_back(a->id);
    } else {
        auto drop = [](std::vector<uint64_t>& v, uint64_t id) {
            auto it = std::find(v.begin(), v.end(), id);
            if (it != v.end()) v.erase(it);
        };
        drop(a->ignoredWith, b->id);
        drop(b->ignoredWith, a->id);
    }
    // A body outside the broadphase has no pairs to edit. The lists are enough, since ShouldPair
    // reads them when pairs form.
    if (!dynamics_ || !a->rb->getBroadphaseHandle() || !b->rb->getBroadphaseHandle()) return;
    // Only the pair between the two bodies changes; other contacts keep their state.
    btOverlappingPairCache* cache = dynamics_->getPairCache();
    btBroadphaseProxy* pa = a->rb->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->rb->getBroadphaseHandle();
    if (ignore) {
        // Removing the pair also drops its contacts, so bodies that touch now stop pushing each
        // other at once.
        cache->removeOverlappingPair(pa, pb, dispatcher_.get());
    } else {
        btVector3 aMin, aMax, bMin, bMax;
        a->rb->getCollisionShape()->getAabb(a->rb->getWorldTransform(), aMin, aMax);
        b->rb->getCollisionShape()->getAabb(b->rb->getWorldTransform(), bMin, bMax);
        // Bodies that already overlap are paired here instead of waiting for the broadphase to
        // notice them. Bodies that are apart are left to it.
        if (TestAabbAgainstAabb2(aMin, aMax, bMin, bMax) && !cache->findPair(pa, pb)) cache->addOverlappingPair(pa, pb);
    }
}

// Takes the poses of this moment as the rest pose, so every rebuild captures a new one. localA is
// in the space of body A; localB is in the space of body B, or in world space when there is none.
void World::BuildJoint(JointRec& j) {
    ReleaseJointConstraint(j);
    Joint* jc = j.comp;
    BodyRec* a = RecordOfBody(jc->body());
    Rigidbody* cb = jc->connectedBody_.Get();
    BodyRec* b = RecordOfBody(cb);
    // A joint connected to its own body is treated as one attached to the world.
    if (b == a) b = nullptr;
    j.bodyA = a;
    j.bodyAId = a ? a->id : 0;
    j.bodyB = b;
    j.bodyBId = b ? b->id : 0;
    j.dirty = false;
    // built stays false here, so StepJoints skips the joint until a body turns up and differs from
    // the stored null.
    if (!a) return;
    j.built = true;
    const btTransform ta = a->rb->getWorldTransform();
    const Vector3 scaleA = jc->transform()->lossyScale();
    // Bullet's body transforms carry no scale, so it is multiplied into the anchor.
    j.localA = ToBt(Vector3::Scale(jc->anchor_, scaleA));
    const btVector3 worldA = ta * j.localA;
    const Vector3 scaleB = b ? b->comp->transform()->lossyScale() : Vector3::one;
    if (jc->autoConfigure_) {
        // With the anchor at world (3,0,0) and an unrotated body B at (1,0,0), localB is (2,0,0).
        // At a scale of 2 the component gets (1,0,0), its unscaled form.
        j.localB = b ? b->rb->getWorldTransform().inverse() * worldA : worldA;
        const Vector3 lb = FromBt(j.localB);
        auto div = [](float x, float s) { return s != 0 ? x / s : 0.0f; };
        jc->connectedAnchor_ = b ? Vector3(div(lb.x, scaleB.x), div(lb.y, scaleB.y), div(lb.z, scaleB.z)) : lb;
    } else {
        j.localB = b ? ToBt(Vector3::Scale(jc->connectedAnchor_, scaleB)) : ToBt(jc->connectedAnchor_);
    }
    // The anchors above are all a spring needs. Having no constraint, it is passed over by
    // CheckJointBreaks and tested for breaking in StepJoints.
    if (dynamic_cast<SpringJoint*>(jc)) return;  // applied as forces each step

    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    const btTransform tb = b ? b->rb->getWorldTransform() : btTransform::getIdentity();
    btTransform frameA(btQuaternion::getIdentity(), j.localA);
    btTransform frameB;
    auto* cfg = dynamic_cast<ConfigurableJoint*>(jc);
    if (cfg) {
        Vector3 axis = jc->axis_.Normalized();
        Vector3 secondary = cfg->secondaryAxis_.Normalized();
        if (cfg->worldSpace_) {
            const Quaternion inv = Quaternion::Inverse(FromBt(ta.getRotation()));
            axis = inv * axis;
            secondary = inv * secondary;
        }
        Quaternion jr = Quaternion::identity;
        const Vector3 forward = Vector3::Cross(axis, secondary).Normalized();
        // Zero or parallel axes span no frame, so the identity rotation stays. Otherwise the
        // joint's X follows axis: X and Y as input give forward Z and up Y, which is no rotation.
        if (axis.SqrMagnitude() > 0 && forward.SqrMagnitude() > 0) {
            const Vector3 up = Vector3::Cross(forward, axis).Normalized();
            jr = Quaternion::LookRotation(forward, up);
        }
        frameA.setRotation(ToBt(jr));
        // Chosen so that both frames have the same world rotation now, which makes the joint
        // angles start at zero. The origin comes from localB, so a connected anchor set by hand
        // can start with an offset.
        frameB.setBasis(tb.getBasis().transpose() * ta.getBasis() * frameA.getBasis());
        frameB.setOrigin(j.localB);
    } else {
        // A fixed joint keeps the relative pose it starts in.
        frameB = tb.inverse() * ta * frameA;
    }
    // The rotation order has to match matrixToEulerXYZ in UpdateDrives, or the drive targets would
    // land on the wrong angles.
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, frameA, frameB, RO_XYZ);
    // Equal limits lock an axis. A fixed joint keeps all six this way.
    for (int i = 0; i < 6; ++i) c->setLimit(i, 0, 0);
    if (cfg) {
        const float lin = std::fabs(cfg->linearLimit_.limit);
        for (int i = 0; i < 3; ++i) {
            switch (cfg->motion_[i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(i, -lin, lin); break;
                // A lower limit above the upper one is how Bullet marks a free axis.
                case ConfigurableJointMotion::Free: c->setLimit(i, 1, -1); break;
            }
        }
        const float d2r = Mathf::Deg2Rad;
        // Limits go from degrees to radians. X has separate low and high ends, while Y and Z are
        // symmetric: 30 gives about -0.524 to 0.524.
        const float lo[3] = {cfg->lowAngularX_.limit * d2r, -std::fabs(cfg->angularY_.limit) * d2r,
                             -std::fabs(cfg->angularZ_.limit) * d2r};
        const float hi[3] = {cfg->highAngularX_.limit * d2r, std::fabs(cfg->angularY_.limit) * d2r,
                             std::fabs(cfg->angularZ_.limit) * d2r};
        for (int i = 0; i < 3; ++i) {
            switch (cfg->motion_[3 + i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(3 + i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(3 + i, lo[i], hi[i]); break;
                case ConfigurableJointMotion::Free: c->setLimit(3 + i, 1, -1); break;
            }
        }
    }
    j.feedback = btJointFeedback();
    // The constraint keeps this address. Records are held by unique_ptr, so growth of joints_ does
    // not move them.
    c->setJointFeedback(&j.feedback);
    c->enableFeedback(true);
    // False leaves collision between the linked bodies on; SetJointCollisionIgnore decides that
    // instead.
    dynamics_->addConstraint(c.get(), false);
    j.constraint = std::move(c);
    if (cfg) UpdateDrives(j);
}

void World::UpdateDrives(JointRec& j) {
    auto* cfg = dynamic_cast<ConfigurableJoint*>(j.comp);
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
    if (!cfg || !c) return;
    btVector3 euler;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(Quaternion::Normalize(cfg->targetRotation_))),
                                                     euler);
    // Slerp mode puts one drive on all three angular axes, still as three separate springs.
    const bool slerp = cfg->driveMode_ == RotationDriveMode::Slerp;
    const JointDrive drives[3] = {slerp ? cfg->slerpDrive_ : cfg->angularXDrive_,
                                  slerp ? cfg->slerpDrive_ : cfg->angularYZDrive_,
                                  slerp ? cfg->slerpDrive_ : cfg->angularYZDrive_};
    for (int i = 0; i < 3; ++i) {
        const bool on = drives[i].positionSpring > 0 || drives[i].positionDamper > 0;
        c->enableSpring(3 + i, on);
        if (!on) continue;
        c->setStiffness(3 + i, drives[i].positionSpring);
        c->setDamping(3 + i, drives[i].positionDamper);
        c->setEquilibriumPoint(3 + i, euler[i]);
    }
    // A sleeping body would not follow the new target.
    if (j.bodyA) j.bodyA->rb->activate(true);
    if (j.bodyB) j.bodyB->rb->activate(true);
}

void World::StepJoints(float dt) {
    for (auto& jp : joints_) {
        JointRec& j = *jp;
        Joint* jc = j.comp;
        if (jc->broken_) continue;
        // The body on the joint's object, looked up again only when it went away.
        Rigidbody* own = j.ownBody.Get();
        if (!own || own->gameObject() != jc->gameObject()) {
            own = jc->body();
            j.ownBody = Ref<Rigidbody>(own);
        }
        BodyRec* a = RecordOfBody(own);
        BodyRec* b = RecordOfBody(jc->connectedBody_.Get());
        if (b == a) b = nullptr;
        // The ids catch a new body record that was allocated at the address of an old one, where
        // the pointers alone would match.
        if (j.dirty || a != j.bodyA || (a && a->id != j.bodyAId) || b != j.bodyB || (b && b->id != j.bodyBId))
            BuildJoint(j);
        if (!j.built || !a) continue;
        // Runs after the build, since it uses the stored bodies, and on each call, so a change of
        // enableCollision_ needs no rebuild.
        SetJointCollisionIgnore(j, b && !jc->enableCollision_);
        SpringJoint* spring = j.spring;
        if (!spring) continue;
        const btVector3 pa = a->rb->getWorldTransform() * j.localA;
        const btVector3 pb = b ? b->rb->getWorldTransform() * j.localB : j.localB;
        const btVector3 delta = pa - pb;
        const float dist = delta.length();
        float error = 0;
        // With a maximum of 2 and a tolerance of 0.1, a distance of 2.05 gives no error but 2.5
        // gives 0.5: past the tolerance the error counts from the limit itself. Below the minimum
        // it is negative and pushes the anchors apart.
        if (dist > spring->maxDistance() + spring->tolerance()) error = dist - spring->maxDistance();
        else if (dist < spring->minDistance() - spring->tolerance()) error = dist - spring->minDistance();
        jc->currentForce_ = jc->currentTorque_ = Vector3::zero;
        // Nearly coincident anchors give no direction to divide out.
        if (error == 0 || dist < 1e-6f) continue;
        const btVector3 n = delta / dist;
        const btVector3 ra = pa - a->rb->getCenterOfMassPosition();
        const btVector3 va = a->rb->getVelocityInLocalPoint(ra);
        btVector3 vb(0, 0, 0), rb(0, 0, 0);
        if (b) {
            rb = pb - b->rb->getCenterOfMassPosition();
            vb = b->rb->getVelocityInLocalPoint(rb);
        }
        const float speed = (va - vb).dot(n);
        // Positive speed means the anchors are separating. Spring 10, error 0.5, damper 1 and
        // speed 2 give -7 along n, pulling A towards B.
        const btVector3 force = n * -(spring->spring() * error + spring->damper() * speed);
        const btVector3 torque = ra.cross(force);
        jc->currentForce_ = FromBt(force);
        jc->currentTorque_ = FromBt(torque);
        const float f = force.length();
        // Tested before the force is applied and without the mass scales, so a spring that breaks
        // gives no last pull.
        if (f > jc->breakForce_ || torque.length() > jc->breakTorque_) {
            jc->broken_ = true;
            ReleaseJointConstraint(j);
            breaks_.push_back({j.ref, f});
            continue;
        }
        a->rb->applyForce(force * jc->massScale_, ra);
        a->rb->activate();
        if (b) {
            b->rb->applyForce(-force * jc->connectedMassScale_, rb);
            b->rb->activate();
        }
    }
    (void)dt;
}

void World::CheckJointBreaks(float) {
    for (auto& jp : joints_) {
        JointRec& j = *jp;
        if (!j.constraint || j.comp->broken_) continue;
        const btVector3 f = j.feedback.m_appliedForceBodyA;
        const btVector3 t = j.feedback.m_appliedTorqueBodyA;
        j.comp->currentForce_ = FromBt(f);
        j.comp->currentTorque_ = FromBt(t);
        const float fm = f.length();
        if (fm > j.comp->breakForce_ || t.length() > j.comp->breakTorque_) {
            // Once set, this keeps both loops from reporting the same break again.
            j.comp->broken_ = true;
            ReleaseJointConstraint(j);
            breaks_.push_back({j.ref, fm});
        }
    }
}

}  // namespace Engine::PhysicsDetail
