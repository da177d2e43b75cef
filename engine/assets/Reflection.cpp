/*
 * Keeps one process-wide registry of reflected types and enums, and converts the fields of
 * components, settings assets and nested structs between C++ memory and JSON. A type registers its
 * description first; reading then goes from the type's field list to each field's codec, which
 * picks a conversion by kind and calls itself again for list elements and structs. References and
 * assets go through a read or write context, so the same codecs can serve different id schemes.
 * Failures are passed up as false plus an error text that starts with the JSON pointer of the
 * offending value. The live access functions at the end use the same path for a single field, with
 * references expressed as instance ids in the active scene.
 */
#include "engine/assets/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/assets/Assets.h"
#include "engine/assets/Serialization.h"
#include "engine/core/JsonUtil.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace Reflection {

using nlohmann::json;
using JsonUtil::Fail;
using JsonUtil::Join;

// ---- registry storage ----

namespace {
// The TypeInfo pointers are not owned here, so a registered TypeInfo has to outlive every lookup;
// enums are stored by value. The transparent comparator of byName lets a string_view be looked up
// without building a string first.
struct Registry {
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumInfo> enums;
};
// Building the registry on first use makes registration work whatever order the static
// initialisers of different source files run in.
Registry& R() {
    static Registry* r = new Registry();  // used from static initialisers; never destroyed
    return *r;
}

// "Engine::Foo<Bar::Baz>" becomes "Foo<Bar::Baz>": the search for the last "::" sees only
// "Engine::Foo", and the argument list is appended unchanged. Searching the whole text would find
// the "::" inside the brackets and return "Baz>".
std::string StripNamespaces(std::string_view name) {
    // Keep template arguments whole: strip only in the part before the first '<'.
    size_t angle = name.find('<');
    std::string_view head = name.substr(0, angle);
    size_t pos = head.rfind("::");
    std::string out(pos == std::string_view::npos ? head : head.substr(pos + 2));
    if (angle != std::string_view::npos) out += std::string(name.substr(angle));
    return out;
}
}  // namespace

namespace detail {
// Falls back to the raw, mangled type name when demangling fails, so the result is usable as a
// label but not guaranteed to be readable.
std::string ShortTypeName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it must be released with free, and only
    // after the text has been copied into name. Freeing a null pointer on failure does nothing.
    std::free(demangled);
    return StripNamespaces(name);
}
std::string ShortTypeName(const std::type_info& type) { return ShortTypeName(std::type_index(type)); }
}  // namespace detail

TypeInfo::TypeInfo(std::type_index type, TypeCategory category, std::string name)
    : type_(type), category_(category), name_(std::move(name)) {}
TypeInfo::~TypeInfo() = default;

// A linear scan in declaration order with an exact, case-sensitive match. The result is owned by
// this TypeInfo and dies with the field, so it must not be kept once the fields have been taken
// out.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

// Takes ownership in either case: a second field of the same name is logged and destroyed, and the
// first one stays in force. Unique names matter because the name is the JSON key.
void TypeInfo::AddField(std::unique_ptr<FieldInfo> field) {
    if (FindField(field->name())) {
        Log::Error("[Reflection] " + name_ + ": the field \"" + field->name() + "\" is declared twice");
        return;
    }
    fields_.push_back(std::move(field));
}

std::vector<std::unique_ptr<FieldInfo>> ReleaseTypeFields(TypeInfo& info) { return info.TakeFields(); }

// Hands the field descriptions to the caller and leaves this type with none, so that fields can be
// added to it afresh.
std::vector<std::unique_ptr<FieldInfo>> TypeInfo::TakeFields() {
    std::vector<std::unique_ptr<FieldInfo>> out = std::move(fields_);
    fields_.clear();
    return out;
}

// Changes only the fields named in the JSON; the others keep the value the object already has, and
// null means no changes at all. It stops at the first unknown or unreadable field, and fields read
// before that stay changed, so a caller that needs all or nothing must read into a scratch object.
bool TypeInfo::ReadFields(void* obj, const json& fields, ReadContext& ctx, const std::string& pointer,
                          std::string& error) const {
    if (fields.is_null()) return true;
    if (!fields.is_object()) return Fail(error, pointer, "expected an object of fields");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The pointer is extended by the key before the lookup so that an unknown field is
        // reported at its own place, such as "/speed", and not at the enclosing object.
        const std::string p = Join(pointer, it.key());
        const FieldInfo* f = FindField(it.key());
        if (!f) return Fail(error, p, "unknown field \"" + it.key() + "\" of " + name_);
        if (!f->Read(obj, it.value(), ctx, p, error)) return false;
    }
    return true;
}

