// The mercury face: eyes that grow in, hide while the body hangs on another and
// come back when it is free; the look target (nearest other root within the
// squared range, never the own body or an attached one, kept while the eyes are
// closed) and the eyes turning from it; nose and mouth colours by force core;
// bobbing on an ellipse; the face lagging behind the body's velocity.
#include <cmath>

#include "engine/core/Diagnostics.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "liquid/MercuryCharacterBehaviour.h"
#include "liquid/MercurySurface.h"
#include "tests/liquid/MercuryTestScene.h"

using namespace MercuryTest;
using Engine::Quaternion;

namespace {

const Vector3 kEyeScale{0.2f, 0.2f, 0.2f};
const Vector3 kFar{0, 50, 0};

struct Face {
    MercuryCharacterBehaviour* behaviour = nullptr;
    Engine::Transform* root = nullptr;
    Engine::Transform* left = nullptr;
    Engine::Transform* right = nullptr;
    Engine::Transform* noseMouth = nullptr;
    Engine::MeshRenderer* nose = nullptr;
    Engine::MeshRenderer* mouthA = nullptr;
    Engine::MeshRenderer* mouthB = nullptr;
};

struct FaceScene : MercuryScene {
    std::shared_ptr<MercuryCharacterAsset> colours = std::make_shared<MercuryCharacterAsset>();
    std::shared_ptr<Engine::Material> faceMaterial;
    void SetUp() override {
        MercuryScene::SetUp();
        std::string error;
        auto shader = Engine::RenderAssets::LoadShader("Shaders/Unlit", error);
        ASSERT_NE(shader, nullptr) << error;
        faceMaterial = std::make_shared<Engine::Material>(shader);
        colours->MutableCoreCharacterSurface() = {{1, 0.5f, 0.5f, 1}, {0.8f, 0.1f, 0.1f, 1}};
        colours->MutableBaseCharacterSurface() = {{0.3f, 0.3f, 0.35f, 1}, {0.1f, 0.1f, 0.12f, 1}};
    }
    Engine::Transform* Child(Engine::Transform* parent, const char* name, Vector3 local) {
        Engine::GameObject* go = scene.CreateGameObject(name);
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }
    Engine::MeshRenderer* Renderer(Engine::Transform* parent, const char* name) {
        auto* r = Child(parent, name, {})->gameObject()->AddComponent<Engine::MeshRenderer>();
        r->SetSharedMaterial(faceMaterial);
        return r;
    }
    // Call before manager->Initialize(): the body collects its add-ons there.
    Face AddFace(MercuryController* body) {
        Face f;
        f.root = Child(body->transform(), "Face", {0, 0.1f, -0.45f});
        f.left = Child(f.root, "LeftEye", {-0.15f, 0.1f, 0});
        f.right = Child(f.root, "RightEye", {0.15f, 0.1f, 0});
        f.left->SetLocalScale(kEyeScale);
        f.right->SetLocalScale(kEyeScale);
        f.noseMouth = Child(f.root, "NoseMouth", {0, -0.1f, 0});
        f.nose = Renderer(f.noseMouth, "Nose");
        f.mouthA = Renderer(f.noseMouth, "MouthLeft");
        f.mouthB = Renderer(f.noseMouth, "MouthRight");
        f.behaviour = f.root->gameObject()->AddComponent<MercuryCharacterBehaviour>();
        f.behaviour->SetMercuryCharacterAsset(colours);
        f.behaviour->SetFaceRoot(f.root);
        f.behaviour->SetEyes(f.left, f.right);
        f.behaviour->SetNose(f.nose);
        f.behaviour->SetNoseMouthRoot(f.noseMouth);
        f.behaviour->SetMouths({f.mouthA, f.mouthB});
        return f;
    }
    static void ExpectEyeScale(const Face& f, float share, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(f.left->localScale().x, kEyeScale.x * share, 1e-5f);
        EXPECT_NEAR(f.right->localScale().y, kEyeScale.y * share, 1e-5f);
        EXPECT_NEAR(f.noseMouth->localScale().z, kEyeScale.z * share, 1e-5f);
    }
    void FrameAndStep() {
        Frame();
        Step();
    }
};

TEST_F(FaceScene, EyesGrowInHideWhileAttachedAndComeBack) {
    Player({0, 0, 0});  // the manager needs its player body
    MercuryController* b = Body("B", kFar);
    Face face = AddFace(b);
    manager->Initialize();
    // Closed until the first frame update.
    Step();
    ExpectEyeScale(face, 0.0f, "before the first frame");
    EXPECT_FALSE(face.behaviour->IsOpendEyes());
    const float growing[] = {0.4f, 0.64f, 0.784f};
    for (float share : growing) {
        FrameAndStep();
        ExpectEyeScale(face, share, "growing");
    }
    for (int i = 0; i < 40; ++i) FrameAndStep();
    ExpectEyeScale(face, 1.0f, "open");
    EXPECT_NEAR(face.behaviour->VisibleFaceRate(), 1.0f, 1e-5f);

    Teleport(b, {1.2f, 0, 0});
    Step();
    ASSERT_TRUE(b->HasConnected());
    const float shrinking[] = {0.6f, 0.36f, 0.216f};
    for (float share : shrinking) {
        FrameAndStep();
        ExpectEyeScale(face, share, "hiding");
    }
    EXPECT_FALSE(face.behaviour->IsOpendEyes());
    EXPECT_FLOAT_EQ(face.behaviour->VisibleFaceRate(), 0.0f);  // multiplier 1: at once

    Teleport(b, kFar);
    Step();  // detached in this step's contacts, after its face step shrank the eyes once more
    ASSERT_FALSE(b->HasConnected());
    const float low = 0.216f * 0.6f;
    FrameAndStep();
    ExpectEyeScale(face, low + (1 - low) * 0.4f, "back");
    EXPECT_TRUE(face.behaviour->IsOpendEyes());
}

TEST_F(FaceScene, EyeScaleFollowsTheBodysScaleMultiplier) {
    MercuryController* player = Player({0, 0, 0});
    Face face = AddFace(player);
    manager->Initialize();
    for (int i = 0; i < 60; ++i) FrameAndStep();
    player->SetScaleMultiplier(2.0f);
    for (int i = 0; i < 200; ++i) Step();
    ExpectEyeScale(face, 2.0f, "doubled body");
}

struct LookCase {
    const char* name;
    std::vector<Vector3> roots;  // other roots around the face's body at the origin
    int expected;                // index into roots, -1 for none
};

class LookTarget : public FaceScene, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookTarget, IsTheNearestOtherRootWithinTheSquaredRange) {
    const LookCase& c = GetParam();
    MercuryController* own = Player({0, 0, 0});
    Face face = AddFace(own);
    std::vector<MercuryController*> roots;
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    for (size_t i = 0; i < c.roots.size(); ++i) roots.push_back(Body("R" + std::to_string(i), c.roots[i]));
    ENGINE_STRING_CONCAT_WARNINGS_ON
    manager->Initialize();
    Frame();
    EXPECT_EQ(face.behaviour->LookTargetMercuryController(), c.expected < 0 ? nullptr : roots[size_t(c.expected)]);
}

