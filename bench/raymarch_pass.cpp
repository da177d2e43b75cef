// Cost of the liquid's ray-marching pass against a brute-force reference.
//
// Headless frames at 540 x 960 on the machine's GL (llvmpipe on a machine without a
// GPU) of sixteen mercury blobs at the sizes of a level (the player's body of
// diameter 1.1 and fifteen others of 0.6 to 1.0 times that, in the level's plane,
// some merged in clusters and some alone), in front of a small stage, seen by a
// portrait camera 14 units away.
//
// Three kinds of frame are interleaved so that drift of the machine spreads evenly:
//   stage      the stage only (the liquid pass off),
//   ours       the stage and the liquid pass (proxies, segment culling, exact isolated bodies),
//   reference  the stage and a pass that marches every pixel of a full-screen quad through
//              the union of all sixteen bodies with the same step budget.
// Each frame waits for the GL to finish, so a frame's time includes the rasterisation; a
// pass's cost is its kind's mean frame time minus the stage's. Then the statistics variants
// of both shaders count, per pixel, the marching steps taken (into a float target read back).
//
// Usage: bench_raymarch_pass [frames per kind, default 12] [step budget, default 16]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Pipeline.h"
#include "engine/render/Profiling.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "liquid/MetaballBodyBuilder.h"
#include "liquid/MetaballController.h"
#include "liquid/render/WorldSpaceRaymarchingRendererFeature.h"

using namespace Engine;
using namespace Raymarching;

namespace {

// Draws one full-screen quad with the reference material after the opaques.
class ReferencePass : public RenderPass {
public:
    std::shared_ptr<Material> material;
    void Execute(RenderContext& context, RenderingData&) override {
        CommandBuffer cmd("ReferenceRaymarch");
        cmd.BeginSample("ReferenceRaymarchPass");
        cmd.DrawMesh(Mesh::Builtin("Quad"), Matrix4x4::identity, material, 0, 0);
        cmd.EndSample("ReferenceRaymarchPass");
        context.ExecuteCommandBuffer(cmd);
    }
};
class ReferenceFeature : public RendererFeature {
public:
    ReferencePass pass;
    void Create() override { pass.renderPassEvent = RenderPassEvent::AfterRenderingOpaques; }
    void AddRenderPasses(ForwardRenderer& r, RenderingData&) override { r.EnqueuePass(&pass); }
};

struct Blob {
    Vector3 position;
    float diameter;
};

// The blobs of a level: in the plane z = 0 (levels lock z), a cluster of five around
// the player, a pair, a chain of four, and four alone.
std::vector<Blob> LevelBlobs() {
    Random random(7);
    std::vector<Blob> blobs;
    auto add = [&](float x, float y) { blobs.push_back({{x, y, 0}, 1.1f * random.Range(0.6f, 1.0f)}); };
    blobs.push_back({{0.0f, 0.0f, 0}, 1.1f});  // the player's body
    add(0.8f, 0.3f), add(-0.7f, 0.4f), add(0.2f, -0.75f), add(-0.3f, 0.85f);
    add(2.6f, 3.2f), add(3.3f, 3.5f);
    add(-3.4f, -2.0f), add(-2.7f, -2.5f), add(-2.0f, -2.9f), add(-1.3f, -3.2f);
    add(3.0f, -3.8f), add(-3.2f, 4.6f), add(0.6f, 5.6f), add(3.4f, 0.8f);
    add(-0.9f, -5.6f);
    return blobs;
}

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / double(v.size());
}

struct Statistics {
    double steps = 0;            // marching steps, all proxies together
    long marchedPixels = 0;      // pixels with at least one marched segment
    long analyticPixels = 0;     // pixels with an isolated body solved exactly
    long coveredPixels = 0;      // pixels any proxy reached
};

