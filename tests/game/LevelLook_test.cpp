// The dressing of the levels: the camera's lens fits the stage's width to every
// window (or a least height on wide ones), and a world's palette reaches the sky
// and the shared stage materials.
#include "game/LevelLook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "game/WorldList.h"

namespace {

// The width seen across at `distance` through a vertical field of view in a window of `aspect`.
float WidthSeen(float fov, float aspect, float distance) {
    return 2.0f * distance * std::tan(0.5f * fov * Engine::Mathf::Deg2Rad) * aspect;
}

TEST(StageFraming, TheStageFillsTheWidthOfEveryPortraitWindowAndWideOnesKeepTheirHeight) {
    struct Case {
        int width, height;
        bool widthBound;  // false: the least height decides
    };
    const float distance = 20, stage = 10.6f, minHeight = 13;
    for (Case c : {Case{540, 960, true}, Case{1080, 1920, true}, Case{1080, 2400, true}, Case{1920, 1080, false},
                   Case{1000, 1000, false}}) {
        const float aspect = float(c.width) / float(c.height);
        const float fov = Game::StageFraming::FieldOfViewFor(aspect, distance, stage, minHeight);
        const float width = WidthSeen(fov, aspect, distance);
        const float height = width / aspect;
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        if (c.widthBound) {
            EXPECT_NEAR(width, stage, 1e-3f) << "the stage's width, no more (a tenth of it is one blob)";
            EXPECT_GE(height, minHeight);
        } else {
            EXPECT_NEAR(height, minHeight, 1e-3f);
            EXPECT_GT(width, stage) << "the view shows beyond the walls";
            // The least height counts between the interface bands: with half the window's
            // height left to play in, the whole window shows twice as much.
            const float banded = Game::StageFraming::FieldOfViewFor(aspect, distance, stage, minHeight, 0.5f);
            EXPECT_NEAR(WidthSeen(banded, aspect, distance) / aspect, 2.0f * minHeight, 1e-2f);
        }
    }
}

TEST(WorldLook, APaletteReachesTheSkyAndTheSharedStageMaterials) {
    Engine::RenderSettings::Reset();
    Game::WorldInfo w;
    w._skyTop = Engine::Color(0.2f, 0.3f, 0.9f, 1);
    w._stageColor = Engine::Color(0.6f, 0.3f, 0.2f, 1);
    w._accentColor = Engine::Color(0.9f, 0.8f, 0.1f, 1);
    w._wallColor = Engine::Color(0.1f, 0.1f, 0.3f, 1);
    Game::WorldLook::ApplyPalette(w);
    auto near = [](Engine::Color a, Engine::Color b) {
        return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
    };
    EXPECT_TRUE(near(Engine::RenderSettings::skyBottomColor, Engine::Color(0.07f, 0.07f, 0.21f, 1)))
        << "the ground of the reflections: the walls' colour, darker";
    std::string error;
    auto floor = Engine::RenderAssets::LoadMaterial("Materials/Game/Floor", error);
    ASSERT_TRUE(floor) << error;
    EXPECT_TRUE(near(floor->GetColor("_BaseColor"), w._stageColor));
    auto lip = Engine::RenderAssets::LoadMaterial("Materials/Game/Lip", error);
    ASSERT_TRUE(lip) << error;
    EXPECT_TRUE(near(lip->GetColor("_BaseColor"), w._accentColor));
    auto wall = Engine::RenderAssets::LoadMaterial("Materials/Game/Wall", error);
    ASSERT_TRUE(wall) << error;
    EXPECT_TRUE(near(wall->GetColor("_BaseColor"), w._wallColor));
    Engine::RenderSettings::Reset();
}

}  // namespace
