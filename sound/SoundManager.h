#pragma once
// Background music (BGM) and sound effects (SE) of a scene.
//
// Music plays on two alternating channels, so that one piece fades out while the
// next one comes in; effects play on a fixed pool of channels with a rule for taking
// over a busy channel when every one is in use. Clips are named, not referenced: a
// name becomes a resource path under `assetRootPath`, is loaded asynchronously and
// kept in a small cache (ClipManager) ranked by the most recent request, with
// reference counts held by the channels.
//
// Every level here is in decibels: a channel's level is its own faded level plus
// `masterVolume` and the group's volume (`bgmVolume` or `seVolume`), and only the
// value handed to the audio source is linear, 10 ^ (dB / 20). Group volumes are read
// again at every update, so changing one affects the sounds already playing.
//
// One manager at a time is reachable as Instance(). Nothing in the game calls it
// directly: its operations are meant to be bound to scene objects, controls and
// events. The manager keeps no volumes of its own beyond its fields; storing player
// settings is the caller's business.
//
// Clocks: fades and delays advance by the deltaTime given to ManualUpdate (the
// unscaled frame time when the manager updates itself). Expected end times of
// effects are wall-clock date-times; the wall clock is the UTC date-time when the
// manager was created moved on by the engine's real-time clock, so it never jumps
// with a change of the system clock, and in headless runs and tests (where the
// real-time clock follows the frame clock) the channel choice repeats exactly.
//
// Main thread only.
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace Engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace Engine

namespace Pelor {

class SoundManager : public Engine::Behaviour {
    ENGINE_REFLECTED(SoundManager)
public:
    // PlaySe's result when nothing was started (muted, below the silence gate, or every
    // effect channel busy with a looping sound). One above the lowest 32-bit int.
    static constexpr int32_t INVALID_CHANNEL_INDEX = -2147483647;
    // The overlap that turns a music request into a reservation (ReserveBgm).
    static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
    // The level that ToDecibel gives for 0 and below: the lowest finite float.
    static constexpr float MIN_DECIBEL = -3.4028235e38f;

    // ---- clip cache entries and the cache ----

    class ClipManager;

    // One cache entry: the asynchronous load of one clip name, its result and how
    // many channels hold it.
    class Clip {
    public:
        Clip(std::string name, Engine::AnyAssetRequest loadRequest, bool useNativeAudio);
        Clip(const Clip&) = delete;
        Clip& operator=(const Clip&) = delete;

        void Refer() { ++referenceCount; }
        void Release() { --referenceCount; }
        // While loading: takes the result of a finished load (the clip, or the error).
        void ManualUpdate(float deltaTime);
        // Unloads the loaded asset (if any) and drops the request.
        void Dispose();

        const std::string& Name() const { return name; }
        // The load error ("" while there is none).
        const std::string& Exception() const { return exception; }
        bool HasException() const { return !exception.empty(); }
        const std::shared_ptr<Engine::AudioClip>& AudioClip() const { return audioClip; }
        // Seconds; 0 while there is no clip.
        float Length() const;
        bool Loading() const { return !audioClip && exception.empty(); }
        bool Referenced() const { return referenceCount > 0; }
        int32_t ReferenceCount() const { return referenceCount; }
        bool UseNativeAudio() const { return useNativeAudio; }
        const Engine::AnyAssetRequest& LoadRequest() const { return loadRequest; }

    private:
        friend class ClipManager;
        int32_t referenceCount = 0;
        Engine::AnyAssetRequest loadRequest;
        bool useNativeAudio = false;  // recorded only; playback does not depend on it
        std::string name;
        std::string exception;
        std::list<std::shared_ptr<Clip>>::iterator ListNode;
        std::shared_ptr<Engine::AudioClip> audioClip;
    };

    // The cache: one entry per name, most recently requested first; entries beyond
    // `cacheSize` that nobody holds and that are not loading are unloaded, least
    // recently requested first. Entries are shared with the channels that hold them,
    // so an entry unloaded by TryUnload while a channel still plays it stays valid for
    // that channel (its count no longer matters to the cache).
    class ClipManager {
    public:
        // rootPath: the asset root folder ("" for none); "/" is appended when it is not empty.
        ClipManager(const std::string& rootPath, int32_t cacheSize);
        ~ClipManager();
        ClipManager(const ClipManager&) = delete;
        ClipManager& operator=(const ClipManager&) = delete;

