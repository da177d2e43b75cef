// Render-target pairs swap and are made and disposed with their clears; the
// creation helpers size their targets; the vertex baker writes world positions
// in the mesh's UV layout; the closest-vertex query and the cube-map follower.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "scene/RenderBuffers.h"
#include "scene/VertexBaker.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace SceneTest {
namespace {

using Engine::RenderTexture;
using Engine::RenderTextureFormat;
using Engine::Vector3;
using Utilities::DoubleRenderBuffer;
using Utilities::RenderTextureUtilities;
using Utilities::SwapRenderBuffer;

// Adds a log kept in memory to the render fixture, so that tests can check what the buffer code
// reports. The log lives as long as one test.
class RenderBuffersTest : public Engine::RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Engine::Log::SetStderrEnabled(false);
    }
    // Counts the clears logged since the test began, so the expected numbers add up over a test.
    // Calling rfind with position 0 only accepts a match at the very start of the message, which
    // makes it a prefix test.
    int ClearLines() const {
        int n = 0;
        for (auto& m : log_->Messages(Engine::LogLevel::Info))
            if (m.rfind("[RenderTextureUtilities] ClearRenderTexture: ", 0) == 0) ++n;
        return n;
    }
    Engine::ScopedMemoryLog log_;
};

// A start size and the edge lengths of the square targets expected from it, largest first.
struct PyramidCase {
    std::string name;
    int maxSize;
    std::vector<int> sizes;
};
class Pyramid : public ::testing::TestWithParam<PyramidCase> {};

// Halving is whole-number division and the list ends with the target of size 1: 5 gives 5, 2, 1
// and 6 gives 6, 3, 1. A start size of 0 gives an empty list and exactly one warning, while the
// other sizes must give none.
TEST_P(Pyramid, HalvesDownToOne) {
    Engine::ScopedMemoryLog log;
    Engine::Log::SetStderrEnabled(false);
    const auto targets = RenderTextureUtilities::CreateRenderTexturePyramid(GetParam().maxSize, RenderTextureFormat::ARGBHalf);
    std::vector<int> sizes;
    for (auto& t : targets) {
        EXPECT_EQ(t->width(), t->height());
        EXPECT_EQ(t->depth(), 0);
        EXPECT_EQ(t->format(), RenderTextureFormat::ARGBHalf);
        EXPECT_FALSE(t->sRGB());
        sizes.push_back(t->width());
    }
    EXPECT_EQ(sizes, GetParam().sizes);
    EXPECT_EQ(log->Messages(Engine::LogLevel::Warning).size(), GetParam().sizes.empty() ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Sizes, Pyramid,
                         ::testing::Values(PyramidCase{"Eight", 8, {8, 4, 2, 1}}, PyramidCase{"Six", 6, {6, 3, 1}},
                                           PyramidCase{"One", 1, {1}}, PyramidCase{"Five", 5, {5, 2, 1}},
                                           PyramidCase{"ZeroIsRefused", 0, {}}),
                         [](const auto& info) { return info.param.name; });

struct AspectCase {
    std::string name;
    float aspect;
    int width, expectedHeight;
};
class ExpandedAspect : public ::testing::TestWithParam<AspectCase> {};

// Rounding up keeps the target from being too short for the aspect: 101 / 2 = 50.5 becomes 51. It
// also covers inexact aspects. The float nearest to a third is slightly too large, so 10 divided
// by it can come out just below 30 and still has to give 30. The texture is only described and not
// yet created, so this test does without the render fixture.
TEST_P(ExpandedAspect, HeightIsTheWidthOverTheAspectRoundedUp) {
    const AspectCase& c = GetParam();
    auto t = RenderTextureUtilities::CreateExpandedAspectTexture(c.aspect, c.width);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), c.width);
    EXPECT_EQ(t->height(), c.expectedHeight);
    EXPECT_EQ(t->depth(), 0);
    EXPECT_EQ(t->format(), RenderTextureFormat::ARGB32);
    EXPECT_FALSE(t->IsCreated());
}
INSTANTIATE_TEST_SUITE_P(Sizes, ExpandedAspect,
                         ::testing::Values(AspectCase{"PortraitPhone", 0.5625f, 1080, 1920},
                                           AspectCase{"Square", 1.0f, 256, 256}, AspectCase{"Wide", 2.0f, 101, 51},
                                           AspectCase{"Third", 1.0f / 3.0f, 10, 30}),
                         [](const auto& info) { return info.param.name; });

