/*
 * Builds live game objects from JSON templates and scenes, and writes live objects back to JSON.
 * Building takes two passes: the first creates objects and components and records their ids, the
 * second reads component fields, so a reference may point at something later in the file. Copying
 * a live object uses the same path: it is written to JSON in a special clone form, which is then
 * built. A scene batch stays open across both passes, so components wake only once their fields
 * are set. When a pass reports an error, the objects made so far are destroyed.
 */
#include "engine/assets/Template.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "engine/assets/Assets.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/Serialization.h"
#include "engine/core/JsonUtil.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace Engine {

using nlohmann::json;
using JsonUtil::Join;
using JsonUtil::Show;
using Reflection::TypeInfo;

// ---- Template ----

std::shared_ptr<Template> Template::FromJson(nlohmann::json j, std::string display, std::string path) {
    auto t = std::make_shared<Template>();
    t->json_ = std::make_shared<const nlohmann::json>(std::move(j));
    t->display_ = std::move(display);
    t->path_ = std::move(path);
    return t;
}

// Leaves the path empty, so name() falls back to "GameObject" when the JSON has no name of its
// own.
std::shared_ptr<Template> Template::Parse(const std::string& text, std::string display, std::string& error) {
    auto j = JsonUtil::Parse(text, display, error);
    if (!j) return nullptr;
    auto t = std::make_shared<Template>();
    t->json_ = std::move(j);
    t->display_ = std::move(display);
    return t;
}

std::string Template::name() const {
    const nlohmann::json& j = *json_;
    // The contains() check has to come first: on a const json, operator[] must not be used with a
    // missing key. The same pattern is followed throughout the building code.
    if (j.is_object() && j.contains("name") && j["name"].is_string()) return j["name"].get<std::string>();
    // For "UI/Button" the last slash is at 2, so the name is "Button". Without a slash
    // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
    if (!path_.empty()) return path_.substr(path_.find_last_of('/') + 1);
    return "GameObject";
}

namespace {

// Templates are loaded by path like every asset; the JSON is parsed on the loading
// thread for asynchronous loads.
const bool kTemplateLoader = [] {
    // The work is split in two steps: the first reads and parses, the second only moves the parsed
    // JSON into a Template.
    Assets::RegisterLoader<Template, json>(
        {".json"},
        [](const AssetPath& p, std::string& error) -> std::shared_ptr<json> {
            std::string text;
            if (!p.ReadBytes(text, error)) return nullptr;
            return JsonUtil::Parse(text, p.display, error);
        },
        [](const AssetPath& p, json& parsed, std::string&) {
            return Template::FromJson(std::move(parsed), p.display, p.path);
        });
    return true;
}();

// ---- building ----

// The ids of one file (a nested template has its own).
struct Scope {
    std::string display;
    std::string context;  // " (in the template used at <file>: <pointer>)" for nested templates
    // What a reference in this file can name. Since the map belongs to one scope, a template and
    // the file using it may both have an id 5 without clashing.
    std::unordered_map<int64_t, Object*> ids;
    // Clones: references outside the original subtree (negative ids) and shared assets.
    const std::vector<Ref<Object>>* externals = nullptr;
    const std::vector<std::shared_ptr<void>>* assets = nullptr;
};

class ScopeReadContext final : public Reflection::ReadContext {
public:
    explicit ScopeReadContext(Scope& s) : scope_(s) {}
    // The ids of the file are tried first, then the external list. External ids are negative and
    // count from one: -1 is externals[0], -2 is externals[1]. When a file is built there is no
    // external list, so an id missing from the map is an error.
    bool ResolveRef(int64_t id, Object*& out, std::string& reason) override {
        if (auto it = scope_.ids.find(id); it != scope_.ids.end()) {
            out = it->second;
            return true;
        }
        if (scope_.externals && id < 0 && size_t(-id) <= scope_.externals->size()) {
            // The list holds Refs, so an object destroyed since the copy was written shows up here
            // as null.
            out = (*scope_.externals)[size_t(-id) - 1].Get();
            if (out) return true;
            reason = "the referenced object no longer exists";
            return false;
        }
        reason = "no object or component has the id " + std::to_string(id) + " in this file";
        return false;
    }
    // Asset slots count from zero, unlike the external references. Without a list, or with a slot
    // outside it, the base class decides.
    bool ResolveAssetSlot(int64_t slot, std::shared_ptr<void>& out, std::string& reason) override {
        if (!scope_.assets || slot < 0 || size_t(slot) >= scope_.assets->size())
            return ReadContext::ResolveAssetSlot(slot, out, reason);
        out = (*scope_.assets)[size_t(slot)];
        return true;
    }

private:
    Scope& scope_;
};

// A component's "fields" object, kept for pass 2. `fields` and `scope` are plain pointers, so the
// JSON and the Builder's scopes must outlive SetFields.
struct FieldJob {
    Ref<Component> component;
    const TypeInfo* type;
    const json* fields;
    Scope* scope;
    std::string pointer;
};

// The flags record which keys were present, so an entry with only "position" leaves the rotation
// and scale of the object alone. This matters for nested templates and overrides, where the object
// already has values.
struct TransformValues {
    bool hasPosition = false, hasRotation = false, hasScale = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one;
    void ApplyTo(Transform* t) const {
        if (hasPosition) t->SetLocalPosition(position);
        if (hasRotation) t->SetLocalRotation(rotation);
        if (hasScale) t->SetLocalScale(scale);
    }
};

// Lets ReadTransform use the ordinary vector and quaternion codecs, which need a context, outside
// any component field.
class NullReadContext final : public Reflection::ReadContext {
public:
    bool ResolveRef(int64_t, Object*&, std::string& reason) override {
        reason = "not a reference field";
        return false;
    }
};

// Carries one build from start to end. Build must have returned for every root before SetFields is
// called once, and after an error from either the caller is expected to call DestroyAll. Methods
// that fail set `error` and return null or false, which each caller passes straight up.
class Builder {
public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    std::string error;