        // The entry of a name: a known one moves to the front of the ranking; a new one
        // starts loading rootPath + name and is put at the front.
        const std::shared_ptr<Clip>& Load(const std::string& name, bool useNativeAudio);
        void Unload(const std::shared_ptr<Clip>& clip);
        // One reference fewer on a known name; unloaded when nobody holds it and it is not loading.
        void TryUnload(const std::string& name);
        // Unloads every entry that nobody holds and that is not loading, front to back.
        void UnloadUnused();
        bool IsLoading(const std::string& name) const;
        // Seconds; 0 for a name not in the cache (or still loading).
        float GetClipLength(const std::string& name) const;
        // Polls every entry's load, then evicts from the back while over the cache size.
        void ManualUpdate(float deltaTime);
        void Dispose();

        int Count() const { return int(clips.size()); }
        const std::string& RootPath() const { return rootPath; }
        int32_t CacheSize() const { return cacheSize; }
        // Entry names, most recently requested first (tests, diagnostics).
        std::vector<std::string> RankedNames() const;
        // The entry of a name without touching the ranking (nullptr when unknown).
        Clip* Find(const std::string& name) const;

    private:
        std::unordered_map<std::string, std::shared_ptr<Clip>> clips;
        std::list<std::shared_ptr<Clip>> rankedClips;
        int32_t cacheSize = 32;
        std::string rootPath;
    };

    // ---- channels ----

    // One voice: a child scene object with an audio source, the clip entry it holds
    // and its own level, delay and fade.
    class Channel {
    public:
        Channel(SoundManager& owner, const std::string& name);
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        // Stops whatever the channel does and requests `clip`; refused (nothing changes)
        // when the entry failed to load. fadeDuration > 0 fades in from silenceDb.
        void RequestPlay(const std::shared_ptr<SoundManager::Clip>& clip, float baseVolume, float volumeModifier,
                         bool loop, float pitch, float delay, float fadeDuration, bool startWithPaused,
                         float silenceDb, bool useNativeAudio);
        void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
        // Counts the delay down; starts the source once it ran out and the clip is loaded.
        void TryPlay(float deltaTime);
        // Sends the total level to the source when it changed; notices the end of a sound.
        void UpdateVolume(float volumeModifier);
        void StopImmediately();
        // Fades out from BaseVolume to silenceDb over fadeDuration (0: at the next update).
        void Stop(float fadeDuration, float silenceDb);
        void SetPitch(float pitch);
        // Sets the channel's own level (the faded level).
        void SetVolume(float volume);
        void EndPause() { paused = false; }
        // Releases the clip and destroys the channel's scene object.
        void Dispose();

        bool Playing() const { return playing; }
        const std::shared_ptr<SoundManager::Clip>& Clip() const { return clip; }
        float BaseVolume() const { return baseVolume; }
        float Volume() const { return volume; }
        Engine::DateTime EstimatedEndTime() const { return estimatedEndTime; }
        bool Busy() const { return playRequested || playing; }
        // The held clip's name, "" for none.
        const std::string& ClipName() const;
        bool Looping() const;
        bool Paused() const { return paused; }
        bool PlayRequested() const { return playRequested; }
        bool ActuallyStarted() const { return actuallyStarted; }
        float Delay() const { return delay; }
        float FadeSpeed() const { return fadeSpeed; }
        float FadedVolume() const { return fadedVolume; }
        Engine::AudioSource* Source() const;
        Engine::GameObject* ChannelObject() const;

    private:
        friend class SoundManager;
        SoundManager* owner;
        bool playing = false;
        std::shared_ptr<SoundManager::Clip> clip;
        float baseVolume = 0;
        float volume = 0;
        Engine::DateTime estimatedEndTime;
        Engine::Ref<Engine::GameObject> object;
        Engine::Ref<Engine::AudioSource> source;
        bool playRequested = false;
        bool actuallyStarted = false;
        float delay = 0;
        float fadeSpeed = 0;
        float fadedVolume = 0;
        float fadeTarget = 0;  // where a fade-in holds: the request's volume
        bool paused = false;
    };

