// `--render off`: no graphics device, nothing drawn, presented or saved, while
// cameras, renderers, materials, meshes and textures are made and used as usual
// (and draw correctly once a device exists), and the UI still lays out and takes
// pointer events.
#include <filesystem>

#include "engine/core/CommandLine.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/engine/ui/UiTestScene.h"

namespace Engine::RenderTest {
namespace {

// Starts a headless 64 by 64 application in the given render mode and, only if that succeeds,
// gives it a fresh scene. An empty renderMode leaves the option out altogether, which is not the
// same as giving it an empty value. On failure it returns false with the reason in error. The
// caller shuts the application down and clears the command line.
bool StartApp(Application& app, const std::string& renderMode, std::string& error,
              std::vector<std::string> subsystems = {"RenderSubsystem"}) {
    // The command line is static state shared by the tests of this process, so a value left by an
    // earlier test would otherwise still apply when renderMode is empty.
    CommandLine::Clear();
    if (!renderMode.empty()) CommandLine::Set("--render", renderMode);
    AppSettings s;
    s.headless = true;
    s.width = 64;
    s.height = 64;
    s.subsystems = std::move(subsystems);
    const bool ok = app.Initialize(s, error);
    if (ok) app.ResetScene();
    return ok;
}

// Every row initializes its own application and checks three things together: whether it starts,
// whether drawing is enabled, and that shutting down turns drawing off again.
TEST(RenderModeTest, OnlyOnAndOffAreAccepted) {
    struct Case {
        const char* value;  // nullptr: the option is not given
        bool starts;
        // Also false for the rows that do not start, since a refused value must not leave drawing
        // enabled.
        bool drawing;
    };
    // Matching is exact: "OFF" is refused for its case, and an empty value is refused although a
    // missing option means on.
    const Case cases[] = {{nullptr, true, true}, {"on", true, true}, {"off", true, false},
                          {"maybe", false, false}, {"OFF", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        // The null test comes first because a std::string must not be built from a null pointer.
        SCOPED_TRACE(c.value ? std::string("--render \"") + c.value + "\"" : std::string("no --render"));
        Application app;
        std::string error;
        CommandLine::Clear();
        // StartApp could not express the last row, as it treats an empty string as no option at
        // all.
        if (c.value) CommandLine::Set("--render", c.value);
        AppSettings s;
        s.headless = true;
        s.width = s.height = 32;
        s.subsystems = {"RenderSubsystem"};
        const bool ok = app.Initialize(s, error);
        EXPECT_EQ(ok, c.starts) << error;
        if (!c.starts) {
            EXPECT_NE(error.find("--render expects on or off"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        }
        EXPECT_EQ(Graphics::IsRenderingEnabled(), c.drawing);
        // The subsystem is only looked up after a successful start; a refused one gives nothing to
        // dereference.
        if (ok) {
            EXPECT_EQ(RenderSubsystem::Current()->drawingEnabled(), c.drawing);
        }
        app.Shutdown();
        EXPECT_FALSE(Graphics::IsRenderingEnabled()) << "nothing draws once the subsystem is gone";
    }
    CommandLine::Clear();
}

// The declared defaults and array sizes (4 vectors, 3 floats) are what the material checks below
// count on. The GLSL sources are never compiled in the tests that run with drawing off, so there
// only the properties matter.
const char* kArrayShader = R"({
  "name": "Test/Arrays",
  "properties": {
    "_Tint": {"type": "Color", "default": [1, 0, 0, 1]},
    "_Centers": {"type": "VectorArray", "size": 4},
    "_Sizes": {"type": "FloatArray", "size": 3},
    "_Count": {"type": "Int", "default": 2}
  },
  "passes": [{
    "vertexSource": "void main() { gl_Position = u_ViewProjection * u_Model * vec4(a_Position, 1.0); }",
    "fragmentSource": "uniform vec4 _Tint; uniform vec4 _Centers[4]; uniform float _Sizes[3]; out vec4 o; void main() { o = _Tint + _Centers[0] * _Sizes[0]; }"
  }]
})";

// Runs each test inside an application started with drawing off, with its log messages kept in
// memory for the checks.
class RenderOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StartApp(app_, "off", error)) << error;
        render_ = RenderSubsystem::Current();
        ASSERT_NE(render_, nullptr);
        // Cleared up front so that a folder found later can only have been made by the test
        // itself.
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override {
        app_.Shutdown();
        CommandLine::Clear();
        std::filesystem::remove_all(dir_);
    }
    // Declared before app_, so it is constructed first and destroyed last, and covers the
    // application's whole life.
    ScopedMemoryLog log_;
    Application app_;
    // Borrowed from the running application, not owned; not to be used once app_ has shut down.
    RenderSubsystem* render_ = nullptr;
    std::string dir_ = UniqueTempDir("renderoff");
};

TEST_F(RenderOffTest, ScenesRunAndAssetsWorkWithoutADevice) {
    // A scene as a game makes it: camera, light, renderers with materials and meshes.
    GameObject* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -5});
    Camera* cam = camGo->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>();
    auto lit = std::make_shared<Material>(Shader::Find("Shaders/Lit"));
    ASSERT_NE(lit->shader(), nullptr);
    GameObject* cube = GameObject::Create("Cube");
    cube->AddComponent<MeshFilter>()->sharedMesh = Mesh::Builtin("Cube");
    MeshRenderer* renderer = cube->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(lit);

    // A mesh made in code, a texture, a render texture, a material with arrays.
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    EXPECT_EQ(mesh->vertexCount(), 3);
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->SetPixel(1, 2, Color32(10, 20, 30, 255));
    // The pixels live on the CPU side: the native handle stays 0 while GetPixel still returns what
    // SetPixel stored.
    EXPECT_EQ(texture->NativeTexture(), 0u) << "nothing is uploaded";
    EXPECT_EQ(texture->GetPixel(1, 2), Color32(10, 20, 30, 255));
    RenderTexture target(32, 16);
    // Without a device, creation fails through the return value alone; the last check of this test
    // requires that no error was logged.
    EXPECT_FALSE(target.Create());
    EXPECT_FALSE(target.IsCreated());
    EXPECT_EQ(target.NativeFramebuffer(), 0u);
    EXPECT_TRUE(target.ReadPixels().empty());

    std::string error;
    auto shader = Shader::Parse(kArrayShader, "", "arrays", error);
    ASSERT_NE(shader, nullptr) << error;
    EXPECT_EQ(shader->pass(0)->Program(false), nullptr) << "no program is compiled";
    Material m(shader);
    EXPECT_TRUE(Near(Color32(m.GetColor("_Tint")), Color32(255, 0, 0, 255), 0)) << "declared default";
    m.SetColor("_Tint", Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_NEAR(m.GetColor("_Tint").g, 0.4f, 1e-5f);
    // Five vectors go into an array declared with four, so {9, 9, 9, 9} is dropped. Element 1 is
    // {5, 6, 7, 8}, hence z is 7.
    m.SetVectorArray("_Centers", {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 1}, {2, 2, 2, 2}, {9, 9, 9, 9}});
    const auto centers = m.GetVectorArray("_Centers");
    ASSERT_EQ(centers.size(), 4u) << "held at the declared size";
    EXPECT_EQ(centers[1].z, 7.0f);
    // Fewer values than the declared three come back as given, without padding.
    m.SetFloatArray("_Sizes", {0.5f, 1.5f});
    EXPECT_EQ(m.GetFloatArray("_Sizes"), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(m.GetInt("_Count"), 2);
    // The shader declares no _MainTex, yet the material keeps the texture under that name and
    // returns the same object.
    m.SetTexture("_MainTex", texture);
    EXPECT_EQ(m.GetTexture("_MainTex"), texture);

    // Drawing calls outside the frame are ignored.
    auto mat = std::make_shared<Material>(shader);
    Graphics::DrawMeshNow(mesh, Matrix4x4::identity, mat);
    CommandBuffer cmd("off");
    // The buffer is given the target's address, so target has to stay alive until the buffer has
    // been executed.
    cmd.SetRenderTarget(&target);
    cmd.ClearRenderTarget(true, true, Color::red);
    cmd.DrawMesh(mesh, Matrix4x4::identity, mat);
    Graphics::ExecuteCommandBuffer(cmd);

    for (int i = 0; i < 3; ++i) app_.RunFrame();
    EXPECT_FALSE(Draw2D::IsActive());
    EXPECT_FALSE(renderer->isVisible()) << "nothing is drawn, so nothing is seen";
    EXPECT_EQ(render_->renderer().lastDrawCalls(), 0);
    EXPECT_TRUE(render_->ReadScreenPixels().empty());
    EXPECT_EQ(render_->cameraTargetWidth(), 0) << "no camera target is made";
    EXPECT_EQ(cam->pixelWidth(), 64) << "cameras still know the screen";
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log_->Messages(LogLevel::Error).empty()) << log_->Messages(LogLevel::Error).front();
}

