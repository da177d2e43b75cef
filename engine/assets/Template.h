#pragma once
// Templates: JSON object trees that Instantiate turns into live game objects, and
// the writer that turns a live subtree back into one. Scenes (assets/Scenes/NAME.json,
// {"objects": [ ...root objects in order... ]}) are built the same way.
//
// An object:
//   {"name": "Wall", "tag": "Untagged", "layer": 0, "active": true, "id": 3,
//    "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "BoxCollider", "id": 4, "enabled": true, "fields": {"_size": [1, 2, 1]}}],
//    "children": [ ...objects... ]}
// Every key is optional (name "GameObject", tag "Untagged", layer 0, active). The
// transform is local to the parent. Fields refer to objects and components of the
// same file by id ({"ref": 4}) and to assets by path. A child may be a nested
// template:
//   {"template": "Prefabs/Wall", "name": "Left wall", "id": 7, "active": true, "transform": {...},
//    "overrides": [{"path": "Collider", "component": "BoxCollider", "fields": {"_size": [1, 3, 1]}},
//                  {"path": "", "index": 0, "fields": {...}}, {"path": "Mesh", "transform": {...}, "active": false}]}
// whose ids are its own (the "id" beside "template" names its root in the outer file;
// override values refer to ids of the outer file). "path" is relative to the nested
// root ("" for the root itself, "a/b" walks down); "component" picks the first
// component of that type, "index" the n-th entry of the object's component list.
//
// Instantiate builds everything inside one scene build batch and sets every field
// before any Awake runs; the Awakes run before Instantiate returns. A bad template
// logs an error naming the file and JSON pointer and builds nothing.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class Scene;

// A parsed template, loaded once per path and shared (Assets::Load<Template>).
class Template {
public:
    // A template from JSON; `display` names it in messages.
    static std::shared_ptr<Template> FromJson(nlohmann::json json, std::string display = "(template)",
                                              std::string path = "");
    // Parses JSON text; nullptr and an error on malformed text.
    static std::shared_ptr<Template> Parse(const std::string& text, std::string display, std::string& error);

    const nlohmann::json& json() const { return *json_; }
    // The resource path ("" for one made in code) and the name used in messages.
    const std::string& path() const { return path_; }
    const std::string& display() const { return display_; }
    // The root object's name ("GameObject" when the file gives none).
    std::string name() const;

private:
    std::shared_ptr<const nlohmann::json> json_;
    std::string path_;
    std::string display_;
};

struct InstantiateOptions {
    Transform* parent = nullptr;
    // false: the template's root transform is local to the parent; true: it is the world pose.
    bool worldPositionStays = false;
    // Sets the root's world pose (after parenting) instead of the template's values.
    bool hasPose = false;
    Vector3 position;
    Quaternion rotation;
    // The scene to build in (default: the parent's, else the active scene).
    Scene* scene = nullptr;
};

// Builds a template; nullptr with an error naming the file and JSON pointer.
GameObject* TryInstantiate(const Template& tmpl, const InstantiateOptions& options, std::string& error);

// The Instantiate forms log their errors and return nullptr.
GameObject* Instantiate(const std::string& templatePath, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Clones a live object and its subtree: every registered component with its fields.
// References inside the subtree point to the copies, references outside it are kept,
// assets are shared. Components of unregistered types are skipped with an error.
// Without worldPositionStays the copy's root takes the original's local values under
// the new parent; with it, the original's world pose.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Clones the component's object and returns the copy's matching component.
GameObject* CloneForComponent(Component* original, Transform* parent, bool worldPositionStays, int& index);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    int index = -1;
    GameObject* copy = CloneForComponent(original, parent, worldPositionStays, index);
    if (!copy || index < 0) return nullptr;
    auto comps = copy->components();
    return index < int(comps.size()) ? dynamic_cast<T*>(comps[size_t(index)]) : nullptr;
}

namespace Templates {

// Writes a live subtree as template JSON (the root's transform is its local one).
// References outside the subtree and assets without a path are written as null
// with a warning. Components of unregistered types are skipped with an error.
nlohmann::json Write(const GameObject* root);

// Builds the objects of a scene asset ({"objects": [...]}) into a scene.
bool BuildScene(const nlohmann::json& json, const std::string& display, Scene& scene, std::string& error);
// Loads Scenes/NAME from the asset root into a scene (the application's scene loader).
bool LoadScene(const std::string& name, Scene& scene, std::string& error);

}  // namespace Templates

}  // namespace Engine
