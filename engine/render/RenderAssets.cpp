/*
 * Turns asset files into shaders, materials, meshes and textures. A table of loaders, keyed by
 * file extension, is registered with the asset layer; the Load functions then go through
 * Assets::TryLoad, which picks up those loaders. Meshes and textures try built-in names first.
 * Failures travel as a null pointer plus a message in the caller's error string.
 */
#include "engine/render/RenderAssets.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/JsonUtil.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Engine::RenderAssets {

namespace {

// A .mesh file describes a mesh that is not a plain glTF file of its own:
// {"builtin": "Sphere"} or {"gltf": "Face.glb", "mesh": "Nose"} (file next to it).
std::shared_ptr<Mesh> LoadMeshDescriptor(const AssetPath& p, std::string& error) {
    std::string text;
    if (!p.ReadBytes(text, error)) return nullptr;
    // Checked on the raw text, so input over the limits is turned down before the parser builds
    // anything from it.
    if (std::string why; !JsonUtil::CheckLimits(text, why)) {
        error = p.display + ": " + why;
        return nullptr;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = p.display + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    if (!j.is_object()) {
        error = p.display + ": (root): a mesh descriptor is a JSON object";
        return nullptr;
    }
    if (j.contains("builtin")) {
        // A value that is not a string becomes an empty name, since get would throw here, outside
        // the try block. When both keys are present, "builtin" wins over "gltf".
        const std::string name = j["builtin"].is_string() ? j["builtin"].get<std::string>() : "";
        auto m = Mesh::Builtin(name);
        if (!m) {
            error = p.display + ": /builtin: expected one of Cube, Sphere, Capsule, Cylinder, Plane, Quad";
            return nullptr;
        }
        return m;
    }
    if (j.contains("gltf")) {
        if (!j["gltf"].is_string()) {
            error = p.display + ": /gltf: expected a file name";
            return nullptr;
        }
        // The name is resolved against the descriptor's own directory: "Face.glb" named in
        // Meshes/Face.mesh gives Meshes/Face.glb.
        const std::string file =
            (std::filesystem::path(p.file).parent_path() / j["gltf"].get<std::string>()).string();
        const std::string meshName = j.value("mesh", std::string());
        return Mesh::LoadGltf(file, meshName, error, p.display + " -> " + j["gltf"].get<std::string>());
    }
    error = p.display + ": expected \"builtin\" or \"gltf\"";
    return nullptr;
}

// Constant-initialised, so it already reads false when another file's static initialiser calls in
// before this file's have run.
bool g_registered = false;

}  // namespace

void RegisterLoaders() {
    if (g_registered) return;
    g_registered = true;
    Assets::RegisterLoader<Shader>({".shader"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<Shader> {
        std::string text;
        if (!p.ReadBytes(text, error)) return nullptr;
        return Shader::Parse(text, std::filesystem::path(p.file).parent_path().string(), p.display, error);
    });
    Assets::RegisterLoader<Material>({".mat"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<Material> {
        std::string text;
        if (!p.ReadBytes(text, error)) return nullptr;
        auto m = Material::Parse(text, p.display, error);
        // The name is the last path component, so "Materials/Stage" becomes "Stage"; textures
        // below keep the whole path.
        if (m) m->SetName(std::filesystem::path(p.path).filename().string());
        return m;
    });
    Assets::RegisterLoader<Mesh>({".mesh", ".glb", ".gltf"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<Mesh> {
        // The size test runs first so that size() - 5 cannot wrap around; "a.mesh" has 6
        // characters and is compared from index 1. Other extensions go straight to the glTF loader
        // with an empty mesh name.
        if (p.file.size() > 5 && p.file.compare(p.file.size() - 5, 5, ".mesh") == 0) return LoadMeshDescriptor(p, error);
        return Mesh::LoadGltf(p.file, "", error, p.display);
    });
    Assets::RegisterLoader<Texture2D>({".png", ".jpg", ".jpeg"},
                                      [](const AssetPath& p, std::string& error) -> std::shared_ptr<Texture2D> {
                                          std::string bytes;
                                          if (!p.ReadBytes(bytes, error)) return nullptr;
                                          auto t = Texture2D::Decode(bytes, p.display, error);
                                          if (t) t->SetName(p.path);
                                          return t;
                                      });
}

namespace {
// Registers during static initialisation; the Load functions repeat the call in case they run
// earlier, and the flag makes repeats return at once.
const bool kRegistered = (RegisterLoaders(), true);
}

std::string Root() { return Assets::Root(); }

std::shared_ptr<Shader> LoadShader(const std::string& path, std::string& error) {
    RegisterLoaders();
    return Assets::TryLoad<Shader>(path, error);
}
std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string& error) {
    RegisterLoaders();
    return Assets::TryLoad<Material>(path, error);
}
std::shared_ptr<Mesh> LoadMesh(const std::string& path, std::string& error) {
    RegisterLoaders();
    // rfind at position 0 tests only the prefix, and substr(8) drops it: "Builtin/Cube" looks up
    // "Cube". An unknown name falls through to the asset layer with its full path.
    if (path.rfind("Builtin/", 0) == 0)
        if (auto m = Mesh::Builtin(path.substr(8))) return m;
    return Assets::TryLoad<Mesh>(path, error);
}
std::shared_ptr<Texture2D> LoadTexture(const std::string& path, std::string& error) {
    RegisterLoaders();
    if (path.rfind("Builtin/", 0) == 0)
        if (auto t = Texture2D::Builtin(path.substr(8))) return t;
    return Assets::TryLoad<Texture2D>(path, error);
}

}  // namespace Engine::RenderAssets
