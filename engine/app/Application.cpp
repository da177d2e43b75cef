#include "engine/app/Application.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/Serialization.h"
#include "engine/assets/Template.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/storage/StoredSettings.h"

namespace Engine {

namespace {
Application* g_current = nullptr;

struct SubsystemEntry {
    const char* name;
    int order;
    SubsystemFactory factory;
};
std::vector<SubsystemEntry>& SubsystemRegistry() {
    static std::vector<SubsystemEntry> registry;
    return registry;
}

CommandLineOption optHelp("--help", "", "show this help and exit");
CommandLineOption optHeadless("--headless", "", "render off-screen, with a fixed frame time (no window)");
CommandLineOption optFrames("--frames", "N", "stop after N frames");
CommandLineOption optSeconds("--seconds", "S", "stop after S seconds of game time");
CommandLineOption optScene("--scene", "NAME", "scene to play, from assets/Scenes (default Game)");
CommandLineOption optDataDir("--data-dir", "DIR", "folder of the stored settings (default $XDG_DATA_HOME/mercury)");
CommandLineOption optLog("--log", "FILE", "also write the log to FILE, one 'LEVEL<TAB>MESSAGE' line each");
CommandLineOption optFixedDt("--fixed-dt", "S", "length of a fixed physics step in seconds (default 0.02)");
CommandLineOption optFrameDt("--frame-dt", "S", "frame time of headless runs in seconds (default 1/60)");
CommandLineOption optFrameJitter("--frame-jitter", "F",
                                 "headless frames last the frame time times 1 plus or minus up to F (seeded by --seed)");
CommandLineOption optSeed("--seed", "N", "seed of the random numbers, for repeatable runs");
CommandLineOption optAssets("--assets", "DIR", "folder of the game's assets");
CommandLineOption optWidth("--width", "PX", "screen width in pixels (headless default 540)");
CommandLineOption optHeight("--height", "PX", "screen height in pixels (headless default 960)");
CommandLineOption optDpi("--dpi", "N", "screen density in dots per inch (headless default 160)");
CommandLineOption optDescribe("--describe-components", "",
                              "print every registered component, settings asset and record with its fields, types and "
                              "defaults (Markdown) and exit");
CommandLineOption optListScenes("--list-scenes", "", "list the scenes under assets/Scenes with their descriptions and exit");
CommandLineOption optQuiet("--quiet", "", "write only warnings and errors to stderr");
}  // namespace

void RegisterSubsystem(const char* name, int order, SubsystemFactory factory) {
    auto& r = SubsystemRegistry();
    for (auto& e : r)
        if (std::string_view(e.name) == name) return;
    r.push_back({name, order, factory});
}

namespace {
std::vector<std::pair<std::string, CommandHandler>>& CommandRegistry() {
    static std::vector<std::pair<std::string, CommandHandler>> registry;
    return registry;
}
}  // namespace

void RegisterCommand(const char* option, CommandHandler handler) {
    for (auto& [name, h] : CommandRegistry())
        if (name == option) return;
    CommandRegistry().emplace_back(option, handler);
}

Application::Application() {
    g_current = this;
    Assets::SetApplicationRoot("");
}

Application::~Application() {
    Shutdown();
    if (g_current == this) {
        g_current = nullptr;
        Assets::SetApplicationRoot("");
    }
}

Application* Application::Current() { return g_current; }

void Application::Quit(int exitCode) {
    if (!g_current) return;
    g_current->quit_ = true;
    g_current->exitCode_ = exitCode;
}

bool Application::ParseSettings(AppSettings& s, std::string& error) {
    s.headless = CommandLine::Has("--headless");
    if (auto v = CommandLine::GetInt("--frames", error)) {
        if (*v < 0) error = "--frames expects a whole number of at least 0";
        s.frames = *v;
    }
    if (!error.empty()) return false;
    if (auto v = CommandLine::GetNumber("--seconds", error)) {
        if (!(*v >= 0) || !std::isfinite(*v)) error = "--seconds expects a number of at least 0";
        s.seconds = *v;
    }
    if (!error.empty()) return false;
    s.scene = CommandLine::Get("--scene", s.scene);
    if (s.scene.empty() || s.scene.find("..") != std::string::npos) {
        error = "--scene expects a scene name";
        return false;
    }
    s.dataDir = CommandLine::Get("--data-dir", "");
    s.logFile = CommandLine::Get("--log", "");
    s.assetsDir = CommandLine::Get("--assets", "");
    auto positive = [&](const char* name, float& into) {
        if (auto v = CommandLine::GetNumber(name, error)) {
            if (!(*v > 0) || !std::isfinite(*v) || *v > 10) {
                error = std::string(name) + " expects a number of seconds above 0, at most 10";
                return false;
            }
            into = float(*v);
        }
        return error.empty();
    };
    if (!positive("--fixed-dt", s.fixedDt) || !positive("--frame-dt", s.frameDt)) return false;
    if (auto v = CommandLine::GetNumber("--frame-jitter", error)) {
        if (!(*v >= 0 && *v < 1)) error = "--frame-jitter expects a fraction from 0 up to (not including) 1";
        s.frameJitter = float(*v);
    }
    if (!error.empty()) return false;
    if (auto v = CommandLine::GetInt("--seed", error)) {
        // Checked before it is narrowed: 4294967297 must not quietly become seed 1.
        if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
            error = "--seed expects a whole number from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                    std::to_string(std::numeric_limits<int>::max());
        s.seed = int(*v);
        s.seedGiven = true;
    }
    if (!error.empty()) return false;
    auto pixels = [&](const char* name, int& into) {
        if (auto v = CommandLine::GetInt(name, error)) {
            if (*v < 16 || *v > 16384) {
                error = std::string(name) + " expects a size in pixels between 16 and 16384";
                return false;
            }
            into = int(*v);
        }
        return error.empty();
    };
    if (!pixels("--width", s.width) || !pixels("--height", s.height)) return false;
    if (auto v = CommandLine::GetNumber("--dpi", error)) {
        if (!(*v > 0) || *v > 2000) error = "--dpi expects a density above 0, at most 2000";
        s.dpi = float(*v);
    }
    return error.empty();
}

bool Application::Initialize(const AppSettings& settings, std::string& error) {
    settings_ = settings;
    g_current = this;
    quit_ = false;
    exitCode_ = 0;
    framesRun_ = 0;
    assetsDir_ = settings.assetsDir.empty() ? std::string(MERCURY_ASSET_DIR) : settings.assetsDir;
    if (!std::filesystem::is_directory(assetsDir_)) {
        error = "the assets folder " + assetsDir_ + " does not exist";
        return false;
    }
    Assets::SetApplicationRoot(assetsDir_);
    if (!settings.logFile.empty()) {
        auto sink = std::make_shared<FileLogSink>(settings.logFile);
        if (!sink->IsOpen()) {
            error = "cannot write the log file " + settings.logFile;
            return false;
        }
        fileLog_ = sink;
        Log::AddSink(sink);
    }
    TimeDriver::Reset();
    Time::SetFixedDeltaTime(settings.fixedDt);
    if (settings.seedGiven) Random::SeedDefault(settings.seed);
    if (!settings.dataDir.empty()) {
        if (!PrepareOutputFolder(settings.dataDir, "--data-dir", error)) return false;
        StoredSettings::Instance().SetDirectory(settings.dataDir);
    }

    if (settings.headless) platform_ = std::make_unique<HeadlessPlatform>();
    else platform_ = std::make_unique<SdlPlatform>();
    if (!platform_->Initialize(settings_, error)) return false;

    scene_ = std::make_unique<Scene>("Untitled");
    Scene::SetActive(scene_.get());

    auto registry = SubsystemRegistry();
    std::stable_sort(registry.begin(), registry.end(), [](auto& a, auto& b) { return a.order < b.order; });
    subsystems_.clear();
    for (auto& e : registry) {
        if (!settings.subsystems.empty() &&
            std::find(settings.subsystems.begin(), settings.subsystems.end(), e.name) == settings.subsystems.end())
            continue;
        auto s = e.factory();
        if (!s->Initialize(*this, error)) {
            error = std::string(e.name) + ": " + error;
            // The ones already running stop again (an audio device left open complains at exit).
            for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) (*it)->Shutdown();
            subsystems_.clear();
            return false;
        }
        subsystems_.push_back(std::move(s));
    }
    initialized_ = true;
    return true;
}

