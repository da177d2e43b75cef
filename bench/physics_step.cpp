// The cost of the physics layer over a bare Bullet world with the same content, in
// the game's configuration: a kinematic stage (a tray: floor and four walls) tilting
// back and forth, N spheres (16, 32 and 64) each with a trigger bound on a child
// object, springs joining each sphere to the previous one, and a listening behaviour
// on every sphere and every trigger bound, as the game's blobs and zones have.
//
// Both worlds live in one process and are stepped in lockstep: 50 steps of one, then
// the same 50 steps of the other, the side that goes first alternating from chunk to
// chunk, for 4,000 steps after 100 untimed ones; five such rounds with fresh worlds.
// Each side is timed with the CPU time of the stepping thread (steadier than wall
// time on a shared machine).
//   layer side: the stage's MoveRotation and Physics::Simulate: transform sync,
//     kinematic move, joint springs, the solver step, write-back to the transforms,
//     contact pairing and the delivery of every trigger enter/stay/exit and
//     collision enter/exit to the listeners (whose handlers count them).
//   bare side: the same kinematic move, trigger poses copied from their bodies, the
//     same springs by hand, Bullet's stepSimulation, and one pass over the manifolds
//     that finds the touching ones (how a user of the bare world reads overlaps).
// The two sides are the same world, step for step and bit for bit: the bare one holds
// the same objects with the same flags, filters the same pairs (trigger bound and own
// sphere, two sprung spheres) when they form, gives every contact the same friction,
// computes the stage's pose and the springs the same way, and enters its objects in
// the order the layer's world ends up with (that order sets the order of pairs and
// contacts and so the solver's). This matters: the spheres' pile is chaotic, and a
// different order, or one micrometre of one start height, gives another packing whose
// Bullet step at 64 spheres costs up to a third more or less, which would be measured
// as the layer's cost. Both sides' pair and contact counts are equal at every step.
// Printed per N: mean microseconds per step of each side and the ratio layer / bare,
// min and median over the five rounds (target: at most 1.15).
//
// It then counts the heap allocations of a steady-state step (target: none): the
// 16-sphere scene with its listeners, and a 2D twin of it, each stepped until the
// contacts have settled and then counted over a run of steps. Allocations are
// counted with a replaced global operator new; Bullet's own allocations (which go
// through its aligned allocator, not operator new) are counted separately through
// Bullet's allocator hook.
//
//     bench_physics_step [allocations | layer N | bare N]   (one side alone: for profiling)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/Scene.h"

// ---- allocation counting ----

#include "bench/AllocationCounter.h"

