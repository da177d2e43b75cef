#pragma once
// Field reflection: every component, settings asset and serializable struct
// registers its type name and its serialized fields once, next to its class.
// The same registry reads templates, clones live objects, writes templates back
// and reports unknown types and fields.
//
// In the class body:
//
//     class StageManager : public Engine::Behaviour {
//         ENGINE_REFLECTED(StageManager)      // components
//         ...
//     };
//     class LevelListAsset : public Engine::ScriptableAsset {
//         ENGINE_REFLECTED_ASSET(LevelListAsset)   // settings assets
//     };
//     struct MetaballSurface {
//         ENGINE_REFLECTED_STRUCT(MetaballSurface) // nested serializable records
//     };
//
// In the .cpp file:
//
//     ENGINE_REGISTER_COMPONENT(StageManager);
//     void StageManager::Reflect(Engine::Reflection::TypeBuilder<StageManager>& b) {
//         b.Base<StageBase>()                        // fields of a reflected base class
//          .Field("_angleLimit", &StageManager::_angleLimit)
//          .Field("_target", &StageManager::_target);             // Ref<Transform>
//         b.Property("mass", &StageManager::mass, &StageManager::SetMass);
//     }
//     ENGINE_REGISTER_ENUM(GameState, None, Loading, Playing, Completed, Failed);
//     ENGINE_REGISTER_ENUM_VALUES(TriggerBoundsType, {"Goal", 0}, {"Restart", 1});
//
// Field kinds: bool, every integer type, float, double, std::string, registered
// enums, Vector2/3/4, Vector2Int, Quaternion, Color, AnimationCurve, Gradient,
// Bounds, Ref<T> to a game object or component of the same template, shared
// pointers to assets (settings assets, templates, or any type with a loader),
// reflected structs, and std::vector of any of these.
//
// JSON forms: vectors [x, y, z] or {"x": .., "y": ..}; quaternions as Euler
// degrees [x, y, z] (or raw [x, y, z, w]); colours [r, g, b, a], {"r": ..} or
// "#RRGGBB[AA]"; enums by name or number; references {"ref": localId} or null;
// assets by resource path ("Settings/MercurySettings") or null; structs as
// objects keyed by field name; bounds {"center": [..], "extents": [..]}
// ("size" is accepted for the full size).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/GameObject.h"

namespace Engine {

// Base of settings assets: plain data loaded from a JSON file under the asset root
// ({"type": "MercurySettingsAsset", "fields": {...}}), once per path and shared by
// every reader (see Assets::Load). Subclasses declare ENGINE_REFLECTED_ASSET.
class ScriptableAsset {
public:
    virtual ~ScriptableAsset() = default;
    virtual std::string TypeName() const = 0;
    // The resource path it was loaded from ("" for one made in code) and its last part.
    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetPath(std::string path);

private:
    std::string path_;
    std::string name_;
};

namespace Reflection {

class TypeInfo;
class ReadContext;
class WriteContext;
template <class T>
class TypeBuilder;

enum class ValueKind {
    Bool,
    Int,     // any integer type (size and signedness in the codec)
    Float,   // float or double (size in the codec)
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Vector2Int,
    Quaternion,
    Color,
    AnimationCurve,
    Gradient,
    Bounds,
    List,    // std::vector<element>
    Ref,     // Ref<T> to a game object or component
    Asset,   // std::shared_ptr<T> to an asset
    Struct,  // a reflected struct
};

// How one C++ value type is read from and written to JSON. One instance per type,
// made by CodecOf<V>(); the JSON work itself lives in Reflection.cpp.
struct ValueCodec {
    ValueKind kind;
    std::string typeName;  // "float", "Vector3", "List<Ref<Transform>>", ...
    // Int / Enum / Float
    int size = 0;
    bool isSigned = true;
    std::type_index type = typeid(void);  // the enum, ref target or asset type
    int64_t (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, int64_t) = nullptr;
    // List
    const ValueCodec* element = nullptr;
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // Ref: the target as an Object (nullptr for empty); setRef converts a resolved
    // object (a GameObject or a Component) to the field's target type and returns
    // false when it does not fit.
    Object* (*getRef)(const void*) = nullptr;
    bool (*setRef)(void*, Object*) = nullptr;
    bool refToGameObject = false;  // Ref<GameObject> or Ref<Transform>: written as the object's id
    // Asset: scriptable assets are handled through ScriptableAsset (erased pointers
    // point at that base); other assets through their registered loader (erased
    // pointers point at T itself).
    bool scriptable = false;
    const TypeInfo* (*assetType)() = nullptr;  // scriptable: the expected reflected type (nullptr: any)
    const void* (*getAsset)(const void*) = nullptr;
    std::shared_ptr<void> (*getAssetShared)(const void*) = nullptr;
    bool (*setAsset)(void*, std::shared_ptr<void>) = nullptr;  // false when the asset has the wrong type
    // Struct
    const TypeInfo* (*structType)() = nullptr;

