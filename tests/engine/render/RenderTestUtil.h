/*
 * Each test gets its own engine with a 96 by 128 frame, fills the scene through the Make helpers,
 * and calls Frame() to render and copy the picture into pixels_. Pixel and PixelAt then sample
 * that copy, and Near compares a sample with the expected colour. The order matters: sampling
 * reads the last copy, so a change to the scene shows only after another Frame(). Render settings
 * and the active quality are reached through static calls, so they are reset on both sides of a
 * test.
 */
#pragma once
// A headless application with only the render subsystem, and helpers that build
// small scenes in code and read the frame back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine::RenderTest {

// A temporary folder of this process (test cases run in parallel processes).
inline std::string UniqueTempDir(const std::string& tag) {
    // Builds the path only; no folder is made here. Two calls with the same tag in one process
    // give the same path.
    return (std::filesystem::temp_directory_path() / ("mercury_" + tag + "_" + std::to_string(getpid()))).string();
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 128;

    void SetUp() override {
        AppSettings s;
        s.headless = true;
        s.width = kWidth;
        s.height = kHeight;
        s.subsystems = {"RenderSubsystem"};
        std::string error;
        // A failed ASSERT returns from SetUp at once. Googletest then skips the test body but
        // still calls TearDown, which must therefore not rely on render_ or scene_ being set.
        ASSERT_TRUE(app_.Initialize(s, error)) << error;
        render_ = RenderSubsystem::Current();
        ASSERT_NE(render_, nullptr);
        scene_ = &app_.ResetScene();
        RenderSettings::Reset();
        ForwardRenderer::SetActiveQuality(std::make_shared<QualityAsset>());
    }
    void TearDown() override {
        ForwardRenderer::SetActiveQuality(nullptr);
        RenderSettings::Reset();
        app_.Shutdown();
    }

    // A camera at `position` looking at `target`, clearing to a solid colour.
    Camera* MakeCamera(Vector3 position, Vector3 target, Color background = Color::black) {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition(position);
        // The view direction runs from the present position to the target, so the position has to
        // be set first.
        go->transform()->LookAt(target);
        Camera* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        return cam;
    }

    Light* MakeSun(Vector3 euler, float intensity = 1.0f) {
        GameObject* go = GameObject::Create("Sun");
        go->transform()->SetEulerAngles(euler);
        Light* l = go->AddComponent<Light>();
        l->intensity = intensity;
        return l;
    }

    MeshRenderer* MakeObject(const std::string& mesh, std::shared_ptr<Material> material, Vector3 position,
                             Vector3 scale = Vector3::one) {
        GameObject* go = GameObject::Create(mesh);
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Builtin(mesh);
        MeshRenderer* r = go->AddComponent<MeshRenderer>();
        // The material may be null at this point: MaterialsPerSubMesh passes null and installs its
        // own list before it draws.
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    static std::shared_ptr<Material> LitMaterial(Color c) {
        auto m = std::make_shared<Material>(Shader::Find("Shaders/Lit"));
        m->SetColor("_BaseColor", c);
        return m;
    }
    static std::shared_ptr<Material> UnlitMaterial(Color c) {
        auto m = std::make_shared<Material>(Shader::Find("Shaders/Unlit"));
        m->SetColor("_BaseColor", c);
        return m;
    }
    // A shader from JSON text with inline GLSL.
    static std::shared_ptr<Shader> InlineShader(const std::string& json) {
        std::string error;
        auto s = Shader::Parse(json, "", "test shader", error);
        // An ASSERT cannot be used in a function that returns a value, so a parse failure is
        // reported and the caller still receives the null pointer.
        EXPECT_NE(s, nullptr) << error;
        return s;
    }

    // The result refers to pixels_, which the next call overwrites; copy it to compare two frames.
    const std::vector<Color32>& Frame() {
        app_.RunFrame();
        pixels_ = render_->ReadScreenPixels();
        return pixels_;
    }
    Color32 Pixel(int x, int y) const {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        // Rows of kWidth pixels: (95, 127) is index 127 * 96 + 95 = 12287, the last of 12288.
        // pixels_ is empty until Frame() has run, so that call must come first.
        return pixels_[size_t(y) * kWidth + size_t(x)];
    }
    // The cast drops the fraction, so 47.9 reads column 47. A point off the screen reads the
    // nearest edge pixel because Pixel clamps.
    Color32 PixelAt(Vector3 screen) const { return Pixel(int(screen.x), int(screen.y)); }

    Application app_;
    RenderSubsystem* render_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<Color32> pixels_;
};

inline ::testing::AssertionResult Near(Color32 a, Color32 b, int tolerance) {
    // The largest channel difference decides: (10, 20, 30) against (12, 20, 25) gives 5. Alpha
    // takes no part, so the alpha of an expected colour has no effect.
    const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ") vs ("
                                         << int(b.r) << ", " << int(b.g) << ", " << int(b.b) << "), off by " << d;
}

}  // namespace Engine::RenderTest