namespace {
std::atomic<long long> g_bulletAllocations{0};  // through Bullet's allocator, not operator new

void* BulletAllocate(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void BulletFree(void* p) { std::free(p); }
}  // namespace

namespace {

using namespace Engine;

constexpr int kSpheres = 16;  // of the allocation count
constexpr int kWarmSteps = 100;
constexpr int kSteps = 4000;
constexpr int kChunk = 50;
constexpr int kRounds = 5;
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.2f;
constexpr float kBoundsRadius = 0.3f;
constexpr float kSpring = 30.0f, kDamper = 0.5f, kMaxDistance = 0.3f, kTolerance = 0.025f;

struct Part {
    Vector3 pos, size;
};
// A tray: floor, two side walls and a front and a back wall that keep the spheres in.
const Part kStage[] = {{{0, -0.25f, 0}, {8, 0.5f, 2}},   {{-4, 1, 0}, {0.2f, 2, 2}}, {{4, 1, 0}, {0.2f, 2, 2}},
                       {{0, 1, -1.1f}, {8.2f, 2, 0.2f}}, {{0, 1, 1.1f}, {8.2f, 2, 0.2f}}};

// Rows of 16 along x, one row behind the other (up to four rows fit the tray).
Vector3 SphereStart(int i) {
    const int row = i / 16, col = i % 16;
    return Vector3(-3.0f + 0.4f * float(col), 0.3f + 0.1f * float(col % 3), -0.6f + 0.4f * float(row % 4) + 0.05f * float(col % 5));
}
// The tilt target of step s, in degrees about z.
float Tilt(int s) { return 20.0f * std::sin(0.04f * float(s)); }

// CPU time of this thread: steadier than wall time on a shared machine.
double Now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- through the engine layer ----

// Receives every report a sphere or a trigger bound gets.
struct Listener : Behaviour {
    long long triggerEnters = 0, triggerStays = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
    void OnTriggerEnter(Collider*) override { ++triggerEnters; }
    void OnTriggerStay(Collider*) override { ++triggerStays; }
    void OnTriggerExit(Collider*) override { ++triggerExits; }
    void OnCollisionEnter(const Collision&) override { ++collisionEnters; }
    void OnCollisionExit(const Collision&) override { ++collisionExits; }
};

// The stage (returned) and the spheres; with `listeners`, a Listener on every
// sphere and on every trigger bound.
Rigidbody* BuildLayerScene(Scene& scene, int spheres, std::vector<Listener*>* listeners,
                           std::vector<Rigidbody*>* spheresOut = nullptr) {
    GameObject* anchor = scene.CreateGameObject("stage");
    auto* stage = anchor->AddComponent<Rigidbody>();
    stage->SetIsKinematic(true);
    stage->SetUseGravity(false);
    for (const Part& p : kStage) {
        GameObject* part = scene.CreateGameObject("part");
        part->transform()->SetParent(anchor->transform(), false);
        part->transform()->SetLocalPosition(p.pos);
        part->AddComponent<BoxCollider>()->SetSize(p.size);
    }
    Rigidbody* previous = nullptr;
    for (int i = 0; i < spheres; ++i) {
        GameObject* blob = scene.CreateGameObject("blob");
        blob->transform()->SetPosition(SphereStart(i));
        auto* body = blob->AddComponent<Rigidbody>();
        if (spheresOut) spheresOut->push_back(body);
        body->SetMaxAngularVelocity(1e4f);  // no speed limit, like the bare world
        blob->AddComponent<SphereCollider>()->SetRadius(kRadius);
        GameObject* bounds = scene.CreateGameObject("bounds");
        bounds->transform()->SetParent(blob->transform(), false);
        auto* trigger = bounds->AddComponent<SphereCollider>();
        trigger->SetRadius(kBoundsRadius);
        trigger->SetIsTrigger(true);
        if (listeners) {
            listeners->push_back(blob->AddComponent<Listener>());
            listeners->push_back(bounds->AddComponent<Listener>());
        }
        if (previous) {
            auto* spring = blob->AddComponent<SpringJoint>();
            spring->SetConnectedBody(previous);
            spring->SetAutoConfigureConnectedAnchor(false);
            spring->SetSpring(kSpring);
            spring->SetDamper(kDamper);
            spring->SetMaxDistance(kMaxDistance);
            spring->SetTolerance(kTolerance);
        }
        previous = body;
    }
    return stage;
}

void TiltLayerStage(Rigidbody* stage, int s) {
    stage->MoveRotation(Quaternion::Slerp(stage->rotation(), Quaternion::Euler(0, 0, -Tilt(s)), 0.1f));
}

// The layer's world (one per process: the scene is the active one while it lives).
struct LayerSide {
    Scene scene{"bench"};
    std::vector<Listener*> listeners;
    std::vector<Rigidbody*> spheres;
    Rigidbody* stage = nullptr;
    explicit LayerSide(int n) {
        Scene::SetActive(&scene);
        stage = BuildLayerScene(scene, n, &listeners, &spheres);
        Physics::Simulate(kDt);  // builds the world
    }
    ~LayerSide() {
        scene.Clear();
        Scene::SetActive(nullptr);
    }
    void Step(int s) {
        TiltLayerStage(stage, s);
        Physics::Simulate(kDt);
    }
    long long Reports() const {
        long long n = 0;
        for (const Listener* l : listeners)
            n += l->triggerEnters + l->triggerStays + l->triggerExits + l->collisionEnters + l->collisionExits;
        return n;
    }
};

// Heap allocations over the counted steps of a settled run.
struct AllocStats {
    long long allocations = 0;        // operator new
    long long bulletAllocations = 0;  // Bullet's allocator
    int stepsWithAny = 0;
    long long maxInOneStep = 0;
    // Reports received in the counted steps (the layer runs), to tell whether
    // contacts began or ended in them.
    long long triggerEnters = 0, triggerStays = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
};
// Steps before the counting starts: the spheres have fallen, met and settled into
// rolling to and fro with the stage; every buffer has grown to its size.
constexpr int kSettleSteps = 1500;
constexpr int kCountedSteps = 3000;

template <class F>
void CountStep(AllocStats& stats, F&& step) {
    const long long before = g_allocations.load() + g_bulletAllocations.load();
    const long long newBefore = g_allocations.load(), bulletBefore = g_bulletAllocations.load();
    g_counting = true;
    step();
    g_counting = false;
    const long long made = g_allocations.load() + g_bulletAllocations.load() - before;
    stats.allocations += g_allocations.load() - newBefore;
    stats.bulletAllocations += g_bulletAllocations.load() - bulletBefore;
    if (made > 0) ++stats.stepsWithAny;
    stats.maxInOneStep = std::max(stats.maxInOneStep, made);
}

// ---- a bare Bullet world built directly ----

// Pairs the world never forms: a trigger bound and its own sphere, and two spheres
// a spring joins (the layer leaves such pairs out when they form, too).
struct BareFilter : btOverlapFilterCallback {
    bool jointsKnown = false;  // the springs' pairs are dropped once the joints are built
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int ia = a->getUserIndex(), ib = b->getUserIndex();  // sphere number, -1 on the stage
        if (ia < 0 || ib < 0) return true;
        const bool ta = a->getUserIndex2() == 1, tb = b->getUserIndex2() == 1;  // trigger bounds
        if (ta && tb) return true;
        if (ta || tb) return ia != ib;
        return !jointsKnown || (ia != ib + 1 && ib != ia + 1);
    }
};

// Every contact point's friction, as the layer's default material gives it (0.6
// whichever way the two combine); no bounce. Installed around the bare world's own
// step only, since the hook is global.
bool BareContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                      int, int) {
    cp.m_combinedFriction = 0.6f;
    cp.m_combinedRestitution = 0.0f;
    return true;
}