// An aspect of 0 would divide by zero, and a width of 0 leaves no area. Each gives null and logs
// one error, so callers have to check the result.
TEST(ExpandedAspectRefused, ZeroAspectGivesNothing) {
    Engine::ScopedMemoryLog log;
    Engine::Log::SetStderrEnabled(false);
    EXPECT_EQ(RenderTextureUtilities::CreateExpandedAspectTexture(0.0f, 100), nullptr);
    EXPECT_EQ(RenderTextureUtilities::CreateExpandedAspectTexture(1.0f, 0), nullptr);
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error).size(), 2u);
}

// Swap exchanges which target is read and which is written. The pointers show that the same two
// textures change roles and that nothing is copied or made anew.
TEST_F(RenderBuffersTest, SwapExchangesAndTwiceGivesTheFirstTargetsBack) {
    DoubleRenderBuffer pair(RenderTextureFormat::ARGB32, 8, 4);
    RenderTexture* read = pair.Read();
    RenderTexture* write = pair.Write();
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read, write);
    pair.Swap();
    EXPECT_EQ(pair.Read(), write);
    EXPECT_EQ(pair.Write(), read);
    pair.Swap();
    EXPECT_EQ(pair.Read(), read);
    EXPECT_EQ(pair.Write(), write);
    EXPECT_EQ(pair.Width(), 8);
    EXPECT_EQ(pair.Height(), 4);
    EXPECT_EQ(read->width(), 8);
    EXPECT_EQ(read->height(), 4);
}

TEST_F(RenderBuffersTest, MakingAndDisposingClearsEachTargetWithALogLine) {
    // Making the pair clears both targets, so neither starts with undefined contents.
    SwapRenderBuffer pair(4, 4);
    EXPECT_EQ(ClearLines(), 2);
    EXPECT_TRUE(log_->Contains("[RenderTextureUtilities] ClearRenderTexture: SwapRenderBuffer[0]"));
    for (RenderTexture* t : {pair.Read(), pair.Write()}) {
        EXPECT_EQ(t->format(), RenderTextureFormat::ARGBHalf);
        EXPECT_EQ(t->depth(), 0);
        EXPECT_FALSE(t->sRGB());
        EXPECT_TRUE(t->IsCreated());
    }
    // Dispose clears both targets once more before letting them go, which brings the count to 4.
    // After that Read() is null, so a pointer fetched earlier must not be used again. Init on a
    // disposed pair adds only the two clears of making. On a live pair it disposes first, which
    // adds four and gives 10.
    pair.Dispose();
    EXPECT_EQ(ClearLines(), 4);
    EXPECT_TRUE(pair.IsDisposed());
    EXPECT_EQ(pair.Read(), nullptr);
    pair.Swap();  // nothing to swap; no crash
    pair.Init();
    EXPECT_EQ(ClearLines(), 6) << "Init disposes nothing more and makes two";
    EXPECT_NE(pair.Read(), nullptr);
    pair.Init();
    EXPECT_EQ(ClearLines(), 10) << "a second Init disposes two and makes two";
}

