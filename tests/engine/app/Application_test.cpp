// The application over the asset layer: a scene asset loaded by name and run headless.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

using namespace Engine;

namespace {

TEST(SceneAsset, TheEmptySceneRunsHeadless) {
    Log::SetStderrEnabled(false);
    Assets::SetRoot("");
    Application app;
    AppSettings s;
    s.headless = true;
    // Bounds RunLoop, which returns after three frames; the framesRun check below relies on it.
    s.frames = 3;
    s.subsystems = {"AssetLoading"};
    s.dataDir = ::testing::TempDir() + "mercury-assets-test";
    std::string error;
    // ASSERT rather than EXPECT, because nothing after this makes sense without an initialized
    // application.
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    ASSERT_TRUE(app.LoadScene("Empty", error)) << error;
    EXPECT_TRUE(app.scene().roots().empty());
    app.RunLoop();
    EXPECT_EQ(app.framesRun(), 3);
    // A missing scene is reported through the return value, and the error names the path derived
    // from the scene name.
    EXPECT_FALSE(app.LoadScene("DoesNotExist", error));
    EXPECT_NE(error.find("assets/Scenes/DoesNotExist.json"), std::string::npos) << error;
    app.Shutdown();
}

}  // namespace
