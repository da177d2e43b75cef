#pragma once
// Assets addressed by resource path: a path without extension relative to the
// asset root ("Levels/Level01" is <root>/Levels/Level01.json). Each asset type has
// a loader and the file extensions it tries; settings assets (ScriptableAsset
// subclasses) and templates come with theirs, other engine layers register
// theirs with Assets::RegisterLoader.
//
// Everything loaded is cached by type and path and shared: loading the same path
// again returns the same object, so a change made at run time is seen by every
// reader. Unload/UnloadUnused drop cache entries (holders keep their objects).
//
//     auto settings = Engine::Assets::Load<MercurySettingsAsset>("Settings/MercurySettings");
//     Engine::Assets::RegisterLoader<AudioClip>({".wav", ".ogg", ".flac"},
//         [](const Engine::AssetPath& p, std::string& error) { return AudioClip::Decode(p.file, error); });
//     auto request = Engine::Assets::LoadAsync<AudioClip>("Sounds/Jump");
//     ... later: if (request.isDone()) clip = request.asset();
//
// Main thread only, except what loaders' worker parts do on the loading thread.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/Reflection.h"

namespace Engine {

// A located asset file, handed to loaders.
struct AssetPath {
    std::string path;     // the resource path as asked ("Sounds/Jump")
    std::string file;     // the file found ("/…/assets/Sounds/Jump.wav")
    std::string display;  // the file as named in messages ("assets/Sounds/Jump.wav")
    // The contents when they were read ahead on the loading thread (asynchronous loads).
    std::shared_ptr<const std::string> bytes;
    // The file contents (read ahead, or read now); false and an error naming the file.
    bool ReadBytes(std::string& out, std::string& error) const;
};

namespace Assets::detail {
struct AsyncState;
}

// An asynchronous load. Its file is read and parsed on the loading thread; the
// asset object is made on the main thread when the engine pumps finished loads
// (each frame's start, or Assets::PumpAsync()). An asset already in the cache is
// done at once.
class AssetRequestBase {
public:
    bool valid() const { return state_ != nullptr; }
    bool isDone() const;
    // Done without an asset; error() says why (naming the file).
    bool failed() const;
    const std::string& error() const;
    const std::string& path() const;
    // The registered name of the requested type ("AudioClip", "MercurySettingsAsset").
    const std::string& typeName() const;
    // The registered name of the type of the asset that came back: the loader's type, or a
    // settings asset's own type (which may derive from the requested one). typeName()
    // until the request is done, or when it failed.
    std::string assetTypeName() const;

protected:
    std::shared_ptr<void> erasedAsset() const;
    std::shared_ptr<Assets::detail::AsyncState> state_;
};

// A load of whatever asset a path names (Assets::LoadAsyncAny); As<T>() hands the
// asset out when it is of type T.
class AnyAssetRequest : public AssetRequestBase {
public:
    AnyAssetRequest() = default;
    explicit AnyAssetRequest(std::shared_ptr<Assets::detail::AsyncState> s) { state_ = std::move(s); }
    // The asset if the request is done and it is a T (a settings asset: T or derived).
    template <class T>
    std::shared_ptr<T> As() const;
    // Whether an asset came back (of any type).
    bool hasAsset() const { return erasedAsset() != nullptr; }

private:
    bool IsOfType(std::type_index type) const;
    std::shared_ptr<ScriptableAsset> AsScriptable() const;
};

template <class T>
class AssetRequest : public AssetRequestBase {
public:
    AssetRequest() = default;
    explicit AssetRequest(std::shared_ptr<Assets::detail::AsyncState> s) { state_ = std::move(s); }
    // The loaded asset once done (nullptr before, or on failure).
    std::shared_ptr<T> asset() const;
};

namespace Assets {

// The asset root: the folder set by SetRoot, else the running application's assets
// folder, else the source assets folder the build was configured with.
std::string Root();
// Overrides the root ("" restores the default) and empties the cache.
void SetRoot(const std::string& dir);
// The running application's assets folder ("" when none runs); the application sets
// it, so that this layer needs nothing of the application.
void SetApplicationRoot(const std::string& dir);
// How a file under the root is named in messages: "<root folder name>/<relative path>".
std::string DisplayName(const std::string& file);
// Finds the file of a resource path with one of the extensions (a path that already
// ends in one of them is taken as it is). False with an error naming what was tried.
bool Locate(const std::string& path, const std::vector<std::string>& extensions, AssetPath& out, std::string& error);

namespace detail {
using ParseFn = std::function<std::shared_ptr<void>(const AssetPath&, std::string& error)>;
using CreateFn = std::function<std::shared_ptr<void>(const AssetPath&, std::shared_ptr<void> parsed, std::string& error)>;
void RegisterLoaderErased(std::type_index type, std::string typeName, std::vector<std::string> extensions, ParseFn parse,
                          CreateFn create);
std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path, std::string& error);
// expected: the reflected type the asset must be (or derive from); nullptr for any.
std::shared_ptr<ScriptableAsset> LoadScriptable(const Reflection::TypeInfo* expected, const std::string& path,
                                                std::string& error);
std::shared_ptr<AsyncState> LoadAsyncErased(std::type_index type, const std::string& path);
std::shared_ptr<AsyncState> LoadAsyncScriptable(const Reflection::TypeInfo* expected, const std::string& path);
std::shared_ptr<ScriptableAsset> CloneScriptable(const ScriptableAsset& asset);

template <class T>
std::shared_ptr<T> FromErased(std::shared_ptr<void> p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return std::dynamic_pointer_cast<T>(std::static_pointer_cast<ScriptableAsset>(p));
    else
        return std::static_pointer_cast<T>(p);
}
template <class T>
const Reflection::TypeInfo* ExpectedType() {
    if constexpr (std::is_same_v<T, ScriptableAsset>)
        return nullptr;
    else
        return &Reflection::TypeInfoOf<T>();
}
}  // namespace detail

// Registers the loader of a type: the extensions it tries, in order, and a function
// that makes the asset (on the main thread). Asynchronous loads read the file ahead
// on the loading thread (AssetPath::bytes).
template <class T>
void RegisterLoader(std::vector<std::string> extensions,
                    std::function<std::shared_ptr<T>(const AssetPath&, std::string& error)> load) {
    detail::RegisterLoaderErased(
        typeid(T), Reflection::detail::ShortTypeName(typeid(T)), std::move(extensions), nullptr,
        [load = std::move(load)](const AssetPath& p, std::shared_ptr<void>, std::string& error) -> std::shared_ptr<void> {
            return std::static_pointer_cast<void>(load(p, error));
        });
}

// A two-part loader: `parse` runs on the loading thread for asynchronous loads
// (reading, decoding; no engine objects), `create` on the main thread with its result.
template <class T, class Parsed>
void RegisterLoader(std::vector<std::string> extensions,
                    std::function<std::shared_ptr<Parsed>(const AssetPath&, std::string& error)> parse,
                    std::function<std::shared_ptr<T>(const AssetPath&, Parsed& parsed, std::string& error)> create) {
    detail::RegisterLoaderErased(
        typeid(T), Reflection::detail::ShortTypeName(typeid(T)), std::move(extensions),
        [parse = std::move(parse)](const AssetPath& p, std::string& error) -> std::shared_ptr<void> {
            return std::static_pointer_cast<void>(parse(p, error));
        },
        [create = std::move(create)](const AssetPath& p, std::shared_ptr<void> parsed,
                                     std::string& error) -> std::shared_ptr<void> {
            return std::static_pointer_cast<void>(create(p, *static_cast<Parsed*>(parsed.get()), error));
        });
}

// Loads (or returns the cached) asset; nullptr and an error naming the file.
template <class T>
std::shared_ptr<T> TryLoad(const std::string& path, std::string& error) {
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return detail::FromErased<T>(
            std::static_pointer_cast<void>(detail::LoadScriptable(detail::ExpectedType<T>(), path, error)));
    else
        return detail::FromErased<T>(detail::LoadErased(typeid(T), path, error));
}

void LogLoadError(const std::string& error);

// Like TryLoad, but a failure is written to the log.
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
    std::string error;
    auto a = TryLoad<T>(path, error);
    if (!a) LogLoadError(error);
    return a;
}