TEST_F(RenderBuffersTest, ClearRenderTextureClearsToTransparentBlackAndRestoresTheActiveTarget) {
    auto painted = std::make_shared<RenderTexture>(4, 4, 0, RenderTextureFormat::ARGB32);
    auto other = std::make_shared<RenderTexture>(4, 4, 0, RenderTextureFormat::ARGB32);
    painted->SetName("Painted");
    Engine::Graphics::SetRenderTarget(painted.get());
    Engine::Graphics::ClearActive(true, true, Engine::Color(0, 1, 0, 1));
    // Another target is active during the call, so the test can tell that ClearRenderTexture binds
    // its own target only for a time and then puts this one back.
    Engine::Graphics::SetRenderTarget(other.get());
    RenderTextureUtilities::ClearRenderTexture(painted.get());
    EXPECT_EQ(RenderTexture::active(), other.get());
    const auto px = painted->ReadPixels32();
    ASSERT_EQ(px.size(), 16u);
    EXPECT_EQ(px[5], Engine::Color32(0, 0, 0, 0));
    EXPECT_TRUE(log_->Contains("[RenderTextureUtilities] ClearRenderTexture: Painted"));
    // The active target is set by raw pointer, so it is released here before the shared pointers
    // at the top of the test let the textures go.
    Engine::Graphics::SetRenderTarget(nullptr);
}

// Shows one round of use: draw into the write target, unbind it, swap, then read. After the swap
// the red image is on the read side, and the new write side still has the transparent black it was
// made with.
TEST_F(RenderBuffersTest, PingPongCarriesAnImageFromWriteToRead) {
    DoubleRenderBuffer pair(RenderTextureFormat::ARGB32, 4, 4);
    Engine::Graphics::SetRenderTarget(pair.Write());
    Engine::Graphics::ClearActive(true, true, Engine::Color(1, 0, 0, 1));
    Engine::Graphics::SetRenderTarget(nullptr);
    pair.Swap();
    EXPECT_EQ(pair.Read()->ReadPixels32()[0], Engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(pair.Write()->ReadPixels32()[0], Engine::Color32(0, 0, 0, 0)) << "the other one as made: cleared";
}

// ---- vertex baker ----

class VertexBakerTest : public RenderBuffersTest {
protected:
    // Puts the mesh and the baker on separate objects. The baker stays at the origin, so correct
    // positions can only come from the mesh's own transform. The filter and the debug renderer are
    // kept in the fixture for the tests to use.
    Utilities::VertexBaker* MakeBaker(Vector3 position, Vector3 scale, bool onAwake) {
        Engine::GameObject* meshObject = Engine::GameObject::Create("Baked Quad");
        meshObject->transform()->SetPosition(position);
        meshObject->transform()->SetLocalScale(scale);
        filter_ = meshObject->AddComponent<Engine::MeshFilter>();
        filter_->sharedMesh = Engine::Mesh::Builtin("Quad");
        auto* baker = Engine::GameObject::Create("Baker")->AddComponent<Utilities::VertexBaker>();
        baker->SetShader(Engine::Shader::Find("Shaders/PositionBaker"));
        // Width and height differ, so a mix-up of the two axes would show in the size and in the
        // positions.
        baker->SetResolution({16, 8});
        debug_ = MakeObject("Quad", UnlitMaterial(Engine::Color::white), {0, 0, 0});
        baker->SetDebugMeshRenderer(debug_);
        // The flag is set by name after the component has been added, so it takes effect in
        // Initialize. Left alone it is off, and a test without it has to call Bake itself.
        if (onAwake) {
            std::string error;
            nlohmann::json on = true;
            EXPECT_TRUE(Engine::Reflection::SetField(baker, "_bakeOnAwake", on, error)) << error;
        }
        return baker;
    }
    Engine::MeshFilter* filter_ = nullptr;
    Engine::MeshRenderer* debug_ = nullptr;
};

TEST_F(VertexBakerTest, BakesWorldPositionsAtTheirTextureCoordinates) {
    auto* baker = MakeBaker({-2, 3, 4}, {2, 4, 1}, true);
    // Taken before Initialize, because the bake replaces the debug renderer's material with a
    // copy.
    auto debugShared = debug_->sharedMaterial();
    baker->Initialize(filter_);
    auto result = baker->BakedRenderTexture();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width(), 16);
    EXPECT_EQ(result->height(), 8);
    EXPECT_EQ(result->format(), RenderTextureFormat::ARGBHalf);
    const auto px = result->ReadPixels();
    ASSERT_EQ(px.size(), 16u * 8u);
    // Texel (x, y) covers uv ((x + 0.5) / 16, (y + 0.5) / 8); the quad maps uv to local (u - 0.5, v - 0.5, 0).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {15, 7}, {8, 2}, {3, 6}}) {
        // Rows of the read-back follow each other at the width of 16. Texel (8, 2) has u = 0.53125
        // and v = 0.3125, so with scale (2, 4, 1) and position (-2, 3, 4) it holds (-1.9375, 2.25,
        // 4). Half floats from 4 upwards are about 0.004 apart, and the tolerance of 0.01 leaves
        // room for that rounding.
        const float u = (float(x) + 0.5f) / 16.0f, v = (float(y) + 0.5f) / 8.0f;
        const Vector3 expected = Vector3(-2, 3, 4) + Vector3((u - 0.5f) * 2.0f, (v - 0.5f) * 4.0f, 0);
        const Engine::Color c = px[size_t(y) * 16 + size_t(x)];
        EXPECT_NEAR(c.r, expected.x, 0.01) << x << "," << y;
        EXPECT_NEAR(c.g, expected.y, 0.01) << x << "," << y;
        EXPECT_NEAR(c.b, expected.z, 0.01) << x << "," << y;
        EXPECT_NEAR(c.a, 1.0f, 1e-3);
    }
    // The debug renderer shows the result through a copy of its material.
    EXPECT_NE(debug_->sharedMaterial(), debugShared);
    EXPECT_EQ(debug_->sharedMaterial()->GetTexture("_BaseMap"), result);
    EXPECT_NE(debugShared->GetTexture("_BaseMap"), result) << "the scene's material is untouched";
    EXPECT_EQ(RenderTexture::active(), nullptr) << "the active target is given back";
    EXPECT_TRUE(log_->Messages(Engine::LogLevel::Error).empty());
}

