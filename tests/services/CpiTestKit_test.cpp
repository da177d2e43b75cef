// The CPI kit (start, saved record, level hooks, hand-over), the launchers that
// keep exactly one kit or wrapper across scene loads, the self-starting wrapper,
// the level-complete image, country constants and dollar units.
#include "services/CpiTestKit.h"

#include <gtest/gtest.h>

#include <ostream>

#include "ServicesTestApp.h"
#include "engine/ui/Graphic.h"
#include "services/AdjustWrapper.h"
#include "services/CountryConstants.h"
#include "services/ScalabilityAdWrapper.h"

namespace {

using namespace ServicesTest;
using Pelor::HyperCasual::AdjustWrapper;
using Pelor::HyperCasual::Analytics;
using Pelor::HyperCasual::CpiTestKit;

// Runs the kit through its life: start, level hooks, saved record and hand-over, with the
// attribution wrapper as the place where sent events are read back. The wrapper is added to the
// same object and given to the kit before the first frame, because the start sends the session
// through it. Until Release attaches a bridge, analytics events stay in the kit's queue, so tests
// either inspect that queue or release it and look at the records. The saved record is read from
// the stored settings, which the tests also fill beforehand to imitate an earlier run.
struct KitTest : ServicesApp {
    CpiTestKit* kit = nullptr;
    AdjustWrapper* adjust = nullptr;
    // The kit's template as the launcher makes it, started.
    void MakeKit() {
        Engine::GameObject* go = Engine::GameObject::Create("CpiKit");
        adjust = go->AddComponent<AdjustWrapper>();
        kit = go->AddComponent<CpiTestKit>();
        kit->SetAdjust(adjust);
        app.RunFrame();  // Start
    }
    static std::string Stored() {
        // The fallback text separates a key that was never written from one that holds an empty
        // string.
        return Engine::StoredSettings::Instance().GetString(CpiTestKit::playerPrefsSaveDataKey, "<absent>");
    }
    void Release() {
        auto bridge = std::make_shared<RecordingBridge>();
        kit->analyticsObject()->SetFirebase(bridge);
        // This update sends what the start has queued. Events added by later hooks then go out
        // without another update.
        kit->analyticsObject()->ManualUpdate();
    }
};

TEST_F(KitTest, FirstRunLogsTheEmptyStoredTextQueuesTwoEventsAndStoresNothing) {
    MakeKit();
    EXPECT_EQ(kit->state(), CpiTestKit::State::Ready);
    // With nothing stored, the log line ends after the colon and space.
    EXPECT_TRUE(log->sink().Contains("[CpiTestKit.Start] save data: "));
    ASSERT_NE(kit->analyticsObject(), nullptr);
    ASSERT_EQ(kit->analyticsObject()->QueuedCount(), 2u);
    EXPECT_EQ(kit->analyticsObject()->Queue()[0].CustomName(), "pl_first_open");
    // Starting does not write the record; the first level hook does.
    EXPECT_EQ(Stored(), "<absent>");
    EXPECT_EQ(Records("session").size(), 1u);  // the wrapper was started
    kit->OnLevelStart();
    // Both members, play time being the frame just run.
    const auto stored = nlohmann::json::parse(Stored());
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored["levelIndex"], 0);
    EXPECT_DOUBLE_EQ(stored["totalPlayTime"].get<double>(), kit->saveDataRecord().totalPlayTime);
}

TEST_F(KitTest, LevelEndSendsTheIndexBeforeTheStepAndStoresTheNext) {
    // The record must be stored before the kit starts, since the start is what reads it.
    Engine::StoredSettings::Instance().SetString(CpiTestKit::playerPrefsSaveDataKey, R"({"totalPlayTime":12.5,"levelIndex":3})");
    MakeKit();
    Release();
    kit->OnLevelEnd();
    // A readable record means this is not a first run, so pl_first_open is missing.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pl_session_start", "level_end"}));
    const auto params = Records().back()["callback_params"];
    // The event reports the level just finished, 3. The index is raised to 4 afterwards, and that
    // value is the one stored.
    EXPECT_EQ(params["level_index"], "3");
    // The saved play time plus the frame that started the kit, with eighteen decimals.
    const std::string played = params["total_play_time"];
    // Counts the digits after the point: the length minus the point's position minus one.
    EXPECT_EQ(played.size() - played.find('.') - 1, 18u) << played;
    EXPECT_NEAR(std::stod(played), 12.5 + 1.0 / 60.0, 1e-6);
    EXPECT_EQ(kit->saveDataRecord().levelIndex, 4);
    EXPECT_NE(Stored().find("\"levelIndex\":4"), std::string::npos) << Stored();
    // And it reaches the disk: written by the settings' background writer, in order,
    // done once Flush returns (as the application waits for it at exit).
    Engine::StoredSettings::Instance().Flush();
    // A second settings object loads the file anew, so a match shows that the value was written to
    // disk and is not just held in memory by the shared instance.
    Engine::StoredSettings reread(data);
    EXPECT_EQ(reread.GetString(CpiTestKit::playerPrefsSaveDataKey), Stored());
}

