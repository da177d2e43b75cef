#pragma once
// The application: command line, platform, subsystems and the frame loop.
//
// One frame: pump platform events; begin the frame clock; subsystems' BeginFrame
// (input sampling); pending Starts; the fixed steps due (each: pending Starts,
// FixedUpdate of every behaviour, subsystems' FixedStep — one physics step and its
// reports —, fixed-step sequences); Update; frame sequences; subsystems'
// AfterUpdate (the animators pose their skeletons); LateUpdate;
// subsystems' Render (cameras, then the UI) and EndFrame (present, capture);
// destroy what was destroyed during the frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/app/Subsystem.h"
#include "engine/core/Event.h"
#include "engine/scene/Scene.h"

namespace Engine {

class Application;

struct AppSettings {
    bool headless = false;
    long long frames = -1;    // stop after this many frames (-1: no limit)
    double seconds = -1;      // stop after this much game time (-1: no limit)
    std::string scene = "Game";
    std::string dataDir;      // stored settings; empty for the default directory
    std::string logFile;
    std::string assetsDir;    // empty: the folder the build was configured with
    float fixedDt = 0.02f;
    float frameDt = 1.0f / 60.0f;  // headless frame time
    float frameJitter = 0;         // headless frame time varies by up to this fraction
    int seed = 0;
    bool seedGiven = false;
    int width = 540;
    int height = 960;
    float dpi = 160;
    int maxFixedStepsPerFrame = 8;
    // Which registered subsystems to start (by name); empty: every one. Tests that
    // need none list "none".
    std::vector<std::string> subsystems;
};

// A tool that runs in place of the scene when its option is given (--check-level):
// it gets the initialised application (headless, nothing drawn, no scene loaded) and
// returns the exit status. Registered by the module that declares the option.
class Application;
using CommandHandler = int (*)(Application& app);
void RegisterCommand(const char* option, CommandHandler handler);

class Application {
public:
    Application();
    ~Application();
    static Application* Current();

    // The whole program: parse the command line, run, shut down. Returns the exit
    // status: 0 normal end, 2 bad arguments or bad data, 1 a platform failure.
    int Run(int argc, char** argv);

    // Pieces of Run, for tests and tools.
    bool Initialize(const AppSettings& settings, std::string& error);
    bool LoadScene(const std::string& name, std::string& error);
    // Replaces the running scene by an empty one (tests build their content in code).
    Scene& ResetScene(const std::string& name = "Test");
    void RunFrame();
    // Runs frames until a limit is reached or Quit is called.
    void RunLoop();
    void Shutdown();

    // Ends the loop after the current frame.
    static void Quit(int exitCode = 0);
    bool quitRequested() const { return quit_; }
    // The status the program ends with (set by Quit).
    int exitCode() const { return exitCode_; }

    Scene& scene() { return *scene_; }
    Platform& platform() { return *platform_; }
    const AppSettings& settings() const { return settings_; }
    const std::string& assetsDir() const { return assetsDir_; }

    Subsystem* FindSubsystem(std::string_view name) const;
    template <class T>
    T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Raised after the scene is loaded and its objects are awake.
    Event<Scene&> onSceneLoaded;
    // Raised at the end of every frame (after destruction sweeps).
    Event<> onFrameEnd;

    long long framesRun() const { return framesRun_; }

private:
    int RunMain(int argc, char** argv);
    int ListScenes();
    int DescribeComponents();
    bool CheckOptionsApplyToScene(const std::string& sceneName, std::string& error);
    bool ParseSettings(AppSettings& out, std::string& error);
    bool LimitReached() const;

    AppSettings settings_;
    std::string assetsDir_;
    std::unique_ptr<Platform> platform_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::unique_ptr<Scene> scene_;
    long long framesRun_ = 0;
    bool quit_ = false;
    int exitCode_ = 0;
    bool initialized_ = false;
    std::shared_ptr<class LogSink> fileLog_;
};

}  // namespace Engine