TEST_F(VertexBakerTest, BakesEveryFrameOnlyWhenAsked) {
    auto* baker = MakeBaker({0, 0, 0}, {1, 1, 1}, false);
    baker->Initialize(filter_);
    EXPECT_EQ(baker->BakedRenderTexture(), nullptr) << "no bake without _bakeOnAwake";
    baker->Bake();
    ASSERT_NE(baker->BakedRenderTexture(), nullptr);
    // The mesh moves after the bake. The frame that follows must leave the old positions in the
    // texture, because without _bakeOnUpdate the result is a snapshot.
    filter_->transform()->SetPosition({5, 0, 0});
    Frame();
    // Index 8 * 4 + 8 is 40, which in a target 16 wide is column 8 of row 2. Red holds world x,
    // which depends on the column alone: 8.5 / 16 - 0.5 = 0.03125. After the move by 5 and a new
    // bake it is 5.03125.
    EXPECT_NEAR(baker->BakedRenderTexture()->ReadPixels()[8 * 4 + 8].r, 0.03125f, 0.01) << "not baked again";
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(baker, "_bakeOnUpdate", nlohmann::json(true), error)) << error;
    Frame();
    EXPECT_NEAR(baker->BakedRenderTexture()->ReadPixels()[8 * 4 + 8].r, 5.03125f, 0.01);
}

