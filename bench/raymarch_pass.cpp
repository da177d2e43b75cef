// Cost of the liquid's ray-marching pass against a brute-force reference.
//
// Headless frames at 540 x 960 and at 1080 x 1920 on the machine's GL (llvmpipe on a
// machine without a GPU, all its threads) of sixteen mercury blobs at the sizes of a
// level (the player's body of diameter 1.1 and fifteen others of 0.6 to 1.0 times
// that, in the level's plane, some merged in clusters and some alone), in front of a
// small stage, seen by a portrait camera 14 units away. The blobs move: every frame
// each one swings along its own direction at up to 8 units per second, so its body
// is stretched along its velocity as in play (the stretch the shader applies) and the
// clusters open and close.
//
// Three kinds of frame are interleaved one by one, so that drift of the machine and
// the other work on it spread evenly over the three:
//   stage      the stage only (the liquid pass off),
//   ours       the stage and the game's liquid pass (proxies, segment culling, exact
//              isolated bodies, contact shadows),
//   reference  the stage and a pass that marches every pixel of a full-screen quad
//              through the union of all sixteen bodies with the same step budget (no
//              contact shadows).
// Each frame is one whole application frame that waits for the GL to finish, so a
// frame's time includes the rasterisation. Wall: the frame's steady-clock time. CPU:
// the process's user + system time over the frame (getrusage, llvmpipe's rasteriser
// threads included), which is what the pass costs a machine whose cores are shared.
// A pass's cost is its kind's mean minus the stage's mean, for each clock; the ratios
// are ours / reference. Left out: shader compilation and first uploads (warm-up
// frames), the statistics frames. Then the statistics variants of both shaders count,
// per pixel, the marching steps taken (into a float target read back).
//
// Usage: bench_raymarch_pass [frames per kind, default 12] [step budget, default 16] [width, default both sizes]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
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

double CpuMilliseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return 1e3 * double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-3 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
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