    // Reads `in` into the value at `value`; on failure sets error to "<pointer>: <reason>".
    bool Read(void* value, const nlohmann::json& in, ReadContext& ctx, const std::string& pointer,
              std::string& error) const;
    void Write(const void* value, nlohmann::json& out, WriteContext& ctx) const;
};

// One serialized field of a type.
class FieldInfo {
public:
    FieldInfo(std::string name, const ValueCodec* codec) : name_(std::move(name)), codec_(codec) {}
    virtual ~FieldInfo() = default;
    const std::string& name() const { return name_; }
    const ValueCodec& codec() const { return *codec_; }
    // obj points at the owning type (the type whose TypeInfo lists the field).
    virtual bool Read(void* obj, const nlohmann::json& in, ReadContext& ctx, const std::string& pointer,
                      std::string& error) const = 0;
    virtual void Write(const void* obj, nlohmann::json& out, WriteContext& ctx) const = 0;

private:
    std::string name_;
    const ValueCodec* codec_;
};

enum class TypeCategory { Component, Asset, Struct };

// A reflected type: its name, its fields and, for components and assets, a factory.
class TypeInfo {
public:
    TypeInfo(std::type_index type, TypeCategory category, std::string name);
    ~TypeInfo();
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    const std::string& name() const { return name_; }
    TypeCategory category() const { return category_; }
    std::type_index type() const { return type_; }
    const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;

    // Components: a new instance (nullptr for abstract or non-component types).
    std::unique_ptr<Component> CreateComponent() const { return createComponent_ ? createComponent_() : nullptr; }
    // Settings assets: a new instance with default fields.
    std::shared_ptr<ScriptableAsset> CreateAsset() const { return createAsset_ ? createAsset_() : nullptr; }
    // True when the component (or asset) is of this type or derives from it.
    bool IsInstance(const Component* c) const { return c && isComponent_ && isComponent_(c); }
    bool IsInstance(const ScriptableAsset* a) const { return a && isAsset_ && isAsset_(a); }
    // The pointer the fields expect for a component or asset of this type.
    void* Cast(Component* c) const { return castComponent_ ? castComponent_(c) : nullptr; }
    void* Cast(ScriptableAsset* a) const { return castAsset_ ? castAsset_(a) : nullptr; }

    // Reads a "fields" object into obj: unknown fields and bad values are errors.
    // pointer is the location of `fields` in its document.
    bool ReadFields(void* obj, const nlohmann::json& fields, ReadContext& ctx, const std::string& pointer,
                    std::string& error) const;
    // Writes every field of obj into out (a JSON object).
    void WriteFields(const void* obj, nlohmann::json& out, WriteContext& ctx) const;

