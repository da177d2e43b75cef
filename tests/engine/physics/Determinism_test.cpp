// The same scripted run gives bit-identical results: 16 spheres with trigger
// bounds, joined by springs that are made and broken as they go, on a kinematic
// stage that tilts back and forth.
#include <cstring>

#include "PhysicsTestContext.h"

namespace PhysicsTest {
namespace {

using DeterminismTest = Context;

// Takes the running hash in and gives it back, so calls chain and their order matters. It reads
// raw bytes: a difference in the last bit of a float changes the result, and so would padding in a
// hashed type.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
    return h;
}

// Builds the stage and runs it; returns a hash over every pose of every step.
uint64_t RunStage(Scene& scene, float tilt, int steps) {
    GameObject* anchor = scene.CreateGameObject("stage");
    auto* rb = anchor->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    // The parts get colliders but no Rigidbody, so they belong to the anchor's kinematic body and
    // tilt with it as one tray: a floor with its top at y = 0, two ends and two sides.
    auto addBox = [&](Vector3 pos, Vector3 size) {
        GameObject* part = scene.CreateGameObject("part");
        part->transform()->SetParent(anchor->transform(), false);
        part->transform()->SetLocalPosition(pos);
        part->AddComponent<BoxCollider>()->SetSize(size);
    };
    addBox(Vector3(0, -0.25f, 0), Vector3(8, 0.5f, 2));
    addBox(Vector3(-4, 1, 0), Vector3(0.2f, 2, 2));
    addBox(Vector3(4, 1, 0), Vector3(0.2f, 2, 2));
    addBox(Vector3(0, 1, -1.1f), Vector3(8.2f, 2, 0.2f));
    addBox(Vector3(0, 1, 1.1f), Vector3(8.2f, 2, 0.2f));
    std::vector<GameObject*> blobs;
    for (int i = 0; i < 16; ++i) {
        GameObject* blob = scene.CreateGameObject("blob");
        // x runs from -3 to 3 in steps of 0.4, while height and depth repeat every 3 and 5 blobs,
        // so neighbours do not start in one line.
        blob->transform()->SetPosition(Vector3(-3.0f + 0.4f * i, 0.3f + 0.1f * (i % 3), 0.05f * (i % 5)));
        auto* body = blob->AddComponent<Rigidbody>();
        body->SetConstraints(RigidbodyConstraints::FreezePositionZ);
        blob->AddComponent<SphereCollider>()->SetRadius(0.2f);
        GameObject* bounds = scene.CreateGameObject("bounds");
        bounds->transform()->SetParent(blob->transform(), false);
        auto* trigger = bounds->AddComponent<SphereCollider>();
        // Larger than the solid radius of 0.2: neighbours 0.4 apart overlap with their bounds, so
        // trigger pairs come and go during the run.
        trigger->SetRadius(0.3f);
        trigger->SetIsTrigger(true);
        // Each blob hangs on the one before it, which makes a chain of 15 springs; the first has
        // no predecessor.
        if (i > 0) {
            auto* spring = blob->AddComponent<SpringJoint>();
            spring->SetConnectedBody(blobs.back()->GetComponent<Rigidbody>());
            spring->SetAutoConfigureConnectedAnchor(false);
            spring->SetSpring(30);
            spring->SetDamper(0.5f);
            spring->SetMaxDistance(0.3f);
            // Blobs 4, 8 and 12 get springs that can break, so joints also vanish at moments the
            // simulation itself decides.
            spring->SetBreakForce(i % 4 == 0 ? 8.0f : Mathf::Infinity);
        }
        blobs.push_back(blob);
    }
    uint64_t h = 1469598103934665603ull;
    for (int s = 0; s < steps; ++s) {
        // The target swings between -tilt and +tilt degrees, with a full swing about every 157
        // steps.
        const float angle = tilt * std::sin(0.02f * s * 2.0f);
        // The stage covers a tenth of the way to its target each step, so its pose depends on all
        // steps before it.
        rb->MoveRotation(Quaternion::Slerp(rb->rotation(), Quaternion::Euler(0, 0, -angle), 0.1f));
        // Every 25 steps a joint is replaced, as the mercury does.
        if (s % 25 == 24) {
            // In 400 steps this comes up 16 times, once per blob. Blob 0 has no spring and is left
            // alone; another blob loses its spring, or gets one to blob 0 if its own has broken.
            GameObject* b = blobs[size_t(s / 25) % 16];
            if (auto* j = b->GetComponent<SpringJoint>()) Object::DestroyImmediate(j);
            else if (b != blobs[0]) b->AddComponent<SpringJoint>()->SetConnectedBody(blobs[0]->GetComponent<Rigidbody>());
        }
        Physics::Simulate(0.02f);
        // A joint that broke in this step is removed here, so the lookup above no longer finds it
        // on a later step.
        scene.FlushDestroys();
        for (GameObject* b : blobs) {
            const Vector3 p = b->transform()->position();
            const Quaternion q = b->transform()->rotation();
            h = Mix(h, &p, sizeof p);
            h = Mix(h, &q, sizeof q);
        }
    }
    return h;
}

TEST_F(DeterminismTest, SameScriptedRunGivesTheSameHash) {
    // The fixture's scene goes first, so that each run has the simulation to itself.
    scene.reset();
    uint64_t hashes[3];
    // Two equal runs and one that differs by a thousandth of a degree. The third guards against a
    // hash that ignores the poses and would make the first comparison worthless.
    const float tilts[3] = {20, 20, 20.001f};
    for (int i = 0; i < 3; ++i) {
        // Lives for one pass of the loop: its objects are gone before the next run builds the same
        // stage from nothing.
        Scene s("run");
        Scene::SetActive(&s);
        hashes[i] = RunStage(s, tilts[i], 400);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_NE(hashes[0], hashes[2]);  // and the hash does see the run
    // Gives the fixture a scene again, so the member is not left null after the test.
    scene = std::make_unique<Scene>("physics-test");
}

}  // namespace
}  // namespace PhysicsTest
