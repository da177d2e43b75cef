/*
 * Finds asset files under a root folder, turns them into objects through registered loaders and
 * shares the results through a cache. A load has two halves: locating and parsing, then creation
 * and caching in Finish. LoadWith runs both at once for synchronous loads. An asynchronous request
 * puts an AsyncState on the loading thread's queue for the first half, and PumpAsync does the
 * second, so requests complete only when it is called. The state behind S() has no lock and
 * belongs to the main thread; the worker gets copies of the loader and root instead.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "engine/assets/Serialization.h"
#include "engine/core/JsonUtil.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Engine {

// The name is what follows the last slash: "Settings/Enemy" gives "Enemy", and a path without a
// slash is its own name.
void ScriptableAsset::SetPath(std::string path) {
    path_ = std::move(path);
    size_t slash = path_.find_last_of('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// Bytes already read by the loading thread are served from memory, so a create function can call
// this without knowing which way the load came. An empty file is a success with empty output.
bool AssetPath::ReadBytes(std::string& out, std::string& error) const {
    if (bytes) {
        out = *bytes;
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = display + ": cannot open the file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = display + ": cannot read the file";
        return false;
    }
    out = ss.str();
    return true;
}

namespace Assets {
namespace detail {

// How one asset type is made from a file. The result of parse is passed to create. For
// asynchronous loads parse runs on the loading thread, so it must not touch main-thread state;
// create runs where Finish is called.
struct Loader {
    std::string typeName;
    std::vector<std::string> extensions;
    ParseFn parse;  // may be empty: the worker only reads the bytes
    CreateFn create;
};

// One asynchronous request, shared by its handles, the pending list and the worker. The queue's
// mutex passes it from thread to thread, so the fields need no lock as long as each side keeps to
// its own group until the hand-over.
struct AsyncState {
    // Set when the request is made (main thread), read by the loading thread.
    std::string path;
    std::string typeName;
    // Fixed at the time of the request: a later SetRoot does not redirect a job already queued.
    std::string root;
    std::vector<std::string> extensions;
    ParseFn parse;
    CreateFn create;
    std::type_index cacheType = typeid(void);
    // Null accepts a settings asset of whatever type the file names.
    const Reflection::TypeInfo* expected = nullptr;
    bool scriptable = false;
    // Written by the loading thread, read by the main thread after it is handed over.
    AssetPath located;
    // The type is erased; only the create function paired with the parse function knows what it
    // points to.
    std::shared_ptr<void> parsed;
    std::string error;
    // Main thread.
    bool done = false;
    // Still null once done is set means that the request failed.
    std::shared_ptr<void> asset;
};

}  // namespace detail

namespace {

using detail::AsyncState;
using detail::Loader;

// The type is part of the key, so one file loaded as two types gives two entries. The root is too,
// so entries from another root are not returned by mistake.
struct CacheKey {
    std::type_index type;
    std::string root;
    std::string path;
    bool operator<(const CacheKey& o) const { return std::tie(type, root, path) < std::tie(o.type, o.root, o.path); }
};

struct State {
    std::string rootOverride;
    std::string applicationRoot;
    std::unordered_map<std::type_index, Loader> loaders;
    std::map<CacheKey, std::shared_ptr<void>> cache;
    // Keyed by the object's address. The weak pointer keeps nothing alive and shows when an entry
    // is stale, since a freed address can be used again.
    std::unordered_map<const void*, std::pair<std::weak_ptr<void>, std::string>> paths;
    std::set<CacheKey> loading;  // guards against assets that refer to themselves
    std::vector<std::shared_ptr<AsyncState>> pending;  // submitted, not yet completed
};
State& S() {
    static State* s = new State();  // loaders register from static initialisers; never destroyed
    return *s;
}

// Settings assets share one cache slot per path whatever type they were asked as.
const std::type_index kScriptableKey = typeid(ScriptableAsset);

// ---- the loading thread ----

class LoadingThread {
public:
    ~LoadingThread() {
        {
            // Setting stop_ under the lock keeps the worker from missing it between its test and
            // its sleep. The job in progress is finished by the join; those still queued are
            // dropped.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Submit(std::shared_ptr<AsyncState> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The thread starts with the first job, so a run without asynchronous loads never
            // creates it. It waits for this lock before looking at the queue.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    std::vector<std::shared_ptr<AsyncState>> TakeFinished() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::shared_ptr<AsyncState>> out;
        // Swapping empties the list while holding the lock only briefly. With a single worker,
        // jobs come out in the order they were submitted.
        out.swap(finished_);
        return out;
    }
    void WaitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue is not enough: the last job leaves the queue before its work is done, and
        // busy_ covers that gap. It returns at once if no job was ever submitted.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::shared_ptr<AsyncState> job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // File work runs without the lock, so the main thread can submit jobs and collect
            // results meanwhile.
            lock.unlock();
            Work(*job);
            lock.lock();
            // Clearing busy_ and storing the job happen under one lock, so whoever returns from
            // WaitIdle finds the job in finished_.
            busy_ = false;
            finished_.push_back(std::move(job));
            if (queue_.empty()) idle_.notify_all();
        }
    }
    static void Work(AsyncState& job);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<AsyncState>> queue_;
    std::vector<std::shared_ptr<AsyncState>> finished_;
    std::thread thread_;
    bool busy_ = false;
    bool stop_ = false;
};

LoadingThread& Worker() {
    static LoadingThread worker;
    return worker;
}

// Shortens a file name for messages: with the root "/data/assets", "/data/assets/Text/Hello.txt"
// becomes "assets/Text/Hello.txt". A file outside the root is returned unchanged. The work is
// purely on the text of the paths and needs no disk access.
std::string DisplayNameIn(const std::string& root, const std::string& file) {
    fs::path r = fs::path(root).lexically_normal();
    std::string rootName = r.filename().string();
    // A root that ends in a slash has an empty last part, so the folder's name comes from the
    // parent path.
    if (rootName.empty()) rootName = r.parent_path().filename().string();
    fs::path rel = fs::path(file).lexically_relative(r);
    if (rel.empty() || rel.native().rfind("..", 0) == 0) return file;
    return (fs::path(rootName) / rel).generic_string();
}

bool HasExtension(const std::string& path, const std::string& ext) {
    // The path must be longer than the extension, so ".json" alone does not count as a name with
    // one. Case matters.
    return path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

// Tries the path as given if it already has a known extension, then with each extension added in
// the loader's order. For ".txt", "Text/Hello.txt" tries that file and then "Text/Hello.txt.txt".
// A loader without extensions takes the path as it is. On failure only out.path is set, and the
// error lists the files tried.
bool LocateIn(const std::string& root, const std::string& path, const std::vector<std::string>& extensions,
              AssetPath& out, std::string& error) {
    out = AssetPath{};
    out.path = path;
    if (path.empty()) {
        error = "an empty resource path";
        return false;
    }
    std::vector<std::string> tried;
    auto attempt = [&](const std::string& rel) {
        std::string file = (fs::path(root) / rel).string();
        tried.push_back(file);
        std::error_code ec;
        // The error_code form makes a folder that cannot be examined count as a miss instead of
        // throwing.
        if (fs::is_regular_file(file, ec)) {
            out.file = file;
            out.display = DisplayNameIn(root, file);
            return true;
        }
        return false;
    };
    for (auto& ext : extensions)
        if (HasExtension(path, ext) && attempt(path)) return true;
    for (auto& ext : extensions)
        if (attempt(path + ext)) return true;
    if (extensions.empty() && attempt(path)) return true;
    error = DisplayNameIn(root, tried.empty() ? (fs::path(root) / path).string() : tried.front()) +
            ": no such asset file";
    if (tried.size() > 1) {
        error += " (also tried";
        for (size_t i = 1; i < tried.size(); ++i) error += (i > 1 ? ", " : " ") + DisplayNameIn(root, tried[i]);
        error += ")";
    }
    return false;
}

// Parses JSON text; the error names the file, line and column.
std::shared_ptr<json> ParseJsonText(const AssetPath& p, std::string& error) {
    std::string text;
    if (!p.ReadBytes(text, error)) return nullptr;
    return JsonUtil::Parse(text, p.display, error);
}

void LoadingThread::Work(AsyncState& job) {
    // An exception leaving a thread's function would end the program, so it becomes the job's
    // error, to be reported by PumpAsync.
    try {
        if (!LocateIn(job.root, job.path, job.extensions, job.located, job.error)) return;
        if (job.parse) {
            job.parsed = job.parse(job.located, job.error);
            if (!job.parsed && job.error.empty()) job.error = job.located.display + ": the asset could not be read";
        } else {
            std::string bytes;
            if (!job.located.ReadBytes(bytes, job.error)) return;
            // Without a parse step the bytes travel with the location, and create's ReadBytes then
            // needs no disk access on the main thread.
            job.located.bytes = std::make_shared<const std::string>(std::move(bytes));
        }
    } catch (const std::exception& e) {
        job.error = job.located.display + ": " + e.what();
    }
}

// ---- settings assets ----

class AssetReadContext final : public Reflection::ReadContext {
public:
    bool ResolveRef(int64_t, Object*&, std::string& reason) override {
        reason = "a settings asset cannot refer to scene objects";
        return false;
    }
};

// Builds a settings asset from its parsed JSON. A "type" in the file decides the class; the
// expected type stands in when the file names none, and otherwise checks the result. Errors carry
// the file's display name and a pointer such as "/type".
std::shared_ptr<void> CreateScriptable(const Reflection::TypeInfo* expected, const AssetPath& p, const json& j,
                                       std::string& error) {
    using JsonUtil::Fail;
    std::string e;
    auto fail = [&](const std::string& pointer, const std::string& reason) {
        Fail(e, pointer, reason);
        error = p.display + ": " + e;
        return nullptr;
    };
    if (!j.is_object()) return fail("", "expected an object {\"type\": ..., \"fields\": {...}}");
    // Refusing unknown members turns a misspelt "fields" into an error instead of an asset with
    // silent defaults.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "fields") return fail(JsonUtil::Join("", it.key()), "unknown member");
    const Reflection::TypeInfo* type = expected;
    if (j.contains("type")) {
        if (!j["type"].is_string()) return fail("/type", "expected a type name");
        const std::string& name = j["type"].get_ref<const std::string&>();
        type = Reflection::FindType(name);
        // A registered type of another category is refused as well, since only asset types can be
        // created here.
        if (!type || type->category() != Reflection::TypeCategory::Asset)
            return fail("/type", "unknown settings asset type \"" + name + "\"");
    }
    if (!type) return fail("", "missing \"type\"");
    std::shared_ptr<ScriptableAsset> asset = type->CreateAsset();
    if (!asset) return fail(j.contains("type") ? "/type" : "", "the type " + type->name() + " cannot be created");
    if (expected && !expected->IsInstance(asset.get()))
        return fail(j.contains("type") ? "/type" : "",
                    "expected a " + expected->name() + " asset, but the file holds a " + type->name());
    asset->SetPath(p.path);
    // Without "fields" the asset keeps the values it was created with.
    if (j.contains("fields")) {
        AssetReadContext ctx;
        if (!type->ReadFields(type->Cast(asset.get()), j["fields"], ctx, "/fields", e)) {
            error = p.display + ": " + e;
            return nullptr;
        }
    }
    return std::static_pointer_cast<void>(asset);
}

// Built anew for each request because create captures the expected type. That pointer is held
// until the request completes, so the type information must live as long.
Loader ScriptableLoader(const Reflection::TypeInfo* expected) {
    Loader l;
    l.typeName = expected ? expected->name() : "ScriptableAsset";
    l.extensions = {".json"};
    l.parse = [](const AssetPath& p, std::string& error) -> std::shared_ptr<void> { return ParseJsonText(p, error); };
    l.create = [expected](const AssetPath& p, const std::shared_ptr<void>& parsed, std::string& error) {
        return CreateScriptable(expected, p, *static_cast<json*>(parsed.get()), error);
    };
    return l;
}

// ---- the synchronous path ----

void Remember(const CacheKey& key, const std::shared_ptr<void>& asset) {
    auto& s = S();
    s.cache[key] = asset;
    // Records key.path, which has lost its extension: an asset loaded as "Text/Hello.txt" is
    // reported as "Text/Hello". Assignment also replaces a stale entry left at the same address.
    s.paths[asset.get()] = {asset, key.path};
}

std::shared_ptr<void> Finish(const CacheKey& key, const Loader& loader, const AssetPath& located,
                             std::shared_ptr<void> parsed, std::string& error) {
    auto& s = S();
    // Checked again because the same asset may have been loaded while this job was on the loading
    // thread. Both requests then share the first object.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    // create may load other assets. If A loads B and B loads A, the inner load of A finds its key
    // here and fails instead of recursing without end.
    if (s.loading.count(key)) {
        error = located.display + ": the asset refers to itself (circular reference)";
        return nullptr;
    }
    s.loading.insert(key);
    std::shared_ptr<void> asset;
    try {
        asset = loader.create(located, std::move(parsed), error);
    } catch (const std::exception& e) {
        error = located.display + ": " + e.what();
        asset = nullptr;
    }
    // Reached after an exception too, since the catch is above; a key left behind would make later
    // loads look circular.
    s.loading.erase(key);
    // A failure is not cached, so the next request tries the file again.
    if (!asset) {
        if (error.empty()) error = located.display + ": the asset could not be loaded";
        return nullptr;
    }
    Remember(key, asset);
    return asset;
}

// A cache hit returns without touching the disk. Otherwise the key's path, stripped of its
// extension, is located by trying the loader's extensions again.
std::shared_ptr<void> LoadWith(const CacheKey& key, const Loader& loader, std::string& error) {
    auto& s = S();
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    AssetPath located;
    if (!LocateIn(key.root, key.path, loader.extensions, located, error)) return nullptr;
    std::shared_ptr<void> parsed;
    if (loader.parse) {
        try {
            parsed = loader.parse(located, error);
        } catch (const std::exception& e) {
            error = located.display + ": " + e.what();
            return nullptr;
        }
        if (!parsed) {
            if (error.empty()) error = located.display + ": the asset could not be read";
            return nullptr;
        }
    }
    return Finish(key, loader, located, std::move(parsed), error);
}

// "Text/Hello.txt" and "Text/Hello" name the same asset of a loader trying ".txt".
std::string CachePath(const std::string& path, const std::vector<std::string>& extensions) {
    for (auto& ext : extensions)
        if (HasExtension(path, ext)) return path.substr(0, path.size() - ext.size());
    return path;
}

// The pointer stays valid when other types are registered, because unordered_map does not move its
// elements. Registering the same type again changes the loader it points to.
const Loader* FindLoader(std::type_index type) {
    auto& s = S();
    auto it = s.loaders.find(type);
    return it == s.loaders.end() ? nullptr : &it->second;
}

std::shared_ptr<AsyncState> Submit(std::shared_ptr<AsyncState> st, const CacheKey& key) {
    auto& s = S();
    // A cached asset completes the request at once, without the worker or PumpAsync. Two requests
    // for an asset not yet cached are both queued, and Finish merges them.
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        st->asset = it->second;
        st->done = true;
        return st;
    }
    s.pending.push_back(st);
    Worker().Submit(st);
    return st;
}

// Completes a request with its asset left null, which is what failed() tests. The text is taken by
// value, so callers may pass st->error itself.
std::shared_ptr<AsyncState> Failed(std::shared_ptr<AsyncState> st, std::string error) {
    st->error = std::move(error);
    st->done = true;
    Log::Error(st->error);
    return st;
}

}  // namespace

// ---- public functions ----

std::string Root() {
    // An empty string means not set: the override from SetRoot comes first, then the application's
    // folder, then the one built in.
    auto& s = S();
    if (!s.rootOverride.empty()) return s.rootOverride;
    if (!s.applicationRoot.empty()) return s.applicationRoot;
    return MERCURY_ASSET_DIR;
}

// An empty dir removes the override. Assets that callers still hold stay alive; only the cache
// lets go of them.
void SetRoot(const std::string& dir) {
    S().rootOverride = dir;
    UnloadAll();
}

// The cache can stay, because its keys include the root.
void SetApplicationRoot(const std::string& dir) { S().applicationRoot = dir; }

std::string DisplayName(const std::string& file) { return DisplayNameIn(Root(), file); }

bool Locate(const std::string& path, const std::vector<std::string>& extensions, AssetPath& out, std::string& error) {
    return LocateIn(Root(), path, extensions, out, error);
}

void LogLoadError(const std::string& error) { Log::Error(error); }

namespace detail {

// Registering a type again replaces its loader; assets already cached are kept.
void RegisterLoaderErased(std::type_index type, std::string typeName, std::vector<std::string> extensions, ParseFn parse,
                          CreateFn create) {
    S().loaders[type] = Loader{std::move(typeName), std::move(extensions), std::move(parse), std::move(create)};
}

// The error is handed to the caller and not logged here, unlike that of an asynchronous request.
std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path, std::string& error) {
    const Loader* loader = FindLoader(type);
    if (!loader) {
        error = "\"" + path + "\": no loader is registered for assets of type " +
                Reflection::detail::ShortTypeName(type);
        return nullptr;
    }
    return LoadWith(CacheKey{type, Root(), CachePath(path, loader->extensions)}, *loader, error);
}

std::shared_ptr<ScriptableAsset> LoadScriptable(const Reflection::TypeInfo* expected, const std::string& path,
                                                std::string& error) {
    Loader loader = ScriptableLoader(expected);
    CacheKey key{kScriptableKey, Root(), CachePath(path, loader.extensions)};
    std::shared_ptr<void> p = LoadWith(key, loader, error);
    if (!p) return nullptr;
    auto asset = std::static_pointer_cast<ScriptableAsset>(p);
    // The cache holds one object per path whatever type was asked for, so a hit may be an asset
    // first loaded as something else.
    if (expected && !expected->IsInstance(asset.get())) {
        AssetPath located;
        std::string ignored;
        // Located again only to name the file in the message; if that fails, display is empty and
        // the given path is used.
        LocateIn(key.root, key.path, loader.extensions, located, ignored);
        error = (located.display.empty() ? path : located.display) + ": expected a " + expected->name() +
                " asset, but it is a " + asset->TypeName();
        return nullptr;
    }
    return asset;
}

std::shared_ptr<AsyncState> LoadAsyncErased(std::type_index type, const std::string& path) {
    auto st = std::make_shared<AsyncState>();
    st->path = path;
    st->root = Root();
    st->cacheType = type;
    const Loader* loader = FindLoader(type);
    // An unregistered type still gives a request, already done and failed, so callers need no null
    // check.
    if (!loader) {
        st->typeName = Reflection::detail::ShortTypeName(type);
        return Failed(st, "\"" + path + "\": no loader is registered for assets of type " + st->typeName);
    }
    st->typeName = loader->typeName;
    st->path = CachePath(path, loader->extensions);
    // Copied so that the loading thread never reads the loader table, which the main thread may
    // change.
    st->extensions = loader->extensions;
    st->parse = loader->parse;
    st->create = loader->create;
    return Submit(st, CacheKey{type, st->root, st->path});
}

std::shared_ptr<AsyncState> LoadAsyncScriptable(const Reflection::TypeInfo* expected, const std::string& path) {
    auto st = std::make_shared<AsyncState>();
    Loader loader = ScriptableLoader(expected);
    st->path = CachePath(path, loader.extensions);
    st->root = Root();
    st->cacheType = kScriptableKey;
    // Kept for PumpAsync, which has to check the type itself, as Finish may return an object
    // cached for another type.
    st->expected = expected;
    st->scriptable = true;
    st->typeName = loader.typeName;
    st->extensions = loader.extensions;
    st->parse = loader.parse;
    st->create = loader.create;
    return Submit(st, CacheKey{kScriptableKey, st->root, st->path});
}

namespace {
// Writes a settings asset for copying in memory. Referenced assets go into a list and the JSON
// holds only their index, the first being {"asset": 0}. This needs no path, so assets that did not
// come from a file can be referenced too. References to scene objects become null.
class CloneAssetWrite final : public Reflection::WriteContext {
public:
    std::vector<std::shared_ptr<void>> assets;
    void WriteRef(Object*, bool, json& out) override { out = nullptr; }
    bool exactRotations() const override { return true; }
    void WriteAsset(const Reflection::ValueCodec& codec, const void* field, json& out) override {
        assets.push_back(codec.getAssetShared(field));
        out = json{{"asset", assets.size() - 1}};
    }
};
class CloneAssetRead final : public Reflection::ReadContext {
public:
    // Only refers to the writer's list, so the writer must outlive the reader.
    explicit CloneAssetRead(std::vector<std::shared_ptr<void>>& a) : assets(a) {}
    std::vector<std::shared_ptr<void>>& assets;
    bool ResolveRef(int64_t, Object*&, std::string& reason) override {
        reason = "a settings asset cannot refer to scene objects";
        return false;
    }
    bool ResolveAssetSlot(int64_t slot, std::shared_ptr<void>& out, std::string& reason) override {
        if (slot < 0 || size_t(slot) >= assets.size()) {
            reason = "bad asset slot";
            return false;
        }
        out = assets[size_t(slot)];
        return true;
    }
};
}  // namespace

// Copies through reflection: the fields are written to JSON and read into a new object, so state
// that reflection does not list is not carried over. Referenced assets are shared, not copied. The
// copy gets the name but does not enter the cache, so PathOf returns nothing for it.
std::shared_ptr<ScriptableAsset> CloneScriptable(const ScriptableAsset& asset) {
    const Reflection::TypeInfo* type = Reflection::TypeOf(&asset);
    if (!type) {
        Log::Error("[Assets] cannot copy a settings asset of the unregistered type " + asset.TypeName());
        return nullptr;
    }
    std::shared_ptr<ScriptableAsset> copy = type->CreateAsset();
    if (!copy) return nullptr;
    CloneAssetWrite w;
    json fields = json::object();
    type->WriteFields(type->Cast(const_cast<ScriptableAsset*>(&asset)), fields, w);
    CloneAssetRead r(w.assets);
    std::string error;
    if (!type->ReadFields(type->Cast(copy.get()), fields, r, "/fields", error)) {
        Log::Error("[Assets] copying " + asset.name() + ": " + error);
        return nullptr;
    }
    copy->SetName(asset.name());
    return copy;
}

}  // namespace detail

void PumpAsync() {
    auto& s = S();
    // Takes one batch: a load started by a create function below waits for a later call.
    for (auto& st : Worker().TakeFinished()) {
        std::erase(s.pending, st);
        if (st->done) continue;
        if (!st->error.empty()) {
            Failed(st, st->error);
            continue;
        }
        // Uses the root and loader stored with the request, so changes made since then do not
        // affect where or how it completes.
        CacheKey key{st->cacheType, st->root, st->path};
        Loader loader{st->typeName, st->extensions, st->parse, st->create};
        std::string error;
        std::shared_ptr<void> asset = Finish(key, loader, st->located, std::move(st->parsed), error);
        // A request may be held for long; the raw file contents need not be.
        st->located.bytes.reset();
        if (asset && st->scriptable && st->expected &&
            !st->expected->IsInstance(static_cast<ScriptableAsset*>(asset.get()))) {
            error = st->located.display + ": expected a " + st->expected->name() + " asset, but it is a " +
                    static_cast<ScriptableAsset*>(asset.get())->TypeName();
            // Only this request fails. The asset stays cached for callers that ask for its actual
            // type.
            asset = nullptr;
        }
        if (!asset) {
            Failed(st, error);
            continue;
        }
        st->asset = std::move(asset);
        st->done = true;
    }
}

// Chooses a loader by which file exists: the preferred type first, then a settings asset, then the
// remaining types by name. These checks touch the disk on the calling thread; the load itself is
// asynchronous.
AnyAssetRequest LoadAsyncAny(const std::string& path, std::type_index preferred) {
    auto& s = S();
    const std::string root = Root();
    std::vector<std::pair<std::string, std::type_index>> others;
    for (auto& [type, loader] : s.loaders)
        if (type != preferred) others.emplace_back(loader.typeName, type);
    // The loader table has no defined order; sorting makes the choice repeat from run to run.
    std::sort(others.begin(), others.end(), [](auto& a, auto& b) { return a.first < b.first; });
    auto exists = [&](const std::vector<std::string>& extensions) {
        AssetPath located;
        std::string ignored;
        return LocateIn(root, CachePath(path, extensions), extensions, located, ignored);
    };
    // A preferred type without a loader also goes this way, and its request fails at once.
    if (const Loader* loader = FindLoader(preferred); !loader || exists(loader->extensions))
        return AnyAssetRequest(detail::LoadAsyncErased(preferred, path));
    if (exists(ScriptableLoader(nullptr).extensions))
        return AnyAssetRequest(detail::LoadAsyncScriptable(nullptr, path));
    for (auto& [name, type] : others)
        if (exists(s.loaders.at(type).extensions)) return AnyAssetRequest(detail::LoadAsyncErased(type, path));
    // Nothing matched, so the preferred loader is used to produce the error naming the files it
    // looked for.
    return AnyAssetRequest(detail::LoadAsyncErased(preferred, path));
}

// Only waits for the file work; the requests are completed by the PumpAsync that follows.
void WaitForLoadingThread() { Worker().WaitIdle(); }

// Counts requests until PumpAsync takes them, including those the worker has already finished.
size_t PendingAsyncCount() { return S().pending.size(); }

// Compares with the cached form of the path, without the extension: "Text/Hello", not
// "Text/Hello.txt". Entries of every type and root under that path go. Existing holders keep their
// object, and the next load creates a new one.
size_t Unload(const std::string& path) {
    size_t n = 0;
    auto& c = S().cache;
    for (auto it = c.begin(); it != c.end();) {
        if (it->first.path == path) {
            it = c.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

size_t UnloadUnused() {
    size_t n = 0;
    auto& s = S();
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        // A count of one means the cache is the only owner. This is a single pass: an asset owned
        // by another cached asset that is erased later in the walk survives until the next call.
        if (it->second.use_count() == 1) {
            it = s.cache.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    std::erase_if(s.paths, [](auto& e) { return e.second.first.expired(); });
    return n;
}

void UnloadAll() {
    auto& s = S();
    s.cache.clear();
    // Entries of assets still held elsewhere remain, so PathOf goes on answering for them.
    std::erase_if(s.paths, [](auto& e) { return e.second.first.expired(); });
}

bool IsLoaded(const std::string& path) {
    for (auto& [k, v] : S().cache)
        if (k.path == path) return true;
    return false;
}

std::string PathOf(const void* asset) {
    if (!asset) return {};
    auto& p = S().paths;
    auto it = p.find(asset);
    // An expired entry may describe an earlier object at the same address, so it is ignored. Null
    // and unknown pointers also give an empty path.
    if (it == p.end() || it->second.first.expired()) return {};
    return it->second.second;
}

}  // namespace Assets

// ---- requests ----

bool AssetRequestBase::isDone() const { return state_ && state_->done; }
// A request without state is neither done nor failed.
bool AssetRequestBase::failed() const { return state_ && state_->done && !state_->asset; }
const std::string& AssetRequestBase::error() const {
    static const std::string none;
    // The error stays hidden until done is set, because the loading thread may be writing it
    // before then.
    return state_ && state_->done ? state_->error : none;
}
const std::string& AssetRequestBase::path() const {
    static const std::string none;
    return state_ ? state_->path : none;
}
const std::string& AssetRequestBase::typeName() const {
    static const std::string none;
    return state_ ? state_->typeName : none;
}
std::string AssetRequestBase::assetTypeName() const {
    // Until the asset is there, the requested type has to do. A settings asset asked for without a
    // type reads "ScriptableAsset" and then changes to its actual type.
    if (!state_ || !state_->done || !state_->asset) return typeName();
    if (state_->scriptable) return static_cast<ScriptableAsset*>(state_->asset.get())->TypeName();
    return state_->typeName;
}
bool AnyAssetRequest::IsOfType(std::type_index type) const {
    // Matches the exact type the asset was loaded as; settings assets are excluded and come
    // through AsScriptable.
    return state_ && state_->done && state_->asset && !state_->scriptable && state_->cacheType == type;
}
std::shared_ptr<ScriptableAsset> AnyAssetRequest::AsScriptable() const {
    if (!state_ || !state_->done || !state_->asset || !state_->scriptable) return nullptr;
    return std::static_pointer_cast<ScriptableAsset>(state_->asset);
}
std::shared_ptr<void> AssetRequestBase::erasedAsset() const { return state_ ? state_->asset : nullptr; }

}  // namespace Engine