    // The returned reference stays valid when more scopes are added, because the vector holds
    // pointers and only those move. Field jobs and recursive builds rely on that.
    Scope& NewScope(std::string display) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->display = std::move(display);
        return *scopes_.back();
    }

    // Pass 1: objects, transforms, components and ids.
    GameObject* Build(const json& j, Transform* parent, Scope& scope, const std::string& ptr) {
        if (!j.is_object()) return Fail(scope, ptr, "expected an object");
        // An object that uses a template has its own set of keys. "components" and "children" are
        // not among them; the template supplies those and "overrides" changes them.
        if (j.contains("template")) return BuildNested(j, parent, scope, ptr);
        static const char* const kKeys[] = {"name", "tag", "layer", "active", "id", "transform", "components", "children"};
        if (!CheckKeys(j, kKeys, scope, ptr)) return nullptr;

        std::string name = "GameObject";
        if (j.contains("name")) {
            if (!j["name"].is_string()) return Fail(scope, Join(ptr, "name"), "expected a string");
            name = j["name"].get<std::string>();
        }
        GameObject* go = scene_.CreateGameObject(name);
        // Recorded before anything else can fail, so DestroyAll finds the object even if the very
        // next key is wrong.
        created_.emplace_back(go);
        if (parent) go->transform()->SetParent(parent, false);
        if (!ApplyCommon(j, go, scope, ptr)) return nullptr;
        if (j.contains("id") && !RegisterId(j["id"], go, scope, Join(ptr, "id"))) return nullptr;

        if (j.contains("components")) {
            const json& comps = j["components"];
            const std::string cptr = Join(ptr, "components");
            if (!comps.is_array()) return Fail(scope, cptr, "expected an array of components");
            // Components are built before children, so the field jobs follow the tree in
            // pre-order: all of this object's, then the first child's subtree, and so on.
            for (size_t i = 0; i < comps.size(); ++i)
                if (!BuildComponent(comps[i], go, scope, Join(cptr, std::to_string(i)))) return nullptr;
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            const std::string kptr = Join(ptr, "children");
            if (!kids.is_array()) return Fail(scope, kptr, "expected an array of objects");
            for (size_t i = 0; i < kids.size(); ++i)
                if (!Build(kids[i], go->transform(), scope, Join(kptr, std::to_string(i)))) return nullptr;
        }
        return go;
    }

    // Pass 2: every field, in the order the components were built (overrides last).
    bool SetFields() {
        // Each job reads with the scope it was queued under. A nested template's own fields look
        // ids up in that template, while fields from an override look them up in the file that
        // wrote the override.
        for (auto& job : jobs_) {
            Component* c = job.component.Get();
            // Setting earlier fields can run component code; a component that is gone by now is
            // passed over, not treated as an error.
            if (!c) continue;
            ScopeReadContext ctx(*job.scope);
            std::string e;
            if (!job.type->ReadFields(job.type->Cast(c), *job.fields, ctx, job.pointer, e)) {
                // Pass 1 has returned from all nested builds by now, so the chain of templates
                // that led here comes from the text stored in the scope.
                error = job.scope->display + ": " + e + job.scope->context;
                return false;
            }
        }
        return true;
    }

