#pragma once
// The interface of a part of the engine that plugs into the application's frame loop,
// and its registration. Layers that provide a subsystem include this header; only
// what reads the running application (its settings, platform, scene) includes
// engine/app/Application.h.
#include <memory>
#include <string>

#include "engine/scene/Component.h"  // ENGINE_CONCAT

namespace Engine {

class Application;
class Scene;

// A part of the engine that plugs into the loop (physics, rendering, input, UI, audio).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    // Called once the platform is up, before the first scene loads.
    virtual bool Initialize(Application& app, std::string& error) { return true; }
    virtual void Shutdown() {}
    virtual void OnSceneLoaded(Scene& scene) {}
    // Before the scene unloads (all its objects still exist).
    virtual void OnSceneUnloading(Scene& scene) {}
    virtual void BeginFrame() {}
    // Inside a fixed step, after every FixedUpdate.
    virtual void FixedStep(float dt) {}
    // After Update and the frame's sequences, before LateUpdate (animation).
    virtual void AfterUpdate() {}
    // After LateUpdate: draw.
    virtual void Render() {}
    // After Render; present, capture.
    virtual void EndFrame() {}
};

using SubsystemFactory = std::unique_ptr<Subsystem> (*)();
// Subsystems run in ascending `order` (input 0, physics 100, audio 200, render 300, UI 400).
void RegisterSubsystem(const char* name, int order, SubsystemFactory factory);

#define ENGINE_SUBSYSTEM(Type, order)                                                          \
    static const bool ENGINE_CONCAT(engine_subsystem_, __LINE__) = [] {                        \
        ::Engine::RegisterSubsystem(#Type, (order), [] {                                       \
            return std::unique_ptr<::Engine::Subsystem>(new Type());                           \
        });                                                                                    \
        return true;                                                                           \
    }()

}  // namespace Engine