TEST_F(KitTest, LoopedLevelEndSendsEndAndLoopTokensAndOneAnalyticsEvent) {
    UseKeysWithTokens();
    MakeKit();
    Release();
    kit->OnLevelStart();
    kit->OnLevelEnd(true);
    // Generic events carry the generic token; token events their own.
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"session", "generic", "generic", "start", "generic", "end", "loop",
                                                  "generic"}));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pl_first_open", "pl_session_start", "level_start", "level_end"}));
}

TEST_F(KitTest, UnreadableStoredRecordIsLoggedKeptAsideAndCountsAsFirstOpen) {
    // Text that is present but cannot be parsed takes a different path from an absent record: it
    // is logged as an error, yet the kit still becomes ready with default values.
    Engine::StoredSettings::Instance().SetString(CpiTestKit::playerPrefsSaveDataKey, "{not json");
    MakeKit();
    EXPECT_TRUE(log->sink().Contains("[CpiTestKit.Start] save data: {not json"));
    auto errors = log->sink().Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with start position 0 can match just at the beginning, so this tests the prefix and
    // leaves the parser's own wording open.
    EXPECT_EQ(errors[0].rfind("[CpiTestKit.Start] exception: Pelor.HyperCasual.CpiTestKit.SaveData: ", 0), 0u) << errors[0];
    EXPECT_EQ(kit->saveDataRecord().levelIndex, 0);
    EXPECT_EQ(kit->analyticsObject()->Queue()[0].CustomName(), "pl_first_open");
    // The original text is copied under a second key. The next level hook overwrites the main key,
    // and the unreadable record would otherwise be lost.
    EXPECT_EQ(Engine::StoredSettings::Instance().GetString(std::string(CpiTestKit::playerPrefsSaveDataKey) + ".corrupt"),
              "{not json");
}

TEST_F(KitTest, HooksBeforeStartRunTheStartFirst) {
    Engine::GameObject* go = Engine::GameObject::Create("CpiKit");
    adjust = go->AddComponent<AdjustWrapper>();
    kit = go->AddComponent<CpiTestKit>();
    kit->SetAdjust(adjust);
    // The hook finds the kit not started and runs the start itself. The queue then holds three
    // events: the two from the start, followed by the level start.
    kit->OnLevelStart();  // before the engine's Start
    EXPECT_EQ(kit->state(), CpiTestKit::State::Ready);
    EXPECT_EQ(kit->analyticsObject()->QueuedCount(), 3u);
    app.RunFrame();  // the engine's Start does nothing more
    // An unchanged count and a single session record show that the start is guarded against
    // running twice.
    EXPECT_EQ(kit->analyticsObject()->QueuedCount(), 3u);
    EXPECT_EQ(Records("session").size(), 1u);
}

TEST_F(KitTest, AfterHandOverTheHooksSaveButSendNothing) {
    MakeKit();
    std::unique_ptr<Analytics> analytics;
    Engine::Ref<AdjustWrapper> wrapper;
    // Both arguments are outputs. Ownership of the analytics object moves to the caller, and the
    // kit's own pointer is null afterwards, so the hooks must cope without it.
    kit->ReleaseInnerServices(analytics, wrapper);
    ASSERT_TRUE(analytics);
    EXPECT_EQ(wrapper.Get(), adjust);
    EXPECT_EQ(kit->state(), CpiTestKit::State::Released);
    EXPECT_EQ(kit->analyticsObject(), nullptr);
    kit->OnLevelStart();
    kit->OnLevelEnd(true);
    app.RunFrame();
    // These are the two events queued at the start, which moved along with the object.
    EXPECT_EQ(analytics->QueuedCount(), 2u);  // nothing added by the kit
    // The hooks keep the record going after the hand-over: the level end still raises the index
    // from 0 to 1 and stores it.
    EXPECT_EQ(kit->saveDataRecord().levelIndex, 1);
    EXPECT_NE(Stored().find("\"levelIndex\":1"), std::string::npos);
}