    // Destroys everything built so far (after an error), children before parents.
    void DestroyAll() {
        // Parents are recorded before their children, so walking backwards reaches the children
        // first. An object that is already gone gives null and is skipped.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            if (GameObject* go = it->Get()) Object::DestroyImmediate(go);
        created_.clear();
    }

private:
    // Returning nullptr_t lets a method that gives a GameObject* return the call directly. Methods
    // that give a bool write `Fail(...), false`, where the comma drops the null.
    std::nullptr_t Fail(const Scope& scope, const std::string& ptr, const std::string& reason) {
        error = scope.display + ": " + Show(ptr) + ": " + reason;
        return nullptr;
    }

    template <size_t N>
    bool CheckKeys(const json& j, const char* const (&keys)[N], const Scope& scope, const std::string& ptr) {
        // Refuses the first key not in the list, so a misspelt key stops the build with its
        // position instead of being ignored.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; }) ==
                std::end(keys)) {
                Fail(scope, Join(ptr, it.key()), "unknown key \"" + it.key() + "\"");
                return false;
            }
        return true;
    }

    bool RegisterId(const json& id, Object* target, Scope& scope, const std::string& ptr) {
        // A number with a decimal point is refused even when it is whole, such as 3.0.
        if (!id.is_number_integer()) return Fail(scope, ptr, "expected an integer id"), false;
        int64_t v = id.get<int64_t>();
        // emplace leaves an existing entry untouched and reports it, so a repeated id is found
        // here and the first owner keeps it.
        if (!scope.ids.emplace(v, target).second)
            return Fail(scope, ptr, "the id " + std::to_string(v) + " is used twice in this file"), false;
        return true;
    }

    // Only collects the values; the caller applies them once everything has been read. An unknown
    // key or a bad value therefore leaves the transform as it was.
    bool ReadTransform(const json& t, TransformValues& out, const Scope& scope, const std::string& ptr) {
        if (!t.is_object()) return Fail(scope, ptr, "expected {\"position\": ..., \"rotation\": ..., \"scale\": ...}"), false;
        NullReadContext ctx;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string p = Join(ptr, it.key());
            std::string e;
            bool ok;
            if (it.key() == "position") {
                ok = Reflection::BuiltinCodec(Reflection::ValueKind::Vector3)->Read(&out.position, it.value(), ctx, p, e);
                out.hasPosition = true;
            } else if (it.key() == "rotation") {
                ok = Reflection::BuiltinCodec(Reflection::ValueKind::Quaternion)->Read(&out.rotation, it.value(), ctx, p, e);
                out.hasRotation = true;
            } else if (it.key() == "scale") {
                ok = Reflection::BuiltinCodec(Reflection::ValueKind::Vector3)->Read(&out.scale, it.value(), ctx, p, e);
                out.hasScale = true;
            } else {
                return Fail(scope, p, "unknown key \"" + it.key() + "\" (position, rotation or scale)"), false;
            }
            if (!ok) {
                // The codec was given the pointer for its own message, so Fail, which would put
                // the pointer in front, is not used.
                error = scope.display + ": " + e;
                return false;
            }
        }
        return true;
    }

    // name (already used), tag, layer, active and transform of an object entry.
    bool ApplyCommon(const json& j, GameObject* go, const Scope& scope, const std::string& ptr) {
        // Only keys that are present change the object, so the same method serves a new object,
        // the use of a nested template and an override. It applies values as it goes; if a later
        // key fails, the earlier changes stay on the object, which the caller then discards with
        // the whole build.
        if (j.contains("name") && !j["name"].is_string()) return Fail(scope, Join(ptr, "name"), "expected a string"), false;
        if (j.contains("name")) go->SetName(j["name"].get<std::string>());
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return Fail(scope, Join(ptr, "tag"), "expected a string"), false;
            go->SetTag(j["tag"].get<std::string>());
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            // Checked as a 64-bit number before the cast to int, so a huge value is refused and
            // cannot wrap into the range.
            if (!l.is_number_integer() || l.get<int64_t>() < 0 || l.get<int64_t>() > 31)
                return Fail(scope, Join(ptr, "layer"), "expected a layer number from 0 to 31"), false;
            go->SetLayer(int(l.get<int64_t>()));
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return Fail(scope, Join(ptr, "active"), "expected true or false"), false;
            go->SetActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) {
            TransformValues tv;
            if (!ReadTransform(j["transform"], tv, scope, Join(ptr, "transform"))) return false;
            tv.ApplyTo(go->transform());
        }
        return true;
    }

    bool BuildComponent(const json& c, GameObject* go, Scope& scope, const std::string& ptr) {
        if (!c.is_object()) return Fail(scope, ptr, "expected a component {\"type\": ..., \"fields\": {...}}"), false;
        static const char* const kKeys[] = {"type", "id", "enabled", "fields"};
        if (!CheckKeys(c, kKeys, scope, ptr)) return false;
        if (!c.contains("type") || !c["type"].is_string())
            return Fail(scope, Join(ptr, "type"), "expected the name of a component type"), false;
        const std::string& typeName = c["type"].get_ref<const std::string&>();
        if (typeName == "Transform") {
            // The transform always exists; an entry may give it an id and its values.
            if (c.contains("id") && !RegisterId(c["id"], go->transform(), scope, Join(ptr, "id"))) return false;
            if (c.contains("enabled")) return Fail(scope, Join(ptr, "enabled"), "a transform cannot be disabled"), false;
            if (c.contains("fields")) {
                TransformValues tv;
                if (!ReadTransform(c["fields"], tv, scope, Join(ptr, "fields"))) return false;
                // The object's own "transform" key was applied before its components were built,
                // so where both give a value, the one from this entry stays.
                tv.ApplyTo(go->transform());
            }
            return true;
        }
        const TypeInfo* type = Reflection::FindType(typeName);
        // Types of other categories are registered under names too, so finding the name is not
        // enough.
        if (!type || type->category() != Reflection::TypeCategory::Component)
            return Fail(scope, Join(ptr, "type"), "unknown component type \"" + typeName + "\""), false;
        std::unique_ptr<Component> comp = type->CreateComponent();
        if (!comp) return Fail(scope, Join(ptr, "type"), "the component type \"" + typeName + "\" cannot be created"), false;
        bool enabled = true;
        if (c.contains("enabled")) {
            // Checked while `comp` still owns the component, so a wrong value frees it without the
            // object ever having held it.
            if (!c["enabled"].is_boolean()) return Fail(scope, Join(ptr, "enabled"), "expected true or false"), false;
            enabled = c["enabled"].get<bool>();
        }
        Component* added = go->AddComponent(std::move(comp));
        if (!added) return Fail(scope, ptr, "the component could not be added"), false;
        // The scene batch is still open here, so the component is already disabled when the batch
        // closes and the others wake.
        if (!enabled) added->SetEnabled(false);
        if (c.contains("id") && !RegisterId(c["id"], added, scope, Join(ptr, "id"))) return false;
        // Only queued, since the fields may refer to ids that have not been built yet.
        if (c.contains("fields")) jobs_.push_back({Ref<Component>(added), type, &c["fields"], &scope, Join(ptr, "fields")});
        return true;
    }

    // Builds the template's root in a scope of its own, then lays the values of the using object
    // over it. Only that root can get an id in the outer file; objects deeper in the template are
    // reached through the paths of overrides.
    GameObject* BuildNested(const json& j, Transform* parent, Scope& outer, const std::string& ptr) {
        static const char* const kKeys[] = {"template", "name", "tag", "layer", "active", "id", "transform", "overrides"};
        if (!CheckKeys(j, kKeys, outer, ptr)) return nullptr;
        const std::string tptr = Join(ptr, "template");
        if (!j["template"].is_string()) return Fail(outer, tptr, "expected the resource path of a template");
        const std::string path = j["template"].get<std::string>();
        // The stack holds the templates being built right now, not all those used, so one template
        // may appear many times side by side. The outermost template is not on it: if A uses A,
        // the first nested A is still entered and the A inside that one is refused.
        if (std::find(stack_.begin(), stack_.end(), path) != stack_.end())
            return Fail(outer, tptr, "the template \"" + path + "\" contains itself");
        std::string loadError;
        auto tmpl = Assets::TryLoad<Template>(path, loadError);
        if (!tmpl) return Fail(outer, tptr, "cannot load the template \"" + path + "\": " + loadError);
        // Field jobs point into this template's JSON until SetFields has run, long after the local
        // `tmpl` is gone.
        templates_.push_back(tmpl);

        Scope& inner = NewScope(tmpl->display());
        // Each level puts its own place in front of the outer text, so an error in a deep template
        // lists the uses from the innermost to the outermost file.
        inner.context = " (in the template used at " + outer.display + ": " + Show(ptr) + ")" + outer.context;
        stack_.push_back(path);
        // The pointer starts again at the root because positions are now counted in the template's
        // own file.
        GameObject* root = Build(tmpl->json(), parent, inner, "");
        stack_.pop_back();
        if (!root) {
            // Each nested build adds its place as the error travels outwards, which gives pass 1
            // errors the same trail that Scope::context gives those of pass 2.
            error += " (in the template used at " + outer.display + ": " + Show(ptr) + ")";
            return nullptr;
        }
        // Runs after the template has been built, so the name, tag, layer, active state and
        // transform given here replace the template's.
        if (!ApplyCommon(j, root, outer, ptr)) return nullptr;
        if (j.contains("id") && !RegisterId(j["id"], root, outer, Join(ptr, "id"))) return nullptr;
        if (j.contains("overrides")) {
            const json& ovs = j["overrides"];
            const std::string optr = Join(ptr, "overrides");
            if (!ovs.is_array()) return Fail(outer, optr, "expected an array of overrides");
            for (size_t i = 0; i < ovs.size(); ++i)
                if (!ApplyOverride(ovs[i], root, outer, Join(optr, std::to_string(i)))) return nullptr;
        }
        return root;
    }

    // Object values such as name or transform take effect at once, while fields are queued. A
    // missing or empty path means the root of the template.
    bool ApplyOverride(const json& o, GameObject* root, Scope& outer, const std::string& ptr) {
        if (!o.is_object()) return Fail(outer, ptr, "expected an override {\"path\": ..., \"fields\": {...}}"), false;
        static const char* const kKeys[] = {"path", "component", "index", "fields", "transform", "active", "name", "tag", "layer"};
        if (!CheckKeys(o, kKeys, outer, ptr)) return false;
        GameObject* target = root;
        if (o.contains("path")) {
            if (!o["path"].is_string()) return Fail(outer, Join(ptr, "path"), "expected an object path"), false;
            const std::string& path = o["path"].get_ref<const std::string&>();
            if (!path.empty()) {
                Transform* t = root->transform()->Find(path);
                if (!t) return Fail(outer, Join(ptr, "path"), "the template has no object \"" + path + "\""), false;
                target = t->gameObject();
            }
        }
        if (!ApplyCommon(o, target, outer, ptr)) return false;
        const bool hasComponent = o.contains("component"), hasIndex = o.contains("index");
        if (!o.contains("fields")) {
            if (hasComponent || hasIndex) return Fail(outer, ptr, "an override of a component needs \"fields\""), false;
            return true;
        }
        // True when both are given and when neither is, so exactly one of the two gets past.
        if (hasComponent == hasIndex)
            return Fail(outer, ptr, "an override of fields needs either \"component\" or \"index\""), false;
        const ComponentList all = target->components();
        // Indices therefore start after the transform: on an object with a transform, A and B,
        // index 0 is A and index 1 is B.
        std::vector<Component*> comps(all.begin() + 1, all.end());  // the transform left out
        Component* comp = nullptr;
        const TypeInfo* type = nullptr;
        if (hasComponent) {
            if (!o["component"].is_string()) return Fail(outer, Join(ptr, "component"), "expected a type name"), false;
            const std::string& name = o["component"].get_ref<const std::string&>();
            type = Reflection::FindType(name);
            if (!type || type->category() != Reflection::TypeCategory::Component)
                return Fail(outer, Join(ptr, "component"), "unknown component type \"" + name + "\""), false;
            // With several components that match the type, the first one on the object is taken;
            // the others can be reached by index.
            for (Component* c : comps)
                if (type->IsInstance(c)) {
                    comp = c;
                    break;
                }
            if (!comp)
                return Fail(outer, Join(ptr, "component"), "\"" + target->name() + "\" has no " + name + " component"), false;
        } else {
            const json& idx = o["index"];
            if (!idx.is_number_integer() || idx.get<int64_t>() < 0 || idx.get<int64_t>() >= int64_t(comps.size()))
                return Fail(outer, Join(ptr, "index"), "\"" + target->name() + "\" has " + std::to_string(comps.size()) +
                                                           " components; expected an index below that"),
                       false;
            comp = comps[size_t(idx.get<int64_t>())];
            type = Reflection::TypeOf(comp);
            if (!type) return Fail(outer, Join(ptr, "index"), "the component's type is not registered"), false;
        }
        // The template's own jobs were queued while it was built, so this one runs after them and
        // its values win. Of two overrides of the same field, the later one stays.
        jobs_.push_back({Ref<Component>(comp), type, &o["fields"], &outer, Join(ptr, "fields")});
        return true;
    }

    Scene& scene_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    // The order is the order of writing: moving an override's job ahead of its template's would
    // let the template's value win.
    std::vector<FieldJob> jobs_;
    std::vector<Ref<GameObject>> created_;
    std::vector<std::shared_ptr<Template>> templates_;  // keeps nested template JSON alive
    std::vector<std::string> stack_;                    // nested templates being built
};