    // Used by TypeBuilder and the registration macros.
    void AddField(std::unique_ptr<FieldInfo> field);
    std::vector<std::unique_ptr<FieldInfo>> TakeFields();
    void SetName(std::string name) { name_ = std::move(name); }
    std::unique_ptr<Component> (*createComponent_)() = nullptr;
    std::shared_ptr<ScriptableAsset> (*createAsset_)() = nullptr;
    bool (*isComponent_)(const Component*) = nullptr;
    bool (*isAsset_)(const ScriptableAsset*) = nullptr;
    void* (*castComponent_)(Component*) = nullptr;
    void* (*castAsset_)(ScriptableAsset*) = nullptr;

private:
    std::type_index type_;
    TypeCategory category_;
    std::string name_;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
};

// ---- the registry ----

// Registers a type under a name (done by the ENGINE_REGISTER_* macros). A second
// registration of the same name for another type is reported and ignored.
void RegisterType(TypeInfo& info, std::string_view name);
void RegisterEnum(std::type_index type, std::string_view name, std::vector<std::pair<std::string, int64_t>> values);
// Parses "A, B, C" (the macro's stringified argument list) into A=0, B=1, C=2.
std::vector<std::pair<std::string, int64_t>> EnumValuesFromList(std::string_view names);

const TypeInfo* FindType(std::string_view name);
const TypeInfo* FindType(std::type_index type);
// The reflected type of a live component (its most derived registered class), or nullptr.
const TypeInfo* TypeOf(const Component* component);
const TypeInfo* TypeOf(const ScriptableAsset* asset);
std::vector<const TypeInfo*> AllTypes();

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    const std::string* NameOf(int64_t value) const;
    const int64_t* ValueOf(std::string_view name) const;
};
const EnumInfo* FindEnum(std::type_index type);

// Creates a component of a registered type by name; nullptr and an error otherwise.
std::unique_ptr<Component> CreateComponent(std::string_view typeName, std::string& error);
// Reads one field of a live component (or asset) as JSON. References are written as
// {"ref": instanceId} of the target, assets as their path. False for an unknown field.
bool GetField(const Component* component, std::string_view field, nlohmann::json& out, std::string& error);
bool GetField(const ScriptableAsset* asset, std::string_view field, nlohmann::json& out, std::string& error);
// Sets one field of a live component (or asset) from JSON; references are read as
// {"ref": instanceId} of a live object. The error names the JSON pointer of the value.
bool SetField(Component* component, std::string_view field, const nlohmann::json& value, std::string& error);
bool SetField(ScriptableAsset* asset, std::string_view field, const nlohmann::json& value, std::string& error);

// ---- codecs ----

const ValueCodec* BuiltinCodec(ValueKind kind);

namespace detail {
template <class>
inline constexpr bool kAlwaysFalse = false;
template <class V>
struct IsStdVector : std::false_type {};
template <class E, class A>
struct IsStdVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <class V>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class V>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <class V>
concept Reflected = requires(TypeBuilder<V>& b) { V::Reflect(b); };

// Registered name of a C++ type for messages: the demangled name without namespaces.
std::string ShortTypeName(const std::type_info& type);
std::string ShortTypeName(std::type_index type);
}  // namespace detail

template <class T>
TypeInfo& TypeInfoOf();

template <class V>
const ValueCodec* CodecOf();

namespace detail {
template <class T>
bool SetRefTo(void* field, Object* target) {
    auto& ref = *static_cast<Ref<T>*>(field);
    if (!target) {
        ref = nullptr;
        return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* go = dynamic_cast<GameObject*>(target)) {
            ref = go;
            return true;
        }
        if (auto* c = dynamic_cast<Component*>(target)) {
            ref = c->gameObject();
            return true;
        }
        return false;
    } else {
        static_assert(std::is_base_of_v<Component, T>, "Ref fields point at a GameObject or a Component");
        if (auto* t = dynamic_cast<T*>(target)) {
            ref = t;
            return true;
        }
        if (auto* go = dynamic_cast<GameObject*>(target)) {
            if (T* t = go->GetComponent<T>()) {
                ref = t;
                return true;
            }
        }
        return false;
    }
}

template <class T>
const void* AssetRaw(const void* field) {
    const auto& p = *static_cast<const std::shared_ptr<T>*>(field);
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return static_cast<const void*>(static_cast<const ScriptableAsset*>(p.get()));
    else
        return static_cast<const void*>(p.get());
}

template <class T>
std::shared_ptr<void> AssetShared(const void* field) {
    const auto& p = *static_cast<const std::shared_ptr<T>*>(field);
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return std::static_pointer_cast<void>(std::static_pointer_cast<ScriptableAsset>(p));
    else
        return std::static_pointer_cast<void>(p);
}

template <class T>
bool SetAsset(void* field, std::shared_ptr<void> asset) {
    auto& p = *static_cast<std::shared_ptr<T>*>(field);
    if (!asset) {
        p.reset();
        return true;
    }
    if constexpr (std::is_base_of_v<ScriptableAsset, T>) {
        auto typed = std::dynamic_pointer_cast<T>(std::static_pointer_cast<ScriptableAsset>(asset));
        if (!typed) return false;
        p = std::move(typed);
    } else {
        p = std::static_pointer_cast<T>(asset);
    }
    return true;
}

template <class T>
const TypeInfo* ExpectedAssetType() {
    if constexpr (std::is_same_v<T, ScriptableAsset>)
        return nullptr;
    else
        return &TypeInfoOf<T>();
}
}  // namespace detail