TEST_F(KitTest, PlayTimeCountsUnpausedFramesCappedAtTheMaximumFrameTime) {
    MakeKit();
    // The frame run by MakeKit has already added play time, so the test measures the difference
    // from here.
    const double before = kit->saveDataRecord().totalPlayTime;
    Engine::Time::SetMaximumDeltaTime(0.25f);
    Engine::TimeDriver::BeginFrame(0.1f);
    // Update is called directly after setting the clock, which keeps the application's own frame
    // length out of the sum.
    kit->Update();
    Engine::TimeDriver::BeginFrame(5.0f);  // a stall counts as one long frame at most
    kit->Update();
    kit->OnApplicationPause(true);
    Engine::TimeDriver::BeginFrame(0.1f);
    kit->Update();
    kit->OnApplicationPause(false);
    // The total is 0.1 for the first frame plus 0.25 for the stall, cut down from 5 seconds. The
    // frame during the pause adds nothing.
    EXPECT_NEAR(kit->saveDataRecord().totalPlayTime - before, 0.35, 1e-6);
}

// ---- launchers and survival across scene loads ----

TEST_F(ServicesApp, KitLauncherMakesOneKitThatSurvivesAndALaterLauncherFindsIt) {
    Engine::GameObject::Create("Launcher")->AddComponent<Pelor::HyperCasual::CpiTestKitLauncher>();
    // Two launchers in one scene compete; the one that runs second must find the existing kit and
    // not make another.
    Engine::GameObject::Create("Launcher2")->AddComponent<Pelor::HyperCasual::CpiTestKitLauncher>();
    app.RunFrame();
    app.RunFrame();
    auto kits = Engine::Scene::Active()->FindObjectsOfType<CpiTestKit>();
    ASSERT_EQ(kits.size(), 1u);
    CpiTestKit* kit = kits[0];
    EXPECT_EQ(kit->state(), CpiTestKit::State::Ready);
    ASSERT_NE(kit->adjustWrapper(), nullptr);
    EXPECT_EQ(kit->adjustWrapper()->engagementEventInterval, 30);

    // The kit has to outlive the change of scene, and the new scene's search must find it. The
    // launcher created there would otherwise make a second kit and start a second session.
    Engine::Scene& next = app.ResetScene("Later");
    next.CreateGameObject("Launcher")->AddComponent<Pelor::HyperCasual::CpiTestKitLauncher>();
    app.RunFrame();
    kits = next.FindObjectsOfType<CpiTestKit>();
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0]->state(), CpiTestKit::State::Ready);
    // The records collected so far span both scenes, so a restart would show as a second session
    // here.
    EXPECT_EQ(Records("session").size(), 1u);  // started once
    // It still runs in the new scene: its frame step adds play time.
    const double t = kits[0]->saveDataRecord().totalPlayTime;
    app.RunFrame();
    EXPECT_GT(kits[0]->saveDataRecord().totalPlayTime, t);
}

TEST_F(ServicesApp, WrapperLauncherMakesOneWrapperAcrossScenes) {
    // Real token values are needed for the final check; with empty ones the session token would be
    // suppressed and the list would say nothing.
    UseKeysWithTokens();
    Engine::GameObject::Create("Launcher")->AddComponent<Pelor::HyperCasual::ScalabilityAdWrapperLauncher>();
    app.RunFrame();
    app.RunFrame();
    Engine::Scene& next = app.ResetScene("Later");
    next.CreateGameObject("Launcher")->AddComponent<Pelor::HyperCasual::ScalabilityAdWrapperLauncher>();
    app.RunFrame();
    auto wrappers = next.FindObjectsOfType<Pelor::ScalabilityAdWrapper>();
    ASSERT_EQ(wrappers.size(), 1u);
    EXPECT_EQ(wrappers[0]->state(), Pelor::ScalabilityAdWrapper::State::SdkInitialized);
    // One session token after both scenes shows that the surviving wrapper was not started again.
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"session"}));
}

// A level end with or without the looped argument, and the full token sequence expected from start
// to finish.
struct WrapperCase {
    const char* name;
    bool looped;
    bool passFlag;
    std::vector<std::string> tokens;
};

void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

class ScalabilityWrapperHooks : public ServicesApp, public ::testing::WithParamInterface<WrapperCase> {};

// Calling a hook on a wrapper that has not started starts it first, so the session token comes
// ahead of the level's own. The later engine frame must not add a second session.
TEST_P(ScalabilityWrapperHooks, HooksBeforeStartRunItFirst) {
    UseKeysWithTokens();
    auto* w = Engine::GameObject::Create("W")->AddComponent<Pelor::ScalabilityAdWrapper>();
    EXPECT_EQ(w->state(), Pelor::ScalabilityAdWrapper::State::NotStarted);
    w->OnLevelStart();
    // Two call forms are needed because the last case checks the default argument, which cannot be
    // seen when a value is passed.
    if (GetParam().passFlag) w->OnLevelEnd(GetParam().looped);
    else w->OnLevelEnd();
    app.RunFrame();  // the engine's Start finds it started
    EXPECT_EQ(Tokens(), GetParam().tokens);
}