// The parent's scene comes before the one asked for, so a child is built in the same scene as its
// parent. The active scene is the last resort and may be null.
Scene* SceneFor(const InstantiateOptions& o) {
    if (o.parent && o.parent->gameObject()) return o.parent->gameObject()->scene();
    return o.scene ? o.scene : Scene::Active();
}

// Shared by templates and clones; `externals` and `assets` are set only for clones and must stay
// alive during the call. Returns null with `error` set on failure, after destroying what was
// built.
GameObject* BuildRoot(const json& j, const std::string& display, const InstantiateOptions& options,
                      const std::vector<Ref<Object>>* externals, const std::vector<std::shared_ptr<void>>* assets,
                      std::string& error) {
    Scene* scene = SceneFor(options);
    if (!scene) {
        error = display + ": there is no scene to build in";
        return nullptr;
    }
    // Declared before the Builder and closed when the function returns, so nothing wakes with half
    // its fields. On failure DestroyAll runs while it is still open.
    SceneBuildScope batch(scene);
    Builder b(*scene);
    Scope& scope = b.NewScope(display);
    scope.externals = externals;
    scope.assets = assets;
    GameObject* root = nullptr;
    try {
        // To keep the world pose, the object is first built without a parent, so its values act as
        // world values, and then attached with its pose preserved.
        Transform* parent = options.worldPositionStays ? nullptr : options.parent;
        root = b.Build(j, parent, scope, "");
        if (root) {
            if (options.worldPositionStays && options.parent) root->transform()->SetParent(options.parent, true);
            // Comes after the parent is set, since the given pose is meant in world space and
            // replaces the template's root position and rotation.
            if (options.hasPose) root->transform()->SetPositionAndRotation(options.position, options.rotation);
            if (!b.SetFields()) root = nullptr;
        }
    } catch (const std::exception& e) {
        b.error = display + ": " + e.what();
        root = nullptr;
    }
    if (!root) {
        error = b.error.empty() ? display + ": the template could not be built" : b.error;
        b.DestroyAll();
        return nullptr;
    }
    return root;  // the batch closes here: the new components wake up
}

