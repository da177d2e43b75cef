#pragma once
// Reading a glTF accessor's elements as floats, shared by the mesh loader and the
// animation clips (engine-internal: it names tinygltf's model type).
#include <array>
#include <vector>

namespace tinygltf {
class Model;
}

namespace Engine {

// Every element of accessor `accessorIndex` as up to 4 floats (`components` says how
// many are used); normalised integers are scaled to [0, 1] or [-1, 1] as glTF defines.
// False for an index, view or buffer out of range, or an unsupported component type.
bool ReadGltfAccessor(const tinygltf::Model& model, int accessorIndex, std::vector<std::array<float, 4>>& out,
                      int& components);

}  // namespace Engine