struct BareSide {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    BareFilter filter;
    btCompoundShape stageShape;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::unique_ptr<btRigidBody> stage;
    btSphereShape sphere{kRadius}, bounds{kBoundsRadius};
    btEmptyShape empty;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    long long touching = 0;

    // The world holds what the layer's holds for the same scene, entered in the same
    // order (the order decides the order of pairs and contacts, and so the solver's):
    // the stage and the spheres enter as they are made, before their shapes are
    // known; the trigger bounds follow; then each body enters again with its shape.
    // In a pile of 64 spheres a different order alone, or one micrometre of a start
    // position, leads to another packing and a Bullet step up to a third dearer or
    // cheaper, so the two sides must simulate the same thing to be compared.
    explicit BareSide(int spheres) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const Part& p : kStage) {
            boxes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
            stageShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(p.pos.x, p.pos.y, p.pos.z)),
                                     boxes.back().get());
        }
        constexpr int kCustom = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        stage = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &empty));
        stage->setCollisionFlags(kCustom | btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        stage->setUserIndex(-1);
        world.addRigidBody(stage.get(), 1, -1);
        stage->forceActivationState(DISABLE_DEACTIVATION);
        btVector3 inertia;
        sphere.calculateLocalInertia(1, inertia);
        for (int i = 0; i < spheres; ++i) {
            const Vector3 p = SphereStart(i);
            bodies.push_back(
                std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &empty, inertia)));
            btRigidBody* b = bodies.back().get();
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b->setInterpolationWorldTransform(b->getWorldTransform());
            b->setDamping(0, float(1.0 - std::pow(1.0 + double(0.05f) * kDt, -1.0 / kDt)));
            b->setSleepingThresholds(0.1f, 0.1f);
            b->setCollisionFlags(kCustom);
            b->setUserIndex(i);
            world.addRigidBody(b, 1, -1);
        }
        for (int i = 0; i < spheres; ++i) {
            triggers.push_back(std::make_unique<btCollisionObject>());
            btCollisionObject* t = triggers.back().get();
            t->setCollisionShape(&bounds);
            t->setCollisionFlags(kCustom | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            t->setWorldTransform(bodies[size_t(i)]->getWorldTransform());
            t->setInterpolationWorldTransform(t->getWorldTransform());
            t->setUserIndex(i);
            t->setUserIndex2(1);
            world.addCollisionObject(t, 1, -1);
            t->forceActivationState(DISABLE_DEACTIVATION);
        }
        auto reenter = [&](btRigidBody* b, btCollisionShape* shape) {
            world.removeRigidBody(b);
            b->setCollisionShape(shape);
            world.addRigidBody(b, 1, -1);
            if (b != stage.get()) b->forceActivationState(ACTIVE_TAG);
            b->activate(true);
        };
        reenter(stage.get(), &stageShape);
        for (auto& b : bodies) reenter(b.get(), &sphere);
        // The joints are built with the first step: each drops its pair, in joint order.
        filter.jointsKnown = true;
        for (size_t i = 1; i < bodies.size(); ++i)
            world.getPairCache()->removeOverlappingPair(bodies[i]->getBroadphaseHandle(),
                                                        bodies[i - 1]->getBroadphaseHandle(), &dispatcher);
        Step(-1, false);
    }
    ~BareSide() {
        for (auto& t : triggers) world.removeCollisionObject(t.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeRigidBody(stage.get());
    }
    void Step(int s, bool tilt = true) {
        if (tilt) {
            // Kinematic move: the step takes the velocity from the pose change.
            const btTransform now = stage->getWorldTransform();
            const btQuaternion r = now.getRotation();
            const Quaternion next =
                Quaternion::Slerp(Quaternion(r.x(), r.y(), r.z(), r.w()), Quaternion::Euler(0, 0, -Tilt(s)), 0.1f);
            const Quaternion q = Quaternion::Normalize(next);
            btTransform target = now;
            target.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            stage->setInterpolationWorldTransform(now);
            stage->setWorldTransform(target);
        }
        for (size_t i = 0; i < bodies.size(); ++i) {
            triggers[i]->setWorldTransform(bodies[i]->getWorldTransform());
            triggers[i]->setInterpolationWorldTransform(bodies[i]->getWorldTransform());
        }
        // Springs between consecutive spheres, pulling at the centres.
        const btVector3 centre(0, 0, 0);
        for (size_t i = 1; i < bodies.size(); ++i) {
            btRigidBody* a = bodies[i].get();
            btRigidBody* b = bodies[i - 1].get();
            const btVector3 pa = a->getWorldTransform() * centre, pb = b->getWorldTransform() * centre;
            const btVector3 d = pa - pb;
            const float dist = d.length();
            if (dist <= kMaxDistance + kTolerance || dist < 1e-6f) continue;
            const btVector3 n = d / dist;
            const btVector3 ra = pa - a->getCenterOfMassPosition(), rb = pb - b->getCenterOfMassPosition();
            const float speed = (a->getVelocityInLocalPoint(ra) - b->getVelocityInLocalPoint(rb)).dot(n);
            const btVector3 f = n * -(kSpring * (dist - kMaxDistance) + kDamper * speed);
            a->applyForce(f, ra);
            a->activate();
            b->applyForce(-f, rb);
            b->activate();
        }
        ContactAddedCallback before = gContactAddedCallback;
        gContactAddedCallback = &BareContactAdded;
        world.stepSimulation(kDt, 0, kDt);
        gContactAddedCallback = before;
        // Overlaps, as a user of the bare world would read them.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            for (int k = 0; k < man->getNumContacts(); ++k)
                if (man->getContactPoint(k).getDistance() <= 0) {
                    ++touching;
                    break;
                }
        }
    }
};