// ---- writing ----

class TemplateWriter final : public Reflection::WriteContext {
public:
    explicit TemplateWriter(bool cloneForm) : cloneForm_(cloneForm) {}

    std::vector<Ref<Object>> externals;
    std::vector<std::shared_ptr<void>> assets;

    // Numbers the whole tree before writing any of it, so a field can refer to an object written
    // later. A root with one registered component and one child gets 1 for itself, 2 for the
    // component and 3 for the child.
    json WriteRoot(const GameObject* root) {
        int64_t next = 1;
        root->VisitPreOrder(true, [&](const GameObject* go) {
            ids_[go] = next++;
            // Transforms get no id because WriteRef names their game object instead. Unregistered
            // components get none because they are not written, so a reference to one counts as
            // pointing outside.
            for (Component* c : go->components())
                if (c != go->transform() && Reflection::TypeOf(c)) ids_[c] = next++;
            return true;
        });
        json out = WriteObject(root);
        StripUnusedIds(out);
        return out;
    }

    // A target inside the tree is written with its id. One outside becomes a negative id in a
    // clone, which shares the live object, and null in a template, which cannot name it.
    void WriteRef(Object* target, bool asGameObject, json& out) override {
        if (auto* c = dynamic_cast<Component*>(target); c && (asGameObject || c == c->gameObject()->transform()))
            target = c->gameObject();
        if (auto it = ids_.find(target); it != ids_.end()) {
            used_.insert(it->second);
            out = json{{"ref", it->second}};
            return;
        }
        if (cloneForm_) {
            externals.emplace_back(target);
            // The size is taken after the push, so the first external is -1, matching
            // ScopeReadContext::ResolveRef. Ids of written objects start at 1, so the two ranges
            // never meet.
            out = json{{"ref", -int64_t(externals.size())}};
            return;
        }
        Log::Warning("[Templates] a reference to \"" + target->name() +
                     "\" points outside the written objects; it is written as null");
        out = nullptr;
    }

