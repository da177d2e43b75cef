/*
 * Plays music on two alternating channels and sound effects on a fixed pool, with clips loaded
 * asynchronously through a cache. A play call picks a channel, takes the clip from the cache and
 * leaves a request that starts once the delay has passed and the clip has loaded. ManualUpdate
 * drives everything: loads and cache trimming first, then delays, fades and end detection in each
 * channel, then reserved music. Volumes are in decibels and are added together: the sound's own,
 * its group's and the master's. A channel holds a reference to its clip until it stops, which
 * keeps the cache from unloading it.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Pelor {

ENGINE_REGISTER_COMPONENT(SoundManager);

void SoundManager::Reflect(Engine::Reflection::TypeBuilder<SoundManager>& b) {
    b.Field("seChannelCount", &SoundManager::seChannelCount)
        .Field("masterVolume", &SoundManager::masterVolume)
        .Field("bgmVolume", &SoundManager::bgmVolume)
        .Field("seVolume", &SoundManager::seVolume)
        .Field("muted", &SoundManager::muted)
        .Field("assetRootPath", &SoundManager::assetRootPath)
        .Field("silenceDb", &SoundManager::silenceDb)
        .Field("clipCacheSize", &SoundManager::clipCacheSize)
        .Field("autoUpdate", &SoundManager::autoUpdate);
}

SoundManager* SoundManager::instance = nullptr;

namespace {

const std::string kNoName;

// The fade-out speed from `from` down to `silenceDb` over `duration` seconds. A zero
// (or negative) duration, or a level already at silence, gives an infinite speed: the
// channel reaches silence and stops at its next update, whatever that update's time
// (a plain division would give -inf × 0 = NaN on an update of no time, or a zero speed
// that never ends the sound).
float FadeOutSpeed(float from, float silenceDb, float duration) {
    // From 0 dB to a silence of -80 dB over 0.5 s this is -160 dB per second.
    const float speed = (silenceDb - from) / duration;
    if (!(duration > 0) || !(speed < 0) || !std::isfinite(speed)) return -std::numeric_limits<float>::infinity();
    return speed;
}

}  // namespace

// ---- Clip ----

SoundManager::Clip::Clip(std::string n, Engine::AnyAssetRequest request, bool native)
    : loadRequest(std::move(request)), useNativeAudio(native), name(std::move(n)) {}

float SoundManager::Clip::Length() const { return audioClip ? audioClip->length() : 0.0f; }

void SoundManager::Clip::ManualUpdate(float) {
    // Polled each update until the request is done; then either audioClip or exception is set.
    // RequestPlay turns away a clip that has an exception.
    if (!Loading() || !loadRequest.isDone()) return;
    if (!loadRequest.hasAsset()) {
        exception = "can't load asset name=" + name;
    } else if (auto clip = loadRequest.As<Engine::AudioClip>()) {
        audioClip = std::move(clip);
        return;
    } else {
        exception = "the asset is not AudioClip type=" + loadRequest.assetTypeName();
    }
    Engine::Log::Error(exception);
}

void SoundManager::Clip::Dispose() {
    // The asset is unloaded only if the request had delivered one. The path must be read before
    // the request is replaced below.
    if (loadRequest.isDone() && loadRequest.hasAsset()) Engine::Assets::Unload(loadRequest.path());
    loadRequest = Engine::AnyAssetRequest();
    audioClip.reset();
}

// ---- ClipManager ----

SoundManager::ClipManager::ClipManager(const std::string& root, int32_t size)
    : cacheSize(size), rootPath(root.empty() ? root : root + "/") {}

SoundManager::ClipManager::~ClipManager() { Dispose(); }

const std::shared_ptr<SoundManager::Clip>& SoundManager::ClipManager::Load(const std::string& name,
                                                                            bool useNativeAudio) {
    if (auto it = clips.find(name); it != clips.end()) {
        // Moves the entry to the front as the most recently requested. A splice keeps list
        // iterators valid, so ListNode still points to the right place. A cached entry is returned
        // as it is, even if its load failed or it was requested with another useNativeAudio.
        rankedClips.splice(rankedClips.begin(), rankedClips, it->second->ListNode);
        return it->second;
    }
    auto clip = std::make_shared<Clip>(
        name, Engine::Assets::LoadAsyncAny(rootPath + name, typeid(Engine::AudioClip)), useNativeAudio);
    rankedClips.push_front(clip);
    // Remembering the list position lets Load and Unload reach the entry without searching the
    // list.
    clip->ListNode = rankedClips.begin();
    return clips.emplace(name, std::move(clip)).first->second;
}

void SoundManager::ClipManager::Unload(const std::shared_ptr<Clip>& clip) {
    if (!clip) return;
    // The argument may be the list's own pointer, which the erasing below destroys.
    std::shared_ptr<Clip> keep = clip;  // NOLINT(performance-unnecessary-copy-initialization)
    auto it = clips.find(keep->name);
    // The name may have been loaded anew since the caller got its pointer, so only the very entry
    // in the cache is removed. The reference count is not looked at here; callers check it first.
    if (it == clips.end() || it->second != keep) return;
    rankedClips.erase(keep->ListNode);
    clips.erase(it);
    keep->Dispose();
}

void SoundManager::ClipManager::TryUnload(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return;
    std::shared_ptr<Clip> clip = it->second;
    clip->Release();
    // A clip that is still loading stays cached even without references; UnloadUnused or the
    // trimming in ManualUpdate can take it later.
    if (clip->referenceCount <= 0 && !clip->Loading()) Unload(clip);
}

void SoundManager::ClipManager::UnloadUnused() {
    for (auto it = rankedClips.begin(); it != rankedClips.end();) {
        // The iterator moves on before Unload erases the node it stood on.
        std::shared_ptr<Clip> clip = *it++;
        if (clip->referenceCount <= 0 && !clip->Loading()) Unload(clip);
    }
}

bool SoundManager::ClipManager::IsLoading(const std::string& name) const {
    auto it = clips.find(name);
    return it != clips.end() && it->second->Loading();
}

float SoundManager::ClipManager::GetClipLength(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? 0.0f : it->second->Length();
}

void SoundManager::ClipManager::ManualUpdate(float deltaTime) {
    for (auto& clip : rankedClips) clip->ManualUpdate(deltaTime);
    // From the least recently requested end; held and loading entries are skipped.
    for (auto it = rankedClips.end(); it != rankedClips.begin() && int64_t(clips.size()) > int64_t(cacheSize);) {
        --it;
        Clip& clip = **it;
        if (clip.referenceCount <= 0 && !clip.Loading()) {
            std::shared_ptr<Clip> victim = *it;
            // erase returns the node after the victim, so the next step back lands on the entry
            // before it. With a size of 2 and A, B, C, D from newest to oldest, C being held, D
            // goes, C is skipped, B goes, and A and C remain. If every entry is held or loading,
            // the cache stays above its size.
            it = rankedClips.erase(it);
            clips.erase(victim->name);
            victim->Dispose();
        }
    }
}

void SoundManager::ClipManager::Dispose() {
    // Reference counts are ignored, so channels must have stopped before this runs;
    // SoundManager::Dispose keeps that order.
    for (auto& clip : rankedClips) clip->Dispose();
    rankedClips.clear();
    clips.clear();
}

std::vector<std::string> SoundManager::ClipManager::RankedNames() const {
    std::vector<std::string> names;
    for (auto& clip : rankedClips) names.push_back(clip->name);
    return names;
}

SoundManager::Clip* SoundManager::ClipManager::Find(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second.get();
}

// ---- Channel ----

SoundManager::Channel::Channel(SoundManager& o, const std::string& name) : owner(&o) {
    Engine::GameObject* go = Engine::GameObject::Create(name, o.gameObject()->scene());
    go->transform()->SetParent(o.transform(), false);
    auto* s = go->AddComponent<Engine::AudioSource>();
    s->SetPlayOnAwake(false);
    object = go;
    source = s;
}

// The game object is not destroyed here; that takes a call to Dispose.
SoundManager::Channel::~Channel() = default;

Engine::AudioSource* SoundManager::Channel::Source() const { return source.Get(); }
Engine::GameObject* SoundManager::Channel::ChannelObject() const { return object.Get(); }

const std::string& SoundManager::Channel::ClipName() const { return clip ? clip->Name() : kNoName; }

bool SoundManager::Channel::Looping() const {
    Engine::AudioSource* s = source.Get();
    return s && s->loop();
}

void SoundManager::Channel::RequestPlay(const std::shared_ptr<SoundManager::Clip>& c, float base,
                                        float volumeModifier, bool loop, float pitch, float d, float fadeDuration,
                                        bool startWithPaused, float silence, bool /*useNativeAudio*/) {
    // A missing or failed clip leaves whatever the channel is playing untouched.
    if (!c || c->HasException()) return;
    std::shared_ptr<SoundManager::Clip> entry = c;  // StopImmediately may drop the last other holder
    StopImmediately();
    baseVolume = volume = base;
    Engine::AudioSource* s = source.Get();
    if (s) {
        s->SetLoop(loop);
        s->SetPitch(pitch);
    }
    clip = std::move(entry);
    clip->Refer();
    playRequested = true;
    fadeTarget = base;
    if (fadeDuration == 0) {
        fadeSpeed = 0;
        fadedVolume = base;
    } else {
        // With a base of -10 dB, a silence of -80 dB and 2 s, the level rises by 35 dB per second
        // from -80. A negative duration, or a base at or below silence, starts at the base level
        // with no fade.
        fadeSpeed = (base - silence) / fadeDuration;
        if (!std::isfinite(fadeSpeed) || fadeSpeed <= 0) fadeSpeed = 0;  // nothing to rise by
        fadedVolume = fadeSpeed > 0 ? silence : base;
    }
    if (s) s->SetVolume(FromDecibel(fadedVolume + volumeModifier));
    delay = d;
    paused = startWithPaused;
    // An update of no time lets a loaded clip without a delay start within this call instead of at
    // the next update. A paused request returns from it at once.
    ManualUpdate(0, volumeModifier, silence);
    const Engine::DateTime now = owner->Now();
    // PlaySe uses this to choose which sound to replace. MaxValue keeps a loop from being chosen,
    // while a clip still loading has length 0 and so counts as ending now.
    estimatedEndTime = loop ? Engine::DateTime::MaxValue() : now.AddSeconds(clip ? clip->Length() : 0.0);
}

