#pragma once
// Materials: a shader and a property block of its own. Copying a material copies
// every value (arrays included), so a run-time copy shares nothing mutable with
// its source; textures and the shader are shared assets.
//
// Colours set with SetColor are sRGB and stored linear (what the shader sees);
// GetColor converts back, so it returns what was set. SetVector stores raw values
// (GetVector on a colour property returns the linear value). An array keeps the
// length it was first set with, capped at the shader's declared size; later sets
// write at most that many entries.
//
// Material files (.mat, JSON):
//   {"shader": "Shaders/Lit", "queue": 2000,
//    "properties": {"_BaseColor": [0.8, 0.1, 0.1, 1], "_Metallic": 0.2, "_BaseMap": "Textures/Wood",
//                   "_Extra": {"type": "Vector", "value": [1, 2, 3, 4]}}}
// A plain value is read as the type the shader declares for that name; other
// names need the {"type", "value"} form.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"
#include "engine/render/Shader.h"

namespace Engine {

class Texture;

// A set of named values. Materials hold one; renderers may carry one more
// (MaterialPropertyBlock) whose values win over the material's.
class PropertySheet {
public:
    void SetInt(int id, int v);
    void SetFloat(int id, float v);
    // Stores colour.linear().
    void SetColor(int id, Color c);
    void SetVector(int id, Vector4 v);
    void SetMatrix(int id, const Matrix4x4& m);
    void SetTexture(int id, std::shared_ptr<Texture> t);
    // capacity: the most entries the array may have (0: no limit known).
    void SetFloatArray(int id, const float* values, size_t count, int capacity = 0);
    void SetVectorArray(int id, const Vector4* values, size_t count, int capacity = 0);

    const MaterialValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    void Remove(int id);
    void Clear() { values_.clear(); }
    bool empty() const { return values_.empty(); }
    const std::vector<std::pair<int, MaterialValue>>& values() const { return values_; }

private:
    MaterialValue& Slot(int id, ShaderPropertyType type);
    std::vector<std::pair<int, MaterialValue>> values_;  // small; linear search beats hashing here
};

// Shared helpers of Material and MaterialPropertyBlock.
class PropertyAccess {
public:
    virtual ~PropertyAccess() = default;

    void SetInt(std::string_view name, int v) { sheet_.SetInt(Shader::PropertyToID(name), v); }
    void SetFloat(std::string_view name, float v) { sheet_.SetFloat(Shader::PropertyToID(name), v); }
    void SetColor(std::string_view name, Color c) { sheet_.SetColor(Shader::PropertyToID(name), c); }
    void SetVector(std::string_view name, Vector4 v) { sheet_.SetVector(Shader::PropertyToID(name), v); }
    void SetMatrix(std::string_view name, const Matrix4x4& m) { sheet_.SetMatrix(Shader::PropertyToID(name), m); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        sheet_.SetTexture(Shader::PropertyToID(name), std::move(t));
    }
    void SetFloatArray(std::string_view name, const std::vector<float>& values);
    void SetVectorArray(std::string_view name, const std::vector<Vector4>& values);
    void SetInt(int id, int v) { sheet_.SetInt(id, v); }
    void SetFloat(int id, float v) { sheet_.SetFloat(id, v); }
    void SetColor(int id, Color c) { sheet_.SetColor(id, c); }
    void SetVector(int id, Vector4 v) { sheet_.SetVector(id, v); }

    // Reads fall back to the shader's declared default (materials) and then to zero.
    int GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;  // the sRGB colour (gamma of the stored value)
    Vector4 GetVector(std::string_view name) const;
    Matrix4x4 GetMatrix(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    std::vector<float> GetFloatArray(std::string_view name) const;
    std::vector<Vector4> GetVectorArray(std::string_view name) const;
    // True when the value is set here or declared by the shader.
    bool HasProperty(std::string_view name) const;

    const PropertySheet& sheet() const { return sheet_; }
    PropertySheet& sheet() { return sheet_; }

protected:
    virtual int Capacity(int id) const { return 0; }
    virtual const MaterialValue* Default(int id) const { return nullptr; }
    const MaterialValue* Lookup(std::string_view name) const;
    PropertySheet sheet_;
};

class Material final : public PropertyAccess {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy with its own values (and no path).
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    // Reads a .mat file; nullptr and an error naming the file and field.
    static std::shared_ptr<Material> LoadFile(const std::string& file, std::string& error, const std::string& display = "");
    static std::shared_ptr<Material> Parse(const std::string& jsonText, const std::string& display, std::string& error);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
    // The material's render queue: its own when set (>= 0), else the shader's.
    int renderQueue() const;
    void SetRenderQueue(int q) { queue_ = q; }
    // Copies every value of another material (the shader stays).
    void CopyPropertiesFromMaterial(const Material& other) { sheet_ = other.sheet_; }
    // The first pass with that "LightMode" tag, or nullptr.
    ShaderPass* FindPass(const std::string& lightMode) const;

protected:
    int Capacity(int id) const override;
    const MaterialValue* Default(int id) const override;

private:
    std::string name_;
    std::shared_ptr<Shader> shader_;
    int queue_ = -1;
};

// Per-renderer values that override the material's (several renderers can then
// share one material). Without a shader, arrays keep the length first set.
class MaterialPropertyBlock final : public PropertyAccess {
public:
    void Clear() { sheet_.Clear(); }
    bool isEmpty() const { return sheet_.empty(); }
};

}  // namespace Engine