// Adds to an object that is already there: keys that are not fields of this type survive, and keys
// that are get overwritten. Anything other than an object is replaced by an empty one first.
void TypeInfo::WriteFields(const void* obj, json& out, WriteContext& ctx) const {
    if (!out.is_object()) out = json::object();
    for (auto& f : fields_) {
        json v;
        f->Write(obj, v, ctx);
        out[f->name()] = std::move(v);
    }
}

// Registering the same TypeInfo again is accepted, but a different one under a taken name is
// refused in both maps. As namespaces are stripped before the check, A::Door and B::Door clash on
// "Door".
void RegisterType(TypeInfo& info, std::string_view name) {
    auto& r = R();
    std::string shortName = StripNamespaces(name);
    auto it = r.byName.find(shortName);
    if (it != r.byName.end() && it->second != &info) {
        Log::Error("[Reflection] the type name \"" + shortName + "\" is registered twice; the second is ignored");
        return;
    }
    info.SetName(shortName);
    r.byName[shortName] = &info;
    r.byType[info.type()] = &info;
}

// Registering an enum again replaces its earlier name and values without a message, unlike types.
void RegisterEnum(std::type_index type, std::string_view name, std::vector<std::pair<std::string, int64_t>> values) {
    EnumInfo e;
    e.name = StripNamespaces(name);
    e.values = std::move(values);
    R().enums[type] = std::move(e);
}

// Values must be plain decimal integers that fill the whole text after the equals sign. In "A, B =
// 0x10, C" the parse stops after the 0, so an error is logged and B takes the running number 1,
// then C gets 2. Empty parts, as after a trailing comma, yield no entry and use up no number.
std::vector<std::pair<std::string, int64_t>> EnumValuesFromList(std::string_view names) {
    // "A, B = 5, C" gives A 0, B 5, C 6, like the enum declaration it mirrors.
    auto trim = [](std::string_view v) {
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
        return v;
    };
    std::vector<std::pair<std::string, int64_t>> out;
    int64_t next = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = names.find(',', start);
        std::string_view part =
            trim(names.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (size_t eq = part.find('='); eq != std::string_view::npos) {
            std::string_view value = trim(part.substr(eq + 1));
            int64_t v = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), v);
            // Checking the end pointer as well as the error code is what refuses trailing text;
            // from_chars alone reports success for "5abc" after reading the 5.
            if (r.ec == std::errc() && r.ptr == value.data() + value.size()) next = v;
            else Log::Error("[Reflection] cannot read the enum value \"" + std::string(part) + "\"");
            part = trim(part.substr(0, eq));
        }
        if (!part.empty()) out.emplace_back(std::string(part), next++);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// When two names share a value, the one listed first wins, so that is the name written to files,