Statistics Count(const std::vector<Color>& pixels) {
    Statistics s;
    for (const Color& c : pixels) {
        // r = steps / 255, g = marched segments / 255, b = analytic hits / 255 (additive).
        const double steps = std::round(double(c.r) * 255.0);
        const long marched = long(std::lround(c.g * 255.0f));
        const long analytic = long(std::lround(c.b * 255.0f));
        s.steps += steps;
        if (marched > 0) ++s.marchedPixels;
        if (analytic > 0) ++s.analyticPixels;
        if (marched > 0 || analytic > 0) ++s.coveredPixels;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int framesPerKind = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    const int budget = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 64) : 16;
    Log::SetStderrLevel(LogLevel::Warning);

    Application app;
    AppSettings settings;
    settings.headless = true;
    settings.width = 540;
    settings.height = 960;
    settings.subsystems = {"RenderSubsystem"};
    std::string error;
    if (!app.Initialize(settings, error)) {
        std::fprintf(stderr, "bench_raymarch_pass: %s\n", error.c_str());
        return 1;
    }
    RenderSubsystem* render = RenderSubsystem::Current();
    render->SetFinishEachFrame(true);
    app.ResetScene("RaymarchBench");
    ForwardRenderer::SetActiveQuality(std::make_shared<QualityAsset>());

    // Camera, light and a small stage.
    GameObject* camObject = GameObject::Create("Camera");
    camObject->SetTag("MainCamera");
    camObject->transform()->SetPosition({0, 0, -14});
    Camera* camera = camObject->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::Skybox;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    auto stageMaterial = std::make_shared<Material>(Shader::Find("Shaders/Lit"));
    stageMaterial->SetColor("_BaseColor", Color(0.35f, 0.38f, 0.45f, 1));
    auto box = [&](Vector3 p, Vector3 s, float tilt) {
        GameObject* go = GameObject::Create("Stage");
        go->transform()->SetPosition(p);
        go->transform()->SetEulerAngles({0, 0, tilt});
        go->transform()->SetLocalScale(s);
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Builtin("Cube");
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(stageMaterial);
    };
    box({0, 0, 1.2f}, {12, 16, 0.4f}, 0);         // back wall
    box({-1.5f, -1.2f, 0}, {5, 0.4f, 2}, -12);     // ramps
    box({2.0f, 2.4f, 0}, {4, 0.4f, 2}, 15);
    box({-1.0f, -4.0f, 0}, {6, 0.4f, 2}, 8);

    // The blobs, drawn with the mercury variant and fed like the mercury manager feeds them.
    std::shared_ptr<Material> mercury = RenderAssets::LoadMaterial("Materials/MetaballMercury", error);
    if (!mercury) {
        std::fprintf(stderr, "bench_raymarch_pass: %s\n", error.c_str());
        return 1;
    }
    const std::vector<Blob> blobs = LevelBlobs();
    std::vector<Vector4> positions, velocities(blobs.size());
    std::vector<float> sizes, rates(blobs.size(), 1.0f);
    std::vector<MetaballController*> bodies;
    for (const Blob& b : blobs) {
        MetaballBodyOptions o;
        o.localPosition = b.position;
        o.material = mercury;
        o.initialLocalScale = b.diameter;
        o.rigidbody = false;
        o.triggerBounds = false;
        MetaballController* body = BuildMetaballBody(o);
        body->Initialize();
        bodies.push_back(body);
        positions.push_back(Vector4(b.position, 0));
        sizes.push_back(body->MetaballSize());
    }
    for (size_t i = 0; i < bodies.size(); ++i) rates[i] = i == 0 ? 1.0f : 0.0f;  // attached to the player
    auto feed = [&](Material& m, float ownSize) {
        m.SetInt("_MetaballCount", int(blobs.size()));
        m.SetVectorArray("_MetaballCenterPositions", positions);
        m.SetFloat("_MetaballSize", ownSize);
        m.SetVectorArray("_MetaballVelocities", velocities);
        m.SetFloatArray("_MetaballSizes", sizes);
        m.SetFloatArray("_MercuryIsMainRates", rates);
        m.SetInt("_RayNum", budget);
        m.SetFloat("_MetaballShadowSize", ownSize * 0.4f);
    };
    for (size_t i = 0; i < bodies.size(); ++i) feed(*bodies[i]->CachedMaterial(), sizes[i]);

    // The two passes.
    auto ours = std::make_unique<WorldSpaceRaymarchingRendererFeature>();
    WorldSpaceRaymarchingRendererFeature* oursFeature = ours.get();
    render->renderer().AddFeature(std::move(ours));
    auto reference = std::make_unique<ReferenceFeature>();
    ReferenceFeature* referenceFeature = reference.get();
    render->renderer().AddFeature(std::move(reference));
    auto referenceMaterial = std::make_shared<Material>(Shader::Find("Shaders/WorldSpaceRaymarchingReference"));
    referenceMaterial->CopyPropertiesFromMaterial(*bodies[0]->CachedMaterial());
    referenceFeature->pass.material = referenceMaterial;

    enum Kind { Stage, Ours, Reference };
    auto configure = [&](Kind k) {
        oursFeature->isActive = k == Ours;
        referenceFeature->isActive = k == Reference;
    };
    auto timedFrame = [&](Kind k, double& passMs) {
        configure(k);
        const auto start = std::chrono::steady_clock::now();
        app.RunFrame();
        const auto end = std::chrono::steady_clock::now();
        passMs = 0;
        for (const ProfileSample& s : FrameProfiler::LastFrame())
            if (s.name == "WorldSpaceRaymarchingPass" || s.name == "ReferenceRaymarchPass") passMs += s.milliseconds;
        return std::chrono::duration<double, std::milli>(end - start).count();
    };

    // Warm-up: shader compilation and first uploads.
    double ignored;
    for (Kind k : {Stage, Ours, Reference}) timedFrame(k, ignored);
    std::vector<double> frame[3], submit[3];
    for (int i = 0; i < framesPerKind; ++i)
        for (Kind k : {Stage, Ours, Reference}) {
            double s = 0;
            frame[k].push_back(timedFrame(k, s));
            submit[k].push_back(s);
        }

    if (std::getenv("RAYMARCH_BENCH_SCOPES")) {
        for (Kind k : {Stage, Ours, Reference}) {
            timedFrame(k, ignored);
            std::printf("scopes of a frame of kind %d:\n", int(k));
            for (const ProfileSample& s : FrameProfiler::LastFrame())
                std::printf("  %*s%s x%d %.2f ms\n", s.depth * 2, "", s.name.c_str(), s.count, s.milliseconds);
        }
    }

    // Statistics frames into a float target (exact counts).
    auto target = std::make_shared<RenderTexture>(540, 960, 24, RenderTextureFormat::ARGBHalf);
    target->Create();
    camera->targetTexture = target;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 0);
    // The stage keeps its depth (so proxies behind it are rejected as in the timed
    // frames) but adds nothing to the counts.
    stageMaterial->SetShader(Shader::Find("Shaders/Unlit"));
    stageMaterial->SetColor("_BaseColor", Color(0, 0, 0, 1));
    auto statsShader = Shader::Find("Shaders/WorldSpaceRaymarchingMercuryStats");
    std::vector<std::shared_ptr<Shader>> saved;
    for (MetaballController* b : bodies) {
        saved.push_back(b->CachedMaterial()->shader());
        b->CachedMaterial()->SetShader(statsShader);
    }
    configure(Ours);
    app.RunFrame();
    const Statistics oursStats = Count(target->ReadPixels());
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->CachedMaterial()->SetShader(saved[i]);
    referenceMaterial->SetShader(Shader::Find("Shaders/WorldSpaceRaymarchingReferenceStats"));
    configure(Reference);
    app.RunFrame();
    const Statistics referenceStats = Count(target->ReadPixels());

    const double stageMs = Mean(frame[Stage]);
    const double oursMs = std::max(0.0, Mean(frame[Ours]) - stageMs);
    const double referenceMs = std::max(0.0, Mean(frame[Reference]) - stageMs);
    const long pixels = 540L * 960L;
    std::printf("ray-marching pass benchmark: 16 blobs, 540x960, step budget %d, %d frames per kind\n", budget,
                framesPerKind);
    std::printf("  stage-only frame                 %9.2f ms\n", stageMs);
    std::printf("  ours: pass (frame - stage)       %9.2f ms   (CPU submission %.2f ms)\n", oursMs, Mean(submit[Ours]));
    std::printf("  reference: pass (frame - stage)  %9.2f ms   (CPU submission %.2f ms)\n", referenceMs,
                Mean(submit[Reference]));
    std::printf("  ratio ours / reference           %9.3f   (target: at most 0.25)\n",
                referenceMs > 0 ? oursMs / referenceMs : 0.0);
    std::printf("  ours: pixels reached by proxies  %9ld   (%.1f %% of the screen)\n", oursStats.coveredPixels,
                100.0 * double(oursStats.coveredPixels) / double(pixels));
    std::printf("  ours: marched pixels             %9ld   analytic pixels %ld\n", oursStats.marchedPixels,
                oursStats.analyticPixels);
    std::printf("  ours: mean steps per marched px  %9.2f\n",
                oursStats.marchedPixels ? oursStats.steps / double(oursStats.marchedPixels) : 0.0);
    std::printf("  reference: mean steps per pixel  %9.2f   (%ld pixels marched)\n",
                referenceStats.marchedPixels ? referenceStats.steps / double(referenceStats.marchedPixels) : 0.0,
                referenceStats.marchedPixels);
    camera->targetTexture = nullptr;
    app.Shutdown();
    return 0;
}