AllocStats CountBare() {
    AllocStats stats;
    BareSide bare(kSpheres);
    for (int s = 0; s < kSettleSteps; ++s) bare.Step(s);
    for (int s = kSettleSteps; s < kSettleSteps + kCountedSteps; ++s) CountStep(stats, [&] { bare.Step(s); });
    return stats;
}

// The layer's scene with a listener on every sphere and trigger bound.
AllocStats CountLayer() {
    AllocStats stats;
    Scene scene("bench");
    Scene::SetActive(&scene);
    std::vector<Listener*> listeners;
    Rigidbody* stage = BuildLayerScene(scene, kSpheres, &listeners);
    Physics::Simulate(kDt);
    for (int s = 0; s < kSettleSteps; ++s) {
        TiltLayerStage(stage, s);
        Physics::Simulate(kDt);
    }
    auto reports = [&](AllocStats& into, long long sign) {
        for (Listener* l : listeners) {
            into.triggerEnters += sign * l->triggerEnters;
            into.triggerStays += sign * l->triggerStays;
            into.triggerExits += sign * l->triggerExits;
            into.collisionEnters += sign * l->collisionEnters;
            into.collisionExits += sign * l->collisionExits;
        }
    };
    reports(stats, -1);
    for (int s = kSettleSteps; s < kSettleSteps + kCountedSteps; ++s) {
        TiltLayerStage(stage, s);  // outside the count: the stage is the game's code
        CountStep(stats, [] { Physics::Simulate(kDt); });
    }
    reports(stats, 1);
    return stats;
}

