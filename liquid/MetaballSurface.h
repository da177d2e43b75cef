#pragma once
// The colour table of plain metaball bodies: a settings asset with one surface
// per material index.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"

namespace Raymarching {

struct MetaballSurface {
    ENGINE_REFLECTED_STRUCT(MetaballSurface)
    Engine::Color BaseColor;
};

class MetaballSurfaceAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(MetaballSurfaceAsset)
public:
    // The surface at `index`. An index outside the table is a data error of the
    // body template: it is reported on the log and an all-zero surface returned.
    const MetaballSurface& PickMetaballSurface(int index) const;

    const std::vector<MetaballSurface>& MetaballSurfaces() const { return _metaballSurfaces; }
    void SetMetaballSurfaces(std::vector<MetaballSurface> surfaces) { _metaballSurfaces = std::move(surfaces); }

private:
    std::vector<MetaballSurface> _metaballSurfaces;
};

}  // namespace Raymarching
