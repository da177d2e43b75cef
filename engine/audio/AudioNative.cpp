/*
 * Keeps sets of raw pointers to the clips and sources that hold OpenAL objects, so that ReleaseAll
 * can reach them; the sets own nothing, so an object must be untracked before it dies.
 */
#include "engine/audio/AudioNative.h"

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
}  // namespace

void Track(AudioClip* c) { Clips().insert(c); }
void Untrack(AudioClip* c) { Clips().erase(c); }
void Track(AudioSource* s) { Sources().insert(s); }
void Untrack(AudioSource* s) { Sources().erase(s); }

void ReleaseAll() {
    // ReleaseNative untracks, so walk copies.
    std::vector<AudioSource*> sources(Sources().begin(), Sources().end());
    // Sources go first because OpenAL refuses to delete a buffer that is still attached to one.
    for (auto* s : sources) s->ReleaseNative();
    std::vector<AudioClip*> clips(Clips().begin(), Clips().end());
    for (auto* c : clips) c->ReleaseNative();
}

}  // namespace Engine::AudioNative