// while ValueOf still accepts both when reading.
const std::string* EnumInfo::NameOf(int64_t value) const {
    for (auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}
const int64_t* EnumInfo::ValueOf(std::string_view name) const {
    for (auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

const TypeInfo* FindType(std::string_view name) {
    auto& r = R();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}
const TypeInfo* FindType(std::type_index type) {
    auto& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}
// Looks up the dynamic type of the object by exact match. A subclass that is not registered
// therefore gives nullptr even if its base class is registered.
const TypeInfo* TypeOf(const Component* component) {
    return component ? FindType(std::type_index(typeid(*component))) : nullptr;
}
const TypeInfo* TypeOf(const ScriptableAsset* asset) { return asset ? FindType(std::type_index(typeid(*asset))) : nullptr; }
// The types come out sorted by short name, since that is the order of the map, and not in order of
// registration.
std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : R().byName) out.push_back(t);
    return out;
}
// The pointer stays valid when further enums are added, because the map does not move its
// elements. Registering the same enum again changes the contents behind it.
const EnumInfo* FindEnum(std::type_index type) {
    auto& r = R();
    auto it = r.enums.find(type);
    return it == r.enums.end() ? nullptr : &it->second;
}

// Returns nullptr with a reason in two cases: the name is unknown or belongs to something other
// than a component, or the type is known but its factory yields nothing.
std::unique_ptr<Component> CreateComponent(std::string_view typeName, std::string& error) {
    const TypeInfo* t = FindType(typeName);
    if (!t || t->category() != TypeCategory::Component) {
        error = "unknown component type \"" + std::string(typeName) + "\"";
        return nullptr;
    }
    auto c = t->CreateComponent();
    if (!c) error = "the component type \"" + std::string(typeName) + "\" cannot be created (abstract)";
    return c;
}

// ---- default context behaviour ----

bool ReadContext::ResolveAssetSlot(int64_t, std::shared_ptr<void>&, std::string& reason) {
    reason = "asset slots are only valid inside a clone";
    return false;
}

std::shared_ptr<void> ReadContext::LoadAsset(const ValueCodec& codec, const std::string& path, std::string& error) {
    if (codec.scriptable) {
        const TypeInfo* expected = codec.assetType ? codec.assetType() : nullptr;
        // The erased pointer must address the ScriptableAsset part of the object, because code
        // that unpacks it casts back to ScriptableAsset before going to the concrete type. The
        // cast below starts from exactly that pointer type.
        auto a = Assets::detail::LoadScriptable(expected, path, error);
        return a ? std::static_pointer_cast<void>(a) : nullptr;
    }
    return Assets::detail::LoadErased(codec.type, path, error);
}

// The field must hold an asset, since the pointer is dereferenced for settings assets;
// ValueCodec::Write handles an empty field before calling this. An asset made at run time, such as
// a clone, has no path and is written as null, so reading the result back empties the field.
void WriteContext::WriteAsset(const ValueCodec& codec, const void* field, json& out) {
    const void* raw = codec.getAsset(field);
    std::string path;
    if (codec.scriptable) path = static_cast<const ScriptableAsset*>(raw)->path();
    if (path.empty()) path = Assets::PathOf(raw);
    if (path.empty()) {
        Log::Warning("[Templates] an asset of type " + codec.typeName +
                     " was not loaded from a resource path; it is written as null");
        out = nullptr;
        return;
    }
    out = path;
}

// ---- codecs ----

namespace {

// JSON has no literals for infinity and NaN, so exactly three texts stand in for them. Other
// strings are refused, even numeric ones such as "1.5".
bool ReadNumber(const json& in, double& out) {
    if (in.is_number()) {
        out = in.get<double>();
        return true;
    }
    if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        if (s == "Infinity") out = std::numeric_limits<double>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<double>::infinity();
        else if (s == "NaN") out = std::numeric_limits<double>::quiet_NaN();
        else return false;
        return true;
    }
    return false;
}

// A number for a float: a literal must fit the float (1e39 would silently become
// infinity and poison every value computed from it); the texts "Infinity",
// "-Infinity" and "NaN" are how a file asks for those values on purpose.
bool ReadFloatValue(const json& in, float& out, const std::string& pointer, std::string& error) {
    double d;
    if (!ReadNumber(in, d)) return Fail(error, pointer, "expected a number");
    // The limit applies to finite JSON numbers only, about 3.4e38 in magnitude. A value that came
    // from one of the texts is a string in the JSON and so passes to the cast untouched.
    if (in.is_number() && std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        return Fail(error, pointer, "the number is out of range for a float");
    out = float(d);
    return true;
}

// The counterpart of ReadNumber: special values become the three texts it accepts, because a JSON
// writer would otherwise have to drop them. Doubles are passed on as they are.
json WriteFloat(double v, bool isFloat) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (isFloat) {
        // The shortest decimal text of the float, read as a double: files show 0.1, not
        // 0.10000000149011612, and the value reads back to the same float.
        char buf[64];
        // No terminating zero is written by to_chars, so the string is built from the range up to
        // r.ptr before strtod sees it.
        auto r = std::to_chars(buf, buf + sizeof buf, float(v));
        return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
    }
    return v;
}

// Accepts an array of exactly n numbers or an object using the first n of the given names. With
// the object form, members left out keep what out already holds: {"y": 5} over (1, 2, 3) gives (1,
// 5, 3). Numbers are stored as they are read, so a failure at index 2 leaves the first two
// changed. The caller must supply n floats lying next to each other.
bool ReadFloats(const json& in, float* out, int n, const char* const* names, const std::string& pointer,
                std::string& error, const char* what) {
    if (in.is_array()) {
        if (int(in.size()) != n)
            return Fail(error, pointer, std::string("expected ") + what + " (an array of " + std::to_string(n) + " numbers)");
        for (int i = 0; i < n; ++i) {
            if (!ReadFloatValue(in[size_t(i)], out[i], Join(pointer, std::to_string(i)), error)) return false;
        }
        return true;
    }
    if (in.is_object()) {
        for (auto it = in.begin(); it != in.end(); ++it) {
            int k = -1;
            for (int i = 0; i < n; ++i)
                if (it.key() == names[i]) k = i;
            if (k < 0) return Fail(error, Join(pointer, it.key()), std::string("unknown member of ") + what);
            if (!ReadFloatValue(it.value(), out[k], Join(pointer, it.key()), error)) return false;
        }
        return true;
    }
    return Fail(error, pointer, std::string("expected ") + what + " (an array of " + std::to_string(n) + " numbers)");
}

json FloatArray(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(WriteFloat(v[i], true));
    return a;
}

const char* const kXYZW[] = {"x", "y", "z", "w"};

// Returns true with either out set, or, for values above the int64 maximum, isUnsignedBig set and
// the value in big; out is untouched then. Callers must check the flag before using out.
bool ReadInt64(const json& in, int64_t& out, bool& isUnsignedBig, uint64_t& big) {
    isUnsignedBig = false;
    if (in.is_number_unsigned()) {
        big = in.get<uint64_t>();
        if (big > uint64_t(std::numeric_limits<int64_t>::max())) {
            isUnsignedBig = true;
            return true;
        }
        out = int64_t(big);
        return true;
    }
    // This also matches unsigned numbers, so the unsigned test has to come first; here only
    // negative literals and signed values set by code are left.
    if (in.is_number_integer()) {
        out = in.get<int64_t>();
        return true;
    }
    if (in.is_number_float()) {
        double d = in.get<double>();
        // A whole number written as a float is accepted, so 3.0 reads as 3 while 3.5 is refused.
        // The bound of 9.0e18 lies below the int64 maximum of about 9.22e18, which keeps the cast
        // below defined; NaN fails the floor comparison.
        if (std::floor(d) != d || std::fabs(d) > 9.0e18) return false;
        out = int64_t(d);
        return true;
    }
    return false;
}

// The range comes from the codec's width and signedness, and the value is stored only after all
// checks pass. A signed byte takes -128 to 127, an unsigned 16-bit field 0 to 65535.
bool ReadInt(const ValueCodec& c, void* value, const json& in, const std::string& pointer, std::string& error) {
    int64_t v = 0;
    uint64_t big = 0;
    bool isBig = false;
    if (!ReadInt64(in, v, isBig, big)) return Fail(error, pointer, "expected an integer");
    const int bits = c.size * 8;
    if (c.isSigned) {
        if (isBig) return Fail(error, pointer, "the integer is out of range for " + c.typeName);
        // At 64 bits the int64 already has the exact range, and shifting by the full width would
        // be undefined, so the limits are worked out for narrower types only.
        if (bits < 64) {
            const int64_t lo = -(int64_t(1) << (bits - 1)), hi = (int64_t(1) << (bits - 1)) - 1;
            if (v < lo || v > hi) return Fail(error, pointer, "the integer is out of range for " + c.typeName);
        }
    } else {
        if (!isBig && v < 0) return Fail(error, pointer, "expected a non-negative integer");
        if (bits < 64 && (isBig || uint64_t(v) > ((uint64_t(1) << bits) - 1)))
            return Fail(error, pointer, "the integer is out of range for " + c.typeName);
        // For example 18446744073709551615 travels through setInt as -1. ValueCodec::Write casts
        // back to uint64_t, so the large value appears in the file again.
        if (isBig) v = int64_t(big);  // bit pattern of the unsigned value
    }
    c.setInt(value, v);
    return true;
}

bool ReadBounds(Bounds& b, const json& in, const std::string& pointer, std::string& error) {
    if (!in.is_object()) return Fail(error, pointer, "expected bounds ({\"center\": [x, y, z], \"extents\": [x, y, z]})");
    // Filled separately and assigned at the end, so a failure leaves the target unchanged. It also
    // means that a member left out gets the default of a new Bounds, not the value the field had
    // before.
    Bounds out;
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string p = Join(pointer, it.key());
        Vector3 v;
        if (it.key() != "center" && it.key() != "extents" && it.key() != "size")
            return Fail(error, p, "unknown member of bounds");
        if (!ReadFloats(it.value(), &v.x, 3, kXYZW, p, error, "a vector")) return false;
        // Keys are visited in sorted order, so when both "extents" and "size" are given, "size" is
        // applied last.
        if (it.key() == "center") out.center = v;
        else if (it.key() == "extents") out.extents = v;
        else out.SetSize(v);
    }
    b = out;
    return true;
}

}  // namespace