INSTANTIATE_TEST_SUITE_P(
    Mercury, LookTarget,
    ::testing::Values(LookCase{"NearerOfFourAndNine", {{0, 3, 0}, {2, 0, 0}}, 1},
                      LookCase{"NearerFirst", {{2, 0, 0}, {0, 0, 3}}, 0},
                      LookCase{"ElevenIsOutOfRange", {{0, std::sqrt(11.0f), 0}}, -1},
                      LookCase{"NineAloneIsInRange", {{-3, 0, 0}}, 0},
                      LookCase{"TieKeepsTheEarlier", {{0, 0, -2}, {2, 0, 0}, {0, 2, 0}}, 0},
                      LookCase{"NoOtherBody", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaceScene, AttachedBodiesAreNoTargetAndClosedEyesKeepTheLastOne) {
    Player({0, -40, 0});  // the manager needs its player body
    MercuryController* own = Body("Own", {0, 0, 0});
    MercuryController* r = Body("R", {0, 0, 3});      // d² = 9
    MercuryController* c = Body("C", {0, 0, 1.8f});   // d² = 3.24, will hang on R
    Face face = AddFace(own);
    manager->Initialize();
    c->LockConnect();  // so that R pulls C in, not the other way round
    Step(2);
    ASSERT_TRUE(c->HasConnected());
    ASSERT_EQ(c->ConnectedMercuryController(), r);
    Frame();
    EXPECT_EQ(face.behaviour->LookTargetMercuryController(), r);

    // The face's body hangs on the player: eyes close, the target stays R even once
    // R is out of range.
    Teleport(own, {1.2f, -40, 0});
    Step();
    ASSERT_TRUE(own->HasConnected());
    Teleport(r, {0, 0, 30});
    Frame();
    EXPECT_FALSE(face.behaviour->IsOpendEyes());
    EXPECT_EQ(face.behaviour->LookTargetMercuryController(), r);
}

TEST_F(FaceScene, EyesTurnAwayFromTheTargetByTheClampedShare) {
    MercuryController* own = Player({0, 0, 0});
    MercuryController* target = Body("T", {2, 0, 0});
    Face face = AddFace(own);
    manager->Initialize();
    Frame();
    ASSERT_EQ(face.behaviour->LookTargetMercuryController(), target);
    const Quaternion initial = face.left->rotation();
    Step();
    // One step: a tenth of the way from the initial rotation to the goal, which is a
    // tenth of the way to looking away along -x.
    const Quaternion goal = Quaternion::Lerp(initial, Quaternion::LookRotation({-1, 0, 0}, Vector3::up), 0.1f);
    EXPECT_LT(Quaternion::Angle(face.left->rotation(), Quaternion::Slerp(initial, goal, 0.1f)), 0.01f);
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_LT(Quaternion::Angle(face.left->rotation(), goal), 0.01f);
    EXPECT_LT(Quaternion::Angle(face.right->rotation(), goal), 0.01f);
    EXPECT_LT(face.left->forward().x, -0.05f);  // turned away from the target at +x
    EXPECT_GT(face.left->forward().z, 0.9f);    // by a small share only

    // Without a target the eyes return to their initial rotation (the goal is identity).
    Teleport(target, kFar);
    Step();
    Frame();
    ASSERT_EQ(face.behaviour->LookTargetMercuryController(), nullptr);
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_LT(Quaternion::Angle(face.left->rotation(), initial), 0.01f);
}

TEST_F(FaceScene, NoseAndMouthWearTheCoreColoursOnlyOnThePlayer) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* free = Body("Free", kFar);
    Face playerFace = AddFace(player);
    Face freeFace = AddFace(free);
    manager->Initialize();
    Frame();
    // Each face has its own copies; the mouth parts share one.
    Engine::Material* nose = playerFace.behaviour->NoseMaterial();
    Engine::Material* mouth = playerFace.behaviour->MouthMaterial();
    ASSERT_NE(nose, nullptr);
    ASSERT_NE(mouth, nullptr);
    EXPECT_NE(nose, faceMaterial.get());
    EXPECT_EQ(playerFace.nose->sharedMaterial().get(), nose);
    EXPECT_EQ(playerFace.mouthA->sharedMaterial().get(), mouth);
    EXPECT_EQ(playerFace.mouthB->sharedMaterial().get(), mouth);
    EXPECT_NE(freeFace.behaviour->NoseMaterial(), nose);

    auto expectColour = [](Engine::Material* m, const Engine::Color& want, const char* what) {
        SCOPED_TRACE(what);
        const Engine::Color got = m->GetColor("_BaseColor");
        EXPECT_NEAR(got.r, want.r, 1e-3f);
        EXPECT_NEAR(got.g, want.g, 1e-3f);
        EXPECT_NEAR(got.b, want.b, 1e-3f);
    };
    expectColour(nose, colours->MercuryCoreCharacterSurface().NoseColor(), "player nose");
    expectColour(mouth, colours->MercuryCoreCharacterSurface().MouthColor(), "player mouth");
    // A free root is not the force core: base colours, and still after it attaches.
    expectColour(freeFace.behaviour->NoseMaterial(), colours->MercuryBaseCharacterSurface().NoseColor(), "free nose");
    Teleport(free, {1.2f, 0, 0});
    Step();
    ASSERT_TRUE(free->HasConnected());
    Frame();
    expectColour(freeFace.behaviour->MouthMaterial(), colours->MercuryBaseCharacterSurface().MouthColor(),
                 "attached mouth");
    EXPECT_NEAR(faceMaterial->GetColor("_BaseColor").r, 1.0f, 1e-3f);  // the shared asset is untouched
}

TEST_F(FaceScene, BobbingEyesMoveOnAnEllipse) {
    MercuryController* own = Player({0, 0, 0});
    Face face = AddFace(own);
    const Engine::Vector2 amp{0.05f, 0.03f};
    face.behaviour->SetEyesFuyoFuyo(true, amp, {2, 2}, {0, 0});
    const Vector3 initial = face.left->localPosition();
    manager->Initialize();
    for (int i = 0; i < 50; ++i) {
        Step();
        const float t = Engine::Time::fixedTime();
        const Vector3 p = face.left->localPosition();
        EXPECT_NEAR(p.x, initial.x + amp.x * std::cos(2 * t), 1e-5f);
        EXPECT_NEAR(p.y, initial.y + amp.y * std::sin(2 * t), 1e-5f);
        EXPECT_NEAR(p.z, initial.z, 1e-6f);
        const float ex = (p.x - initial.x) / amp.x, ey = (p.y - initial.y) / amp.y;
        EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 1e-3f);
    }
    // The nose and mouth do not bob unless asked.
    EXPECT_EQ(face.noseMouth->localPosition(), (Vector3{0, -0.1f, 0}));
}

