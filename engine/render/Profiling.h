#pragma once
// Frame profiling: named scopes measured on the CPU (and, for what passes do,
// including the GL work they submit, since drawing runs synchronously enough on
// llvmpipe to be meaningful). The scopes of the last finished frame can be
// listed; `--profile` prints them every 60 frames.
#include <string>
#include <vector>

namespace Engine {

class CommandBuffer;

class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Opens a scope on a command buffer for its lifetime (BeginSample / EndSample).
class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* cmd, const ProfilingSampler& sampler);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* cmd_;
    std::string name_;
};

struct ProfileSample {
    std::string name;
    int depth = 0;          // nesting level
    int count = 0;          // times the scope was entered in the frame
    double milliseconds = 0;
};

class FrameProfiler {
public:
    // Scopes of the last finished frame in the order they were first opened.
    static std::vector<ProfileSample> LastFrame();
    // Immediate scopes (used by the engine and by command buffers when executed).
    static void Begin(const std::string& name);
    static void End(const std::string& name);
    // Internal: closes the frame.
    static void EndFrame();
};

}  // namespace Engine