// Covers only kinds whose conversion is not tied to a particular element, target or struct type;
// List, Ref, Asset and Struct give nullptr. The table is static, so the pointers stay valid.
const ValueCodec* BuiltinCodec(ValueKind kind) {
    static const ValueCodec codecs[] = {
        {ValueKind::Bool, "bool"},
        {ValueKind::Int, "int"},
        {ValueKind::Float, "float"},
        {ValueKind::String, "string"},
        {ValueKind::Enum, "enum"},
        {ValueKind::Vector2, "Vector2"},
        {ValueKind::Vector3, "Vector3"},
        {ValueKind::Vector4, "Vector4"},
        {ValueKind::Vector2Int, "Vector2Int"},
        {ValueKind::Quaternion, "Quaternion"},
        {ValueKind::Color, "Color"},
        {ValueKind::AnimationCurve, "AnimationCurve"},
        {ValueKind::Gradient, "Gradient"},
        {ValueKind::Bounds, "Bounds"},
    };
    for (auto& c : codecs)
        if (c.kind == kind) return &c;
    return nullptr;
}

// The value must point to an object of exactly the type that the kind, and for numbers the size,
// describes, as it is cast without a check. A kind with no case falls through to the failure at
// the end.
bool ValueCodec::Read(void* value, const json& in, ReadContext& ctx, const std::string& pointer,
                      std::string& error) const {
    // Exceptions from JSON access or from the callbacks become ordinary errors here. Nested values
    // run their own Read, so an exception inside a list element is reported with that element's
    // pointer.
    try {
        switch (kind) {
        case ValueKind::Bool:
            if (!in.is_boolean()) return Fail(error, pointer, "expected true or false");
            *static_cast<bool*>(value) = in.get<bool>();
            return true;
        case ValueKind::Int:
            return ReadInt(*this, value, in, pointer, error);
        case ValueKind::Float: {
            if (size == int(sizeof(float))) return ReadFloatValue(in, *static_cast<float*>(value), pointer, error);
            double d;
            if (!ReadNumber(in, d)) return Fail(error, pointer, "expected a number");
            *static_cast<double*>(value) = d;
            return true;
        }
        case ValueKind::String:
            if (!in.is_string()) return Fail(error, pointer, "expected a string");
            *static_cast<std::string*>(value) = in.get<std::string>();
            return true;
        case ValueKind::Enum: {
            // A missing registration is an error only for names; numbers can still be read without
            // it.
            const EnumInfo* e = FindEnum(type);
            if (in.is_string()) {
                if (!e) return Fail(error, pointer, "the enum " + typeName + " is not registered, so names cannot be read");
                const int64_t* v = e->ValueOf(in.get_ref<const std::string&>());
                if (!v) {
                    std::string names;
                    for (auto& [n, x] : e->values) names += (names.empty() ? "" : ", ") + n;
                    return Fail(error, pointer, "unknown value \"" + in.get<std::string>() + "\" of " + e->name +
                                                    " (one of " + names + ")");
                }
                setInt(value, *v);
                return true;
            }
            int64_t v;
            uint64_t big;
            bool isBig;
            // Numbers are not compared with the registered values, so a combination of flags or a
            // value without a name can be read. Write emits such values as numbers, which keeps
            // the round trip intact.
            if (!ReadInt64(in, v, isBig, big) || isBig)
                return Fail(error, pointer, "expected the name or number of a " + typeName + " value");
            setInt(value, v);
            return true;
        }
        case ValueKind::Vector2:
            return ReadFloats(in, &static_cast<Vector2*>(value)->x, 2, kXYZW, pointer, error, "a 2D vector");
        case ValueKind::Vector3:
            return ReadFloats(in, &static_cast<Vector3*>(value)->x, 3, kXYZW, pointer, error, "a vector");
        case ValueKind::Vector4:
            return ReadFloats(in, &static_cast<Vector4*>(value)->x, 4, kXYZW, pointer, error, "a 4D vector");
        case ValueKind::Vector2Int: {
            float f[2] = {0, 0};
            auto* v = static_cast<Vector2Int*>(value);
            // Starting from the current values lets the object form name one member only: {"x": 3}
            // over (1, 2) gives (3, 2).
            f[0] = float(v->x);
            f[1] = float(v->y);
            if (!ReadFloats(in, f, 2, kXYZW, pointer, error, "an integer 2D vector")) return false;
            for (float x : f)
                if (std::floor(x) != x) return Fail(error, pointer, "expected integers");
            v->x = int(f[0]);
            v->y = int(f[1]);
            return true;
        }
        case ValueKind::Quaternion: {
            auto* q = static_cast<Quaternion*>(value);
            // The array length decides the meaning: three numbers are Euler angles in degrees,
            // four are the raw components. The object form is taken as a quaternion, so this test
            // is limited to arrays.
            if (in.is_array() && in.size() == 3) {
                float e[3];
                if (!ReadFloats(in, e, 3, kXYZW, pointer, error, "Euler angles")) return false;
                *q = Quaternion::Euler(e[0], e[1], e[2]);
                return true;
            }
            if ((in.is_array() && in.size() == 4) || in.is_object()) {
                // Members missing from the object form come from the identity rotation, not from
                // the field's current value.
                float r[4] = {0, 0, 0, 1};
                if (!ReadFloats(in, r, 4, kXYZW, pointer, error, "a quaternion")) return false;
                *q = Quaternion(r[0], r[1], r[2], r[3]);
                return true;
            }
            return Fail(error, pointer, "expected a rotation (Euler degrees [x, y, z] or a quaternion [x, y, z, w])");
        }
        case ValueKind::Color: {
            auto c = ColorFromJson(in, error, pointer);
            if (!c) return false;
            *static_cast<Color*>(value) = *c;
            return true;
        }
        case ValueKind::AnimationCurve: {
            auto c = AnimationCurve::FromJson(in, error, pointer);
            if (!c) return false;
            *static_cast<AnimationCurve*>(value) = std::move(*c);
            return true;
        }
        case ValueKind::Gradient: {
            auto g = Gradient::FromJson(in, error, pointer);
            if (!g) return false;
            *static_cast<Gradient*>(value) = std::move(*g);
            return true;
        }
        case ValueKind::Bounds:
            return ReadBounds(*static_cast<Bounds*>(value), in, pointer, error);
        case ValueKind::List: {
            if (!in.is_array()) return Fail(error, pointer, "expected an array (" + typeName + ")");
            // Emptying the list before growing it makes the elements new ones. Otherwise a struct
            // element that leaves out some fields would keep those of the old element at the same
            // index. When an element fails, the list stays at its new length with the earlier
            // elements filled in.
            listResize(value, 0);
            listResize(value, in.size());
            for (size_t i = 0; i < in.size(); ++i)
                if (!element->Read(listAt(value, i), in[i], ctx, Join(pointer, std::to_string(i)), error)) return false;
            return true;
        }
        case ValueKind::Ref: {
            if (in.is_null()) return setRef(value, nullptr);
            // Extra members are refused, so only an object with "ref" alone counts as a reference.
            // The check for the key must come before the access below, because reading a missing
            // key of a const object is undefined.
            if (!in.is_object() || !in.contains("ref") || in.size() != 1)
                return Fail(error, pointer, "expected a reference ({\"ref\": id}) or null");
            const json& id = in["ref"];
            if (!id.is_number_integer()) return Fail(error, Join(pointer, "ref"), "expected an integer id");
            Object* target = nullptr;
            std::string reason;
            // What the id means is up to the context: it returns the object, and setRef then
            // decides whether the field can hold it.
            if (!ctx.ResolveRef(id.get<int64_t>(), target, reason)) return Fail(error, Join(pointer, "ref"), reason);
            // A refusal means the target was found but does not suit the field's type. The message
            // cuts four characters from the front and one from the end of typeName, which turns
            // "Ref<Door>" into "Door".
            if (!setRef(value, target)) {
                std::string what = dynamic_cast<GameObject*>(target) ? "the object \"" + target->name() + "\"" : "the component";
                return Fail(error, Join(pointer, "ref"),
                            "id " + std::to_string(id.get<int64_t>()) + " names " + what + ", which is not a " +
                                typeName.substr(4, typeName.size() - 5) + " and has none");
            }
            return true;
        }
        case ValueKind::Asset: {
            if (in.is_null()) return setAsset(value, nullptr);
            std::shared_ptr<void> asset;
            if (in.is_string()) {
                std::string loadError;
                // The load error is collected separately so that the final message can carry both
                // the place in the JSON and the reason the file could not be loaded.
                asset = ctx.LoadAsset(*this, in.get<std::string>(), loadError);
                if (!asset) return Fail(error, pointer, "cannot load \"" + in.get<std::string>() + "\": " + loadError);
            } else if (in.is_object() && in.contains("asset") && in["asset"].is_number_integer()) {
                std::string reason;
                if (!ctx.ResolveAssetSlot(in["asset"].get<int64_t>(), asset, reason)) return Fail(error, pointer, reason);
            } else {
                return Fail(error, pointer, "expected the resource path of an asset or null");
            }
            if (!setAsset(value, asset)) {
                // Only settings assets can report their own type; for others the erased pointer
                // carries no type information. The cast relies on the pointer addressing the
                // ScriptableAsset part, as LoadAsset provides it.
                std::string actual = scriptable ? static_cast<ScriptableAsset*>(asset.get())->TypeName() : "another type";
                return Fail(error, pointer, "expected an asset of type " + typeName.substr(6, typeName.size() - 7) +
                                                ", but it is a " + actual);
            }
            return true;
        }
        case ValueKind::Struct: {
            const TypeInfo* t = structType();
            if (!in.is_object()) return Fail(error, pointer, "expected an object (" + t->name() + ")");
            return t->ReadFields(value, in, ctx, pointer, error);
        }
        }
    } catch (const std::exception& e) {
        return Fail(error, pointer, std::string("bad value: ") + e.what());
    }
    return Fail(error, pointer, "unsupported field kind");
}