void SoundManager::Channel::ManualUpdate(float deltaTime, float volumeModifier, float silence) {
    // Returning before TryPlay also freezes the delay while paused.
    if (paused) return;
    if (playRequested) TryPlay(deltaTime);
    // A fade-out requested during the delay or the load takes hold only once playback has begun;
    // an infinite one then stops the sound in the same update.
    if (!playing) return;
    if (fadeSpeed != 0) {
        // Infinite speeds are handled apart because infinity × 0 is NaN on an update of no time.
        if (std::isinf(fadeSpeed))
            fadedVolume = fadeSpeed < 0 ? silence : std::min(fadeTarget, 0.0f);
        else
            fadedVolume += fadeSpeed * deltaTime;
        // Never below silence, never above 0 dB. A fade-in holds at the volume it was
        // requested with (it does not go on rising to 0 dB).
        float ceiling = fadeSpeed > 0 ? std::min(fadeTarget, 0.0f) : 0.0f;
        fadedVolume = std::max(silence, std::min(fadedVolume, ceiling));
        if (fadeSpeed > 0 && fadedVolume >= ceiling) fadeSpeed = 0;
        if (fadeSpeed < 0 && fadedVolume <= silence) {
            // Reaching silence ends the sound and gives its clip back, so the channel can be used
            // again.
            StopImmediately();
            return;
        }
    }
    UpdateVolume(volumeModifier);
}

