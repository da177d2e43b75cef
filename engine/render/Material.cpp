/*
 * Stores shader property values by integer id, gives access to them by name, and builds materials
 * from JSON text. A named set turns the name into an id and writes to the sheet, where each id has
 * one entry with one type. Most named reads try the sheet and then the shader's default through a
 * virtual call, while textures and arrays are read from the sheet alone. The JSON reader loads the
 * shader first, because the declared types and array capacities decide how the remaining values
 * are read.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/JsonUtil.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace Engine {

// ---- PropertySheet ----

MaterialValue& PropertySheet::Slot(int id, ShaderPropertyType type) {
    for (auto& [k, v] : values_)
        if (k == id) {
            // The type is part of the entry, so setting a float over a texture drops the texture,
            // and an array that changes kind loses its fixed length.
            if (v.type != type) {
                // A value of another kind replaces the old one entirely.
                v = MaterialValue{};
                v.type = type;
            }
            return v;
        }
    // Appending may move the vector's storage, so the returned reference, like a pointer from
    // Find, holds only until the next entry is added or removed.
    values_.push_back({id, MaterialValue{}});
    values_.back().second.type = type;
    return values_.back().second;
}

void PropertySheet::SetInt(int id, int v) { Slot(id, ShaderPropertyType::Int).i = v; }
void PropertySheet::SetFloat(int id, float v) { Slot(id, ShaderPropertyType::Float).f = v; }
void PropertySheet::SetColor(int id, Color c) { Slot(id, ShaderPropertyType::Color).v = c.linear().ToVector4(); }
void PropertySheet::SetVector(int id, Vector4 v) {
    // A colour property set as a vector keeps its kind: the value is raw either way.
    for (auto& [k, val] : values_)
        if (k == id && val.type == ShaderPropertyType::Color) {
            val.v = v;
            return;
        }
    Slot(id, ShaderPropertyType::Vector).v = v;
}
void PropertySheet::SetMatrix(int id, const Matrix4x4& m) { Slot(id, ShaderPropertyType::Matrix).m = m; }
void PropertySheet::SetTexture(int id, std::shared_ptr<Texture> t) {
    Slot(id, ShaderPropertyType::Texture).texture = std::move(t);
}

void PropertySheet::SetFloatArray(int id, const float* values, size_t count, int capacity) {
    // Must be asked before Slot, which creates or retypes the entry and would make it look as if
    // the array had been there already.
    const bool existed = Has(id) && Find(id)->type == ShaderPropertyType::FloatArray;
    auto& s = Slot(id, ShaderPropertyType::FloatArray);
    if (!existed) {
        size_t n = count;
        // Applies to the first set alone: 10 values with a capacity of 8 make an array of 8. A
        // capacity of 0 leaves the length at count.
        if (capacity > 0 && n > size_t(capacity)) n = size_t(capacity);
        s.floats.assign(n, 0.0f);
    }
    // The stored length holds from here on. After a first set of 4 values, a set of 6 writes the
    // first 4, and a set of 2 replaces entries 0 and 1 and keeps the other two.
    const size_t n = std::min(count, s.floats.size());
    std::copy(values, values + n, s.floats.begin());
}

void PropertySheet::SetVectorArray(int id, const Vector4* values, size_t count, int capacity) {
    // Same rules as for float arrays, with length and capacity counted in whole vectors.
    const bool existed = Has(id) && Find(id)->type == ShaderPropertyType::VectorArray;
    auto& s = Slot(id, ShaderPropertyType::VectorArray);
    if (!existed) {
        size_t n = count;
        if (capacity > 0 && n > size_t(capacity)) n = size_t(capacity);
        s.vectors.assign(n, Vector4{});
    }
    const size_t n = std::min(count, s.vectors.size());
    std::copy(values, values + n, s.vectors.begin());
}

const MaterialValue* PropertySheet::Find(int id) const {
    for (auto& [k, v] : values_)
        if (k == id) return &v;
    return nullptr;
}

void PropertySheet::Remove(int id) {
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i].first == id) {
            // Slot keeps ids unique, so the search can stop at the first match; going on after the
            // erase would also skip an entry.
            values_.erase(values_.begin() + long(i));
            return;
        }
}

// ---- PropertyAccess ----

void PropertyAccess::SetFloatArray(std::string_view name, const std::vector<float>& values) {
    const int id = Shader::PropertyToID(name);
    // Capacity is virtual: a material asks its shader, while a property block keeps the base's 0
    // and so takes the length of the first set.
    sheet_.SetFloatArray(id, values.data(), values.size(), Capacity(id));
}

void PropertyAccess::SetVectorArray(std::string_view name, const std::vector<Vector4>& values) {
    const int id = Shader::PropertyToID(name);
    sheet_.SetVectorArray(id, values.data(), values.size(), Capacity(id));
}

const MaterialValue* PropertyAccess::Lookup(std::string_view name) const {
    const int id = Shader::PropertyToID(name);
    // A value set here wins over the shader's default. The result is null when neither exists, and
    // the getters turn that into their own fallback.
    if (const MaterialValue* v = sheet_.Find(id)) return v;
    return Default(id);
}

int PropertyAccess::GetInt(std::string_view name) const {
    const MaterialValue* v = Lookup(name);
    if (!v) return 0;
    // A float is cut towards zero, so 2.7 reads as 2. GetFloat converts the other way.
    return v->type == ShaderPropertyType::Float ? int(v->f) : v->i;
}

float PropertyAccess::GetFloat(std::string_view name) const {
    const MaterialValue* v = Lookup(name);
    if (!v) return 0;
    return v->type == ShaderPropertyType::Int ? float(v->i) : v->f;
}

Color PropertyAccess::GetColor(std::string_view name) const {
    const MaterialValue* v = Lookup(name);
    if (!v) return Color(0, 0, 0, 0);
    // Undoes the linear conversion made by SetColor. A name found nowhere gives transparent black
    // rather than opaque black.
    return Color::FromVector4(v->v).gamma();
}

Vector4 PropertyAccess::GetVector(std::string_view name) const {
    const MaterialValue* v = Lookup(name);
    return v ? v->v : Vector4{};
}

Matrix4x4 PropertyAccess::GetMatrix(std::string_view name) const {
    const MaterialValue* v = Lookup(name);
    // The fallback is the identity, not zeros, both for a missing name and for a value of another
    // type.
    return v && v->type == ShaderPropertyType::Matrix ? v->m : Matrix4x4::identity;
}

std::shared_ptr<Texture> PropertyAccess::GetTexture(std::string_view name) const {
    // Reads the sheet without the shader's defaults, so a texture that is declared but not set
    // gives null although HasProperty is true. The two array getters work the same way and return
    // an empty vector.
    const MaterialValue* v = sheet_.Find(Shader::PropertyToID(name));
    return v ? v->texture : nullptr;
}

std::vector<float> PropertyAccess::GetFloatArray(std::string_view name) const {
    const MaterialValue* v = sheet_.Find(Shader::PropertyToID(name));
    return v ? v->floats : std::vector<float>{};
}

std::vector<Vector4> PropertyAccess::GetVectorArray(std::string_view name) const {
    const MaterialValue* v = sheet_.Find(Shader::PropertyToID(name));
    return v ? v->vectors : std::vector<Vector4>{};
}

bool PropertyAccess::HasProperty(std::string_view name) const { return Lookup(name) != nullptr; }

// ---- Material ----

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // The shader's name is a starting value; Parse replaces it with the display name.
    if (shader_) name_ = shader_->name();
}

// The base copy brings the property sheet along. The other members are listed by hand, so a new
// member must be added here or copies will start with its default.
Material::Material(const Material& o) : PropertyAccess(o), name_(o.name_), shader_(o.shader_), queue_(o.queue_) {}

int Material::renderQueue() const {
    // Any value from 0 up counts as the material's own queue, and a negative one hands the choice
    // back to the shader. With no shader either, the Geometry queue is used.
    if (queue_ >= 0) return queue_;
    return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

ShaderPass* Material::FindPass(const std::string& lightMode) const {
    return shader_ ? shader_->FindPass(lightMode) : nullptr;
}

// 0 stands for "no limit known", which is how the array setters read it.
int Material::Capacity(int id) const { return shader_ ? shader_->ArrayCapacity(id) : 0; }

const MaterialValue* Material::Default(int id) const {
    if (!shader_) return nullptr;
    const ShaderProperty* p = shader_->FindProperty(id);
    return p ? &p->defaultValue : nullptr;
}

// Builds the material step by step and returns it only when every field was accepted, so a caller
// gets a complete material or null with an error. JSON types are checked before each get, because
// only the parse call itself is inside the try block.
std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& display, std::string& error) {
    // Runs on the raw text, before the parser has built anything from it.
    if (std::string why; !JsonUtil::CheckLimits(text, why)) {
        error = display + ": " + why;
        return nullptr;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = display + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    // Records the place as a path into the JSON and returns null, so a bad queue reads "<display>:
    // /queue: expected a whole number".
    auto fail = [&](const std::string& ptr, const std::string& why) {
        error = display + ": " + ptr + ": " + why;
        return nullptr;
    };
    if (!j.is_object()) return fail("(root)", "a material is a JSON object");
    if (!j.contains("shader") || !j["shader"].is_string()) return fail("/shader", "expected the shader's resource path");
    std::string shaderError;
    auto shader = RenderAssets::LoadShader(j["shader"].get<std::string>(), shaderError);
    if (!shader) return fail("/shader", shaderError);
    auto m = std::make_shared<Material>(shader);
    m->SetName(display);
    if (j.contains("queue")) {
        if (!j["queue"].is_number_integer()) return fail("/queue", "expected a whole number");
        m->SetRenderQueue(j["queue"].get<int>());
    }
    if (!j.contains("properties")) return m;
    if (!j["properties"].is_object()) return fail("/properties", "expected an object");
    // Indexed by the numeric value of ShaderPropertyType, so the names must stay in the enum's
    // order. The same names are the ones accepted in a "type" field.
    static const char* kTypeNames[] = {"Int", "Float", "Color", "Vector", "FloatArray", "VectorArray", "Matrix", "Texture"};
    for (auto it = j["properties"].begin(); it != j["properties"].end(); ++it) {
        const std::string ptr = "/properties/" + it.key();
        const int id = Shader::PropertyToID(it.key());
        nlohmann::json value = it.value();
        std::string typeName;
        // The object form is looked at first, so its type is used even when the shader declares
        // the name with another one.
        if (value.is_object()) {
            if (!value.contains("type") || !value["type"].is_string() || !value.contains("value"))
                return fail(ptr, "expected {\"type\": ..., \"value\": ...}");
            typeName = value["type"].get<std::string>();
            // Copies the inner value out before the object that holds it is overwritten.
            value = nlohmann::json(value["value"]);
        } else if (const ShaderProperty* p = shader->FindProperty(id)) {
            typeName = kTypeNames[int(p->type)];
        } else {
            return fail(ptr, "the shader declares no such property; give it as {\"type\": ..., \"value\": ...}");
        }
        // Appends to out as it goes and may leave it partly filled on false; the callers below
        // then give up on the whole file.
        auto numbers = [&](std::vector<float>& out) {
            if (!value.is_array()) return false;
            for (auto& e : value) {
                if (!e.is_number()) return false;
                out.push_back(e.get<float>());
            }
            return true;
        };
        if (typeName == "Int" || typeName == "Float") {
            if (!value.is_number()) return fail(ptr, "expected a number");
            if (typeName == "Int") m->SetInt(id, value.get<int>());
            else m->SetFloat(id, value.get<float>());
        } else if (typeName == "Color" || typeName == "Vector") {
            std::vector<float> f;
            if (!numbers(f) || f.size() < 2 || f.size() > 4) return fail(ptr, "expected an array of 2 to 4 numbers");
            // Missing components become 0, except a colour's alpha, which becomes 1: [1, 0.5]
            // gives (1, 0.5, 0, 1) as a Color and (1, 0.5, 0, 0) as a Vector.
            Vector4 v{f[0], f[1], f.size() > 2 ? f[2] : 0.0f, f.size() > 3 ? f[3] : (typeName == "Color" ? 1.0f : 0.0f)};
            if (typeName == "Color") m->SetColor(id, Color::FromVector4(v));
            else m->SetVector(id, v);
        } else if (typeName == "FloatArray") {
            std::vector<float> f;
            if (!numbers(f)) return fail(ptr, "expected an array of numbers");
            // The first set fixes an array's length, so the file decides it, up to the shader's
            // capacity: 3 numbers here mean that later sets write at most 3.
            m->sheet().SetFloatArray(id, f.data(), f.size(), m->Capacity(id));
        } else if (typeName == "VectorArray") {
            std::vector<Vector4> vs;
            if (!value.is_array()) return fail(ptr, "expected an array of vectors");
            for (size_t i = 0; i < value.size(); ++i) {
                std::vector<float> f;
                const auto& e = value[i];
                // Once ok turns false the inner loop stops, and the error names the element, such
                // as /properties/<name>/2 for the third one.
                bool ok = e.is_array() && e.size() >= 2 && e.size() <= 4;
                for (size_t k = 0; ok && k < e.size(); ++k) {
                    ok = e[k].is_number();
                    if (ok) f.push_back(e[k].get<float>());
                }
                if (!ok) return fail(ptr + "/" + std::to_string(i), "expected an array of 2 to 4 numbers");
                // Short vectors are filled up with zeros, so [1, 2] becomes (1, 2, 0, 0).
                f.resize(4, 0.0f);
                vs.push_back({f[0], f[1], f[2], f[3]});
            }
            m->sheet().SetVectorArray(id, vs.data(), vs.size(), m->Capacity(id));
        } else if (typeName == "Matrix") {
            std::vector<float> f;
            if (!numbers(f) || f.size() != 16) return fail(ptr, "expected 16 numbers (column-major)");
            Matrix4x4 mm;
            // Copied in file order straight into the matrix's storage, so the file must list it
            // column by column.
            std::copy(f.begin(), f.end(), mm.m);
            m->sheet().SetMatrix(id, mm);
        } else if (typeName == "Texture") {
            if (!value.is_string()) return fail(ptr, "expected a texture's resource path");
            std::string texError;
            auto tex = RenderAssets::LoadTexture(value.get<std::string>(), texError);
            // A texture that fails to load fails the whole material.
            if (!tex) return fail(ptr, texError);
            m->sheet().SetTexture(id, tex);
        } else {
            return fail(ptr + "/type", "unknown property type \"" + typeName + "\"");
        }
    }
    return m;
}

std::shared_ptr<Material> Material::LoadFile(const std::string& file, std::string& error, const std::string& display) {
    const std::string shown = display.empty() ? file : display;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shown + ": cannot open the material file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The shown name becomes both the prefix of the error messages and the material's name.
    return Parse(ss.str(), shown, error);
}

}  // namespace Engine