// Neither a mesh nor a shader is given and Initialize is not called. Bake still makes its target,
// so code that reads the texture gets one, and the mesh matrix falls back to identity without an
// error.
TEST_F(VertexBakerTest, WithoutAMeshOnlyTheTargetIsMade) {
    auto* baker = Engine::GameObject::Create("Baker")->AddComponent<Utilities::VertexBaker>();
    baker->Bake();
    ASSERT_NE(baker->BakedRenderTexture(), nullptr);
    EXPECT_EQ(baker->MeshWorldMatrix(), Engine::Matrix4x4::identity);
    EXPECT_TRUE(log_->Messages(Engine::LogLevel::Error).empty());
}

// ---- closest vertex ----

struct ClosestCase {
    // A query point and the index of the vertex whose position and normal must come back.
    std::string name;
    Vector3 point;
    int expected;
};
class ClosestVertex : public ::testing::TestWithParam<ClosestCase> {};

TEST_P(ClosestVertex, PicksTheNearestAndTheLowerIndexOnATie) {
    Engine::Mesh mesh;
    // Vertices 1 and 3 lie at the same place and differ only in their normals, so the normal is
    // what tells which of them was picked.
    mesh.SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}});
    mesh.SetNormals({{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const auto a = Utilities::MeshUtilities::GetClosestVertexAttributes(mesh, GetParam().point);
    EXPECT_EQ(a.Position, mesh.vertices()[size_t(GetParam().expected)]);
    EXPECT_EQ(a.Normal, mesh.normals()[size_t(GetParam().expected)]);
}
// A later vertex wins only if it is strictly nearer. (1, 0, 0) is 1 away from vertices 0, 1 and 3
// and gives 0. (3, 0, 0) is 1 away from vertices 1 and 3 and gives 1. For (-10, -1, 0) the squared
// distances are 101 to vertex 0, 109 to vertex 2 and 145 to the other two.
INSTANTIATE_TEST_SUITE_P(Points, ClosestVertex,
                         ::testing::Values(ClosestCase{"OnAVertex", {0, 2, 0}, 2},
                                           ClosestCase{"ExactlyBetweenTheFirstTwo", {1, 0, 0}, 0},
                                           ClosestCase{"RepeatedVertexKeepsTheFirst", {3, 0, 0}, 1},
                                           ClosestCase{"FarAway", {-10, -1, 0}, 0}),
                         [](const auto& info) { return info.param.name; });

// ---- cube map entity ----

TEST_F(RenderBuffersTest, CubeMapEntityFollowsTheMainCameraAndTurnsWithItsTarget) {
    Engine::Camera* cam = MakeCamera({1, 2, 3}, {0, 0, 0});
    Engine::GameObject* sky = Engine::GameObject::Create("Sky");
    auto* entity = sky->AddComponent<Utilities::CubeMapEntity>();
    Engine::GameObject* turner = Engine::GameObject::Create("Turner");
    turner->transform()->SetEulerAngles({0, 40, 0});
    std::string error;
    // A reference to a scene object is passed as JSON with the instance ID under "ref", here the
    // transform whose rotation is to be followed.
    ASSERT_TRUE(Engine::Reflection::SetField(entity, "_syncRotationTarget", nlohmann::json{{"ref", turner->transform()->GetInstanceID()}}, error)) << error;
    Frame();
    EXPECT_EQ(sky->transform()->position(), cam->transform()->position());
    // The rotations are compared by the angle between them, because a quaternion and its negative
    // describe the same rotation but differ in every component.
    EXPECT_NEAR(Engine::Quaternion::Angle(sky->transform()->rotation(), turner->transform()->rotation()), 0, 1e-3);
    // The flag stops the following where the last frame left the object. The camera then moves to
    // (9, 9, 9), but the sky keeps the (1, 2, 3) it took over before.
    ASSERT_TRUE(Engine::Reflection::SetField(entity, "_fixedPositionEnabled", nlohmann::json(true), error)) << error;
    cam->transform()->SetPosition({9, 9, 9});
    Frame();
    EXPECT_EQ(sky->transform()->position(), Vector3(1, 2, 3)) << "a fixed box stays";
}

}  // namespace
}  // namespace SceneTest
