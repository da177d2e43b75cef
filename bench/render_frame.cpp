// Headless frames of a scene with 30 lit meshes (plus a floor and a shadow-casting
// sun) at 540×960 on llvmpipe. Prints the mean frame time, and the mean frame time
// of the same run on Mesa's no-op driver (GALLIUM_NOOP=1: every GL call is
// accepted and validated, nothing is rasterised), which bounds our own CPU work
// per frame from above: it is what is left when the GPU work is taken away. The
// ratio of the two is the share of the frame spent outside the GL's rendering.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

using namespace Engine;

namespace {

void BuildScene() {
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 7, -11});
    cam->transform()->LookAt({0, 0, 1});
    cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    auto add = [](const char* mesh, Vector3 pos, Vector3 scale, Color c, float metallic) {
        GameObject* go = GameObject::Create(mesh);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Builtin(mesh);
        auto m = std::make_shared<Material>(Shader::Find("Shaders/Lit"));
        m->SetColor("_BaseColor", c);
        m->SetFloat("_Metallic", metallic);
        m->SetFloat("_Smoothness", 0.6f);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    add("Plane", {0, 0, 0}, {1.5f, 1, 1.5f}, Color(0.6f, 0.6f, 0.6f), 0);
    const char* meshes[] = {"Sphere", "Cube", "Capsule"};
    for (int i = 0; i < 30; ++i) {
        const int x = i % 6, z = i / 6;
        add(meshes[i % 3], {-5.0f + x * 2.0f, 0.6f, -3.0f + z * 2.2f}, Vector3::one * 0.9f,
            Color::HSVToRGB(float(i) / 30.0f, 0.6f, 0.9f), (i % 4 == 0) ? 1.0f : 0.0f);
    }
}

// Mean milliseconds per frame over `frames` frames after a warm-up.
double MeasureFrames(int frames, int* drawCallsOut = nullptr) {
    Application app;
    AppSettings s;
    s.headless = true;
    s.width = 540;
    s.height = 960;
    s.subsystems = {"RenderSubsystem"};
    std::string error;
    if (!app.Initialize(s, error)) {
        std::fprintf(stderr, "bench_render_frame: %s\n", error.c_str());
        std::exit(1);
    }
    app.ResetScene("Bench");
    BuildScene();
    RenderSubsystem::Current()->SetFinishEachFrame(true);  // count the GL's work in the frame it belongs to
    for (int i = 0; i < 10; ++i) app.RunFrame();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) app.RunFrame();
    const auto t1 = std::chrono::steady_clock::now();
    const int drawCalls = RenderSubsystem::Current()->renderer().lastDrawCalls();
    app.Shutdown();
    if (drawCallsOut) *drawCallsOut = drawCalls;
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrLevel(LogLevel::Warning);
    const int frames = 120;
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        std::printf("%.6f\n", MeasureFrames(frames));
        return 0;
    }
    int drawCalls = 0;
    const double real = MeasureFrames(frames, &drawCalls);
    // The same run in a child process on the no-op driver (the driver is chosen when
    // the process first opens EGL).
    std::string cmd = std::string("GALLIUM_NOOP=1 '") + argv[0] + "' --child";
    double noop = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &noop) != 1) noop = -1;
        pclose(p);
    }
    std::printf("render_frame: 30 lit meshes + floor, shadows on, 540x960, %d frames, %d draw calls a frame\n", frames,
                drawCalls);
    std::printf("  mean frame time on llvmpipe:           %8.3f ms\n", real);
    if (noop > 0) {
        std::printf("  mean frame time, no-op GL driver:      %8.3f ms  (our CPU work plus GL call overhead)\n", noop);
        std::printf("  share of the frame outside rendering:  %8.2f %%  (target: at most 5 %%)\n", 100.0 * noop / real);
    } else {
        std::printf("  the no-op driver run failed; no overhead figure\n");
    }
    return 0;
}