// ---- the 2D twin: a kinematic tray tilting, 16 discs with trigger bounds ----

struct Listener2D : Behaviour {
    long long triggerEnters = 0, triggerStays = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++triggerEnters; }
    void OnTriggerStay2D(Collider2D*) override { ++triggerStays; }
    void OnTriggerExit2D(Collider2D*) override { ++triggerExits; }
    void OnCollisionEnter2D(const Collision2D&) override { ++collisionEnters; }
    void OnCollisionExit2D(const Collision2D&) override { ++collisionExits; }
};

AllocStats CountLayer2D() {
    AllocStats stats;
    Scene scene("bench2d");
    Scene::SetActive(&scene);
    GameObject* anchor = scene.CreateGameObject("stage");
    auto* stage = anchor->AddComponent<Rigidbody2D>();
    stage->SetBodyType(RigidbodyType2D::Kinematic);
    for (int i = 0; i < 3; ++i) {  // floor and the two side walls
        const Part& p = kStage[i];
        GameObject* part = scene.CreateGameObject("part");
        part->transform()->SetParent(anchor->transform(), false);
        part->transform()->SetLocalPosition(p.pos);
        part->AddComponent<BoxCollider2D>()->SetSize(Vector2(p.size.x, p.size.y));
    }
    std::vector<Listener2D*> listeners;
    for (int i = 0; i < kSpheres; ++i) {
        GameObject* disc = scene.CreateGameObject("disc");
        const Vector3 start = SphereStart(i);
        disc->transform()->SetPosition(Vector3(start.x, start.y, 0));
        disc->AddComponent<Rigidbody2D>();
        disc->AddComponent<CircleCollider2D>()->SetRadius(kRadius);
        GameObject* bounds = scene.CreateGameObject("bounds");
        bounds->transform()->SetParent(disc->transform(), false);
        auto* trigger = bounds->AddComponent<CircleCollider2D>();
        trigger->SetRadius(kBoundsRadius);
        trigger->SetIsTrigger(true);
        listeners.push_back(disc->AddComponent<Listener2D>());
        listeners.push_back(bounds->AddComponent<Listener2D>());
    }
    float angle = 0;
    auto tilt = [&](int s) {
        angle += (-Tilt(s) - angle) * 0.1f;
        stage->MoveRotation(angle);
    };
    Physics2D::Simulate(kDt);
    for (int s = 0; s < kSettleSteps; ++s) {
        tilt(s);
        Physics2D::Simulate(kDt);
    }
    auto reports = [&](AllocStats& into, long long sign) {
        for (Listener2D* l : listeners) {
            into.triggerEnters += sign * l->triggerEnters;
            into.triggerStays += sign * l->triggerStays;
            into.triggerExits += sign * l->triggerExits;
            into.collisionEnters += sign * l->collisionEnters;
            into.collisionExits += sign * l->collisionExits;
        }
    };
    reports(stats, -1);
    for (int s = kSettleSteps; s < kSettleSteps + kCountedSteps; ++s) {
        tilt(s);
        CountStep(stats, [] { Physics2D::Simulate(kDt); });
    }
    reports(stats, 1);
    return stats;
}

