// The application's hook into the asset layer: asynchronous loads that finished
// complete at the start of each frame, on the main thread.
#include "engine/app/Application.h"
#include "engine/assets/Assets.h"

namespace Engine {

namespace {
class AssetLoading final : public Subsystem {
public:
    const char* Name() const override { return "AssetLoading"; }
    bool Initialize(Application& app, std::string&) override {
        // Headless runs must repeat exactly: a load started in one frame is always
        // complete at the start of the next, however fast the disk is.
        waitForLoads_ = app.settings().headless;
        return true;
    }
    void BeginFrame() override {
        if (waitForLoads_ && Assets::PendingAsyncCount() > 0) Assets::WaitForLoadingThread();
        Assets::PumpAsync();
    }

private:
    bool waitForLoads_ = false;
};
}  // namespace
ENGINE_SUBSYSTEM(AssetLoading, -100);

}  // namespace Engine
