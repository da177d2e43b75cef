// The game's sound as a player hears it, measured on the recorded offline mix: the
// built-in player clears level 1 with music playing from the start and a clearly
// louder burst (the clear fanfare) right after the clear; the change from the early
// piece to the later one leaves no hole in the music; with --mute the recording is
// silent.
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "GameRun.h"

namespace {

struct Recording {
    int rate = 0, channels = 0;
    std::vector<float> samples;  // interleaved
    double Seconds() const { return rate ? double(samples.size()) / channels / rate : 0; }
    // RMS level in dBFS of [t, t + length) over both channels.
    double RmsDb(double t, double length) const {
        const size_t a = size_t(std::max(0.0, t) * rate) * size_t(channels);
        const size_t b = std::min(samples.size(), size_t((t + length) * rate) * size_t(channels));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return b > a ? 10 * std::log10(sum / double(b - a) + 1e-20) : -200;
    }
    float Peak() const {
        float p = 0;
        for (float s : samples) p = std::max(p, std::fabs(s));
        return p;
    }
};

Recording Read(const std::string& file) {
    Recording r;
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return r;
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, r.samples.data(), info.frames);
    sf_close(f);
    return r;
}

TEST(GameSound, AnAutoplayClearHasMusicFromTheStartAndALouderBurstAtTheClear) {
    const std::string wav = (GameRun::fs::path(::testing::TempDir()) / "mercury-game-sound.wav").string();
    GameRun::Result r = GameRun::Run("sound-clear", "--render off --autoplay --level 0 --levels 1 --seconds 40 "
                                                    "--record-audio " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 1) << s.dump(1);
    const Recording rec = Read(wav);
    ASSERT_EQ(rec.rate, 48000);
    ASSERT_EQ(rec.channels, 2);
    EXPECT_NEAR(rec.Seconds(), s["seconds"].get<double>(), 0.05) << "the whole run is recorded";

    // Music from the start: every half second of the first three is clearly audible.
    for (double t = 0; t < 3; t += 0.5) EXPECT_GT(rec.RmsDb(t, 0.5), -45) << "at " << t << " s";
    // The music's own level: the median of 100 ms windows before the clear.
    const double clearAt = s["levels"][0]["seconds"].get<double>();
    std::vector<double> music;
    for (double t = 1; t + 0.1 < clearAt - 0.5; t += 0.1) music.push_back(rec.RmsDb(t, 0.1));
    ASSERT_GT(music.size(), 20u);
    std::nth_element(music.begin(), music.begin() + long(music.size() / 2), music.end());
    const double musicDb = music[music.size() / 2];
    EXPECT_GT(musicDb, -45);
    // The first 100 ms window at least 8 dB above the music, from shortly before the
    // clear on, starts within half a second after it.
    double burstAt = -1;
    for (double t = clearAt - 1; t < rec.Seconds() - 0.1; t += 0.01)
        if (rec.RmsDb(t, 0.1) > musicDb + 8) {
            burstAt = t;
            break;
        }
    ASSERT_GE(burstAt, 0) << "no burst above the music (" << musicDb << " dB) after the clear at " << clearAt;
    EXPECT_GE(burstAt + 0.1, clearAt) << "the burst is the clear's";
    EXPECT_LE(burstAt, clearAt + 0.5);
}

TEST(GameSound, TheChangeOfMusicCrossFadesWithoutAHole) {
    const std::string wav = (GameRun::fs::path(::testing::TempDir()) / "mercury-game-sound-change.wav").string();
    GameRun::Result r = GameRun::Run("sound-change", "--render off --autoplay --level 9 --levels 2 --seconds 180 "
                                                     "--record-audio " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 2) << s.dump(1);
    const auto log = r.Log();
    ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& m) {
        return m.find("[GameSound] music: MusicLater") != std::string::npos;
    })) << "the run changes the piece";
    const Recording rec = Read(wav);
    ASSERT_GT(rec.Seconds(), 10);
    // Quarter-second windows from 1 s on: their median is the music's level, and none
    // falls far under it, the change of piece included (the music itself varies by
    // about 6 dB between its quietest and its typical windows).
    std::vector<double> levels;
    for (double t = 1; t + 0.25 < rec.Seconds(); t += 0.125) levels.push_back(rec.RmsDb(t, 0.25));
    ASSERT_GT(levels.size(), 40u);
    const auto lowest = std::min_element(levels.begin(), levels.end());
    const double lowestDb = *lowest, lowestAt = 1 + 0.125 * double(lowest - levels.begin());
    std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
    const double musicDb = levels[levels.size() / 2];
    EXPECT_GT(musicDb, -45);
    EXPECT_GT(lowestDb, musicDb - 15) << "a hole in the music at " << lowestAt << " s";
}

TEST(GameSound, MuteGivesSilence) {
    const std::string wav = (GameRun::fs::path(::testing::TempDir()) / "mercury-game-sound-muted.wav").string();
    GameRun::Result r = GameRun::Run("sound-muted", "--render off --autoplay --level 0 --seconds 4 --mute "
                                                    "--record-audio " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    const Recording rec = Read(wav);
    ASSERT_NEAR(rec.Seconds(), 4.0, 0.05);
    EXPECT_EQ(rec.Peak(), 0.0f);
    // The player's stored choice is untouched by --mute.
    EXPECT_FALSE(r.StoredSettings().contains("Mercury.SoundSettings"));
}

TEST(GameSound, TheSoundButtonMutesAtOnceAndTheMKeyBringsTheSoundBack) {
    const std::string wav = (GameRun::fs::path(::testing::TempDir()) / "mercury-game-sound-toggle.wav").string();
    GameRun::Result r = GameRun::Run("sound-toggle", "--render off --level 0 --seconds 4 --input " + std::string(MERCURY_SOURCE_DIR) +
                                                         "/tests/acceptance/data/GameSoundToggle.input --record-audio " +
                                                         wav);
    ASSERT_EQ(r.status, 0) << r.output;
    const Recording rec = Read(wav);
    // Tap at 1 s: silence from the next frames on; M at 2.5 s: the music comes back.
    EXPECT_GT(rec.RmsDb(0.2, 0.7), -45);
    EXPECT_LT(rec.RmsDb(1.1, 1.3), -120) << "muted";
    EXPECT_GT(rec.RmsDb(3.0, 1.0), -45) << "unmuted";
    // Toggled twice: the stored choice is sound on.
    const auto settings = r.StoredSettings();
    ASSERT_TRUE(settings.contains("Mercury.SoundSettings")) << settings.dump();
    EXPECT_EQ(nlohmann::json::parse(settings["Mercury.SoundSettings"].get<std::string>())["soundOn"], true);
}

}  // namespace
