#pragma once
// Loading of the render layer's assets by resource path (no extension):
//   shaders   "Shaders/Lit"      -> assets/Shaders/Lit.shader
//   materials "Materials/Stage"  -> .mat
//   meshes    "Meshes/Face"      -> .glb or .gltf ("Meshes/Face#Nose" picks a mesh by name);
//             "Builtin/Cube" (Sphere, Capsule, Cylinder, Plane, Quad) are built in
//   textures  "Textures/Wood"    -> .png or .jpg (sRGB colour)
// Each is loaded once and shared. Failures return nullptr with an error naming the file.
#include <memory>
#include <string>

namespace Engine {
class Shader;
class Material;
class Mesh;
class Texture2D;

namespace RenderAssets {
std::string Root();
std::shared_ptr<Shader> LoadShader(const std::string& path, std::string& error);
std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string& error);
std::shared_ptr<Mesh> LoadMesh(const std::string& path, std::string& error);
std::shared_ptr<Texture2D> LoadTexture(const std::string& path, std::string& error);
// Registers the loaders with the asset layer (done once at start-up).
void RegisterLoaders();
}  // namespace RenderAssets
}  // namespace Engine
