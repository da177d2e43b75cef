// Fractured objects, 3D and 2D: the fragments gathered in hierarchy order, thrown
// apart by a random push, shrunk along the curve frame by frame, and the whole
// object destroyed on time.
#include <cmath>
#include <memory>

#include "LibraryScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "physics/FracturedObjectController.h"

namespace PhysicsLibraryTest {
namespace {

using Utilities::FracturedObjectController;
using Utilities::FracturedObjectController2D;
using Utilities::FracturedObjectController3D;

// Breaks a small object into fragments and checks how they are gathered, pushed, shrunk and
// finally destroyed, for the 3D and the 2D controller. A test builds a root with its fragments,
// calls Initialize to gather bodies and renderers, then Fracture, which pushes the bodies and
// starts a shrink timer and a destroy timer that frames advance. The fixture's root and fragment
// list belong to the latest build, so looping tests get rid of the old object before making
// another.
enum class Dim { Three, Two };
const char* Name(Dim d) { return d == Dim::Three ? "3D" : "2D"; }

struct Fracture : LibraryScene {
    GameObject* root = nullptr;
    std::vector<GameObject*> fragments;

    void SetUp() override {
        LibraryScene::SetUp();
        // Without gravity in either world, the velocity read after a step comes from the push
        // alone.
        Engine::Physics::SetGravity({0, 0, 0});
        Engine::Physics2D::SetGravity({0, 0});
    }
    // A root with `count` fragments in a row (plus one inactive fragment and a
    // renderer-only child), and the controller of the dimension on the root.
    FracturedObjectController* Build(Dim dim, int count = 4) {
        root = Object("Vase", {0, 5, 0});
        // Pointers from an earlier build refer to objects that are already destroyed.
        fragments.clear();
        for (int i = 0; i < count; ++i) fragments.push_back(Fragment(dim, "Shard " + std::to_string(i), float(i)));
        // Not added to the list, which holds only what Initialize should find. This shard has a
        // body and a renderer, so gathering inactive children would give 5 bodies instead of 4.
        Fragment(dim, "Hidden shard", 9.0f)->SetActive(false);
        // A renderer without a body: it counts among the renderers and receives materials, but is
        // never pushed.
        GameObject* decal = Object("Decal", {0, 5, 0}, root);
        decal->AddComponent<Engine::MeshFilter>();
        decal->AddComponent<Engine::MeshRenderer>();
        if (dim == Dim::Three) return root->AddComponent<FracturedObjectController3D>();
        return root->AddComponent<FracturedObjectController2D>();
    }
    GameObject* Fragment(Dim dim, const std::string& name, float x) {
        // Unit boxes 1.5 apart leave gaps of half a unit, so neighbours do not start in contact
        // and disturb each other's velocity.
        GameObject* go = Object(name, {x * 1.5f, 5, 0}, root);
        if (dim == Dim::Three) {
            go->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
            go->AddComponent<Engine::Rigidbody>();
        } else {
            go->AddComponent<Engine::BoxCollider2D>()->SetSize({1, 1});
            go->AddComponent<Engine::Rigidbody2D>();
        }
        go->AddComponent<Engine::MeshFilter>();
        go->AddComponent<Engine::MeshRenderer>();
        return go;
    }
    // A fragment has a body of one dimension only. The 2D velocity is widened with z = 0 so that
    // both kinds go through the same checks.
    Vector3 Velocity(GameObject* go) const {
        if (auto* b = go->GetComponent<Engine::Rigidbody>()) return b->velocity();
        const Engine::Vector2 v = go->GetComponent<Engine::Rigidbody2D>()->velocity();
        return {v.x, v.y, 0};
    }
    // The casts are unchecked, so the dimension has to be the one passed to Build. VelocityChange
    // ignores mass, while a 2D impulse is divided by it; the bounds can be read as velocities in
    // 2D only for a mass of 1. The z range is dropped there.
    static void Push(FracturedObjectController* c, Dim dim, Vector3 min, Vector3 max) {
        if (dim == Dim::Three)
            static_cast<FracturedObjectController3D*>(c)->SetInitialForce(min, max, Engine::ForceMode::VelocityChange);
        else
            static_cast<FracturedObjectController2D*>(c)->SetInitialForce({min.x, min.y}, {max.x, max.y},
                                                                          Engine::ForceMode2D::Impulse);
    }
};

TEST_F(Fracture, InitializeGathersActiveFragmentsInHierarchyOrder) {
    for (Dim dim : {Dim::Three, Dim::Two}) {
        auto* c = Build(dim);
        c->Initialize();
        if (dim == Dim::Three) {
            auto* c3 = static_cast<FracturedObjectController3D*>(c);
            ASSERT_EQ(c3->Rigidbodies().size(), 4u);
            // Compared by index, so the order is tested as well as the set: it has to match the
            // order in which the children were created.
            for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c3->Rigidbodies()[i]->gameObject(), fragments[i]);
            EXPECT_EQ(c3->MeshRenderers().size(), 5u);  // the four shards and the decal
            const auto infos = Messages(Engine::LogLevel::Info);
            ASSERT_FALSE(infos.empty());
            EXPECT_EQ(infos.back(), "[FracturedObjectController3D.Initialize] rb count: 4, mr count: 5");
        } else {
            auto* c2 = static_cast<FracturedObjectController2D*>(c);
            ASSERT_EQ(c2->Rigidbodies().size(), 4u);
            for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c2->Rigidbodies()[i]->gameObject(), fragments[i]);
            EXPECT_EQ(c2->MeshRenderers().size(), 5u);
        }
        Engine::Object::DestroyImmediate(root);
    }
}