// Produces forms that Read accepts, choosing one where Read allows several: vectors and colors as
// arrays, enums by name when the value has one.
void ValueCodec::Write(const void* value, json& out, WriteContext& ctx) const {
    switch (kind) {
    case ValueKind::Bool: out = *static_cast<const bool*>(value); return;
    case ValueKind::Int:
        if (!isSigned && size == 8) out = uint64_t(getInt(value));
        else out = getInt(value);
        return;
    case ValueKind::Float:
        if (size == int(sizeof(float))) out = WriteFloat(*static_cast<const float*>(value), true);
        else out = WriteFloat(*static_cast<const double*>(value), false);
        return;
    case ValueKind::String: out = *static_cast<const std::string*>(value); return;
    case ValueKind::Enum: {
        int64_t v = getInt(value);
        const EnumInfo* e = FindEnum(type);
        const std::string* n = e ? e->NameOf(v) : nullptr;
        if (n) out = *n;
        else out = v;
        return;
    }
    case ValueKind::Vector2: out = FloatArray(&static_cast<const Vector2*>(value)->x, 2); return;
    case ValueKind::Vector3: out = FloatArray(&static_cast<const Vector3*>(value)->x, 3); return;
    case ValueKind::Vector4: out = FloatArray(&static_cast<const Vector4*>(value)->x, 4); return;
    case ValueKind::Vector2Int: {
        auto* v = static_cast<const Vector2Int*>(value);
        out = json::array({v->x, v->y});
        return;
    }
    case ValueKind::Quaternion: {
        const Quaternion& q = *static_cast<const Quaternion*>(value);
        // Euler angles are easier to edit by hand, but converting to them and back can shift the
        // components slightly. A context that needs the same rotation back asks for the four raw
        // numbers, and Read tells the two apart by their length.
        if (ctx.exactRotations()) {
            const float raw[4] = {q.x, q.y, q.z, q.w};
            out = FloatArray(raw, 4);
            return;
        }
        Vector3 e = q.EulerAngles();
        out = FloatArray(&e.x, 3);
        return;
    }
    case ValueKind::Color: {
        auto* c = static_cast<const Color*>(value);
        const float v[4] = {c->r, c->g, c->b, c->a};
        out = FloatArray(v, 4);
        return;
    }
    case ValueKind::AnimationCurve: out = static_cast<const AnimationCurve*>(value)->ToJson(); return;
    case ValueKind::Gradient: out = static_cast<const Gradient*>(value)->ToJson(); return;
    case ValueKind::Bounds: {
        auto* b = static_cast<const Bounds*>(value);
        out = json::object();
        out["center"] = FloatArray(&b->center.x, 3);
        out["extents"] = FloatArray(&b->extents.x, 3);
        return;
    }
    case ValueKind::List: {
        out = json::array();
        void* list = const_cast<void*>(value);  // listAt needs a mutable pointer; nothing is changed
        const size_t n = listSize(value);
        for (size_t i = 0; i < n; ++i) {
            json e;
            element->Write(listAt(list, i), e, ctx);
            out.push_back(std::move(e));
        }
        return;
    }
    case ValueKind::Ref: {
        Object* target = getRef(value);
        if (!target) {
            out = nullptr;
            return;
        }
        // The flag tells the context whether the field holds a GameObject, so that it can pick the
        // id to write; the context alone decides the JSON form.
        ctx.WriteRef(target, refToGameObject, out);
        return;
    }
    case ValueKind::Asset:
        if (!getAsset(value)) {
            out = nullptr;
            return;
        }
        ctx.WriteAsset(*this, value, out);
        return;
    case ValueKind::Struct: {
        out = json::object();
        structType()->WriteFields(value, out, ctx);
        return;
    }
    }
}