Subsystem* Application::FindSubsystem(std::string_view name) const {
    for (auto& s : subsystems_)
        if (name == s->Name()) return s.get();
    return nullptr;
}

Scene& Application::ResetScene(const std::string& name) {
    if (scene_)
        for (auto& s : subsystems_) s->OnSceneUnloading(*scene_);
    auto next = std::make_unique<Scene>(name);
    if (scene_) scene_->MovePersistentObjectsTo(*next);  // what was marked DontDestroyOnLoad
    scene_.reset();
    scene_ = std::move(next);
    Scene::SetActive(scene_.get());
    return *scene_;
}

bool Application::LoadScene(const std::string& name, std::string& error) {
    Scene& scene = ResetScene(name);
    if (!Templates::LoadScene(name, scene, error)) return false;
    for (auto& s : subsystems_) s->OnSceneLoaded(scene);
    onSceneLoaded.Invoke(scene);
    return true;
}

void Application::RunFrame() {
    if (!platform_->PumpEvents()) quit_ = true;
    TimeDriver::BeginFrame(platform_->FrameDelta());
    Scene& scene = *scene_;
    for (auto& s : subsystems_) s->BeginFrame();
    scene.RunPendingStarts();
    // A first frame shorter than a fixed step is owed one step: whatever a scene builds
    // in its first step (the game loads its level there) is then on screen in the very
    // first frame instead of an empty one. The step is added to the accumulator, so
    // every later step falls in the same frame as it would without it.
    if (framesRun_ == 0 && TimeDriver::FixedStepsDue(settings_.maxFixedStepsPerFrame) == 0)
        TimeDriver::OweFixedStep();
    const int steps = TimeDriver::FixedStepsDue(settings_.maxFixedStepsPerFrame);
    for (int i = 0; i < steps; ++i) {
        TimeDriver::BeginFixedStep();
        scene.RunPendingStarts();
        scene.RunFixedUpdate();
        for (auto& s : subsystems_) s->FixedStep(Time::fixedDeltaTime());
        scene.RunSequences(true);
        TimeDriver::EndFixedStep();
    }
    scene.RunPendingStarts();
    scene.RunUpdate();
    scene.RunSequences(false);
    for (auto& s : subsystems_) s->AfterUpdate();
    scene.RunLateUpdate();
    for (auto& s : subsystems_) s->Render();
    for (auto& s : subsystems_) s->EndFrame();
    scene.FlushDestroys();
    ++framesRun_;
    onFrameEnd.Invoke();
}