template <class T>
AssetRequest<T> LoadAsync(const std::string& path) {
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return AssetRequest<T>(detail::LoadAsyncScriptable(detail::ExpectedType<T>(), path));
    else
        return AssetRequest<T>(detail::LoadAsyncErased(typeid(T), path));
}

// Loads whatever asset the path names, not knowing its type beforehand: the loader of
// `preferred` is tried first, then settings assets (.json), then every other registered
// loader (by type name); the first whose file exists loads it (so a JSON file is read as
// a settings asset, not as an object template). A path that names no
// file fails like a load of `preferred`. Finding the file checks the disk on the calling
// thread (a few file-exists checks); reading and decoding run on the loading thread.
AnyAssetRequest LoadAsyncAny(const std::string& path, std::type_index preferred);

// A copy of a settings asset with the same field values (not cached, no path).
template <class T>
std::shared_ptr<T> Clone(const T& asset) {
    static_assert(std::is_base_of_v<ScriptableAsset, T>, "Clone copies settings assets");
    return std::dynamic_pointer_cast<T>(detail::CloneScriptable(asset));
}

// Completes finished asynchronous loads (the engine does it at the start of each frame).
void PumpAsync();
// Blocks until the loading thread has nothing left to read (then PumpAsync completes all).
void WaitForLoadingThread();
// Requests not yet completed.
size_t PendingAsyncCount();

// Drops the cached assets of a path (every type); returns how many were dropped.
size_t Unload(const std::string& path);
template <class T>
size_t Unload(const std::shared_ptr<T>& asset);
// Drops every cached asset that nobody else holds.
size_t UnloadUnused();
void UnloadAll();
bool IsLoaded(const std::string& path);

// The resource path an asset was loaded from ("" if it was not loaded by path).
std::string PathOf(const void* asset);
template <class T>
std::string PathOf(const std::shared_ptr<T>& asset) {
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return asset ? asset->path() : std::string();
    else
        return PathOf(static_cast<const void*>(asset.get()));
}

}  // namespace Assets

template <class T>
std::shared_ptr<T> AnyAssetRequest::As() const {
    if (!isDone()) return nullptr;
    if constexpr (std::is_base_of_v<ScriptableAsset, T>)
        return std::dynamic_pointer_cast<T>(AsScriptable());
    else
        return IsOfType(typeid(T)) ? std::static_pointer_cast<T>(erasedAsset()) : nullptr;
}

template <class T>
std::shared_ptr<T> AssetRequest<T>::asset() const {
    return isDone() ? Assets::detail::FromErased<T>(erasedAsset()) : nullptr;
}

template <class T>
size_t Assets::Unload(const std::shared_ptr<T>& asset) {
    std::string p = PathOf(asset);
    return p.empty() ? 0 : Unload(p);
}

}  // namespace Engine