    SoundManager();
    ~SoundManager() override;

    // The live manager, or nullptr.
    static SoundManager* Instance() { return instance; }

    // ---- music ----

    // Switches music to `name` (see the class comment of PlayBgmInternal in the .cpp).
    void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
                 float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
    // Queues `name` to start when the current piece ends by itself (or is stopped).
    void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                    bool ignoreSame = true);
    void StopBgm(float fadeDuration = 0.5f);

    // ---- effects ----

    // The index of the effect channel that got the request, or INVALID_CHANNEL_INDEX.
    int32_t PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = true,
                   float pitch = 1, float delay = 0, bool useNativeAudio = false);
    void SetSePitch(int32_t channelIndex, float pitch);
    void SetSeVolume(int32_t channelIndex, float volume);
    void StopSe(int32_t channelIndex, float fadeDuration = 0);
    void StopSe(const std::string& name, float fadeDuration = 0);
    void StopAllLoopSe();
    void StopAllSe();
    void StopAll(bool immediately = false);

    // ---- updates, loading ----

    void ManualUpdate(float deltaTime);
    void Preload(const std::vector<std::string>& names, bool useNativeAudio);
    void Preload(const std::string& name, bool useNativeAudio);
    void UnloadUnused();
    bool IsClipLoading(const std::string& name) const;
    bool IsAnyClipLoading(const std::vector<std::string>& names) const;

    // 20 log10(value) for value > 0, else MIN_DECIBEL.
    static float ToDecibel(float value);
    // 10 ^ (decibel / 20).
    static float FromDecibel(float decibel);

    // Releases every channel (music first), destroys their objects and disposes the
    // cache; a second call does nothing.
    void Dispose();

    // ---- properties ----

    bool Muted() const { return muted; }
    void SetMuted(bool m) { muted = m; }
    float MasterVolume() const { return masterVolume; }
    void SetMasterVolume(float v) { masterVolume = v; }
    float SeVolume() const { return seVolume; }
    void SetSeVolume(float v) { seVolume = v; }
    float BgmVolume() const { return bgmVolume; }
    void SetBgmVolume(float v) { bgmVolume = v; }
    bool BgmPlaying() const;
    bool BgmLooping() const;
    // The clip name on the current music channel, "" for none.
    const std::string& BgmName() const;
    bool BgmReserved() const { return bgmReserved; }
    int NextBgmChannelIndex() const { return nextBgmChannelIndex; }

    // Channels and cache, for bindings, tests and diagnostics (nullptr / empty after Dispose).
    const std::vector<std::unique_ptr<Channel>>& SeChannels() const { return seChannels; }
    const std::vector<std::unique_ptr<Channel>>& BgmChannels() const { return bgmChannels; }
    ClipManager* GetClipManager() const { return clipManager.get(); }

    // The manager's wall clock (see the top of this file).
    Engine::DateTime Now() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Editor fields (public so that code that builds a scene can set them before Awake).
    int32_t seChannelCount = 4;
    float masterVolume = 0;
    float bgmVolume = 0;
    float seVolume = 0;
    bool muted = false;
    std::string assetRootPath;
    float silenceDb = -80;
    int32_t clipCacheSize = 32;
    bool autoUpdate = true;

private:
    void PlayBgmInternal(const std::string& clipName, float volume, bool loop, float fadeOutDuration,
                         float fadeInDuration, float overlapDuration, bool ignoreSame);
    bool Gated(float groupVolume, float volume) const;
    Channel* CurrentBgmChannel() const;

    static SoundManager* instance;

    std::vector<std::unique_ptr<Channel>> seChannels;
    std::vector<std::unique_ptr<Channel>> bgmChannels;
    int nextBgmChannelIndex = 0;
    std::unique_ptr<ClipManager> clipManager;
    bool bgmReserved = false;
    Engine::DateTime clockOrigin;
    double realtimeOrigin = 0;
};

}  // namespace Pelor