template <class V>
const ValueCodec* CodecOf() {
    using detail::IsRef;
    using detail::IsSharedPtr;
    using detail::IsStdVector;
    if constexpr (std::is_same_v<V, bool>) {
        return BuiltinCodec(ValueKind::Bool);
    } else if constexpr (std::is_integral_v<V>) {
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Int, detail::ShortTypeName(typeid(V))};
            c.size = int(sizeof(V));
            c.isSigned = std::is_signed_v<V>;
            c.getInt = [](const void* p) { return int64_t(*static_cast<const V*>(p)); };
            c.setInt = [](void* p, int64_t v) { *static_cast<V*>(p) = V(v); };
            return c;
        }();
        return &codec;
    } else if constexpr (std::is_floating_point_v<V>) {
        static_assert(std::is_same_v<V, float> || std::is_same_v<V, double>, "float or double fields only");
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Float, std::is_same_v<V, float> ? "float" : "double"};
            c.size = int(sizeof(V));
            return c;
        }();
        return &codec;
    } else if constexpr (std::is_enum_v<V>) {
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Enum, detail::ShortTypeName(typeid(V))};
            c.type = typeid(V);
            c.getInt = [](const void* p) { return int64_t(*static_cast<const V*>(p)); };
            c.setInt = [](void* p, int64_t v) { *static_cast<V*>(p) = V(std::underlying_type_t<V>(v)); };
            return c;
        }();
        return &codec;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return BuiltinCodec(ValueKind::String);
    } else if constexpr (std::is_same_v<V, Vector2>) {
        return BuiltinCodec(ValueKind::Vector2);
    } else if constexpr (std::is_same_v<V, Vector3>) {
        return BuiltinCodec(ValueKind::Vector3);
    } else if constexpr (std::is_same_v<V, Vector4>) {
        return BuiltinCodec(ValueKind::Vector4);
    } else if constexpr (std::is_same_v<V, Vector2Int>) {
        return BuiltinCodec(ValueKind::Vector2Int);
    } else if constexpr (std::is_same_v<V, Quaternion>) {
        return BuiltinCodec(ValueKind::Quaternion);
    } else if constexpr (std::is_same_v<V, Color>) {
        return BuiltinCodec(ValueKind::Color);
    } else if constexpr (std::is_same_v<V, AnimationCurve>) {
        return BuiltinCodec(ValueKind::AnimationCurve);
    } else if constexpr (std::is_same_v<V, Gradient>) {
        return BuiltinCodec(ValueKind::Gradient);
    } else if constexpr (std::is_same_v<V, Bounds>) {
        return BuiltinCodec(ValueKind::Bounds);
    } else if constexpr (IsStdVector<V>::value) {
        using E = typename IsStdVector<V>::Element;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> cannot be reflected; use std::vector<char>");
        static const ValueCodec codec = [] {
            const ValueCodec* element = CodecOf<E>();
            ValueCodec c{ValueKind::List, "List<" + element->typeName + ">"};
            c.element = element;
            c.listSize = [](const void* p) { return static_cast<const V*>(p)->size(); };
            c.listResize = [](void* p, size_t n) { static_cast<V*>(p)->resize(n); };
            c.listAt = [](void* p, size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
            return c;
        }();
        return &codec;
    } else if constexpr (IsRef<V>::value) {
        using T = typename IsRef<V>::Target;
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Ref, "Ref<" + detail::ShortTypeName(typeid(T)) + ">"};
            c.type = typeid(T);
            c.refToGameObject = std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>;
            c.getRef = [](const void* p) -> Object* { return static_cast<const Ref<T>*>(p)->Get(); };
            c.setRef = &detail::SetRefTo<T>;
            return c;
        }();
        return &codec;
    } else if constexpr (IsSharedPtr<V>::value) {
        using T = typename IsSharedPtr<V>::Target;
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Asset, "Asset<" + detail::ShortTypeName(typeid(T)) + ">"};
            c.type = typeid(T);
            c.scriptable = std::is_base_of_v<ScriptableAsset, T>;
            if constexpr (std::is_base_of_v<ScriptableAsset, T>) c.assetType = &detail::ExpectedAssetType<T>;
            c.getAsset = &detail::AssetRaw<T>;
            c.getAssetShared = &detail::AssetShared<T>;
            c.setAsset = &detail::SetAsset<T>;
            return c;
        }();
        return &codec;
    } else if constexpr (detail::Reflected<V>) {
        static const ValueCodec codec = [] {
            ValueCodec c{ValueKind::Struct, detail::ShortTypeName(typeid(V))};
            c.type = typeid(V);
            c.structType = [] { return static_cast<const TypeInfo*>(&TypeInfoOf<V>()); };
            return c;
        }();
        return &codec;
    } else {
        static_assert(detail::kAlwaysFalse<V>, "this field type cannot be reflected");
        return nullptr;
    }
}