struct LagCase {
    const char* name;
    Vector3 velocity;
    bool invert;
    Vector3 expectedTarget;
};

class FaceLag : public FaceScene, public ::testing::WithParamInterface<LagCase> {};

TEST_P(FaceLag, TheOffsetTargetIsTheClampedVelocity) {
    const LagCase& c = GetParam();
    MercuryController* own = Player({0, 0, 0});
    Face face = AddFace(own);
    face.behaviour->SetFacePositionDelayer(true, {1, 1, 0}, 0.2f, 0.1f, c.invert);
    const Vector3 initial = face.root->localPosition();
    manager->Initialize();
    own->Rigidbody()->SetVelocity(c.velocity);
    Step();
    const Vector3 target = face.behaviour->FaceOffsetTarget();
    EXPECT_NEAR(target.x, c.expectedTarget.x, 1e-5f);
    EXPECT_NEAR(target.y, c.expectedTarget.y, 1e-5f);
    EXPECT_FLOAT_EQ(target.z, 0.0f);
    // The face root follows a tenth of the way per step.
    const Vector3 p = face.root->localPosition();
    EXPECT_NEAR(p.x, initial.x + c.expectedTarget.x * 0.1f, 1e-5f);
    EXPECT_NEAR(p.y, initial.y + c.expectedTarget.y * 0.1f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Mercury, FaceLag,
                         ::testing::Values(LagCase{"ClampedAcross", {10, 0, 0}, false, {1, 0, 0}},
                                           LagCase{"Inverted", {10, 0, 0}, true, {-1, 0, 0}},
                                           LagCase{"WithinRange", {2, -3, 7}, false, {0.4f, -0.6f, 0}},
                                           LagCase{"ClampedDown", {0, -20, 0}, true, {0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