// ---- live field access ----

namespace {
// References by instance id, searched among the objects of the active scene.
class LiveReadContext final : public ReadContext {
public:
    // Walks the object trees root by root and compares both the objects and their components, so
    // one id space serves both. Without an active scene, or for an object outside it, the id is
    // reported as not found.
    bool ResolveRef(int64_t id, Object*& out, std::string& reason) override {
        Scene* s = Scene::Active();
        if (s)
            for (GameObject* root : s->roots()) {
                Object* found = nullptr;
                root->VisitPreOrder(true, [&](const GameObject* go) {
                    if (go->GetInstanceID() == id) found = const_cast<GameObject*>(go);
                    for (Component* c : go->components())
                        if (c->GetInstanceID() == id) found = c;
                    // Returning false once something is found tells the walk not to go on from
                    // here.
                    return found == nullptr;
                });
                if (found) {
                    out = found;
                    return true;
                }
            }
        reason = "no live object or component has the instance id " + std::to_string(id);
        return false;
    }
};
class LiveWriteContext final : public WriteContext {
public:
    void WriteRef(Object* target, bool asGameObject, json& out) override {
        // A field of GameObject type may be handed over as one of its components; writing the
        // owner's id keeps the reference pointing at the object itself.
        if (asGameObject)
            if (auto* c = dynamic_cast<Component*>(target)) target = c->gameObject();
        // The double braces make an object with one member, the form the Ref case of
        // ValueCodec::Read expects.
        out = json{{"ref", target->GetInstanceID()}};
    }
};

template <class Obj>
bool GetFieldImpl(const TypeInfo* t, const Obj* o, std::string_view field, json& out, std::string& error) {
    // A null object ends here too, since TypeOf gives nullptr for it, so the object pointer is not
    // used below without a registered type.
    if (!t) {
        error = "the type of the object is not registered";
        return false;
    }
    const FieldInfo* f = t->FindField(field);
    if (!f) {
        error = "unknown field \"" + std::string(field) + "\" of " + t->name();
        return false;
    }
    LiveWriteContext ctx;
    // Fields work on a pointer to the concrete type, which Cast obtains from the base pointer; the
    // two addresses need not be equal. Constness is dropped only for that call, as Write takes the
    // object as const.
    f->Write(t->Cast(const_cast<Obj*>(o)), out, ctx);
    return true;
}

// Reads straight into the live object, with the same rules and messages as loading from a file. A
// failure inside a list or struct can leave that field partly changed.
template <class Obj>
bool SetFieldImpl(const TypeInfo* t, Obj* o, std::string_view field, const json& value, std::string& error) {
    if (!t) {
        error = "the type of the object is not registered";
        return false;
    }
    const FieldInfo* f = t->FindField(field);
    if (!f) {
        error = "unknown field \"" + std::string(field) + "\" of " + t->name();
        return false;
    }
    LiveReadContext ctx;
    // Joining to an empty pointer gives "/speed" for the field "speed", so errors name the field
    // as they would in a document whose root is the object.
    return f->Read(t->Cast(o), value, ctx, Join("", std::string(field)), error);
}
}  // namespace

bool GetField(const Component* component, std::string_view field, json& out, std::string& error) {
    return GetFieldImpl(TypeOf(component), component, field, out, error);
}
bool GetField(const ScriptableAsset* asset, std::string_view field, json& out, std::string& error) {
    return GetFieldImpl(TypeOf(asset), asset, field, out, error);
}
bool SetField(Component* component, std::string_view field, const json& value, std::string& error) {
    return SetFieldImpl(TypeOf(component), component, field, value, error);
}
// Assets loaded by path are shared through the cache, so a value set here is seen by all holders
// of the asset.
bool SetField(ScriptableAsset* asset, std::string_view field, const json& value, std::string& error) {
    return SetFieldImpl(TypeOf(asset), asset, field, value, error);
}

}  // namespace Reflection
}  // namespace Engine