bool Application::LimitReached() const {
    if (settings_.frames >= 0 && framesRun_ >= settings_.frames) return true;
    if (settings_.seconds >= 0 && double(Time::time()) >= settings_.seconds - 1e-6) return true;
    return false;
}

void Application::RunLoop() {
    while (!quit_ && !LimitReached()) RunFrame();
}

void Application::Shutdown() {
    if (!initialized_) return;
    initialized_ = false;
    if (scene_) {
        for (auto& s : subsystems_) s->OnSceneUnloading(*scene_);
        scene_.reset();
    }
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) (*it)->Shutdown();
    subsystems_.clear();
    StoredSettings::Instance().Save();
    if (platform_) platform_->Shutdown();
    platform_.reset();
    if (fileLog_) {
        Log::RemoveSink(fileLog_);
        fileLog_.reset();
    }
}

int Application::Run(int argc, char** argv) {
    try {
        return RunMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mercury: %s\n", e.what());
        return 1;
    }
}

// Prints every scene under the asset root's Scenes folder (sub-folders included, as
// "Samples/Orbits") with the one-line "description" it carries.
int Application::ListScenes() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(Assets::Root()) / "Scenes";
    std::map<std::string, std::string> scenes;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string name = fs::relative(it->path(), root, ec).replace_extension().generic_string();
        std::string description;
        std::ifstream in(it->path(), std::ios::binary);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("description") && j["description"].is_string())
            description = j["description"].get<std::string>();
        scenes[name] = description;
    }
    if (ec || scenes.empty()) {
        std::fprintf(stderr, "mercury: no scenes found under %s\n", root.string().c_str());
        return 2;
    }
    size_t width = 0;
    for (const auto& [name, _] : scenes) width = std::max(width, name.size());
    for (const auto& [name, description] : scenes)
        std::printf("%-*s  %s\n", static_cast<int>(width), name.c_str(), description.c_str());
    return 0;
}