namespace detail {
// A plain data member.
template <class Owner, class C, class V>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, V C::*member) : FieldInfo(std::move(name), CodecOf<V>()), member_(member) {}
    bool Read(void* obj, const nlohmann::json& in, ReadContext& ctx, const std::string& pointer,
              std::string& error) const override {
        return codec().Read(&(static_cast<Owner*>(obj)->*member_), in, ctx, pointer, error);
    }
    void Write(const void* obj, nlohmann::json& out, WriteContext& ctx) const override {
        codec().Write(&(static_cast<const Owner*>(obj)->*member_), out, ctx);
    }

private:
    V C::*member_;
};

// A getter/setter pair: reading starts from the current value and calls the setter.
template <class Owner, class V, class G, class S>
class PropertyField final : public FieldInfo {
public:
    PropertyField(std::string name, G getter, S setter)
        : FieldInfo(std::move(name), CodecOf<V>()), getter_(getter), setter_(setter) {}
    bool Read(void* obj, const nlohmann::json& in, ReadContext& ctx, const std::string& pointer,
              std::string& error) const override {
        Owner* o = static_cast<Owner*>(obj);
        V value = std::invoke(getter_, *o);
        if (!codec().Read(&value, in, ctx, pointer, error)) return false;
        std::invoke(setter_, *o, value);
        return true;
    }
    void Write(const void* obj, nlohmann::json& out, WriteContext& ctx) const override {
        const Owner* o = static_cast<const Owner*>(obj);
        V value = std::invoke(getter_, *o);
        codec().Write(&value, out, ctx);
    }

private:
    G getter_;
    S setter_;
};

// A field of a base class, seen through the derived type.
template <class Owner, class Base>
class BaseField final : public FieldInfo {
public:
    explicit BaseField(std::unique_ptr<FieldInfo> inner)
        : FieldInfo(inner->name(), &inner->codec()), inner_(std::move(inner)) {}
    bool Read(void* obj, const nlohmann::json& in, ReadContext& ctx, const std::string& pointer,
              std::string& error) const override {
        Base* b = static_cast<Owner*>(obj);
        return inner_->Read(b, in, ctx, pointer, error);
    }
    void Write(const void* obj, nlohmann::json& out, WriteContext& ctx) const override {
        const Base* b = static_cast<const Owner*>(obj);
        inner_->Write(b, out, ctx);
    }

private:
    std::unique_ptr<FieldInfo> inner_;
};
}  // namespace detail

// Moves the fields out of a TypeInfo (used to adopt a base class's fields).
std::vector<std::unique_ptr<FieldInfo>> ReleaseTypeFields(TypeInfo& info);

// Handed to T::Reflect to declare T's fields.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A data member (of T or of one of its bases).
    template <class C, class V>
    TypeBuilder& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the reflected type or a base");
        info_.AddField(std::make_unique<detail::MemberField<T, C, V>>(std::move(name), member));
        return *this;
    }
    // A value read through a getter and written through a setter (member functions).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using V = std::decay_t<std::invoke_result_t<G, const T&>>;
        info_.AddField(std::make_unique<detail::PropertyField<T, V, G, S>>(std::move(name), getter, setter));
        return *this;
    }
    // Declares the fields of a reflected base class (B::Reflect) on T as well.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() needs a base class of T");
        TypeInfo baseInfo(typeid(B), info_.category(), "");
        TypeBuilder<B> inner(baseInfo);
        B::Reflect(inner);
        for (auto& f : ReleaseTypeFields(baseInfo))
            info_.AddField(std::make_unique<detail::BaseField<T, B>>(std::move(f)));
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

