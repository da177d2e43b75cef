#pragma once
// The looks of the mercury: the two liquid surfaces (the player's own body and the
// bodies hanging on it) and the two face surfaces (nose and mouth colours). Plain
// data in settings assets; the manager reads the liquid surfaces every frame, so
// a change made at run time shows in the next frame.
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"

namespace Raymarching {

// One surface of the liquid as the ray-marching shader shades it.
struct MercurySurface {
    ENGINE_REFLECTED_STRUCT(MercurySurface)
    Engine::Color _baseColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _metallic = 0.0f;    // 0..1
    float _smoothness = 0.0f;  // 0..1
    // High dynamic range: components may exceed 1 and reach the shader raw.
    Engine::Color _emissionColor{0.0f, 0.0f, 0.0f, 0.0f};

    const Engine::Color& BaseColor() const { return _baseColor; }
    float Metallic() const { return _metallic; }
    float Smoothness() const { return _smoothness; }
    const Engine::Color& EmissionColor() const { return _emissionColor; }
};

class MercurySurfaceAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(MercurySurfaceAsset)
public:
    // The player's own look.
    const MercurySurface& MercuryCoreSurface() const { return _mercuryCoreSurface; }
    // The look of the bodies attached to others.
    const MercurySurface& MercuryBaseSurface() const { return _mercuryBaseSurface; }
    MercurySurface& MutableCoreSurface() { return _mercuryCoreSurface; }
    MercurySurface& MutableBaseSurface() { return _mercuryBaseSurface; }

private:
    MercurySurface _mercuryCoreSurface;
    MercurySurface _mercuryBaseSurface;
};

// Colours of a face's nose and mouth.
struct MercuryCharacterSurface {
    ENGINE_REFLECTED_STRUCT(MercuryCharacterSurface)
    Engine::Color _noseColor{0.0f, 0.0f, 0.0f, 0.0f};
    Engine::Color _mouthColor{0.0f, 0.0f, 0.0f, 0.0f};

    const Engine::Color& NoseColor() const { return _noseColor; }
    const Engine::Color& MouthColor() const { return _mouthColor; }
};

class MercuryCharacterAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(MercuryCharacterAsset)
public:
    // Worn by the force-core (player's) body.
    const MercuryCharacterSurface& MercuryCoreCharacterSurface() const { return _mercuryCoreCharacterSurface; }
    // Worn by every other body.
    const MercuryCharacterSurface& MercuryBaseCharacterSurface() const { return _mercuryBaseCharacterSurface; }
    MercuryCharacterSurface& MutableCoreCharacterSurface() { return _mercuryCoreCharacterSurface; }
    MercuryCharacterSurface& MutableBaseCharacterSurface() { return _mercuryBaseCharacterSurface; }

private:
    MercuryCharacterSurface _mercuryCoreCharacterSurface;
    MercuryCharacterSurface _mercuryBaseCharacterSurface;
};

}  // namespace Raymarching
