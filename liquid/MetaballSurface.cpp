/*
 * Looks up a surface by index in a reflected table, with a bounds check that turns a bad index
 * into a log line and a fallback surface.
 */
#include "liquid/MetaballSurface.h"

#include "engine/core/Log.h"

namespace Raymarching {

ENGINE_REGISTER_STRUCT(MetaballSurface);
ENGINE_REGISTER_ASSET(MetaballSurfaceAsset);

void MetaballSurface::Reflect(Engine::Reflection::TypeBuilder<MetaballSurface>& b) {
    b.Field("BaseColor", &MetaballSurface::BaseColor);
}

void MetaballSurfaceAsset::Reflect(Engine::Reflection::TypeBuilder<MetaballSurfaceAsset>& b) {
    b.Field("_metaballSurfaces", &MetaballSurfaceAsset::_metaballSurfaces);
}

const MetaballSurface& MetaballSurfaceAsset::PickMetaballSurface(int index) const {
    // With 3 entries, 0 to 2 return here; -1 and 3 go on to the error, as does every index into an
    // empty table.
    if (index >= 0 && size_t(index) < _metaballSurfaces.size()) return _metaballSurfaces[size_t(index)];
    // Static because a reference to it is returned, which has to outlive the call.
    static const MetaballSurface none{};
    Engine::Log::Error("[MetaballSurfaceAsset.PickMetaballSurface] " + (path().empty() ? std::string("(asset)") : path()) +
                       ": index " + std::to_string(index) + " is outside _metaballSurfaces (" +
                       std::to_string(_metaballSurfaces.size()) + " entries)");
    return none;
}

}  // namespace Raymarching