TEST_F(RenderOffTest, ScreenshotsAndRecordingSaveNothing) {
    render_->SetRecording(dir_, 1);
    render_->CaptureScreenshot(dir_ + "/shot.png");
    app_.RunFrame();
    render_->CaptureScreenshot(dir_ + "/shot2.png");
    app_.RunFrame();
    EXPECT_EQ(render_->framesSaved(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_));
    int warnings = 0;
    // Each comparison adds 0 or 1, so this counts the warnings naming the option. One recording
    // and two captures over two frames must give a single one.
    for (const std::string& w : log_->Messages(LogLevel::Warning)) warnings += w.find("--render off") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "said once";
    std::string error;
    // The direct call reports to its caller instead: it returns false, with an error naming both
    // the file and the option.
    EXPECT_FALSE(render_->SaveScreenshot(dir_ + "/x.png", error));
    EXPECT_NE(error.find(dir_ + "/x.png"), std::string::npos) << error;
    EXPECT_NE(error.find("--render off"), std::string::npos) << error;
}

// Meshes, textures and materials made while there is no device upload themselves
// when one exists: here an unlit quad textured half red, half blue.
TEST(RenderOffThenOnTest, WhatWasMadeWithoutADeviceDrawsLater) {
    // Declared outside the inner block so that both outlive the first application and are drawn by
    // the second.
    std::shared_ptr<Material> material;
    std::shared_ptr<Mesh> quad;
    {
        Application off;
        std::string error;
        ASSERT_TRUE(StartApp(off, "off", error)) << error;
        auto tex = std::make_shared<Texture2D>(2, 1, false, false);
        // Point filtering keeps the two texels from blending into each other across the quad.
        tex->SetFilterMode(FilterMode::Point);
        tex->SetPixel(0, 0, Color32(255, 0, 0, 255));
        tex->SetPixel(1, 0, Color32(0, 0, 255, 255));
        material = std::make_shared<Material>(Shader::Find("Shaders/Unlit"));
        material->SetTexture("_BaseMap", tex);
        quad = std::make_shared<Mesh>(*Mesh::Builtin("Quad"));
        EXPECT_EQ(tex->NativeTexture(), 0u);
        off.Shutdown();
    }
    Application on;
    std::string error;
    // An empty mode removes the "off" set above, and without the option drawing is on.
    ASSERT_TRUE(StartApp(on, "", error)) << error;
    // The active quality is static state, so it is set back to null at the end of the test.
    ForwardRenderer::SetActiveQuality(std::make_shared<QualityAsset>());
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -2});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    // Black matches neither texel, so a quad that fails to draw also fails the colour checks.
    cam->backgroundColor = Color::black;
    GameObject* go = GameObject::Create("Quad");
    go->transform()->SetLocalScale({2, 2, 1});
    go->AddComponent<MeshFilter>()->sharedMesh = quad;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    on.RunFrame();
    const auto px = RenderSubsystem::Current()->ReadScreenPixels();
    ASSERT_EQ(px.size(), 64u * 64u);
    // Reads the pixel under a world point: the screen position is cut to whole pixels and indexed
    // row by row at 64 a row, so (16, 32) is element 32 * 64 + 16 = 2064. The point must lie on
    // the screen, as nothing checks the range.
    auto at = [&](Vector3 world) {
        const Vector3 s = cam->WorldToScreenPoint(world);
        return px[size_t(s.y) * 64 + size_t(s.x)];
    };
    const Color32 left = at({-0.5f, 0, 0}), right = at({0.5f, 0, 0});
    // Either colour is accepted on either side; the check that left and right differ then ensures
    // that both appear.
    EXPECT_TRUE(Near(left, Color32(255, 0, 0, 255), 2) || Near(left, Color32(0, 0, 255, 255), 2));
    EXPECT_TRUE(Near(right, Color32(255, 0, 0, 255), 2) || Near(right, Color32(0, 0, 255, 255), 2));
    EXPECT_FALSE(Near(left, right, 2)) << "the two texels of the texture show";
    ForwardRenderer::SetActiveQuality(nullptr);
    on.Shutdown();
    CommandLine::Clear();
}