    void WriteAsset(const Reflection::ValueCodec& codec, const void* field, json& out) override {
        if (cloneForm_) {
            assets.push_back(codec.getAssetShared(field));
            // Pushing first and subtracting one gives the zero-based slot that ResolveAssetSlot
            // expects.
            out = json{{"asset", assets.size() - 1}};
            return;
        }
        WriteContext::WriteAsset(codec, field, out);
    }

    bool exactRotations() const override { return cloneForm_; }

private:
    // Leaves out tag, layer, active state and transform values that equal the defaults. Ids are
    // written for everything and removed later, as it is not yet known which ones are used.
    json WriteObject(const GameObject* go) {
        json o = json::object();
        o["name"] = go->name();
        if (go->tag() != "Untagged") o["tag"] = go->tag();
        if (go->layer() != 0) o["layer"] = go->layer();
        if (!go->activeSelf()) o["active"] = false;
        o["id"] = ids_.at(go);
        Transform* t = go->transform();
        json tj = json::object();
        const Vector3 p = t->localPosition(), s = t->localScale();
        const Quaternion q = t->localRotation();
        // The comparison is exact so that even a tiny offset is kept. The key "position" is only
        // touched inside the branch, because operator[] creates it.
        if (!Vector3::ExactlyEqual(p, Vector3::zero))
            Reflection::BuiltinCodec(Reflection::ValueKind::Vector3)->Write(&p, tj["position"], *this);
        if (!Quaternion::ExactlyEqual(q, Quaternion::identity)) {
            // Clones write the raw quaternion (exactRotations): Euler angles would not read back bit for bit.
            Reflection::BuiltinCodec(Reflection::ValueKind::Quaternion)->Write(&q, tj["rotation"], *this);
        }
        if (!Vector3::ExactlyEqual(s, Vector3::one))
            Reflection::BuiltinCodec(Reflection::ValueKind::Vector3)->Write(&s, tj["scale"], *this);
        if (!tj.empty()) o["transform"] = std::move(tj);

        json comps = json::array();
        for (Component* c : go->components()) {
            if (c == t) continue;
            const TypeInfo* type = Reflection::TypeOf(c);
            if (!type) {
                Log::Error("[Templates] \"" + go->name() + "\": the component type " + c->TypeName() +
                           " is not registered, so it is not copied");
                continue;
            }
            json cj = json::object();
            cj["type"] = type->name();
            // WriteRoot applied the same registration test when it gave out the ids, so at() finds
            // this component. The two tests have to stay alike.
            cj["id"] = ids_.at(c);
            if (!c->enabled()) cj["enabled"] = false;
            json fields = json::object();
            // Calls back into WriteRef and WriteAsset of this writer, which is how the used ids,
            // externals and assets are gathered.
            type->WriteFields(type->Cast(c), fields, *this);
            cj["fields"] = std::move(fields);
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) o["components"] = std::move(comps);

        json kids = json::array();
        for (int i = 0; i < t->childCount(); ++i) kids.push_back(WriteObject(t->GetChild(i)->gameObject()));
        if (!kids.empty()) o["children"] = std::move(kids);
        return o;
    }

