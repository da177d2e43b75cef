/*
 * Holds raw, non-owning pointers to the clips and sources that have mixer objects, and a list of
 * sources set playing. A source enters when its voice is made and leaves in ReleaseNative.
 * AudioSystem::Close runs ReleaseAll while the context still exists, and Advance asks AnyPlaying
 * whether anything needs mixing.
 */
#include "engine/audio/AudioNative.h"

#include <algorithm>
#include <set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace Engine::AudioNative {

namespace {
std::set<AudioClip*>& Clips() {
    static std::set<AudioClip*> s;
    return s;
}
std::set<AudioSource*>& Sources() {
    static std::set<AudioSource*> s;
    return s;
}
std::vector<AudioSource*>& Started() {
    static std::vector<AudioSource*> s;
    return s;
}
}  // namespace

void Track(AudioClip* c) { Clips().insert(c); }
void Untrack(AudioClip* c) { Clips().erase(c); }
void Track(AudioSource* s) { Sources().insert(s); }
void Untrack(AudioSource* s) {
    Sources().erase(s);
    // A source left in this list after its destruction would be called through a dangling pointer
    // by the next AnyPlaying.
    std::erase(Started(), s);
}

void MarkStarted(AudioSource* s) {
    auto& started = Started();
    if (std::find(started.begin(), started.end(), s) == started.end()) started.push_back(s);
}

bool AnyPlaying() {
    auto& started = Started();
    std::erase_if(started, [](const AudioSource* s) { return !s->isPlaying(); });
    return !started.empty();
}

void ReleaseAll() {
    // ReleaseNative untracks, so walk copies.
    std::vector<AudioSource*> sources(Sources().begin(), Sources().end());
    for (auto* s : sources) s->ReleaseNative();
    std::vector<AudioClip*> clips(Clips().begin(), Clips().end());
    for (auto* c : clips) c->ReleaseNative();
}

}  // namespace Engine::AudioNative