void PrintAllocations(const char* name, const AllocStats& a, bool reports) {
    const double n = kCountedSteps;
    std::printf("  %-22s %7.3f per step through operator new, %7.3f in Bullet; %d of %d steps with any, at most %lld"
                " in one\n",
                name, double(a.allocations) / n, double(a.bulletAllocations) / n, a.stepsWithAny, kCountedSteps,
                a.maxInOneStep);
    if (reports)
        std::printf("  %-22s reports received: %lld trigger enters, %lld stays, %lld exits; %lld collision enters,"
                    " %lld exits\n",
                    "", a.triggerEnters, a.triggerStays, a.triggerExits, a.collisionEnters, a.collisionExits);
}

void RunAllocations() {
    const AllocStats bare = CountBare();
    const AllocStats layer = CountLayer();
    const AllocStats layer2d = CountLayer2D();
    std::printf("heap allocations per steady-state step (%d steps counted after %d settling steps; target 0)\n",
                kCountedSteps, kSettleSteps);
    PrintAllocations("bare Bullet world:", bare, false);
    PrintAllocations("engine layer (3D):", layer, true);
    PrintAllocations("engine layer (2D):", layer2d, true);
}


// Mean seconds per step of each side over one lockstep round with fresh worlds.
struct Round {
    double layer = 0, bare = 0;
    long long reports = 0;
};
Round RunRound(int spheres) {
    Round r;
    LayerSide layer(spheres);
    BareSide bare(spheres);
    int s = 0;
    for (; s < kWarmSteps; ++s) {
        layer.Step(s);
        bare.Step(s);
    }
    const long long reportsBefore = layer.Reports();
    for (int c = 0; c < kSteps / kChunk; ++c, s += kChunk) {
        for (int side = 0; side < 2; ++side) {
            const bool layerNow = (side == 0) == (c % 2 == 0);
            const double t0 = Now();
            if (layerNow)
                for (int k = s; k < s + kChunk; ++k) layer.Step(k);
            else
                for (int k = s; k < s + kChunk; ++k) bare.Step(k);
            (layerNow ? r.layer : r.bare) += Now() - t0;
        }
    }
    r.layer /= kSteps;
    r.bare /= kSteps;
    r.reports = layer.Reports() - reportsBefore;
    // The two sides must have simulated the same thing: every sphere where the other
    // side's is, to the bit.
    for (size_t i = 0; i < layer.spheres.size(); ++i) {
        const btVector3 p = bare.bodies[i]->getCenterOfMassPosition();
        if (!Vector3::ExactlyEqual(layer.spheres[i]->position(), Vector3(p.x(), p.y(), p.z()))) {
            std::printf("warning: the two worlds went apart (sphere %zu of %d)\n", i, spheres);
            break;
        }
    }
    if (bare.touching < 0) std::printf("%lld\n", bare.touching);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrEnabled(false);
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "allocations") {
        RunAllocations();
        return 0;
    }
    if (only == "layer" || only == "bare") {
        const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : kSpheres;
        double t0 = Now();
        if (only == "layer") {
            LayerSide side(n);
            for (int s = 0; s < kSteps; ++s) side.Step(s);
        } else {
            BareSide side(n);
            for (int s = 0; s < kSteps; ++s) side.Step(s);
        }
        std::printf("%s, %d spheres: %.2f us per step\n", only.c_str(), n, (Now() - t0) / kSteps * 1e6);
        return 0;
    }
    std::printf("physics step in lockstep, spheres with trigger bounds, springs and listeners on a tilting stage\n");
    std::printf("(CPU time of the stepping thread; %d steps per round in chunks of %d, %d rounds)\n", kSteps, kChunk,
                kRounds);
    std::printf("%8s %12s %12s %12s %12s %14s\n", "spheres", "bare us", "layer us", "ratio min", "ratio median",
                "reports/step");
    for (int n : {16, 32, 64}) {
        std::vector<double> ratios, bares, layers;
        long long reports = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Round r = RunRound(n);
            ratios.push_back(r.layer / r.bare);
            bares.push_back(r.bare);
            layers.push_back(r.layer);
            reports += r.reports;
        }
        std::printf("%8d %12.2f %12.2f %12.3f %12.3f %14.1f\n", n, Median(bares) * 1e6, Median(layers) * 1e6,
                    *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                    double(reports) / (kRounds * kSteps));
    }
    std::printf("(target: ratio <= 1.15 at 16 and 64 spheres)\n");
    RunAllocations();
    return 0;
}
