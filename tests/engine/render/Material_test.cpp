// Materials: run-time copies are independent, colours convert to linear while
// vectors arrive raw, arrays reach the shader with the length they were first
// set with, and per-renderer blocks override material values.
#include <filesystem>
#include <fstream>

#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Shows a colour property, a vector property or array entries as they arrive.
const char* kProbeShader = R"({
  "name": "Test/Probe",
  "properties": {
    "_Color": {"type": "Color", "default": [0, 0, 0, 1]},
    "_Vector": {"type": "Vector", "default": [0, 0, 0, 1]},
    "_Mode": {"type": "Int", "default": 0},
    "_Values": {"type": "FloatArray", "size": 16},
    "_Vectors": {"type": "VectorArray", "size": 16}
  },
  "passes": [{"tags": {"LightMode": "Unlit"}, "cull": "Off",
    "vertexSource": "void main() { gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0)); }",
    "fragmentSource": "uniform vec4 _Color; uniform vec4 _Vector; uniform int _Mode; uniform float _Values[16]; uniform vec4 _Vectors[16]; out vec4 o_Color;\nvoid main() {\n  if (_Mode == 0) { o_Color = _Color; return; }\n  if (_Mode == 1) { o_Color = _Vector; return; }\n  int i = clamp(int(gl_FragCoord.x / u_ScreenParams.x * 16.0), 0, 15);\n  o_Color = vec4(_Values[i], _Vectors[i].y, 0.0, 1.0);\n}"}]
})";

// Draws with a probe shader that writes a material's values straight to the screen, so that a
// pixel shows what the shader received. The material's _Mode picks the output: 0 the colour, 1 the
// vector, any other value the arrays as 16 vertical stripes.
class MaterialTest : public RenderFixture {
protected:
    void SetUp() override {
        // The override replaces the fixture's own SetUp, so that one has to be called explicitly,
        // before the shader and the camera are made.
        RenderFixture::SetUp();
        probe_ = InlineShader(kProbeShader);
        cam_ = MakeCamera({0, 0, -5}, {0, 0, 0});
    }
    // A quad that fills the whole view.
    MeshRenderer* FullScreenQuad(std::shared_ptr<Material> m) {
        // The camera is 5 units away and the quad reaches 10 units from its centre, which covers
        // any view up to about 126 degrees across.
        return MakeObject("Quad", std::move(m), {0, 0, 0}, {20, 20, 1});
    }
    // sRGB byte of a linear value, as the screen shows it.
    static int Encoded(float linear) { return int(std::lround(Color(linear, 0, 0).gamma().r * 255)); }

    std::shared_ptr<Shader> probe_;
    Camera* cam_ = nullptr;
};