TEST_F(Fracture, FractureThrowsEveryFragmentWithinTheBoundsAndBeforeInitializePushesNothing) {
    for (Dim dim : {Dim::Three, Dim::Two}) {
        SCOPED_TRACE(Name(dim));
        auto* early = Build(dim);
        Push(early, dim, {1, 1, 1}, {2, 2, 2});
        // The push has no gathered bodies to act on, yet both timers start, so an object that was
        // never initialised is still on its way to being destroyed.
        early->Fracture();  // not initialised: timers only
        EXPECT_TRUE(early->IsRunningScaleAnimationTime());
        EXPECT_TRUE(early->IsRunningAutoDestroy());
        for (GameObject* f : fragments) ExpectNear(Velocity(f), {0, 0, 0}, 0.0f);
        Engine::Object::DestroyImmediate(root);

        auto* c = Build(dim);
        c->Initialize();
        // The y range lies wholly above zero, so a fragment that was not pushed at all fails the
        // lower bound.
        Push(c, dim, {-1, 2, -3}, {1, 4, 3});
        c->Fracture();
        // The push shows up as velocity once the physics step has run.
        Step();
        for (GameObject* f : fragments) {
            const Vector3 v = Velocity(f);
            EXPECT_GE(v.x, -1.0f - 1e-4f);
            EXPECT_LE(v.x, 1.0f + 1e-4f);
            EXPECT_GE(v.y, 2.0f - 1e-4f);
            EXPECT_LE(v.y, 4.0f + 1e-4f);
            if (dim == Dim::Three) {
                EXPECT_GE(v.z, -3.0f - 1e-4f);
                EXPECT_LE(v.z, 3.0f + 1e-4f);
            }
        }
        // Each fragment has its own draw.
        EXPECT_NE(Velocity(fragments[0]).y, Velocity(fragments[1]).y);
        Engine::Object::DestroyImmediate(root);
    }
}

TEST_F(Fracture, ShrinksAlongTheCurveAndKeepsThePreviousScaleOnTheCompletingFrame) {
    const struct {
        const char* name;
        Engine::AnimationCurve curve;
        Vector3 from, to;
    } curves[] = {
        {"no keys: straight", {}, {1, 1, 1}, {0, 0, 0}},
        {"ease in and out", Engine::AnimationCurve::EaseInOut(0, 0, 1, 1), {1, 1, 1}, {0, 0, 0}},
        {"grows, per axis", Engine::AnimationCurve::Linear(0, 0, 1, 1), {1, 1, 1}, {2, 3, 1}},
    };
    for (Dim dim : {Dim::Three, Dim::Two})
        for (const auto& c : curves) {
            SCOPED_TRACE(std::string(Name(dim)) + ", " + c.name);
            // Starts the clock afresh for each case. A frame of 1/64 s is exact in binary, so 0.5
            // s completes on frame 32 without rounding drift.
            Engine::TimeDriver::Reset();
            auto* f = Build(dim, 3);
            f->Initialize();
            f->SetScaleAnimationCurve(c.curve);
            f->SetScaleAnimation(0.5f, c.from, c.to);  // 32 frames of 1/64 s
            // Far longer than the shrink, so the fragments are still there to be measured after it
            // ends.
            f->SetAutoDestroyDuration(10.0f);
            f->Fracture();
            Vector3 last;
            for (int frame = 1; frame <= 31; ++frame) {
                Frame();
                const float rate = float(frame) / 32.0f;
                // A curve without keys falls back to the plain rate. For the growing case, frame
                // 16 has rate 0.5 and scale (1.5, 2, 1).
                const float blend = c.curve.length() == 0 ? rate : c.curve.Evaluate(rate);
                const Vector3 expected = c.from + (c.to - c.from) * blend;
                for (GameObject* g : fragments) ExpectNear(g->transform()->localScale(), expected, 1e-4f);
                last = expected;
            }
            // The final scale is therefore the one from frame 31: the straight curve stops at
            // 1/32, not at 0. The zero tolerance in the checks below shows that nothing writes the
            // scale afterwards.
            Frame();  // the scale timer completes: no scale this frame
            EXPECT_FALSE(f->IsRunningScaleAnimationTime());
            for (GameObject* g : fragments) ExpectNear(g->transform()->localScale(), last, 0.0f);
            Frame(3);
            for (GameObject* g : fragments) ExpectNear(g->transform()->localScale(), last, 0.0f);
            Engine::Object::DestroyImmediate(root);
        }
}