    // Must run after the whole tree is written, since the last component may refer to the first
    // object. It counts on every component entry still having its id.
    void StripUnusedIds(json& o) {
        if (o.contains("id") && !used_.count(o["id"].get<int64_t>())) o.erase("id");
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (!used_.count(c["id"].get<int64_t>())) c.erase("id");
        if (o.contains("children"))
            for (auto& k : o["children"]) StripUnusedIds(k);
    }

    bool cloneForm_;
    std::unordered_map<const Object*, int64_t> ids_;
    std::set<int64_t> used_;
};

GameObject* Clone(GameObject* original, const InstantiateOptions& given) {
    if (!original) {
        Log::Error("[Instantiate] the object to copy is null");
        return nullptr;
    }
    InstantiateOptions options = given;
    // Without this a copy with no parent would go to the active scene. A parent's scene still
    // takes precedence in SceneFor.
    if (!options.scene) options.scene = original->scene();
    TemplateWriter writer(true);
    json j = writer.WriteRoot(original);
    if (options.worldPositionStays) {
        // The copy keeps the original's world pose.
        Transform* t = original->transform();
        // The world position and rotation are passed as an explicit pose, and the copy is built
        // directly under its parent. Its scale stays the original's local scale and is not
        // adjusted to the new parent. A pose the caller gave is not overwritten.
        options.worldPositionStays = false;
        options.hasPose = true;
        if (!given.hasPose) {
            options.position = t->position();
            options.rotation = t->rotation();
        }
    }
    std::string error;
    // The writer lives until this returns, so its lists of externals and assets stay valid for
    // both passes.
    GameObject* copy = BuildRoot(j, "copy of \"" + original->name() + "\"", options, &writer.externals, &writer.assets, error);
    if (!copy) Log::Error("[Instantiate] " + error);
    return copy;
}

GameObject* InstantiateLogged(const Template& tmpl, const InstantiateOptions& options) {
    std::string error;
    GameObject* go = TryInstantiate(tmpl, options, error);
    if (!go) Log::Error(error);
    return go;
}

}  // namespace

// Hands the error to the caller without logging it; the Instantiate overloads for templates log
// it.
GameObject* TryInstantiate(const Template& tmpl, const InstantiateOptions& options, std::string& error) {
    return BuildRoot(tmpl.json(), tmpl.display(), options, nullptr, nullptr, error);
}

GameObject* Instantiate(const std::string& templatePath, Transform* parent, bool worldPositionStays) {
    std::string error;
    auto tmpl = Assets::TryLoad<Template>(templatePath, error);
    if (!tmpl) {
        Log::Error(error);
        return nullptr;
    }
    return Instantiate(*tmpl, parent, worldPositionStays);
}

