// The player's sound settings (stored, read back, bad values, --mute) and the game's
// sound binding: music per level range with a cross-fade, effects on the game's
// events, throttled joins, and mute that silences at once.
#include <algorithm>
#include <cmath>

#include "engine/core/CommandLine.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameEvents.h"
#include "game/GameSound.h"
#include "game/SoundSettings.h"
#include "sound/SoundManager.h"
#include "tests/sound/SoundTestScene.h"

namespace {

using Game::SoundSettings;

struct SettingsTest : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        dir = SoundTest::TempDir("mercury-sound-settings");
        std::filesystem::remove_all(dir);
        Engine::StoredSettings::Instance().SetDirectory(dir);
        Engine::CommandLine::Clear();
    }
    void TearDown() override { Engine::CommandLine::Clear(); }
    static std::string Stored() { return Engine::StoredSettings::Instance().GetString(SoundSettings::SETTINGS_KEY); }
};

struct StoredCase {
    const char* name;
    const char* text;  // nullptr: nothing stored
    bool soundOn;
    float music, effects;
    const char* warning;  // a part of the warning, or nullptr
};

TEST_F(SettingsTest, StoredSettingsAreReadWithDefaultsAndBadValuesAreReported) {
    const std::vector<StoredCase> cases = {
        {"nothing stored", nullptr, true, 0.8f, 1.0f, nullptr},
        {"stored", R"({"soundOn":false,"musicVolume":0.5,"effectVolume":0.25})", false, 0.5f, 0.25f, nullptr},
        {"partial", R"({"musicVolume":0.1})", true, 0.1f, 1.0f, nullptr},
        {"not JSON", "{soundOn", true, 0.8f, 1.0f, "Mercury.SoundSettings.corrupt"},
        {"wrong type", R"({"soundOn":"yes"})", true, 0.8f, 1.0f, "/soundOn"},
        {"out of range", R"({"musicVolume":3,"effectVolume":-1})", true, 1.0f, 0.0f, "/musicVolume"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::StoredSettings::Instance().SetDirectory(dir / c.name);
        if (c.text) Engine::StoredSettings::Instance().SetString(SoundSettings::SETTINGS_KEY, c.text);
        Engine::ScopedMemoryLog log;
        SoundSettings::Load();
        EXPECT_EQ(!SoundSettings::IsMuted(), c.soundOn);
        EXPECT_FLOAT_EQ(SoundSettings::MusicVolume(), c.music);
        EXPECT_FLOAT_EQ(SoundSettings::EffectVolume(), c.effects);
        const auto warnings = log->Messages(Engine::LogLevel::Warning);
        if (c.warning) {
            ASSERT_FALSE(warnings.empty());
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        if (c.text && std::string(c.name) == "not JSON") {
            EXPECT_EQ(Engine::StoredSettings::Instance().GetString("Mercury.SoundSettings.corrupt"), c.text)
                << "the unreadable text is kept";
        }
    }
}

TEST_F(SettingsTest, ChangesAreStoredAndRaisedAndMuteOptionIsForOneRunOnly) {
    SoundSettings::Load();
    int changes = 0;
    auto token = SoundSettings::OnChanged.Subscribe([&] { ++changes; });
    SoundSettings::ToggleMuted();
    EXPECT_TRUE(SoundSettings::IsMuted());
    SoundSettings::SetMusicVolume(0.3f);
    SoundSettings::SetEffectVolume(2);  // clamped to 1, which it already is: no change
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Stored(), R"({"soundOn":false,"musicVolume":0.3,"effectVolume":1.0})");
    SoundSettings::SetMuted(false);
    // --mute silences this run and leaves the stored choice alone.
    Engine::CommandLine::Set("--mute", "");
    SoundSettings::Load();
    EXPECT_TRUE(SoundSettings::IsMuted());
    EXPECT_EQ(Stored(), R"({"soundOn":true,"musicVolume":0.3,"effectVolume":1.0})");
    SoundSettings::ToggleMuted();  // the player unmutes: stored from now on
    EXPECT_FALSE(SoundSettings::IsMuted());
    SoundSettings::OnChanged.Unsubscribe(token);
}

// The binding over a real sound manager with the game's own clips.
struct Binding : SoundTest::SoundScene {
    Pelor::SoundManager* sm = nullptr;
    Game::GameSound* sound = nullptr;
    Utilities::SoundWrapper* wrapper = nullptr;
    void SetUp() override {
        SoundScene::SetUp();
        Engine::Assets::SetRoot("");  // the game's assets
        Engine::StoredSettings::Instance().SetDirectory(root + "/data");
        Engine::CommandLine::Clear();
        auto* go = Engine::GameObject::Create("Sound");
        go->SetActive(false);
        sm = go->AddComponent<Pelor::SoundManager>();
        sm->assetRootPath = "Sounds";
        sm->seChannelCount = 8;
        sm->autoUpdate = false;
        wrapper = go->AddComponent<Utilities::SoundWrapper>();
        Utilities::SoundWrapper::SoundData join;
        join.SoundNameKey = Utilities::SoundWrapper::SoundNames(1);
        join.RandomMinInterval = join.RandomMaxInterval = 0.2f;
        wrapper->SoundDataList() = {join};
        sound = go->AddComponent<Game::GameSound>();
        sound->SetReferences(sm, wrapper);
        go->SetActive(true);
    }
    void TearDown() override {
        Engine::CommandLine::Clear();
        SoundScene::TearDown();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Frame(1.0f / 60, [&] { sm->ManualUpdate(1.0f / 60); });
    }
    int EffectsNamed(const std::string& name) {
        int n = 0;
        for (auto& c : sm->SeChannels()) n += c->Busy() && c->ClipName() == name;
        return n;
    }
};

TEST_F(Binding, MusicFollowsTheLevelRangeWithACrossFadeAndReloadsKeepIt) {
    Game::GameEvents::LevelStarted.Invoke(0);
    Step(2);
    EXPECT_EQ(sm->BgmName(), "MusicEarly");
    EXPECT_TRUE(sm->BgmPlaying());
    EXPECT_EQ(EffectsNamed("LevelStart"), 1);
    Step(100);  // the chime has ended
    Game::GameEvents::RetryPressed.Invoke();
    Game::GameEvents::LevelStarted.Invoke(0);  // the same level again
    Step();
    EXPECT_EQ(EffectsNamed("RetryButton"), 1);
    EXPECT_EQ(EffectsNamed("LevelStart"), 0) << "no start chime on a reload";
    EXPECT_EQ(sm->BgmChannels()[0]->ClipName(), "MusicEarly");
    EXPECT_EQ(sm->BgmChannels()[0]->FadeSpeed(), 0) << "the music goes on";
    Game::GameEvents::LevelCleared.Invoke(0);
    Step();
    EXPECT_EQ(EffectsNamed("LevelClear"), 1);
    Game::GameEvents::LevelStarted.Invoke(5);
    Step();
    EXPECT_EQ(sm->BgmName(), "MusicEarly");
    // The level before the change loads the later piece (as a whole level would give it time to).
    for (int i = 0; i < 600 && sm->IsClipLoading("MusicLater"); ++i) Step();
    ASSERT_FALSE(sm->IsClipLoading("MusicLater"));
    Game::GameEvents::LevelStarted.Invoke(6);
    EXPECT_EQ(sm->BgmName(), "MusicLater");
    // A cross-fade: the later piece starts at once and rises while the early one falls.
    // Together they stay near full level (no hole between the pieces), and the early
    // piece soon sits well under the later one, then ends.
    const auto& early = *sm->BgmChannels()[0];
    const auto& later = *sm->BgmChannels()[1];
    double lowestDb = 0;
    for (int frame = 1; frame <= 9 * 60; ++frame) {
        Step();
        if (frame == 2) {
            EXPECT_TRUE(early.Playing());
            EXPECT_TRUE(later.Playing()) << "the later piece starts at once";
        }
        double power = 0;  // both channels get the same group level: their own levels add up
        for (auto& c : sm->BgmChannels())
            if (c->Playing()) power += std::pow(10.0, double(c->FadedVolume()) / 10);
        lowestDb = std::min(lowestDb, 10 * std::log10(power + 1e-30));
        if (frame == 2 * 60) {
            EXPECT_EQ(later.FadedVolume(), 0) << "the later piece is at full level";
            EXPECT_LE(early.FadedVolume(), -15) << "the early one is well under it";
        }
    }
    EXPECT_GT(lowestDb, -10) << "the two pieces together never drop far below full level";
    EXPECT_FALSE(early.Busy());
    EXPECT_EQ(later.FadedVolume(), 0);
}

TEST_F(Binding, JoinsAreThrottledAndSplitsAndRestartsPlay) {
    Game::GameEvents::LevelStarted.Invoke(0);
    Step();
    for (int i = 0; i < 10; ++i) Game::GameEvents::BlobJoined.Invoke({});
    Step();
    EXPECT_EQ(EffectsNamed("BlobJoin"), 1) << "a cascade of joins is one drop";
    Step(13);  // past the throttle
    Game::GameEvents::BlobJoined.Invoke({});
    Game::GameEvents::RestartZoneHit.Invoke();
    Step();
    EXPECT_EQ(EffectsNamed("BlobJoin"), 1) << "the next drop restarts the same channel";
    EXPECT_EQ(EffectsNamed("RestartZone"), 1);
}

TEST_F(Binding, MuteSilencesAtOnceAndUnmuteBringsTheMusicBack) {
    Game::GameEvents::LevelStarted.Invoke(2);
    Step(2);
    ASSERT_TRUE(sm->BgmPlaying());
    SoundSettings::SetMuted(true);
    Step();
    EXPECT_FALSE(sm->BgmPlaying());
    for (auto& c : sm->SeChannels()) EXPECT_FALSE(c->Busy());
    Game::GameEvents::LevelCleared.Invoke(2);
    Step();
    EXPECT_EQ(EffectsNamed("LevelClear"), 0);
    SoundSettings::SetMuted(false);
    Step(2);
    EXPECT_TRUE(sm->BgmPlaying());
    EXPECT_EQ(sm->BgmName(), "MusicEarly");
    // Volumes: music below effects, following the player's settings.
    SoundSettings::SetMusicVolume(0.5f);
    EXPECT_NEAR(sm->BgmVolume(), -9 + Pelor::SoundManager::ToDecibel(0.5f), 1e-4f);
    SoundSettings::SetEffectVolume(0);
    EXPECT_EQ(sm->PlaySe("UIClick"), Pelor::SoundManager::INVALID_CHANNEL_INDEX) << "effects at volume 0 are silent";
}

}  // namespace