void SoundManager::Channel::TryPlay(float deltaTime) {
    const float remaining = delay;
    delay = remaining - deltaTime;
    // Tests the delay as it was before this update's subtraction: 0.5 s with updates of 0.2 s
    // reads 0.5, 0.3, 0.1, -0.1 and starts on the fourth. The delay runs down during loading too,
    // so the two waits overlap instead of adding up.
    if (remaining > 0 || !clip || clip->Loading()) return;
    playRequested = false;
    Engine::AudioSource* s = source.Get();
    if (clip->AudioClip() && s) {
        s->SetClip(clip->AudioClip());
        s->Play();
        playing = true;
    }
}

void SoundManager::Channel::UpdateVolume(float volumeModifier) {
    Engine::AudioSource* s = source.Get();
    if (!s) return;
    if (s->isPlaying()) {
        const float total = fadedVolume + volumeModifier;
        if (total != volume) {
            volume = total;
            s->SetVolume(FromDecibel(total));
        }
        // A source that is not playing counts as ended only after its position has once moved off
        // 0. Otherwise one that has been told to play but has not begun would be stopped as
        // finished.
        if (!actuallyStarted && s->time() != 0) actuallyStarted = true;
    } else if (actuallyStarted) {
        // The sound ended by itself.
        StopImmediately();
    }
}

