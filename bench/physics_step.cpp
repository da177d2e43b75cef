// The cost of the physics layer over a bare Bullet world with the same content:
// a kinematic stage (floor and two walls) tilting back and forth, 16 spheres with
// trigger bounds, and springs joining each sphere to the previous one. Both worlds
// are stepped 10,000 times with the same fixed step; the program prints the mean
// step time of each and their ratio (target: at most 1.15).
#include <btBulletDynamicsCommon.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/Scene.h"

namespace {

using namespace Engine;

constexpr int kSpheres = 16;
constexpr int kSteps = 10000;
// Steps are timed in chunks; each chunk keeps its best time over the runs, so that
// a stall of the machine in one run does not count (the runs are identical).
constexpr int kChunk = 250;
constexpr int kChunks = kSteps / kChunk;
using Chunks = std::vector<double>;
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

Vector3 SphereStart(int i) { return Vector3(-3.0f + 0.4f * i, 0.3f + 0.1f * (i % 3), 0.05f * (i % 5)); }
// The tilt target of step s, in degrees about z.
float Tilt(int s) { return 20.0f * std::sin(0.04f * float(s)); }

// CPU time of this thread: steadier than wall time on a shared machine.
double Now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- through the engine layer ----
Chunks RunLayer() {
    Scene scene("bench");
    Scene::SetActive(&scene);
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
    for (int i = 0; i < kSpheres; ++i) {
        GameObject* blob = scene.CreateGameObject("blob");
        blob->transform()->SetPosition(SphereStart(i));
        auto* body = blob->AddComponent<Rigidbody>();
        body->SetMaxAngularVelocity(1e4f);  // no speed limit, like the bare world
        blob->AddComponent<SphereCollider>()->SetRadius(kRadius);
        GameObject* bounds = scene.CreateGameObject("bounds");
        bounds->transform()->SetParent(blob->transform(), false);
        auto* trigger = bounds->AddComponent<SphereCollider>();
        trigger->SetRadius(kBoundsRadius);
        trigger->SetIsTrigger(true);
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
    Physics::Simulate(kDt);  // builds the world
    Chunks chunks(kChunks);
    for (int c = 0; c < kChunks; ++c) {
        const double start = Now();
        for (int s = c * kChunk; s < (c + 1) * kChunk; ++s) {
            stage->MoveRotation(Quaternion::Slerp(stage->rotation(), Quaternion::Euler(0, 0, -Tilt(s)), 0.1f));
            Physics::Simulate(kDt);
        }
        chunks[size_t(c)] = Now() - start;
    }
    return chunks;
}

// ---- a bare Bullet world built directly ----
Chunks RunBare() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    btCompoundShape stageShape;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    for (const Part& p : kStage) {
        boxes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
        stageShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(p.pos.x, p.pos.y, p.pos.z)),
                                 boxes.back().get());
    }
    // Bullet multiplies the two frictions; the layer's default material gives 0.6.
    const float friction = std::sqrt(0.6f);
    btRigidBody stage(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &stageShape));
    stage.setFriction(friction);
    stage.setCollisionFlags(stage.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addRigidBody(&stage);
    stage.forceActivationState(DISABLE_DEACTIVATION);

    btSphereShape sphere(kRadius), bounds(kBoundsRadius);
    btVector3 inertia;
    sphere.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    for (int i = 0; i < kSpheres; ++i) {
        const Vector3 p = SphereStart(i);
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &sphere, inertia)));
        btRigidBody* b = bodies.back().get();
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        b->setDamping(0, float(1.0 - std::pow(1.0 + 0.05 * kDt, -1.0 / kDt)));
        b->setSleepingThresholds(0.1f, 0.1f);
        b->setFriction(friction);
        world.addRigidBody(b);
        triggers.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject* t = triggers.back().get();
        t->setCollisionShape(&bounds);
        t->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        t->setWorldTransform(b->getWorldTransform());
        // Trigger bounds meet each other and the stage (a bare dynamics world files
        // plain collision objects as static, which would hide exactly those pairs).
        world.addCollisionObject(t, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        t->forceActivationState(DISABLE_DEACTIVATION);
        t->setIgnoreCollisionCheck(b, true);
        b->setIgnoreCollisionCheck(t, true);
        if (i > 0) {
            b->setIgnoreCollisionCheck(bodies[size_t(i) - 1].get(), true);
            bodies[size_t(i) - 1]->setIgnoreCollisionCheck(b, true);
        }
    }
    btQuaternion tilt = btQuaternion::getIdentity();
    auto step = [&](int s) {
        // Kinematic move: the step takes the velocity from the pose change.
        const Quaternion target = Quaternion::Euler(0, 0, -Tilt(s));
        const Quaternion cur(tilt.x(), tilt.y(), tilt.z(), tilt.w());
        const Quaternion next = Quaternion::Slerp(cur, target, 0.1f);
        tilt = btQuaternion(next.x, next.y, next.z, next.w);
        stage.setInterpolationWorldTransform(stage.getWorldTransform());
        stage.setWorldTransform(btTransform(tilt, btVector3(0, 0, 0)));
        for (int i = 0; i < kSpheres; ++i) triggers[size_t(i)]->setWorldTransform(bodies[size_t(i)]->getWorldTransform());
        // Springs between consecutive spheres.
        for (int i = 1; i < kSpheres; ++i) {
            btRigidBody* a = bodies[size_t(i)].get();
            btRigidBody* b = bodies[size_t(i) - 1].get();
            const btVector3 d = a->getCenterOfMassPosition() - b->getCenterOfMassPosition();
            const float dist = d.length();
            if (dist <= kMaxDistance + kTolerance || dist < 1e-6f) continue;
            const btVector3 n = d / dist;
            const float speed = (a->getLinearVelocity() - b->getLinearVelocity()).dot(n);
            const btVector3 f = n * -(kSpring * (dist - kMaxDistance) + kDamper * speed);
            a->applyCentralForce(f);
            b->applyCentralForce(-f);
            a->activate();
            b->activate();
        }
        world.stepSimulation(kDt, 0, kDt);
        // Trigger overlaps, as a user of the bare world would read them.
        int touching = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            for (int k = 0; k < man->getNumContacts(); ++k)
                if (man->getContactPoint(k).getDistance() <= 0) {
                    ++touching;
                    break;
                }
        }
        return touching;
    };
    step(-1);
    long long sum = 0;
    Chunks chunks(kChunks);
    for (int c = 0; c < kChunks; ++c) {
        const double start = Now();
        for (int s = c * kChunk; s < (c + 1) * kChunk; ++s) sum += step(s);
        chunks[size_t(c)] = Now() - start;
    }
    for (auto& t : triggers) world.removeCollisionObject(t.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&stage);
    if (sum < 0) std::printf("%lld\n", sum);
    return chunks;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrEnabled(false);
    // "layer" or "bare" runs one side only (for profiling).
    const std::string only = argc > 1 ? argv[1] : "";
    auto mean = [](const Chunks& c) {
        double sum = 0;
        for (double t : c) sum += t;
        return sum / kSteps;
    };
    if (only == "layer" || only == "bare") {
        const double t = mean(only == "layer" ? RunLayer() : RunBare());
        std::printf("%s: %.2f us per step\n", only.c_str(), t * 1e6);
        return 0;
    }
    // Five runs of each, alternating, and each side first in turn.
    Chunks layerBest(kChunks, 1e9), bareBest(kChunks, 1e9);
    for (int round = 0; round < 5; ++round) {
        Chunks b, l;
        if (round % 2) {
            l = RunLayer();
            b = RunBare();
        } else {
            b = RunBare();
            l = RunLayer();
        }
        for (int c = 0; c < kChunks; ++c) {
            bareBest[size_t(c)] = std::min(bareBest[size_t(c)], b[size_t(c)]);
            layerBest[size_t(c)] = std::min(layerBest[size_t(c)], l[size_t(c)]);
        }
    }
    const double layer = mean(layerBest), bare = mean(bareBest);
    std::printf("physics step, %d spheres with trigger bounds and springs on a tilting stage, %d steps\n", kSpheres,
                kSteps);
    std::printf("(CPU time of the stepping thread; each 250-step chunk at its best of five runs)\n");
    std::printf("bare Bullet world:  %8.2f us per step\n", bare * 1e6);
    std::printf("engine layer:       %8.2f us per step\n", layer * 1e6);
    std::printf("ratio layer / bare: %8.3f (target <= 1.15)\n", layer / bare);
    return 0;
}