// The reference of everything a template or settings file can name: each registered
// type with its serialized fields, their value types and the defaults a new instance
// has (read back through the same writer that saves templates).
int Application::DescribeComponents() {
    using namespace Reflection;
    Log::SetStderrEnabled(false);  // what new instances say while they are made is not part of the reference
    std::vector<const TypeInfo*> types = AllTypes();
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name() < b->name(); });
    std::string out =
        "# Components, settings assets and records\n\n"
        "Generated by `mercury --describe-components`; do not edit by hand (a test compares it with the\n"
        "program). Field names are the keys of a template's `fields` object; defaults are those of a new\n"
        "instance, in the form a template writes them.\n";
    const std::pair<TypeCategory, const char*> sections[] = {
        {TypeCategory::Component, "Components"}, {TypeCategory::Asset, "Settings assets"}, {TypeCategory::Struct, "Records"}};
    for (const auto& [category, title] : sections) {
        out += "\n## " + std::string(title) + "\n";
        for (const TypeInfo* t : types) {
            if (t->category() != category) continue;
            nlohmann::json defaults = nlohmann::json::object();
            // A new instance refers to nothing, so references never need naming here.
            struct DefaultsContext : WriteContext {
                void WriteRef(Object*, bool, nlohmann::json& out) override { out = nullptr; }
            } ctx;
            if (auto c = t->CreateComponent()) t->WriteFields(t->Cast(c.get()), defaults, ctx);
            else if (auto a = t->CreateAsset()) t->WriteFields(t->Cast(a.get()), defaults, ctx);
            out += "\n### " + t->name() + "\n\n";
            if (t->fields().empty()) {
                out += "No serialized fields.\n";
                continue;
            }
            out += "| field | type | default |\n|---|---|---|\n";
            for (const auto& f : t->fields()) {
                std::string value = defaults.contains(f->name()) ? defaults[f->name()].dump() : "";
                if (value.size() > 80) value = value.substr(0, 77) + "...";
                for (size_t at = 0; (at = value.find('|', at)) != std::string::npos; at += 2) value.replace(at, 1, "\\|");
                out += "| `" + f->name() + "` | `" + f->codec().typeName + "` | " + (value.empty() ? "" : "`" + value + "`") +
                       " |\n";
            }
        }
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// An option that acts through a component (the built-in player, the run summary)
// does nothing in a scene without that component: saying so beats a silent run.
bool Application::CheckOptionsApplyToScene(const std::string& sceneName, std::string& error) {
    for (const CommandLineOptionInfo& option : CommandLine::Declared()) {
        if (option.neededComponent.empty() || !CommandLine::Has(option.name)) continue;
        bool found = false;
        for (Component* c : scene_->FindObjectsOfType<Component>(true))
            if (c->TypeName() == option.neededComponent) {
                found = true;
                break;
            }
        if (!found) {
            error = option.name + " does nothing in the scene \"" + sceneName + "\": it works through the " +
                    option.neededComponent + " component, which only the Game scene has";
            return false;
        }
    }
    return true;
}

int Application::RunMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const char* program = argc > 0 ? argv[0] : "mercury";
    if (!CommandLine::Parse(args, error)) {
        Log::UserError(error);
        return 2;
    }
    if (CommandLine::Has("--help")) {
        std::fputs(CommandLine::HelpText(std::filesystem::path(program).filename().string()).c_str(), stdout);
        return 0;
    }
    if (CommandLine::Has("--list-scenes")) return ListScenes();
    if (CommandLine::Has("--describe-components")) return DescribeComponents();
    if (CommandLine::Has("--quiet")) Log::SetStderrLevel(LogLevel::Warning);
    AppSettings settings;
    if (!ParseSettings(settings, error)) {
        Log::UserError(error);
        return 2;
    }
    CommandHandler command = nullptr;
    for (auto& [name, handler] : CommandRegistry())
        if (CommandLine::Has(name)) command = handler;
    if (command) {
        // A tool needs neither a window nor pictures.
        settings.headless = true;
        if (!CommandLine::Has("--render")) CommandLine::Set("--render", "off");
    }
    if (!Initialize(settings, error)) {
        Log::UserError(error);
        Shutdown();
        return 2;
    }
    if (command) {
        const int code = command(*this);
        Shutdown();
        return code;
    }
    if (!LoadScene(settings.scene, error) || !CheckOptionsApplyToScene(settings.scene, error)) {
        Log::UserError(error);
        Shutdown();
        return 2;
    }
    RunLoop();
    int code = exitCode_;
    Shutdown();
    return code;
}

// ---- platforms ----

bool HeadlessPlatform::Initialize(const AppSettings& settings, std::string& error) {
    frameDelta_ = settings.frameDt;
    jitter_ = settings.frameJitter;
    jitterState_ ^= static_cast<unsigned long long>(static_cast<unsigned>(settings.seed)) * 0xBF58476D1CE4E5B9ull;
    width_ = settings.width;
    height_ = settings.height;
    dpi_ = settings.dpi;
    return true;
}

float HeadlessPlatform::FrameDelta() {
    if (jitter_ <= 0) return frameDelta_;
    // splitmix64: a small generator that needs no state beyond one number.
    unsigned long long z = (jitterState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double u = double(z >> 11) / double(1ull << 53);  // [0, 1)
    return frameDelta_ * float(1.0 + jitter_ * (2.0 * u - 1.0));
}

void HeadlessPlatform::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    onResize.Invoke(width, height);
}

}  // namespace Engine