void SoundManager::Channel::StopImmediately() {
    if (Engine::AudioSource* s = source.Get()) s->Stop();
    if (clip) {
        // Resetting the pointer right after Release means that a second stop cannot give the same
        // reference back twice.
        clip->Release();
        clip.reset();
    }
    playRequested = false;
    actuallyStarted = false;
    playing = false;
}

void SoundManager::Channel::Stop(float fadeDuration, float silence) {
    // The speed comes from the base volume, not the current level, so a sound still fading in
    // falls silent sooner: at 1 s from 0 to -80 dB, one that stands at -40 dB needs half a second.
    fadeSpeed = FadeOutSpeed(baseVolume, silence, fadeDuration);
}

void SoundManager::Channel::SetPitch(float pitch) {
    if (Engine::AudioSource* s = source.Get()) s->SetPitch(pitch);
}

// Heard at the next update, when the group and master volumes are added.
void SoundManager::Channel::SetVolume(float v) { fadedVolume = v; }

void SoundManager::Channel::Dispose() {
    StopImmediately();
    if (Engine::GameObject* go = object.Get()) Engine::Object::Destroy(go);
    object = nullptr;
    source = nullptr;
}

// ---- SoundManager ----

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
    // Cleared only if it still points here, so that a manager which has since taken over stays
    // registered.
    if (instance == this) instance = nullptr;
}

void SoundManager::Awake() {
    clockOrigin = Engine::DateTime::UtcNow();
    realtimeOrigin = Engine::Time::realtimeSinceStartup();
    bgmChannels.clear();
    seChannels.clear();
    // Two channels let one piece fade out while the next one starts.
    for (int i = 0; i < 2; ++i) bgmChannels.push_back(std::make_unique<Channel>(*this, "BgmChannel" + std::to_string(i)));
    for (int32_t i = 0; i < seChannelCount; ++i)
        seChannels.push_back(std::make_unique<Channel>(*this, "SeChannel" + std::to_string(i)));
    clipManager = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
    instance = this;
}

void SoundManager::Update() {
    // Unscaled time keeps fades and delays running while the game's time scale is 0. With
    // autoUpdate off, the owner has to call ManualUpdate.
    if (autoUpdate) ManualUpdate(Engine::Time::unscaledDeltaTime());
}

void SoundManager::OnDestroy() {
    Dispose();
    if (instance == this) instance = nullptr;
}

Engine::DateTime SoundManager::Now() const {
    // One wall-clock reading plus elapsed real time, so a change of the system clock during play
    // does not shift the estimated end times.
    return clockOrigin.AddSeconds(Engine::Time::realtimeSinceStartup() - realtimeOrigin);
}

// 1 gives 0 dB and 0.1 gives -20 dB. Zero and negative values have no finite logarithm and map to
// MIN_DECIBEL.
float SoundManager::ToDecibel(float value) { return value > 0 ? 20.0f * std::log10(value) : MIN_DECIBEL; }

float SoundManager::FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20.0f); }

bool SoundManager::Gated(float groupVolume, float volume) const {
    // Adding decibels multiplies the linear volumes: -30, -30 and -20 reach a silence of -80 and
    // are gated. A gated sound is not requested at all, so unmuting later does not bring it back.
    return muted || masterVolume + groupVolume + volume <= silenceDb;
}

