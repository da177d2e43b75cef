#pragma once
// Sound keys mapped to configured entries, with a throttle: a key that was accepted
// is ignored again until a random interval (drawn between the entry's minimum and
// maximum at each accepted trigger) has passed on the game clock.
//
// An accepted trigger raises OnSoundAccepted with the key (so that a binding can play
// it through the sound manager with the player's effect volume) and, when the entry
// has a clip, plays that clip on the wrapper's own audio source (added when the
// component is created if the object has none). SetMuted mutes that source only.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class AudioClip;
class AudioSource;
}  // namespace Engine

namespace Utilities {

class SoundWrapper : public Engine::Behaviour {
    ENGINE_REFLECTED(SoundWrapper)
public:
    // Keys are plain numbers (no named values); they print as decimal numbers.
    enum class SoundNames : int32_t {};

    struct SoundData {
        ENGINE_REFLECTED_STRUCT(SoundData)
    public:
        SoundNames SoundNameKey = SoundNames(0);
        std::shared_ptr<Engine::AudioClip> AudioClip;
        float RandomMinInterval = 0.5f;
        float RandomMaxInterval = 1.0f;

        // Forgets the last trigger (the next one is accepted) and draws a new interval.
        void Initialize();
        // Records a trigger now (game clock) and draws a new interval.
        void UpdateLastPlayedTime();
        float LastPlayedTime() const { return _lastPlayedTime; }
        float CurrentInterval() const { return _interval; }

        float _lastPlayedTime = -std::numeric_limits<float>::infinity();
        float _interval = 0;

    private:
        void DrawInterval();
    };

    void PlaySound(SoundNames key);
    void SetMuted(bool muted);

    void Awake() override;

    // Raised for every accepted trigger, with its key.
    Engine::Event<SoundNames> OnSoundAccepted;

    std::vector<SoundData>& SoundDataList() { return _soundDataList; }
    Engine::AudioSource* Source() const { return _source.Get(); }

private:
    std::vector<SoundData> _soundDataList;
    Engine::Ref<Engine::AudioSource> _source;
};

}  // namespace Utilities