// One size: the timed frames and the statistics frames. False when it cannot start.
bool Measure(int width, int height, int framesPerKind, int budget) {
    Assets::UnloadAll();
    RenderSettings::Reset();
    Application app;
    AppSettings settings;
    settings.headless = true;
    settings.width = width;
    settings.height = height;
    settings.subsystems = {"RenderSubsystem"};
    std::string error;
    if (!app.Initialize(settings, error)) {
        std::fprintf(stderr, "bench_raymarch_pass: %s\n", error.c_str());
        return false;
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
        return false;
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
    // Each blob swings along its own direction in the level's plane around its place
    // (amplitude 0.35, so that neighbours part and meet), at most 8 units per second.
    Random random(11);
    std::vector<Vector3> swingAxis;
    std::vector<float> swingPhase, swingRate;
    for (size_t i = 0; i < blobs.size(); ++i) {
        const float angle = random.Range(0.0f, 6.2831853f);
        swingAxis.push_back({std::cos(angle), std::sin(angle), 0});
        swingPhase.push_back(random.Range(0.0f, 6.2831853f));
        swingRate.push_back(random.Range(12.0f, 22.8f));  // rad/s: peak speed 0.35 × rate, 4.2 to 8
    }
    const float amplitude = 0.35f;
    int tick = 0;
    auto move = [&] {
        const float t = float(tick++) / 60.0f;
        for (size_t i = 0; i < blobs.size(); ++i) {
            const float phase = swingPhase[i] + swingRate[i] * t;
            const Vector3 p = blobs[i].position + swingAxis[i] * (amplitude * std::sin(phase));
            const Vector3 v = swingAxis[i] * (amplitude * swingRate[i] * std::cos(phase));
            positions[i] = Vector4(p, 0);
            velocities[i] = Vector4(v, 0);
            bodies[i]->transform()->SetPosition(p);
        }
        for (size_t i = 0; i < bodies.size(); ++i) feed(*bodies[i]->CachedMaterial(), sizes[i]);
    };
    move();

    // The two passes.
    auto ours = std::make_unique<WorldSpaceRaymarchingRendererFeature>();
    WorldSpaceRaymarchingRendererFeature* oursFeature = ours.get();
    render->renderer().AddFeature(std::move(ours));
    auto reference = std::make_unique<ReferenceFeature>();
    ReferenceFeature* referenceFeature = reference.get();
    render->renderer().AddFeature(std::move(reference));
    auto referenceMaterial = std::make_shared<Material>(Shader::Find("Shaders/WorldSpaceRaymarchingReference"));
    referenceFeature->pass.material = referenceMaterial;
    auto feedReference = [&] { referenceMaterial->CopyPropertiesFromMaterial(*bodies[0]->CachedMaterial()); };

    enum Kind { Stage, Ours, Reference };
    auto configure = [&](Kind k) {
        oursFeature->isActive = k == Ours;
        referenceFeature->isActive = k == Reference;
    };
    struct Sample {
        double wall, cpu, submit;
    };
    auto timedFrame = [&](Kind k) {
        move();
        feedReference();
        configure(k);
        const double c0 = CpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        app.RunFrame();
        const auto end = std::chrono::steady_clock::now();
        const double c1 = CpuMilliseconds();
        Sample s{std::chrono::duration<double, std::milli>(end - start).count(), c1 - c0, 0};
        for (const ProfileSample& p : FrameProfiler::LastFrame())
            if (p.name == "WorldSpaceRaymarchingPass" || p.name == "ReferenceRaymarchPass") s.submit += p.milliseconds;
        return s;
    };

    // Warm-up: shader compilation and first uploads.
    for (int i = 0; i < 2; ++i)
        for (Kind k : {Stage, Ours, Reference}) timedFrame(k);
    std::vector<double> wall[3], cpu[3], submit[3];
    for (int i = 0; i < framesPerKind; ++i)
        for (Kind k : {Stage, Ours, Reference}) {
            const Sample s = timedFrame(k);
            wall[k].push_back(s.wall);
            cpu[k].push_back(s.cpu);
            submit[k].push_back(s.submit);
        }

    if (std::getenv("RAYMARCH_BENCH_SCOPES")) {
        for (Kind k : {Stage, Ours, Reference}) {
            timedFrame(k);
            std::printf("scopes of a frame of kind %d:\n", int(k));
            for (const ProfileSample& s : FrameProfiler::LastFrame())
                std::printf("  %*s%s x%d %.2f ms\n", s.depth * 2, "", s.name.c_str(), s.count, s.milliseconds);
        }
    }

    // Statistics frames into a float target (exact counts), of the last timed pose.
    auto target = std::make_shared<RenderTexture>(width, height, 24, RenderTextureFormat::ARGBHalf);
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
    feedReference();
    configure(Reference);
    app.RunFrame();
    const Statistics referenceStats = Count(target->ReadPixels());

    const double stageWall = Mean(wall[Stage]), stageCpu = Mean(cpu[Stage]);
    const double oursWall = std::max(0.0, Mean(wall[Ours]) - stageWall);
    const double referenceWall = std::max(0.0, Mean(wall[Reference]) - stageWall);
    const double oursCpu = std::max(0.0, Mean(cpu[Ours]) - stageCpu);
    const double referenceCpu = std::max(0.0, Mean(cpu[Reference]) - stageCpu);
    const long pixels = long(width) * long(height);
    std::printf("ray-marching pass benchmark: 16 moving blobs, %dx%d, step budget %d, %d frames per kind\n", width,
                height, budget, framesPerKind);
    std::printf("                                       wall ms    cpu ms\n");
    std::printf("  stage-only frame                 %9.2f %9.2f\n", stageWall, stageCpu);
    std::printf("  ours: pass (frame - stage)       %9.2f %9.2f   (submission %.2f ms)\n", oursWall, oursCpu,
                Mean(submit[Ours]));
    std::printf("  reference: pass (frame - stage)  %9.2f %9.2f   (submission %.2f ms)\n", referenceWall, referenceCpu,
                Mean(submit[Reference]));
    std::printf("  ratio ours / reference, wall     %9.3f   (target: at most 0.25)\n",
                referenceWall > 0 ? oursWall / referenceWall : 0.0);
    std::printf("  ratio ours / reference, cpu      %9.3f   (target: at most 0.25)\n",
                referenceCpu > 0 ? oursCpu / referenceCpu : 0.0);
    std::printf("  ours: pixels reached by proxies  %9ld   (%.1f %% of the screen)\n", oursStats.coveredPixels,
                100.0 * double(oursStats.coveredPixels) / double(pixels));
    std::printf("  ours: marched pixels             %9ld   analytic pixels %ld\n", oursStats.marchedPixels,
                oursStats.analyticPixels);
    std::printf("  ours: mean steps per marched px  %9.2f\n",
                oursStats.marchedPixels ? oursStats.steps / double(oursStats.marchedPixels) : 0.0);
    std::printf("  reference: mean steps per pixel  %9.2f   (%ld pixels marched)\n",
                referenceStats.marchedPixels ? referenceStats.steps / double(referenceStats.marchedPixels) : 0.0,
                referenceStats.marchedPixels);
    std::fflush(stdout);
    camera->targetTexture = nullptr;
    app.Shutdown();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int framesPerKind = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    const int budget = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 64) : 16;
    Log::SetStderrLevel(LogLevel::Warning);
    bool ok = true;
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}})
        if (only == 0 || only == w) ok = Measure(w, h, framesPerKind, budget) && ok;
    return ok ? 0 : 1;
}
