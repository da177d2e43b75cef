#pragma once
// The contexts that field codecs read and write through: how a reference
// ({"ref": id}) is resolved and written, and how an asset reference is loaded and
// written. Templates use local ids, clones share live targets, and the
// live-object field access (Reflection::GetField/SetField) uses instance ids.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {
class Object;
namespace Reflection {
struct ValueCodec;

class ReadContext {
public:
    virtual ~ReadContext() = default;
    // Resolves the id of {"ref": id}; false with a reason when it names nothing.
    virtual bool ResolveRef(int64_t id, Object*& out, std::string& reason) = 0;
    // Resolves {"asset": slot} (only clones write these: the copy shares the live asset).
    virtual bool ResolveAssetSlot(int64_t slot, std::shared_ptr<void>& out, std::string& reason);
    // Loads the asset at a resource path for a field of the given codec (through Assets).
    virtual std::shared_ptr<void> LoadAsset(const ValueCodec& codec, const std::string& path, std::string& error);
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    // Writes a non-empty reference. asGameObject: the field targets a game object or a
    // transform, so the object itself is named.
    virtual void WriteRef(Object* target, bool asGameObject, nlohmann::json& out) = 0;
    // Writes a non-empty asset reference (by default its resource path, or null with a
    // warning when it has none).
    virtual void WriteAsset(const ValueCodec& codec, const void* field, nlohmann::json& out);
    // Rotations as raw quaternions [x, y, z, w] instead of Euler degrees (exact copies).
    virtual bool exactRotations() const { return false; }
};

}  // namespace Reflection
}  // namespace Engine
