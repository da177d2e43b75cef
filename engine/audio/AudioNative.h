#pragma once
// Internal to the audio layer: the clips and sources that hold mixer objects, so
// that closing the device can make them forget those objects first.
namespace Engine {

class AudioClip;
class AudioSource;

namespace AudioNative {
void Track(AudioClip* clip);
void Untrack(AudioClip* clip);
void Track(AudioSource* source);
void Untrack(AudioSource* source);
// Calls ReleaseNative on every tracked clip and source (sources first).
void ReleaseAll();
// A source was set playing. AnyPlaying() checks only the sources marked since they
// were last found silent (dropping those that stopped, finished or were paused), so
// the offline mixer can tell a block of silence without asking every source.
void MarkStarted(AudioSource* source);
bool AnyPlaying();
}  // namespace AudioNative

}  // namespace Engine