TEST_F(MaterialTest, RuntimeCopySharesNothingWithItsSource) {
    auto source = LitMaterial(Color::red);
    source->SetFloatArray("_Weights", {1, 2, 3});
    MeshRenderer* a = MakeObject("Cube", source, {-1.2f, 0, 0});
    MeshRenderer* b = MakeObject("Cube", source, {1.2f, 0, 0});
    // Asking for material() gives this renderer its own copy, whereas sharedMaterial() below
    // returns the common one. Reading b through material() would detach it from the source too.
    auto own = a->material();
    ASSERT_NE(own, source);
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    own->SetColor("_BaseColor", Color::blue);
    own->SetFloatArray("_Weights", {9, 9, 9});
    EXPECT_EQ(source->GetColor("_BaseColor"), Color::red);
    EXPECT_EQ(source->GetFloatArray("_Weights"), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(b->sharedMaterial(), source);
    MakeSun({0, 0, 0});
    Frame();
    // The cubes are centred 2.4 units apart, so they don't overlap, and z = -0.5 is the front of a
    // unit cube.
    const Color32 pa = PixelAt(cam_->WorldToScreenPoint({-1.2f, 0, -0.5f}));
    const Color32 pb = PixelAt(cam_->WorldToScreenPoint({1.2f, 0, -0.5f}));
    // Lighting changes the exact values, so the check compares channels with each other.
    EXPECT_GT(pa.b, pa.r) << "the copy draws blue";
    EXPECT_GT(pb.r, pb.b) << "the source still draws red";
}

TEST_F(MaterialTest, ColoursAreConvertedToLinearAndVectorsArriveRaw) {
    auto m = std::make_shared<Material>(probe_);
    const Color set(0.5f, 0.25f, 0.75f, 1);
    m->SetColor("_Color", set);
    m->SetVector("_Vector", {0.5f, 0.25f, 0.75f, 1});
    // Read back: the colour as set, its stored value linear; the vector unchanged.
    EXPECT_EQ(m->GetColor("_Color"), set);
    // Reading a colour property as a vector skips the conversion back and shows the stored value:
    // 0.5 is held as about 0.214.
    EXPECT_EQ(m->GetVector("_Color"), set.linear().ToVector4());
    EXPECT_EQ(m->GetVector("_Vector"), (Vector4{0.5f, 0.25f, 0.75f, 1}));
    FullScreenQuad(m);
    struct Case {
        int mode;
        Vector4 linear;  // what the shader receives
    };
    // Mode 0 should show bytes 128, 64 and 191, the colour as it was set. Mode 1 should show 188,
    // 137 and 225, because the same numbers are taken as linear already.
    const Case cases[] = {{0, set.linear().ToVector4()}, {1, {0.5f, 0.25f, 0.75f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The quad draws with m itself and not with a copy, so the new mode takes effect in the
        // next frame.
        m->SetInt("_Mode", c.mode);
        Frame();
        // The screen holds sRGB: a colour set as 0.5 shows as 128, a raw 0.5 as 188.
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2),
                         Color32(uint8_t(Encoded(c.linear.x)), uint8_t(Encoded(c.linear.y)), uint8_t(Encoded(c.linear.z)), 255),
                         1));
    }
}

TEST_F(MaterialTest, ArraysReachTheShaderEntryByEntry) {
    auto m = std::make_shared<Material>(probe_);
    m->SetInt("_Mode", 2);
    std::vector<float> values(16);
    std::vector<Vector4> vectors(16);
    // The floats rise from 0 to 1 while the vectors' y falls from 1 to 0. Neighbouring entries
    // therefore differ, and an array that arrived shifted, reversed or swapped with the other
    // would show.
    for (int i = 0; i < 16; ++i) values[size_t(i)] = float(i) / 15.0f, vectors[size_t(i)] = {0, 1.0f - float(i) / 15.0f, 0, 0};
    m->SetFloatArray("_Values", values);
    m->SetVectorArray("_Vectors", vectors);
    FullScreenQuad(m);
    Frame();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // The middle of stripe i, away from the edges where rounding could select a neighbour.
        // Entry 3 is read at 3.5 / 16 of the width.
        const int x = int((i + 0.5f) * kWidth / 16.0f);
        const Color32 p = Pixel(x, kHeight / 2);
        EXPECT_NEAR(p.r, Encoded(values[size_t(i)]), 1);
        // Green carries the y component of the vector entry, as the probe shader writes it.
        EXPECT_NEAR(p.g, Encoded(vectors[size_t(i)].y), 1);
    }
}