GameObject* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays) {
    InstantiateOptions o;
    o.parent = parent;
    o.worldPositionStays = worldPositionStays;
    return InstantiateLogged(tmpl, o);
}

GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, Transform* parent, bool worldPositionStays) {
    if (!tmpl) {
        Log::Error("[Instantiate] the template is null");
        return nullptr;
    }
    return Instantiate(*tmpl, parent, worldPositionStays);
}

GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    InstantiateOptions o;
    o.parent = parent;
    // The position and rotation are in world space even when there is a parent, as BuildRoot sets
    // them after attaching.
    o.hasPose = true;
    o.position = position;
    o.rotation = rotation;
    return InstantiateLogged(tmpl, o);
}

GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!tmpl) {
        Log::Error("[Instantiate] the template is null");
        return nullptr;
    }
    return Instantiate(*tmpl, position, rotation, parent);
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    InstantiateOptions o;
    o.parent = parent;
    o.worldPositionStays = worldPositionStays;
    return Clone(original, o);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    InstantiateOptions o;
    o.parent = parent;
    o.hasPose = true;
    o.position = position;
    o.rotation = rotation;
    return Clone(original, o);
}

// Copies the whole game object and gives the place of the component's counterpart in the copy's
// component list, with the transform counted. The index may already be set when the copy fails, so
// the returned pointer has to be checked first.
GameObject* CloneForComponent(Component* original, Transform* parent, bool worldPositionStays, int& index) {
    index = -1;
    if (!original || !original->gameObject()) {
        Log::Error("[Instantiate] the component to copy is null");
        return nullptr;
    }
    GameObject* go = original->gameObject();
    // The copy holds the transform and the registered components, in order.
    int i = 0;
    for (Component* c : go->components()) {
        if (c == original) {
            index = i;
            break;
        }
        // Unregistered components are not copied and so do not count. With a transform, A, an
        // unregistered X and B, the index for B is 2, though B stands at 3 in the original.
        if (c == go->transform() || Reflection::TypeOf(c)) ++i;
    }
    // The loop finds an unregistered original as well, so its index is reset before giving up.
    if (original != go->transform() && !Reflection::TypeOf(original)) {
        Log::Error("[Instantiate] the component type " + original->TypeName() + " is not registered, so it cannot be copied");
        index = -1;
        return nullptr;
    }
    return Instantiate(go, parent, worldPositionStays);
}

namespace Templates {

json Write(const GameObject* root) {
    // Becomes a JSON null, not an empty object.
    if (!root) return nullptr;
    TemplateWriter writer(false);
    return writer.WriteRoot(root);
}

// Builds all root objects in one scope, so any of them can refer to ids in another, and reads the
// fields once, after the last root exists. The top-level keys are checked before anything is
// created.
bool BuildScene(const json& j, const std::string& display, Scene& scene, std::string& error) {
    try {
        if (!j.is_object()) {
            error = display + ": (root): expected {\"objects\": [...]}";
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "description") {
                // One line that `mercury --list-scenes` shows next to the scene's name.
                if (!it.value().is_string()) {
                    error = display + ": /description: expected a text";
                    return false;
                }
                continue;
            }
            if (it.key() != "objects") {
                error = display + ": " + Join("", it.key()) + ": unknown key \"" + it.key() + "\"";
                return false;
            }
        }
        // A scene without objects is valid and simply empty.
        if (!j.contains("objects")) return true;
        const json& objs = j["objects"];
        if (!objs.is_array()) {
            error = display + ": /objects: expected an array of objects";
            return false;
        }
        // One batch spans all roots, so no component wakes before the objects of the whole file
        // are there.
        SceneBuildScope batch(&scene);
        Builder b(scene);
        Scope& scope = b.NewScope(display);
        for (size_t i = 0; i < objs.size(); ++i)
            if (!b.Build(objs[i], nullptr, scope, "/objects/" + std::to_string(i))) {
                error = b.error;
                b.DestroyAll();
                return false;
            }
        if (!b.SetFields()) {
            error = b.error;
            b.DestroyAll();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = display + ": " + e.what();
        return false;
    }
}

// Looks for the name under "Scenes/", so "Menu" means Scenes/Menu with the extension .json. The
// parsed JSON stays alive until BuildScene has finished both passes.
bool LoadScene(const std::string& name, Scene& scene, std::string& error) {
    AssetPath located;
    if (!Assets::Locate("Scenes/" + name, {".json"}, located, error)) {
        error = "the scene \"" + name + "\" was not found: " + error;
        return false;
    }
    std::string text;
    if (!located.ReadBytes(text, error)) return false;
    auto j = JsonUtil::Parse(text, located.display, error);
    if (!j) return false;
    return BuildScene(*j, located.display, scene, error);
}

}  // namespace Templates

}  // namespace Engine