// The UI lays out and takes pointer events with drawing off: a slider follows a drag.
TEST(RenderOffUiTest, SlidersFollowDragsWithoutDrawing) {
    Log::SetStderrEnabled(false);
    Application app;
    std::string error;
    CommandLine::Clear();
    CommandLine::Set("--render", "off");
    AppSettings s;
    s.headless = true;
    // Set up by hand because StartApp fixes the screen at 64 by 64, while the positions below
    // assume 540 by 960.
    s.width = 540;
    s.height = 960;
    s.subsystems = {"InputSubsystem", "RenderSubsystem", "UISubsystem"};
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    app.ResetScene();
    Canvas* canvas = uitest::MakeCanvas();
    Slider* slider = uitest::MakeSlider(canvas->gameObject(), "Tilt", {0, 0}, 600);
    slider->SetValue(0.5f);
    // One frame has to run first, so that the layout places the handle before its position is
    // read.
    app.RunFrame();
    // The slide area runs 280 pixels from x 130 (canvas scale 0.5 at 540 wide).
    const Vector2 handle(slider->handleRect()->transform()->position());
    EXPECT_NEAR(handle.x, 130 + 0.5f * 280, 1e-3f) << "laid out";
    auto script = std::make_shared<ScriptedInput>();
    // A quarter of the way along the slide area: 130 + 0.25 * 280 = 200, at half the screen
    // height.
    const std::string drop = std::to_string(130 + 0.25f * 280) + " 480";
    ASSERT_TRUE(script->LoadText("1 pointer down " + std::to_string(handle.x) + " " + std::to_string(handle.y) +
                                     "\n2 pointer move " + drop + "\n3 pointer up " + drop + "\n",
                                 "drag", error))
        << error;
    // Playback is based at the current frame count, and the four frames run next cover the
    // script's steps 1 to 3.
    ScriptedInput::Play(script, Time::frameCount());
    for (int i = 0; i < 4; ++i) app.RunFrame();
    // The drag goes from x 270 to x 200, which is 70 of 280 pixels, so the value falls by 0.25
    // from 0.5.
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    EXPECT_FALSE(Graphics::IsRenderingEnabled());
    ScriptedInput::Stop();
    app.Shutdown();
    CommandLine::Clear();
}

}  // namespace
}  // namespace Engine::RenderTest