// The TypeInfo of a reflected type, built from T::Reflect on first use.
template <class T>
TypeInfo& TypeInfoOf() {
    static TypeInfo* info = [] {
        TypeCategory category = std::is_base_of_v<Component, T> ? TypeCategory::Component
                                : std::is_base_of_v<ScriptableAsset, T> ? TypeCategory::Asset
                                                                        : TypeCategory::Struct;
        auto* i = new TypeInfo(typeid(T), category, detail::ShortTypeName(typeid(T)));  // lives for the process
        if constexpr (std::is_base_of_v<Component, T>) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                i->createComponent_ = [] { return std::unique_ptr<Component>(new T()); };
            i->isComponent_ = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            i->castComponent_ = [](Component* c) -> void* { return static_cast<void*>(dynamic_cast<T*>(c)); };
        } else if constexpr (std::is_base_of_v<ScriptableAsset, T>) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                i->createAsset_ = [] { return std::shared_ptr<ScriptableAsset>(std::make_shared<T>()); };
            i->isAsset_ = [](const ScriptableAsset* a) { return dynamic_cast<const T*>(a) != nullptr; };
            i->castAsset_ = [](ScriptableAsset* a) -> void* { return static_cast<void*>(dynamic_cast<T*>(a)); };
        }
        TypeBuilder<T> builder(*i);
        T::Reflect(builder);
        return i;
    }();
    return *info;
}

namespace detail {
template <class T>
bool RegisterTypeOnce(std::string_view name) {
    RegisterType(TypeInfoOf<T>(), name);
    return true;
}
}  // namespace detail

}  // namespace Reflection
}  // namespace Engine

// ---- in-class declarations ----

// Components: declares Reflect and the registered type name. Put it first in the
// class body: it ends in `private:`, the default access of a class.
#define ENGINE_REFLECTED(Type)                                         \
public:                                                                \
    static void Reflect(::Engine::Reflection::TypeBuilder<Type>& b);   \
    std::string TypeName() const override { return #Type; }            \
                                                                       \
private:

// Settings assets (classes deriving from Engine::ScriptableAsset).
#define ENGINE_REFLECTED_ASSET(Type) ENGINE_REFLECTED(Type)

// Serializable structs (no virtual type name); leaves the access public.
#define ENGINE_REFLECTED_STRUCT(Type)                                  \
public:                                                                \
    static void Reflect(::Engine::Reflection::TypeBuilder<Type>& b);

// ---- registration in the .cpp file ----

#define ENGINE_REFLECTION_CONCAT_INNER(a, b) a##b
#define ENGINE_REFLECTION_CONCAT(a, b) ENGINE_REFLECTION_CONCAT_INNER(a, b)

// Registers under an explicit name (for types whose class names collide).
#define ENGINE_REGISTER_TYPE_NAMED(Type, name)                                          \
    static const bool ENGINE_REFLECTION_CONCAT(engine_reflect_type_, __LINE__) =        \
        ::Engine::Reflection::detail::RegisterTypeOnce<Type>(name)

#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_TYPE_NAMED(Type, #Type)
#define ENGINE_REGISTER_ASSET(Type) ENGINE_REGISTER_TYPE_NAMED(Type, #Type)
#define ENGINE_REGISTER_STRUCT(Type) ENGINE_REGISTER_TYPE_NAMED(Type, #Type)
#define ENGINE_REGISTER_COMPONENT_NAMED(Type, name) ENGINE_REGISTER_TYPE_NAMED(Type, name)

// ENGINE_REGISTER_ENUM(GameState, None, Loading, Playing): values 0, 1, 2 in order.
#define ENGINE_REGISTER_ENUM(Type, ...)                                                        \
    static const bool ENGINE_REFLECTION_CONCAT(engine_reflect_enum_, __LINE__) = [] {          \
        ::Engine::Reflection::RegisterEnum(typeid(Type), #Type,                                 \
                                           ::Engine::Reflection::EnumValuesFromList(#__VA_ARGS__)); \
        return true;                                                                            \
    }()

// ENGINE_REGISTER_ENUM_VALUES(GameState, {"None", 0}, {"Loading", 1}): explicit values.
#define ENGINE_REGISTER_ENUM_VALUES(Type, ...)                                                   \
    static const bool ENGINE_REFLECTION_CONCAT(engine_reflect_enum_, __LINE__) = [] {            \
        ::Engine::Reflection::RegisterEnum(typeid(Type), #Type,                                   \
                                           std::vector<std::pair<std::string, int64_t>>{__VA_ARGS__}); \
        return true;                                                                              \
    }()
