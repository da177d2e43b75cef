/*
 * Describes the liquid and face surface types to the reflection system, field by field, and
 * registers each struct ahead of the asset that holds two of it.
 */
#include "liquid/MercurySurface.h"

namespace Raymarching {

void MercurySurface::Reflect(Engine::Reflection::TypeBuilder<MercurySurface>& b) {
    // The strings are separate from the member pointers: renaming a member does not change the
    // name its value is stored under until the string is changed too.
    b.Field("_baseColor", &MercurySurface::_baseColor)
        .Field("_metallic", &MercurySurface::_metallic)
        .Field("_smoothness", &MercurySurface::_smoothness)
        .Field("_emissionColor", &MercurySurface::_emissionColor);
}
ENGINE_REGISTER_STRUCT(MercurySurface);

void MercurySurfaceAsset::Reflect(Engine::Reflection::TypeBuilder<MercurySurfaceAsset>& b) {
    // Both fields are whole MercurySurface values, so the asset carries that struct's four fields
    // twice.
    b.Field("_mercuryCoreSurface", &MercurySurfaceAsset::_mercuryCoreSurface)
        .Field("_mercuryBaseSurface", &MercurySurfaceAsset::_mercuryBaseSurface);
}
ENGINE_REGISTER_ASSET(MercurySurfaceAsset);

void MercuryCharacterSurface::Reflect(Engine::Reflection::TypeBuilder<MercuryCharacterSurface>& b) {
    b.Field("_noseColor", &MercuryCharacterSurface::_noseColor)
        .Field("_mouthColor", &MercuryCharacterSurface::_mouthColor);
}
ENGINE_REGISTER_STRUCT(MercuryCharacterSurface);

void MercuryCharacterAsset::Reflect(Engine::Reflection::TypeBuilder<MercuryCharacterAsset>& b) {
    b.Field("_mercuryCoreCharacterSurface", &MercuryCharacterAsset::_mercuryCoreCharacterSurface)
        .Field("_mercuryBaseCharacterSurface", &MercuryCharacterAsset::_mercuryBaseCharacterSurface);
}
ENGINE_REGISTER_ASSET(MercuryCharacterAsset);

}  // namespace Raymarching