SoundManager::Channel* SoundManager::CurrentBgmChannel() const {
    // nextBgmChannelIndex names the channel for the next switch, so the current one is the other.
    // After Dispose there is none.
    return bgmChannels.size() == 2 ? bgmChannels[size_t(1 - nextBgmChannelIndex)].get() : nullptr;
}

bool SoundManager::BgmPlaying() const {
    for (auto& c : bgmChannels)
        if (c->Playing()) return true;
    return false;
}

bool SoundManager::BgmLooping() const {
    Channel* c = CurrentBgmChannel();
    return c && c->Playing() && c->Looping();
}

const std::string& SoundManager::BgmName() const {
    Channel* c = CurrentBgmChannel();
    return c ? c->ClipName() : kNoName;
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
    // Returns before the switch, so music already playing carries on.
    if (Gated(bgmVolume, volume)) return;
    PlayBgmInternal(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration,
                              bool ignoreSame) {
    if (Gated(bgmVolume, volume)) return;
    PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// A stop always acts (it does not compare names): a StopBgm with nothing current still
// makes the other channel current, like any switch.
void SoundManager::StopBgm(float fadeDuration) { PlayBgmInternal(std::string(), 0, false, fadeDuration, 0, 0, false); }

// The music switch. The new piece goes to the channel at nextBgmChannelIndex, which then
// becomes current; the old current channel fades out. With the defaults the old piece
// fades out over 0.5 s and the new one starts, at full level, when that fade ends (its
// delay is fade-out − overlap); a positive overlap starts it earlier, a negative one
// leaves a gap. A reservation (overlap = OverlapDurationUntilEnd) requests the new
// piece paused and lets ManualUpdate release it when the old piece has ended.
void SoundManager::PlayBgmInternal(const std::string& clipName, float volume, bool loop, float fadeOutDuration,
                                   float fadeInDuration, float overlapDuration, bool ignoreSame) {
    if (bgmChannels.size() != 2 || !clipManager) return;  // disposed
    if (ignoreSame && clipName == BgmName()) return;
    if (overlapDuration == OverlapDurationUntilEnd) {
        bgmReserved = true;
        overlapDuration = 0;
        fadeOutDuration = 0;
    } else {
        bgmReserved = false;
        Channel* current = CurrentBgmChannel();
        if (current->Busy()) {
            current->fadeSpeed = FadeOutSpeed(current->BaseVolume(), silenceDb, fadeOutDuration);
        } else {
            fadeOutDuration = 0;
            // With nothing to fade out there is nothing to overlap, so the new piece starts at
            // once. A negative overlap is kept as a gap: -1 still waits 1 s.
            if (overlapDuration > 0) overlapDuration = 0;
        }
    }
    if (!clipName.empty()) {
        const std::shared_ptr<Clip>& clip = clipManager->Load(clipName, false);
        // The target channel may still be fading out an older piece; RequestPlay cuts that off.
        // With a fade-out of 0.5 s and an overlap of 0.2 s, the delay is 0.3 s.
        bgmChannels[size_t(nextBgmChannelIndex)]->RequestPlay(clip, volume, masterVolume + bgmVolume, loop, 1,
                                                              fadeOutDuration - overlapDuration, fadeInDuration,
                                                              bgmReserved, silenceDb, false);
    }
    nextBgmChannelIndex = 1 - nextBgmChannelIndex;
}

int32_t SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch,
                             float delay, bool useNativeAudio) {
    if (Gated(seVolume, volume) || !clipManager) return INVALID_CHANNEL_INDEX;
    int32_t chosen = -1;
    int32_t firstIdle = -1;
    int32_t earliest = -1;
    Engine::DateTime earliestEnd = Engine::DateTime::MaxValue();
    for (size_t i = 0; i < seChannels.size(); ++i) {
        Channel& c = *seChannels[i];
        if (c.Busy()) {
            // The first channel with the same name is restarted in place, even if an idle one was
            // found before it.
            if (stopSame && c.ClipName() == name) {
                c.StopImmediately();
                chosen = int32_t(i);
                break;
            }
            if (c.EstimatedEndTime() < earliestEnd) {
                earliestEnd = c.EstimatedEndTime();
                earliest = int32_t(i);
            }
        } else if (firstIdle < 0) {
            firstIdle = int32_t(i);
        }
    }
    // Otherwise the first idle channel is taken, or else the busy one expected to end soonest:
    // with ends in 3 s, 1 s and a loop, the second. If all of them loop, no channel is given up
    // and the call fails.
    if (chosen < 0) chosen = firstIdle >= 0 ? firstIdle : earliest;
    if (chosen < 0) return INVALID_CHANNEL_INDEX;
    const std::shared_ptr<Clip>& clip = clipManager->Load(name, useNativeAudio);
    seChannels[size_t(chosen)]->RequestPlay(clip, volume, masterVolume + seVolume, loop, pitch, delay, 0, false,
                                            silenceDb, useNativeAudio);
    // The index names the channel, not the sound: once the channel is reused, SetSePitch,
    // SetSeVolume and StopSe act on the newer sound.
    return chosen;
}

void SoundManager::SetSePitch(int32_t channelIndex, float pitch) {
    if (channelIndex < 0 || size_t(channelIndex) >= seChannels.size()) return;
    seChannels[size_t(channelIndex)]->SetPitch(pitch);
}

void SoundManager::SetSeVolume(int32_t channelIndex, float volume) {
    if (channelIndex < 0 || size_t(channelIndex) >= seChannels.size()) return;
    seChannels[size_t(channelIndex)]->SetVolume(volume);
}

void SoundManager::StopSe(int32_t channelIndex, float fadeDuration) {
    if (channelIndex < 0 || size_t(channelIndex) >= seChannels.size()) return;
    seChannels[size_t(channelIndex)]->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
    for (auto& c : seChannels)
        if (c->ClipName() == name) c->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
    for (auto& c : seChannels)
        if (c->Looping()) c->StopImmediately();
}

void SoundManager::StopAllSe() {
    for (auto& c : seChannels) c->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
    // Even the immediate case goes through the fade: a duration of 0 gives an infinite speed, so
    // the music stops at the next update, while the effects below stop within this call.
    PlayBgmInternal(std::string(), 0, false, immediately ? 0.0f : 0.5f, 0, 0, false);
    StopAllSe();
}

void SoundManager::ManualUpdate(float deltaTime) {
    if (!clipManager) return;
    // Clips go first so that a load finished by now can start playing in this same update.
    clipManager->ManualUpdate(deltaTime);
    for (auto& c : seChannels) c->ManualUpdate(deltaTime, masterVolume + seVolume, silenceDb);
    for (auto& c : bgmChannels) c->ManualUpdate(deltaTime, masterVolume + bgmVolume, silenceDb);
    if (bgmReserved && bgmChannels.size() == 2) {
        Channel& previous = *bgmChannels[size_t(nextBgmChannelIndex)];
        // Checked after the channel updates so that a piece which ended in this update is noticed
        // at once. A looping piece does not end by itself, so a reservation behind it keeps
        // waiting.
        if (!previous.Busy()) {
            bgmChannels[size_t(1 - nextBgmChannelIndex)]->EndPause();
            bgmReserved = false;
        }
    }
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
    for (auto& n : names) Preload(n, useNativeAudio);
}

void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
    // Takes no reference, so once loaded the clip can be trimmed again if the cache is over its
    // size before it is played.
    if (clipManager) clipManager->Load(name, useNativeAudio);
}

void SoundManager::UnloadUnused() {
    if (clipManager) clipManager->UnloadUnused();
}

bool SoundManager::IsClipLoading(const std::string& name) const { return clipManager && clipManager->IsLoading(name); }

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
    for (auto& n : names)
        if (IsClipLoading(n)) return true;
    return false;
}

void SoundManager::Dispose() {
    // Channels stop before the clips are unloaded, so no source is left playing an unloaded asset.
    // The empty lists and null clipManager then make later play and update calls return early.
    for (auto& c : bgmChannels) c->Dispose();
    bgmChannels.clear();
    for (auto& c : seChannels) c->Dispose();
    seChannels.clear();
    if (clipManager) clipManager->Dispose();
    clipManager.reset();
}

}  // namespace Pelor
