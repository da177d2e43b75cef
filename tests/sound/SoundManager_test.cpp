// The sound manager over a fake clock and the silent offline mixer: decibel
// arithmetic, set-up and disposal, the two cross-fading music channels (switch,
// overlap, reservation, stop), the effect-channel choice, delays and fades, and the
// clip cache (ranking, eviction, loading entries, load errors).
#include <cstdint>
#include <limits>

#include "SoundTestScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Transform.h"
#include "sound/SoundManager.h"

namespace {

using Pelor::SoundManager;
using Channel = SoundManager::Channel;
// Tests advance in frames of this length, so times are whole frames and tolerances are often about
// one frame of fading.
constexpr float kFrame = 1.0f / 60.0f;

// Fixture holding one manager under test. The scene owns the object behind sm, so scene->Clear()
// leaves the pointer dangling; tests that rebuild the manager in a loop null it first and then
// call Make again.
struct Manager : SoundTest::SoundScene {
    SoundManager* sm = nullptr;

    // Builds a manager with the given limits. The defaults leave room for four effects and 32
    // cached clips, so channel choice and eviction matter only in tests that ask for less or fill
    // it up.
    void Make(int32_t channels = 4, int32_t cacheSize = 32, std::string rootPath = "Sounds") {
        auto* go = Engine::GameObject::Create("Sound");
        // The object stays inactive while the fields are filled in, because set-up runs on
        // activation and reads them. Activated earlier, Make(3) would not give three effect
        // channels.
        go->SetActive(false);
        sm = go->AddComponent<SoundManager>();
        sm->seChannelCount = channels;
        sm->clipCacheSize = cacheSize;
        sm->assetRootPath = std::move(rootPath);
        // Keeps updates in the hands of Step, so that each frame moves the manager exactly once.
        sm->autoUpdate = false;
        go->SetActive(true);
    }
    void Step(int frames = 1, float dt = kFrame) {
        // Frame completes pending loads before it calls ManualUpdate, so a clip requested before a
        // Step is already loaded when the manager updates in that same Step. That is why one Step
        // is enough to start an undelayed sound.
        for (int i = 0; i < frames; ++i) Frame(dt, [&] { sm->ManualUpdate(dt); });
    }
    // Rounds to whole frames: 0.25 s is 15 updates and 0.3 s is 18.
    void Seconds(float s) { Step(int(std::lround(s / kFrame))); }
    // The index is not checked, so it must be below the channel count, and the accessor can't be
    // used after Dispose, which empties the list.
    Channel& Se(int i) { return *sm->SeChannels()[size_t(i)]; }
    Channel& Bgm(int i) { return *sm->BgmChannels()[size_t(i)]; }
    float SourceVolume(Channel& c) { return c.Source()->volume(); }
};

TEST(SoundDecibels, ConvertBothWays) {
    struct Case {
        float linear, db;
    };
    // Amplitude decibels are 20 * log10(linear): 0.1 gives -20 and 2 gives about 6.02. The way
    // back is checked with a relative tolerance, since an absolute 1e-4 would accept almost
    // anything near 0.0001.
    for (Case c : {Case{1, 0}, Case{0.1f, -20}, Case{0.0001f, -80}, Case{2, 6.0206f}}) {
        EXPECT_NEAR(SoundManager::ToDecibel(c.linear), c.db, 1e-4f) << c.linear;
        EXPECT_NEAR(SoundManager::FromDecibel(c.db), c.linear, c.linear * 1e-4f) << c.db;
    }
    // Zero and negative levels have no finite logarithm. The result is the lowest finite float,
    // not minus infinity or NaN, so sums with other levels stay comparable.
    EXPECT_EQ(SoundManager::ToDecibel(0), -3.4028235e38f);
    EXPECT_EQ(SoundManager::ToDecibel(-1), std::numeric_limits<float>::lowest());
    EXPECT_FLOAT_EQ(SoundManager::FromDecibel(-80), 0.0001f);
}

TEST_F(Manager, SetUpNamesItsChannelsUnderItsObjectAndDisposeIsIdempotent) {
    Make(3);
    EXPECT_EQ(SoundManager::Instance(), sm);
    std::vector<std::string> names;
    for (int i = 0; i < sm->transform()->childCount(); ++i)
        names.push_back(sm->transform()->GetChild(i)->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2"}));
    EXPECT_EQ(sm->GetClipManager()->RootPath(), "Sounds/");
    // A sound is playing when Dispose runs, so disposal is tested with a busy channel and not just
    // with idle ones.
    sm->PlaySe("One");
    Step();
    ASSERT_TRUE(Se(0).Playing());
    sm->Dispose();
    EXPECT_TRUE(sm->SeChannels().empty());
    EXPECT_EQ(sm->GetClipManager(), nullptr);
    sm->Dispose();  // nothing left to do
    EXPECT_EQ(sm->PlaySe("One"), SoundManager::INVALID_CHANNEL_INDEX) << "a disposed manager plays nothing";
    // Music requests and updates after disposal must also do nothing; the test only needs them to
    // return without crashing.
    sm->PlayBgm("One");
    Step();
    // Dispose leaves the object itself alive. Destroying it clears the static instance, and sm
    // must not be used after this line.
    Engine::Object::DestroyImmediate(sm->gameObject());
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

// The level of a sound is its request plus its group plus the master, all in dB. The effect gets
// -6 - 1 - 3 = -10 and the music -2 - 10 - 3 = -15; moving the effect group to -11 then gives -20.
TEST_F(Manager, LevelsAddUpInDecibelsAndGroupVolumesReachPlayingSounds) {
    Make();
    sm->SetMasterVolume(-3);
    sm->SetSeVolume(-1);
    sm->SetBgmVolume(-10);
    const int32_t se = sm->PlaySe("Four", -6);
    sm->PlayBgm("Four", -2);
    Step(2);
    ASSERT_EQ(se, 0);
    EXPECT_NEAR(SourceVolume(Se(0)), SoundManager::FromDecibel(-10), 1e-5f);
    EXPECT_NEAR(Se(0).Volume(), -10, 1e-5f);
    EXPECT_NEAR(SourceVolume(Bgm(0)), SoundManager::FromDecibel(-15), 1e-5f);
    sm->SetSeVolume(-11);
    Step();
    EXPECT_NEAR(SourceVolume(Se(0)), SoundManager::FromDecibel(-20), 1e-5f) << "read again at every update";
    // With two arguments the first is a channel index: channel 0's own level becomes -16, and -16
    // - 11 - 3 makes -30.
    sm->SetSeVolume(0, -16);
    Step();
    EXPECT_NEAR(Se(0).Volume(), -30, 1e-5f);
}

// A request is refused when muted or when master, group and request add up to -80 dB or less. -40
// - 20 - 20 is exactly -80 and is refused, while a request of -19.9 gives -79.9 and plays.
TEST_F(Manager, RequestsAreGatedByMuteAndSilence) {
    Make();
    struct Case {
        const char* name;
        bool muted;
        float master, group, request;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"audible", false, 0, 0, -20, true},
        {"muted", true, 0, 0, 0, false},
        {"exactly at silence", false, -40, -20, -20, false},
        {"just above silence", false, -40, -20, -19.9f, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new manager, so no channel is busy from the case before and index 0 is
        // the expected answer.
        sm = nullptr;
        scene->Clear();
        Make();
        sm->SetMuted(c.muted);
        sm->SetMasterVolume(c.master);
        sm->SetSeVolume(c.group);
        sm->SetBgmVolume(c.group);
        const int32_t index = sm->PlaySe("One", c.request);
        sm->PlayBgm("Two", c.request);
        sm->ReserveBgm("Three", c.request);
        Step(2);
        EXPECT_EQ(index, c.plays ? 0 : SoundManager::INVALID_CHANNEL_INDEX);
        EXPECT_EQ(Se(0).Playing(), c.plays);
        EXPECT_EQ(sm->BgmPlaying(), c.plays);
        // The reserved piece becomes the current one at once, so its name is reported although
        // "Two" is the piece that sounds. A refused reservation leaves the name empty.
        EXPECT_EQ(sm->BgmName(), c.plays ? "Three" : "");
    }
}

// ---- music ----

TEST_F(Manager, ASwitchFadesTheOldPieceOutAndStartsTheNewOneWhenTheFadeEnds) {
    Make();
    sm->PlayBgm("Four");
    EXPECT_EQ(sm->BgmName(), "Four");
    Step();
    ASSERT_TRUE(Bgm(0).Playing()) << "nothing to fade out: starts once loaded";
    EXPECT_TRUE(sm->BgmLooping());
    Step(30);
    sm->PlayBgm("Five");
    EXPECT_EQ(sm->BgmName(), "Five");
    // The new piece waits for the length of the old one's fade, minus the overlap, which is 0
    // here.
    EXPECT_EQ(Bgm(1).Delay(), 0.5f);
    EXPECT_FLOAT_EQ(Bgm(0).FadeSpeed(), -160.0f) << "from 0 dB to -80 dB in 0.5 s";
    Seconds(0.25f);
    // 15 frames at -160 dB per second give -40 dB. The tolerance of 3 dB covers one frame, about
    // 2.7 dB.
    EXPECT_NEAR(Bgm(0).FadedVolume(), -40, 3);
    EXPECT_TRUE(Bgm(0).Playing());
    EXPECT_FALSE(Bgm(1).Playing());
    // Brings the total to 0.55 s, just past the 0.5 s fade and delay.
    Seconds(0.3f);
    EXPECT_FALSE(Bgm(0).Playing());
    EXPECT_TRUE(Bgm(1).Playing());
    EXPECT_EQ(Bgm(1).FadedVolume(), 0) << "at full level";
    // The same name again changes nothing.
    const int next = sm->NextBgmChannelIndex();
    sm->PlayBgm("Five");
    // An unchanged next index shows that no channel switch took place.
    EXPECT_EQ(sm->NextBgmChannelIndex(), next);
    EXPECT_EQ(Bgm(1).FadeSpeed(), 0);
    EXPECT_FALSE(Bgm(0).Busy());
}

// With a piece playing the delay is fade-out minus overlap: 0.5 - 0.2 = 0.3, and a negative
// overlap adds a gap, 0.5 + 0.25 = 0.75. With nothing playing the fade-out doesn't count and only
// a gap remains, so an overlap of 0.2 gives 0 and -0.3 gives 0.3.
TEST_F(Manager, OverlapsAndGapsSetTheDelayOfTheNewPiece) {
    struct Case {
        const char* name;
        bool somethingPlaying;
        float fadeOut, overlap, delay;
    };
    const std::vector<Case> cases = {
        {"default", true, 0.5f, 0, 0.5f},
        {"overlap inside the fade", true, 0.5f, 0.2f, 0.3f},
        {"overlap beyond the fade", true, 0.5f, 1, -0.5f},
        {"gap", true, 0.5f, -0.25f, 0.75f},
        {"nothing playing: no fade, no overlap", false, 0.5f, 0.2f, 0},
        {"nothing playing: the gap stays", false, 0.5f, -0.3f, 0.3f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sm = nullptr;
        scene->Clear();
        Make();
        if (c.somethingPlaying) {
            sm->PlayBgm("Four");
            Step(2);
        }
        sm->PlayBgm("Five", 0, true, c.fadeOut, 0, c.overlap);
        // A playing piece holds channel 0, so the new one lands on channel 1; otherwise it takes
        // channel 0.
        Channel& fresh = Bgm(c.somethingPlaying ? 1 : 0);
        // Read before any update, because updates count the delay down.
        EXPECT_NEAR(fresh.Delay(), c.delay, 1e-6f);
        EXPECT_TRUE(fresh.PlayRequested());
    }
}

TEST_F(Manager, AFadeOutOfNoTimeStopsTheOldPieceAtTheNextUpdateEvenWithoutTime) {
    Make();
    sm->PlayBgm("Four");
    Step(2);
    sm->PlayBgm("Five", 0, true, 0);
    // A fade of no length has an infinite slope, and infinity times a step of 0 is NaN. The
    // zero-length frame checks that the fade ends without such a product reaching the volume.
    Frame(0, [&] { sm->ManualUpdate(0); });
    EXPECT_FALSE(Bgm(0).Busy());
    EXPECT_FALSE(std::isnan(Bgm(0).FadedVolume()));
    Step();
    EXPECT_TRUE(Bgm(1).Playing());
}

TEST_F(Manager, AFadeInRisesToTheRequestedVolumeAndHoldsThere) {
    Make();
    sm->PlayBgm("Five", -6, true, 0.5f, 1.0f);
    Step();
    ASSERT_TRUE(Bgm(0).Playing());
    Seconds(0.5f);
    // From -80 to -6 dB in 1 s is 74 dB per second. The Step that started the piece already
    // counts, hence the extra frame, and 1.5 dB of tolerance is a little over one frame.
    EXPECT_NEAR(Bgm(0).FadedVolume(), -80 + 74 * (0.5f + kFrame), 1.5f);
    Seconds(1.0f);
    // By now 1.5 s have passed, so the rise must have been clamped at the target and its speed
    // cleared, not carried on beyond -6.
    EXPECT_FLOAT_EQ(Bgm(0).FadedVolume(), -6);
    EXPECT_EQ(Bgm(0).FadeSpeed(), 0);
}

// The two music channels alternate: "Three" on 0, "Four" on 1, then "Five" on 0 again while
// "Three" is still fading there.
TEST_F(Manager, ThreeQuickSwitchesReuseTheFirstChannelAndCutItsPiece) {
    Make();
    sm->PlayBgm("Three");
    Step(2);
    sm->PlayBgm("Four");
    Step();
    ASSERT_TRUE(Bgm(0).Playing());
    ASSERT_LT(Bgm(0).FadeSpeed(), 0);
    sm->PlayBgm("Five");
    EXPECT_EQ(Bgm(0).ClipName(), "Five") << "the first piece's channel, cut at once";
    EXPECT_FALSE(Bgm(0).Playing());
    EXPECT_EQ(sm->BgmName(), "Five");
    EXPECT_LT(Bgm(1).FadeSpeed(), 0) << "the second piece fades out";
    Seconds(0.6f);
    EXPECT_TRUE(Bgm(0).Playing());
    // The second piece was still waiting for its delay: its fade runs once it has started.
    Seconds(0.5f);
    EXPECT_FALSE(Bgm(1).Busy());
}

// StopBgm also moves on to the other channel, so the next piece goes to the one that is still
// fading.
TEST_F(Manager, StopThenPlayReusesTheFadingChannel) {
    Make();
    sm->PlayBgm("Four");
    Step(2);
    sm->StopBgm();
    EXPECT_EQ(sm->BgmName(), "") << "the other channel is current, and idle";
    EXPECT_TRUE(Bgm(0).Playing());
    // Six frames are 0.1 s, well inside the 0.5 s fade.
    Step(6);
    EXPECT_TRUE(Bgm(0).Playing()) << "still fading";
    sm->PlayBgm("Five");
    EXPECT_EQ(Bgm(0).ClipName(), "Five");
    EXPECT_FALSE(Bgm(0).Playing()) << "the fading piece is cut at once";
    Step();
    EXPECT_TRUE(Bgm(0).Playing()) << "nothing current was playing: starts at once";
    EXPECT_EQ(sm->BgmName(), "Five");
}

TEST_F(Manager, AReservationWaitsForANonLoopingPieceToEnd) {
    Make();
    sm->PlayBgm("One", 0, false);
    Step(2);
    sm->ReserveBgm("Two");
    EXPECT_EQ(sm->BgmName(), "Two");
    EXPECT_TRUE(sm->BgmReserved());
    Step();
    EXPECT_TRUE(Bgm(1).Paused());
    EXPECT_FALSE(Bgm(1).Playing());
    // Long enough for the one-second clip to run out, as it has been playing since before the
    // reservation.
    Seconds(1.0f);
    EXPECT_FALSE(Bgm(0).Busy()) << "ended by itself";
    EXPECT_FALSE(sm->BgmReserved());
    // The release comes after the channels have been updated, so the piece needs one more update
    // to start.
    Step();
    EXPECT_TRUE(Bgm(1).Playing());
}

TEST_F(Manager, AReservationBehindALoopingPieceNeverStartsByItself) {
    Make();
    sm->PlayBgm("Half");
    Step(2);
    sm->ReserveBgm("Two");
    // The half-second clip loops about six times; a loop never ends, so the reservation is never
    // released.
    Seconds(3);
    EXPECT_TRUE(Bgm(0).Playing());
    EXPECT_TRUE(Bgm(1).Paused());
    EXPECT_FALSE(Bgm(1).Playing());
    // A stop clears the reservation and sets a fade on the paused channel, which stays
    // silent; the looping piece plays on.
    sm->StopBgm();
    EXPECT_FALSE(sm->BgmReserved());
    EXPECT_LT(Bgm(1).FadeSpeed(), 0);
    EXPECT_EQ(sm->BgmName(), "Half");
    Seconds(1);
    EXPECT_TRUE(Bgm(0).Playing());
    EXPECT_TRUE(Bgm(1).Paused());
    EXPECT_FALSE(Bgm(1).Playing());
    // The first stop made the looping piece current again, so this one fades it, and 0.6 s outlast
    // the fade.
    sm->StopBgm();
    Seconds(0.6f);
    EXPECT_FALSE(Bgm(0).Busy());
    EXPECT_FALSE(sm->BgmPlaying());
}

TEST_F(Manager, AReservationWithNothingPlayingStartsAtTheNextUpdate) {
    Make();
    sm->ReserveBgm("Two", 0, true, 0.5f);
    Step();  // loaded, still paused: the release comes after the channel updates
    EXPECT_FALSE(Bgm(0).Playing());
    EXPECT_FALSE(sm->BgmReserved());
    Step();
    EXPECT_TRUE(Bgm(0).Playing());
    // One frame into a 0.5 s fade-in the level is about -77 dB. A fade that had run during the
    // pause would be further up.
    EXPECT_LT(Bgm(0).FadedVolume(), -60) << "the fade-in starts on release";
}

// ---- effects ----

TEST_F(Manager, AFifthEffectTakesTheEarliestEndingChannelAndFourLoopsRefuseIt) {
    Make(4);
    // Lengths must be known before the requests. A clip still loading counts as ending at its
    // request time, which would make these channels tie.
    sm->Preload({"One", "Two", "Three", "Four", "Five"}, false);
    Step();
    for (const char* name : {"Four", "One", "Three", "Two"}) sm->PlaySe(name);
    Step(2);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Se(i).Playing()) << i;
    EXPECT_EQ(sm->PlaySe("Five"), 1) << "the one-second clip ends first";
    EXPECT_EQ(Se(1).ClipName(), "Five");
    // Frees the channels so the same four clips can be started as loops. Loops have no end to
    // compare, so none of them may be taken over.
    sm->StopAllSe();
    for (const char* name : {"Four", "One", "Three", "Two"}) sm->PlaySe(name, 0, true);
    Step(2);
    const int32_t refused = sm->PlaySe("Five");
    // The refusal value is one above the smallest int32_t; the exact number is pinned so that the
    // two are not confused.
    EXPECT_EQ(refused, -2147483647);
    EXPECT_NE(refused, std::numeric_limits<int32_t>::min());
    sm->StopAllLoopSe();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Se(i).Busy()) << i;
}

TEST_F(Manager, AnEqualEndTimeGoesToTheLowestIndex) {
    Make(2);
    sm->PlaySe("One");
    sm->PlaySe("Two", 0, false, false);
    Step(2);
    // Same clip, requested at the same moment on both channels.
    sm->PlaySe("Three");
    // The false turns stopSame off, so the request takes the other channel and doesn't restart
    // channel 0. The clip is still loading and the clock stands still between the calls, so both
    // ends equal the same request time.
    sm->PlaySe("Three", 0, false, false);
    EXPECT_EQ(Se(0).EstimatedEndTime(), Se(1).EstimatedEndTime());
    EXPECT_EQ(sm->PlaySe("Four"), 0);
}

TEST_F(Manager, StopSameRestartsOnTheSameChannelEvenWithAnIdleOne) {
    Make(4);
    sm->PlaySe("One");
    sm->PlaySe("Two");
    // Ten frames put "Two" about 0.17 s in, so the restart checked below is visible in its
    // position.
    Step(10);
    sm->StopSe(0);
    Step();
    ASSERT_FALSE(Se(0).Busy());
    EXPECT_EQ(sm->PlaySe("Two"), 1);
    Step();
    EXPECT_LT(Se(1).Source()->time(), 2 * kFrame) << "restarted from the beginning";
    EXPECT_EQ(sm->PlaySe("Two", 0, false, false), 0) << "without stopSame: the first idle channel";
}

TEST_F(Manager, AClipStillLoadingWaitsAndItsEndIsTheRequestTime) {
    Make();
    const Engine::DateTime asked = sm->Now();
    EXPECT_EQ(sm->PlaySe("Three"), 0);
    EXPECT_TRUE(sm->IsClipLoading("Three"));
    EXPECT_TRUE(sm->IsAnyClipLoading({"One", "Three"}));
    EXPECT_TRUE(Se(0).PlayRequested());
    EXPECT_FALSE(Se(0).Playing());
    // With no length known yet, a loading channel ranks as ending right away and is among the
    // first to be taken over.
    EXPECT_EQ(Se(0).EstimatedEndTime(), asked);
    Step();
    EXPECT_TRUE(Se(0).Playing());
    EXPECT_FALSE(sm->IsClipLoading("Three"));
    // Loaded: a new request knows its length.
    sm->PlaySe("Three");
    EXPECT_NEAR(Se(0).EstimatedEndTime().SecondsSince(sm->Now()), 3.0, 1e-6);
    EXPECT_EQ(sm->GetClipManager()->GetClipLength("Three"), 3.0f);
    EXPECT_EQ(sm->GetClipManager()->GetClipLength("Nothing"), 0.0f);
}

TEST_F(Manager, ADelayedEffectStartsOnceItsDelayHasBeenCountedDown) {
    Make();
    sm->Preload("One", false);
    Step();
    // The last two arguments are the pitch and a delay of 0.5 s. Preloading leaves the delay as
    // the only thing to wait for.
    sm->PlaySe("One", 0, false, true, 1, 0.5f);
    int startedAt = 0;
    // Quarter seconds are exact in binary, so the countdown reaches exactly 0. The limit of six
    // frames ends the loop if the effect never starts.
    for (int frame = 1; frame <= 6 && !startedAt; ++frame) {
        Step(1, 0.25f);
        if (Se(0).Playing()) startedAt = frame;
    }
    // Tested before subtraction: 0.5 (wait) → 0.25 (wait) → 0 (starts: not above 0).
    EXPECT_EQ(startedAt, 3);
}

TEST_F(Manager, EffectsEndByThemselvesFadeOutByIndexOrNameAndIgnoreBadIndices) {
    Make(3);
    sm->PlaySe("Short");
    sm->PlaySe("Four");
    sm->PlaySe("Five", 0, true);
    Step(2);
    EXPECT_TRUE(Se(0).ActuallyStarted());
    Seconds(0.2f);
    EXPECT_FALSE(Se(0).Busy()) << "the short clip ended by itself";
    // The ended channel lets go of its clip, which is what allows the cache to evict it.
    EXPECT_EQ(Se(0).Clip(), nullptr);
    // One below the range, one past the last of three channels, and the value a refused PlaySe
    // returns, so callers can pass a refused index on unchecked.
    for (int32_t bad : {-1, 3, SoundManager::INVALID_CHANNEL_INDEX}) {
        sm->StopSe(bad, 0.1f);
        sm->SetSePitch(bad, 2);
        sm->SetSeVolume(bad, -10);
    }
    sm->SetSePitch(1, 2);
    EXPECT_EQ(Se(1).Source()->pitch(), 2);
    sm->StopSe(1, 0.5f);
    sm->StopSe(std::string("Five"), 1.0f);
    // Index 1 fades over 0.5 s and "Five" over 1 s. After 0.6 s only the first is idle, and after
    // 1.1 s both are. Even at double pitch "Four" would have lasted longer than that, so it is the
    // fade that ends it.
    Seconds(0.3f);
    EXPECT_TRUE(Se(1).Playing());
    Seconds(0.3f);
    EXPECT_FALSE(Se(1).Busy());
    EXPECT_TRUE(Se(2).Playing());
    Seconds(0.5f);
    EXPECT_FALSE(Se(2).Busy());
}

TEST_F(Manager, StopAllFadesTheMusicAndStopsEveryEffect) {
    Make();
    sm->PlayBgm("Four");
    sm->PlaySe("Four", 0, true);
    Step(2);
    sm->StopAll();
    EXPECT_FALSE(Se(0).Busy());
    EXPECT_TRUE(Bgm(0).Playing()) << "fading over 0.5 s";
    Seconds(0.6f);
    EXPECT_FALSE(sm->BgmPlaying());
    sm->PlayBgm("Four");
    Step(2);
    // With true the music is gone after a single frame, where the default fade would need 30.
    sm->StopAll(true);
    Step();
    EXPECT_FALSE(sm->BgmPlaying());
}

TEST_F(Manager, AutoUpdateRunsWithTheEngineFrame) {
    Make();
    sm->autoUpdate = true;
    sm->PlaySe("One");
    // Calls Update instead of ManualUpdate, since Frame does not run component updates itself.
    Frame(kFrame, [&] { sm->Update(); });
    EXPECT_TRUE(Se(0).Playing());
}

// ---- the clip cache ----

TEST_F(Manager, LoadingAKnownNameStartsNoSecondLoadAndMovesItToTheFront) {
    Make();
    SoundManager::ClipManager& cache = *sm->GetClipManager();
    auto first = cache.Load("One", false);
    cache.Load("Two", true);
    EXPECT_EQ(cache.RankedNames(), (std::vector<std::string>{"Two", "One"}));
    auto again = cache.Load("One", false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache.RankedNames(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_TRUE(cache.Find("Two")->UseNativeAudio());
    EXPECT_EQ(first->LoadRequest().path(), "Sounds/One");
}

TEST_F(Manager, TheRootPathIsFollowedByASlashUnlessItIsEmpty) {
    Make(1, 32, "");
    EXPECT_EQ(sm->GetClipManager()->Load("Sounds/One", false)->LoadRequest().path(), "Sounds/One");
    // A clip manager also works on its own, without a sound manager around it.
    SoundManager::ClipManager nested("Sounds", 4);
    EXPECT_EQ(nested.Load("One", false)->LoadRequest().path(), "Sounds/One");
}

TEST_F(Manager, EvictionUnloadsTheLeastRecentlyRequestedFreeEntriesOnly) {
    Make(4, 2);
    SoundManager::ClipManager& cache = *sm->GetClipManager();
    for (const char* name : {"One", "Two", "Three"}) cache.Load(name, false);
    // The loads complete before the manager's update in this step, so all three entries are free
    // when it trims the cache to two.
    Step();
    EXPECT_EQ(cache.RankedNames(), (std::vector<std::string>{"Three", "Two"}));
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Find("One"), nullptr) << "the least recently requested goes";
    EXPECT_FALSE(Engine::Assets::IsLoaded("Sounds/One")) << "its asset is unloaded";
    // Held or loading entries stay, so the cache may stay above its size.
    sm->PlaySe("Two", 0, true);
    sm->PlaySe("Three", 0, true);
    Step();
    cache.Load("Four", false);
    // Called without Frame, so nothing completes the load. "Two" and "Three" are held by looping
    // channels and "Four" is loading, which leaves three entries and none to evict.
    sm->ManualUpdate(0);  // before its load completes
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_TRUE(cache.IsLoading("Four"));
    Step();
    EXPECT_EQ(cache.Count(), 2) << "loaded and free: now it can go";
    EXPECT_EQ(cache.Find("Four"), nullptr);
    cache.Load("Five", false);
    Step();
    EXPECT_EQ(cache.Count(), 2);
    // Stopping the effects releases their holds. UnloadUnused then drops every free entry, even
    // when the cache is within its size.
    sm->StopAllSe();
    cache.UnloadUnused();
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(Manager, TryUnloadReleasesAndUnloadsAnEntryNobodyHolds) {
    Make();
    SoundManager::ClipManager& cache = *sm->GetClipManager();
    sm->PlaySe("One", 0, true);
    Step();
    // Refer adds a hold by hand; TryUnload gives it back and, with no other holder, removes the
    // entry.
    cache.Load("Two", false)->Refer();
    Step();
    cache.TryUnload("Two");
    EXPECT_EQ(cache.Find("Two"), nullptr);
    cache.TryUnload("Unknown");
    // Unloading an entry a channel still plays leaves the channel playing it safely.
    cache.TryUnload("One");
    EXPECT_EQ(cache.Find("One"), nullptr);
    Step(5);
    EXPECT_TRUE(Se(0).Playing());
    EXPECT_EQ(Se(0).ClipName(), "One");
    sm->StopAllSe();
}

TEST_F(Manager, AMissingOrWrongTypeAssetFailsItsEntryWithItsMessage) {
    Make();
    struct Case {
        const char* name;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Missing", "can't load asset name=Missing"},
        {"Settings", "the asset is not AudioClip type=PhysicMaterial"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = sm->PlaySe(c.name);
        EXPECT_EQ(index, 0) << "the channel is chosen before the load is known";
        Step();
        EXPECT_FALSE(Se(0).Busy()) << "a failed load leaves the channel idle";
        SoundManager::Clip* entry = sm->GetClipManager()->Find(c.name);
        // The failed entry stays in the cache with its message, and that is how later requests for
        // the name are refused at once.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Exception(), c.message);
        EXPECT_FALSE(entry->Loading());
        EXPECT_TRUE(Logged(c.message, Engine::LogLevel::Error));
        // Known to have failed: refused at once, nothing on the channel changes.
        sm->PlaySe("Four");
        Step();
        ASSERT_TRUE(Se(0).Playing());
        // stopSame is off and channel 0 is busy, so channel 1 would be chosen; its empty clip
        // shows that the refusal came before anything was assigned.
        sm->PlaySe(c.name, 0, false, false);
        EXPECT_EQ(Se(1).Clip(), nullptr);
        EXPECT_FALSE(Se(1).Busy());
        sm->PlayBgm(c.name);
        EXPECT_FALSE(Bgm(0).Busy() || Bgm(1).Busy());
        // Frees channel 0, because the next case expects index 0 again on the same manager.
        sm->StopAllSe();
    }
}

}  // namespace