TEST_F(MaterialTest, ArraysKeepTheirFirstLengthUpToTheDeclaredSize) {
    auto m = std::make_shared<Material>(probe_);
    m->SetInt("_Mode", 2);
    // This first call fixes the length at 4, although the shader declares 16 entries.
    m->SetFloatArray("_Values", {1, 1, 1, 1});
    m->SetFloatArray("_Values", std::vector<float>(16, 0.5f));  // longer: only 4 are written
    EXPECT_EQ(m->GetFloatArray("_Values"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    m->SetFloatArray("_Values", {0.25f});  // shorter: the rest keep their values
    EXPECT_EQ(m->GetFloatArray("_Values"), (std::vector<float>{0.25f, 0.5f, 0.5f, 0.5f}));
    m->SetVectorArray("_Vectors", std::vector<Vector4>(40, Vector4{0, 1, 0, 0}));
    EXPECT_EQ(m->GetVectorArray("_Vectors").size(), 16u) << "capped at the shader's declared size";
    FullScreenQuad(m);
    Frame();
    // Stripe 0 shows the last value written, 0.25, as byte 137. Stripe 3 shows 0.5, kept from the
    // longer array, as byte 188.
    EXPECT_NEAR(Pixel(int(0.5f * kWidth / 16), kHeight / 2).r, Encoded(0.25f), 1);
    EXPECT_NEAR(Pixel(int(3.5f * kWidth / 16), kHeight / 2).r, Encoded(0.5f), 1);
    EXPECT_EQ(Pixel(int(4.5f * kWidth / 16), kHeight / 2).r, 0) << "entries past the length arrive as zero";
}

TEST_F(MaterialTest, PropertyBlockOverridesTheSharedMaterialPerRenderer) {
    auto shared = std::make_shared<Material>(probe_);
    shared->SetColor("_Color", Color::red);
    // Each quad is 2 wide and centred 1.2 from the middle, which leaves a gap of 0.4 between them.
    MeshRenderer* left = MakeObject("Quad", shared, {-1.2f, 0, 0}, {2, 4, 1});
    MeshRenderer* right = MakeObject("Quad", shared, {1.2f, 0, 0}, {2, 4, 1});
    MaterialPropertyBlock block;
    // A renderer that was never given a block hands back an empty one.
    right->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    block.SetColor("_Color", Color::green);
    right->SetPropertyBlock(block);
    Frame();
    // Both quads share one material, so a left quad that stays red shows that the block belongs to
    // the right renderer alone.
    EXPECT_TRUE(Near(PixelAt(cam_->WorldToScreenPoint({-1.2f, 0, 0})), Color32(255, 0, 0, 255), 1));
    EXPECT_TRUE(Near(PixelAt(cam_->WorldToScreenPoint({1.2f, 0, 0})), Color32(0, 255, 0, 255), 1));
    // The override must not be written into the shared material, or other renderers using it would
    // change as well.
    EXPECT_EQ(shared->GetColor("_Color"), Color::red);
    MaterialPropertyBlock readBack;
    right->GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetColor("_Color"), Color::green);
    (void)left;
}

TEST_F(MaterialTest, MaterialFilesReadTypedValuesAndReportBadFields) {
    std::string error;
    auto good = Material::Parse(R"({"shader": "Shaders/Lit", "queue": 2100,
        "properties": {"_BaseColor": [0.5, 0.5, 0.5], "_Metallic": 0.75,
                       "_Offsets": {"type": "VectorArray", "value": [[1, 2], [3, 4, 5, 6]]}}})",
                                "test.mat", error);
    ASSERT_NE(good, nullptr) << error;
    // The file gives three components, and the missing alpha becomes 1.
    EXPECT_EQ(good->GetColor("_BaseColor"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(good->GetFloat("_Metallic"), 0.75f);
    EXPECT_FLOAT_EQ(good->GetFloat("_Smoothness"), 0.5f) << "the shader's default";
    EXPECT_EQ(good->renderQueue(), 2100);
    // A vector with fewer than four numbers is filled up with zeros, so [1, 2] becomes (1, 2, 0,
    // 0).
    EXPECT_EQ(good->GetVectorArray("_Offsets"), (std::vector<Vector4>{{1, 2, 0, 0}, {3, 4, 5, 6}}));

    // The expected text is a part of the error message, usually the path of the bad field inside
    // the JSON.
    struct Bad {
        const char* json;
        const char* expected;
    };
    const Bad cases[] = {
        {R"({"properties": {}})", "test.mat: /shader"},
        {R"({"shader": "Shaders/NoSuchShader"})", "NoSuchShader"},
        {R"({"shader": "Shaders/Lit", "properties": {"_Metallic": "shiny"}})", "/properties/_Metallic: expected a number"},
        {R"({"shader": "Shaders/Lit", "properties": {"_Unknown": 1}})", "/properties/_Unknown"},
        {R"({"shader": "Shaders/Lit", "properties": {"_BaseColor": [1]}})", "/properties/_BaseColor"},
        {R"({"shader": "Shaders/Lit", "properties": {"_BaseMap": "Textures/Missing"}})", "/properties/_BaseMap"},
        {R"({"shader": )", "test.mat: not valid JSON"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.json);
        // A message left over from the previous case could otherwise satisfy the search below when
        // this case reports nothing.
        error.clear();
        // A single bad field rejects the whole material. The caller gets null and not a partly
        // filled object.
        EXPECT_EQ(Material::Parse(b.json, "test.mat", error), nullptr);
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Engine::RenderTest