// Leaving the argument out gives the same tokens as passing false: there is no loop token.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalabilityWrapperHooks,
    ::testing::Values(WrapperCase{"Looped", true, true, {"session", "start", "end", "loop"}},
                      WrapperCase{"NotLooped", false, true, {"session", "start", "end"}},
                      WrapperCase{"DefaultFlag", false, false, {"session", "start", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesApp, ScalabilityWrapperTicksEngagementOnItsOwn) {
    UseKeysWithTokens();
    auto* w = Engine::GameObject::Create("W")->AddComponent<Pelor::ScalabilityAdWrapper>();
    // Four frames add up to about 0.067 seconds, past the interval once but short of the 0.1
    // seconds a second event would need. Nothing here calls the wrapper's step, so the tick must
    // come from the engine's frame loop.
    w->engagementEventInterval = 0.05f;
    for (int i = 0; i < 4; ++i) app.RunFrame();  // 4 frames of 1/60 s
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"session", "engage"}));
}

TEST_F(ServicesApp, LevelCompleteImageHiddenAtStartThenShownAndHidden) {
    Engine::GameObject* go = Engine::GameObject::Create("LevelComplete");
    auto* image = go->AddComponent<Engine::Image>();
    auto* lc = go->AddComponent<Pelor::HyperCasual::LevelComplete>();
    lc->image = image;
    // Adding the component changes nothing yet; the image is hidden by the first frame. Show and
    // Hide then switch the image's enabled flag, not the object.
    EXPECT_TRUE(image->enabled());
    app.RunFrame();
    EXPECT_FALSE(image->enabled());
    lc->Show();
    EXPECT_TRUE(image->enabled());
    lc->Hide();
    EXPECT_FALSE(image->enabled());
}

// ---- country constants and dollar units ----

TEST(CountryConstants, CodesAndFlagIndicesInTableOrder) {
    using Utilities::CountryConstants;
    // The expected table is written out in order because the two lists are parallel: a code and
    // its flag index share a position.
    const std::vector<std::pair<std::string, int>> table = {{"US", 271}, {"FR", 81}, {"DE", 89},  {"UK", 112}, {"ES", 102},
                                                            {"BR", 62},  {"AU", 44}, {"BE", 51}, {"NO", 65}};
    // The sizes are asserted first so that the loop cannot read past the end of either list.
    ASSERT_EQ(CountryConstants::CountryCodeList().size(), table.size());
    ASSERT_EQ(CountryConstants::FlagSpriteIndexList().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(CountryConstants::CountryCodeList()[i], table[i].first);
        EXPECT_EQ(CountryConstants::FlagSpriteIndexList()[i], table[i].second);
        EXPECT_EQ(CountryConstants::CountryCodeSpriteIndexDict().at(table[i].first), table[i].second);
    }
    // The United Kingdom is stored under UK and not under its ISO code GB, so a lookup with a
    // region code taken from the system needs a translation first.
    EXPECT_EQ(CountryConstants::CountryCodeSpriteIndexDict().count("GB"), 0u);
    EXPECT_STREQ(CountryConstants::CountryCodeStrUK, "UK");
    EXPECT_EQ(CountryConstants::FlagSpriteIndexUK, 112);
}

// An amount, the number of decimals allowed and the label it should give.
struct UnitCase {
    const char* name;
    float value;
    int decimals;
    const char* text;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class DollarUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DollarUnits, ShortensWithTheUnit) {
    EXPECT_EQ(Utilities::DollarUnitAdjustment::ConvertToLabelWithUnit(GetParam().value, GetParam().decimals),
              GetParam().text);
}

// Values are divided by 1000 per unit and cut, not rounded: 1234.5 becomes 1.2345 and then 1.23K,
// and 999.999 stays at 999.99 without reaching K. T is the last unit, so 5e15 reads 5000T. The
// decimals are a maximum, as zero prints without any. Negative amounts get no unit, and the cut
// goes downwards: -1.234 times 100 is -123.4, which falls to -124 and reads -1.24.
INSTANTIATE_TEST_SUITE_P(Cases, DollarUnits,
                         ::testing::Values(UnitCase{"Thousands", 1234.5f, 2, "1.23K"},
                                           UnitCase{"BelowAThousandTruncated", 999.999f, 2, "999.99"},
                                           UnitCase{"TrillionsStopAtT", 5e15f, 2, "5000T"},
                                           UnitCase{"NoDecimals", 1999, 0, "1K"}, UnitCase{"Zero", 0, 2, "0"},
                                           UnitCase{"Millions", 2500000, 1, "2.5M"},
                                           UnitCase{"NegativeNotDivided", -1500, 2, "-1500"},
                                           UnitCase{"NegativeTruncatesDown", -1.234f, 2, "-1.24"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