// The destroy timer runs independently of the shrink, and the expected frame is its duration times
// 64: 0.25 s gives frame 16, although that shrink would need 32.
TEST_F(Fracture, DestroyedOnTimeEvenWhileStillShrinking) {
    const struct {
        const char* name;
        float destroyAfter, shrinkFor;
        int destroyedFrame;  // frames of 1/64 s
    } cases[] = {
        {"defaults: one second each", 1.0f, 1.0f, 64},
        {"destroyed half way through the shrink", 0.25f, 0.5f, 16},
        {"shrunk before it goes", 0.5f, 0.25f, 32},
    };
    for (Dim dim : {Dim::Three, Dim::Two})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(Name(dim)) + ", " + c.name);
            Engine::TimeDriver::Reset();
            auto* f = Build(dim, 2);
            f->Initialize();
            f->SetAutoDestroyDuration(c.destroyAfter);
            f->SetScaleAnimation(c.shrinkFor, Vector3::one, Vector3::zero);
            f->Fracture();
            // These references turn false once their object is destroyed, which a raw pointer
            // could not show.
            Engine::Ref<GameObject> handle(root);
            Engine::Ref<GameObject> shard(fragments[0]);
            Frame(c.destroyedFrame - 1);
            ASSERT_TRUE(handle) << "still there one frame before";
            const float scale = shard->transform()->localScale().x;
            // Cut short after 15 of 32 frames, the scale is 1 - 15/32, about 0.53. Otherwise one
            // frame's worth is left: 1/64 for the one-second shrink, and 1/16 for the quarter
            // second, which completed on frame 16 and kept the scale of frame 15.
            if (c.destroyAfter < c.shrinkFor) EXPECT_GT(scale, 0.4f);
            else EXPECT_FLOAT_EQ(scale, 1.0f / (c.shrinkFor * 64.0f)) << "the scale of the frame before the shrink completed";
            Frame();
            EXPECT_FALSE(handle) << "destroyed at the end of the frame its timer completes";
            EXPECT_FALSE(shard) << "with its fragments";
        }
}

TEST_F(Fracture, EveryGatheredRendererSharesTheGivenMaterials) {
    auto a = std::make_shared<Engine::Material>(nullptr);
    auto b = std::make_shared<Engine::Material>(nullptr);
    for (Dim dim : {Dim::Three, Dim::Two}) {
        SCOPED_TRACE(Name(dim));
        auto* f = Build(dim, 3);
        // Materials go only to renderers already gathered and are not remembered for later, hence
        // the second call after Initialize.
        f->SetMaterials(std::vector<std::shared_ptr<Engine::Material>>{a, b});  // before Initialize: nothing gathered
        for (GameObject* g : fragments) EXPECT_TRUE(g->GetComponent<Engine::MeshRenderer>()->sharedMaterials().empty());
        f->Initialize();
        f->SetMaterials(std::vector<std::shared_ptr<Engine::Material>>{a, b});
        for (GameObject* g : fragments) {
            const auto& m = g->GetComponent<Engine::MeshRenderer>()->sharedMaterials();
            ASSERT_EQ(m.size(), 2u);
            EXPECT_EQ(m[0], a);
            EXPECT_EQ(m[1], b);
        }
        // The decal has no body but was gathered as a renderer, so it gets both materials too.
        EXPECT_EQ(root->transform()->Find("Decal")->GetComponent<Engine::MeshRenderer>()->sharedMaterials().size(), 2u);
        Engine::Object::DestroyImmediate(root);
    }
}

TEST_F(Fracture, FracturingAgainRestartsBothTimes) {
    Engine::TimeDriver::Reset();
    auto* f = Build(Dim::Three, 1);
    f->Initialize();
    f->SetAutoDestroyDuration(0.5f);
    f->SetScaleAnimation(0.5f, Vector3::one, Vector3::zero);
    f->Fracture();
    // 24 of 32 frames leave a scale of 0.25. After the second Fracture, 8 frames give 0.75, so the
    // shrink starts over from full size instead of carrying on.
    Frame(24);  // three quarters of the way
    EXPECT_NEAR(fragments[0]->transform()->localScale().x, 0.25f, 1e-4f);
    f->Fracture();
    Frame(8);
    EXPECT_NEAR(fragments[0]->transform()->localScale().x, 0.75f, 1e-4f);
    Engine::Ref<GameObject> handle(root);
    // Now 28 frames after the second fracture and 52 after the first, whose timer would have ended
    // at 32. Four more frames complete the restarted half second.
    Frame(20);  // well past the first fracture's end: the restarted timer still runs
    EXPECT_TRUE(handle);
    Frame(4);  // half a second after the second fracture
    EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace PhysicsLibraryTest
