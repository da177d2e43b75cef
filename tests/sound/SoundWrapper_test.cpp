// The sound wrapper's throttle over the game clock, its unknown-key warning, and the
// audio controller's replay and per-frame fade-out.
#include <nlohmann/json.hpp>

#include "SoundTestScene.h"
#include "engine/assets/Reflection.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "sound/AudioController.h"
#include "sound/AudioUtilities.h"
#include "sound/SoundWrapper.h"

namespace {

using Utilities::SoundWrapper;
using Key = SoundWrapper::SoundNames;
// One sixtieth of a second of game time, so 180 such frames make three seconds and 60 make one.
constexpr float kFrame = 1.0f / 60.0f;

// Sets up one wrapper with two entries that the tests reach by position: index 0 is key 7, without
// a clip and with a short interval range, and index 1 is key 3, with a clip and the default range.
// The subscription records each accepted key in order, so a trigger that was throttled or unknown
// shows as no growth of the list.
struct Wrapper : SoundTest::SoundScene {
    SoundWrapper* wrapper = nullptr;
    std::vector<int> accepted;
    void SetUp() override {
        SoundScene::SetUp();
        wrapper = Engine::GameObject::Create("Wrapper")->AddComponent<SoundWrapper>();
        SoundWrapper::SoundData join;
        join.SoundNameKey = Key(7);
        join.RandomMinInterval = 0.2f;
        join.RandomMaxInterval = 0.4f;
        SoundWrapper::SoundData split;
        split.SoundNameKey = Key(3);
        split.AudioClip = Engine::Assets::Load<Engine::AudioClip>("Sounds/Short");
        wrapper->SoundDataList() = {join, split};
        wrapper->OnSoundAccepted.Subscribe([this](Key k) { accepted.push_back(int(k)); });
    }
};

TEST_F(Wrapper, AKeyIsAcceptedOncePerDrawnIntervalOnTheGameClock) {
    Frame(kFrame, [] {});
    std::vector<float> drawn;
    // Triggers every frame for three seconds: each accepted one draws a new interval.
    for (int i = 0; i < 180; ++i)
        Frame(kFrame, [&] {
            // Growth of the list marks an accepted trigger; the interval is read at once, before a
            // later trigger can replace it.
            const size_t before = accepted.size();
            wrapper->PlaySound(Key(7));
            if (accepted.size() > before) drawn.push_back(wrapper->SoundDataList()[0].CurrentInterval());
        });
    // Three seconds at the longest interval, 0.4 s, give at least 7 acceptances (3 / 0.4 = 7.5);
    // at the shortest, 0.2 s, at most 15 intervals plus the first trigger, 16.
    ASSERT_GE(drawn.size(), 7u);
    ASSERT_LE(drawn.size(), 16u);
    for (float d : drawn) {
        EXPECT_GE(d, 0.2f);
        EXPECT_LE(d, 0.4f);
    }
    EXPECT_NE(drawn.front(), drawn.back()) << "drawn again at each accepted trigger";
    // Triggered twice within the interval: accepted once.
    const size_t n = accepted.size();
    // A frame of 0.5 s is longer than the largest interval of 0.4 s, so the first trigger must
    // pass whatever was drawn. The second comes at the same game time and is refused.
    Frame(0.5f, [&] {
        wrapper->PlaySound(Key(7));
        wrapper->PlaySound(Key(7));
    });
    EXPECT_EQ(accepted.size(), n + 1);
    EXPECT_FLOAT_EQ(wrapper->SoundDataList()[0].LastPlayedTime(), Engine::Time::time());
    // Stopped game time: no interval passes.
    Engine::Time::SetTimeScale(0);
    // These 60 frames would cover a whole second, well past 0.4 s, if the throttle did not follow
    // the scaled clock.
    for (int i = 0; i < 60; ++i) Frame(kFrame, [&] { wrapper->PlaySound(Key(7)); });
    EXPECT_EQ(accepted.size(), n + 1);
}

TEST_F(Wrapper, AnAcceptedKeyWithAClipPlaysItAndAnUnknownKeyOnlyWarns) {
    // No frame has run yet: the first trigger passes because the last played time starts at minus
    // infinity.
    wrapper->PlaySound(Key(3));
    ASSERT_NE(wrapper->Source(), nullptr);
    EXPECT_TRUE(wrapper->Source()->isPlaying());
    EXPECT_EQ(wrapper->Source()->clip()->name(), "Short");
    wrapper->SetMuted(true);
    EXPECT_TRUE(wrapper->Source()->mute());
    wrapper->PlaySound(Key(42));
    EXPECT_TRUE(Logged("[SoundWrapper.PlaySound] unknown sound name 42", Engine::LogLevel::Warning));
    // Key 42 is in neither entry, so it must not reach the subscribers either.
    EXPECT_EQ(accepted, (std::vector<int>{3}));
}

TEST_F(Wrapper, EntriesReadFromATemplateKeepTheirDefaults) {
    std::string error;
    auto* w = Engine::GameObject::Create("Fresh")->AddComponent<SoundWrapper>();
    // The JSON gives only the key and the clip path; the intervals and the last played time must
    // keep the values of a newly built entry.
    ASSERT_TRUE(Engine::Reflection::SetField(w, "_soundDataList",
                                             nlohmann::json::array({{{"SoundNameKey", 5}, {"AudioClip", "Sounds/One"}}}),
                                             error))
        << error;
    ASSERT_EQ(w->SoundDataList().size(), 1u);
    const auto& d = w->SoundDataList()[0];
    EXPECT_EQ(int(d.SoundNameKey), 5);
    ASSERT_TRUE(d.AudioClip);
    EXPECT_EQ(d.RandomMinInterval, 0.5f);
    EXPECT_EQ(d.RandomMaxInterval, 1.0f);
    EXPECT_EQ(d.LastPlayedTime(), -std::numeric_limits<float>::infinity());
}

struct Controller : SoundTest::SoundScene {
    Engine::AudioSource* source = nullptr;
    Utilities::AudioController* controller = nullptr;
    void SetUp() override {
        SoundScene::SetUp();
        auto* go = Engine::GameObject::Create("Speaker");
        // The object stays inactive while it is put together, so the clip and the volume of 0.8
        // are in place before it is activated.
        go->SetActive(false);
        source = go->AddComponent<Engine::AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(Engine::Assets::Load<Engine::AudioClip>("Sounds/Five"));
        source->SetVolume(0.8f);
        controller = go->AddComponent<Utilities::AudioController>();
        controller->SetAudioSource(source);
        go->SetActive(true);
    }
    // Volumes set on the frames of a fade of `duration` started at a frame of `dt`.
    std::vector<float> Fade(float duration, float dt, int frames) {
        controller->SetFadeOutDuration(duration);
        source->Play();
        std::vector<float> v;
        Frame(dt, [&] { controller->FadeOut(); });
        // The frame that starts the fade is recorded too, so the result holds frames + 1 volumes.
        v.push_back(source->volume());
        for (int i = 0; i < frames; ++i) {
            Frame(dt, [] {});
            v.push_back(source->volume());
        }
        return v;
    }
};

TEST_F(Controller, AFadeSetsNPlusOneVolumesThenPausesOnTheNextFrame) {
    const auto v = Fade(0.1f, 0.025f, 6);  // N = 4
    // SmoothStep at 0.25 is 0.15625, so the volumes run 0.675, 0.4, 0.125 and then 0.
    const std::vector<float> expected = {
        Utilities::AudioUtilities::SmoothStep(0.8f, 0, 0.25f), Utilities::AudioUtilities::SmoothStep(0.8f, 0, 0.5f),
        Utilities::AudioUtilities::SmoothStep(0.8f, 0, 0.75f), 0, 0, 0, 0};
    ASSERT_EQ(v.size(), expected.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 1e-6f) << i;
    // Set on frames 0..4 (t = 1/4 … 5/4, the last clamped), paused on frame 5.
    EXPECT_TRUE(source->isPaused());
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Controller, AFadeShorterThanAFrameSilencesAtOnceAndPausesNext) {
    // One frame (about 0.0167 s) already exceeds 0.01 s, so the first step is clamped to the end
    // of the fade.
    controller->SetFadeOutDuration(0.01f);
    source->Play();
    Frame(kFrame, [&] { controller->FadeOut(); });
    EXPECT_EQ(source->volume(), 0);
    EXPECT_TRUE(source->isPlaying());
    Frame(kFrame, [] {});
    EXPECT_TRUE(source->isPaused());
}

TEST_F(Controller, AFadeWithTheGameClockStoppedHoldsUntilReplayStopsIt) {
    Engine::Time::SetTimeScale(0);
    // The 30 frames would last 0.5 s, longer than the fade, but with no game time passing its
    // progress stays at 0 and the volume at 0.8.
    const auto v = Fade(0.3f, kFrame, 30);
    for (float x : v) EXPECT_FLOAT_EQ(x, 0.8f);
    EXPECT_TRUE(controller->IsFading());
    EXPECT_TRUE(source->isPlaying());
    Engine::Time::SetTimeScale(1);
    Frame(kFrame, [] {});
    // A volume unlike 0.8 shows that Replay restores the captured value and does not keep the
    // current one.
    source->SetVolume(0.3f);
    controller->Replay();
    EXPECT_FALSE(controller->IsFading());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.8f) << "the volume captured when it was created";
    EXPECT_FLOAT_EQ(source->time(), 0);
    // A fade still running would lower the volume again on this frame.
    Frame(kFrame, [] {});
    EXPECT_FLOAT_EQ(source->volume(), 0.8f) << "the stopped fade no longer runs";
}

TEST(AudioSmoothStep, ClampsAndEases) {
    using Utilities::AudioUtilities;
    // Without the clamp, -1 would give -4 here and 2 would give 5 on the next line.
    EXPECT_EQ(AudioUtilities::SmoothStep(1, 0, -1), 1);
    EXPECT_EQ(AudioUtilities::SmoothStep(1, 0, 2), 0);
    EXPECT_FLOAT_EQ(AudioUtilities::SmoothStep(1, 0, 0.5f), 0.5f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625, where a straight line would give 0.25; the midpoint
    // above cannot tell the two apart.
    EXPECT_FLOAT_EQ(AudioUtilities::SmoothStep(0, 1, 0.25f), 0.15625f);
}

}  // namespace
