// Skinned meshes follow their bones on the GPU and report world bounds; line
// renderers draw their points with their colours.
#include "engine/render/LineRenderer.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

class RenderersTest : public RenderFixture {};

TEST_F(RenderersTest, SkinnedMeshFollowsItsBones) {
    Camera* cam = MakeCamera({0, 0, -8}, {0, 0, 0});
    // A quad whose left half follows bone 0 and right half bone 1.
    auto mesh = std::make_shared<Mesh>(*Mesh::Builtin("Quad"));
    // One entry per vertex, in vertex order. Each vertex gives its full weight to a single bone,
    // so the stretch between the halves comes from interpolation across the triangles.
    std::vector<BoneWeight> w;
    for (const Vector3& v : mesh->vertices()) {
        BoneWeight b;
        b.boneIndex0 = v.x < 0 ? 0 : 1;
        b.weight0 = 1;
        w.push_back(b);
    }
    mesh->SetBoneWeights(w);
    // Identity bind poses mean that both bones were at the origin when the mesh was bound, so a
    // bone's later world transform is exactly what moves its vertices.
    mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::identity});
    GameObject* root = GameObject::Create("Root");
    GameObject* b0 = GameObject::Create("Bone0");
    GameObject* b1 = GameObject::Create("Bone1");
    b0->transform()->SetParent(root->transform());
    b1->transform()->SetParent(root->transform());
    auto* smr = root->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    smr->bones = {b0->transform(), b1->transform()};
    smr->rootBone = root->transform();
    smr->SetSharedMaterial(UnlitMaterial(Color::white));
    // Move the right bone up by 2: the right edge rises, the left stays.
    b1->transform()->SetPosition({0, 2, 0});
    Frame();
    // The right edge now spans y 1.5 to 2.5. At x = 0.45 the surface has risen by 95% of 2, that
    // is 1.9, and covers 1.4 to 2.4, so y = 2 is white and y = -0.4 below is background. At x =
    // -0.45 the rise is only 0.1 and y = 0 stays covered.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0.45f, 2.0f, 0})), Color32(255, 255, 255, 255), 0));
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({-0.45f, 0, 0})), Color32(255, 255, 255, 255), 0));
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0.45f, -0.4f, 0})), Color32(0, 0, 0, 255), 0));
    // Bounds: the local bounds placed by the root bone.
    smr->localBounds = Bounds(Vector3::zero, {1, 3, 1});
    root->transform()->SetPosition({5, 0, 0});
    // No frame runs between the move and this check, so the bounds have to follow the root bone
    // when asked. A pure translation leaves the size alone.
    EXPECT_EQ(smr->bounds().center, (Vector3{5, 0, 0}));
    EXPECT_EQ(smr->bounds().size(), (Vector3{1, 3, 1}));
    ASSERT_EQ(smr->boneMatrices().size(), 2u);
}

TEST_F(RenderersTest, LineRendererDrawsItsSegmentsInWorldOrLocalSpace) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    GameObject* go = GameObject::Create("Line");
    // World space is the default this test relies on: the first frame must ignore this offset, and
    // the second, in local space, must apply it.
    go->transform()->SetPosition({0, 1, 0});
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({{-1.5f, 0, 0}, {1.5f, 0, 0}});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color::cyan;
    Frame();
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 0, 0})), Color32(0, 255, 255, 255), 0)) << "world space";
    // A width of 0.3 covers 0.15 to each side of y = 0, so y = 0.5 is background.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 0.5f, 0})), Color32(0, 0, 0, 255), 0));
    line->useWorldSpace = false;
    Frame();
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 1, 0})), Color32(0, 255, 255, 255), 0)) << "moved with its object";
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 0, 0})), Color32(0, 0, 0, 255), 0));
    EXPECT_EQ(line->bounds().center, (Vector3{0, 1, 0}));
}

TEST_F(RenderersTest, MaterialsPerSubMesh) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    auto mesh = std::make_shared<Mesh>(*Mesh::Builtin("Quad"));
    // Taken as a copy before the first SetTriangles replaces the list of submesh 0; the second
    // half is still needed for submesh 1.
    const auto all = mesh->GetTriangles(0);
    mesh->SetTriangles({all.begin(), all.begin() + 3}, 0);
    mesh->SetTriangles({all.begin() + 3, all.end()}, 1);
    MeshRenderer* r = MakeObject("Quad", nullptr, {0, 0, 0}, {3, 3, 1});
    r->GetComponent<MeshFilter>()->sharedMesh = mesh;
    // The position in the list picks the submesh: red draws submesh 0 and green submesh 1. Scale 3
    // stretches the quad to 1.5 on each side, so both sample points lie inside it, on opposite
    // sides of the diagonal.
    r->SetSharedMaterials({UnlitMaterial(Color::red), UnlitMaterial(Color::green)});
    Frame();
    // Triangle (0,1,2) covers the lower right, (0,2,3) the upper left of the quad.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({1, -1, 0})), Color32(255, 0, 0, 255), 0));
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({-1, 1, 0})), Color32(0, 255, 0, 255), 0));
    EXPECT_EQ(r->materials().size(), 2u);
}

}  // namespace
}  // namespace Engine::RenderTest
