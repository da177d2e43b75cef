#pragma once
// A registry from a type to one object of that type, shared by the whole
// program (class-wide, whichever ServiceLocator component is asked; the
// operations are static and may be called through a component too).
//
// The key is the type named by the caller when registering, not the run-time
// type of the object: an object registered as a base type is found only under
// that base type. The registry does not own what it holds:
// - an engine object (component, game object) is held by a weak handle and
//   resolves to nullptr once it is destroyed;
// - an object registered through a shared_ptr is held weakly and resolves to
//   nullptr once its last owner let go;
// - any other object is held by plain address: its owner must Remove() it, or
//   Clear() the registry, before destroying it.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "core/SingletonComponent.h"
#include "engine/assets/Reflection.h"
#include "engine/scene/Object.h"

namespace Utilities {

class ServiceLocator final : public SingletonComponent<ServiceLocator> {
    ENGINE_REFLECTED(ServiceLocator)

public:
    // Adds obj under T. If T already has an entry: with allowOverride the entry
    // is replaced, otherwise the warning "[ServiceLocator.Register] exists key"
    // is logged and the old entry stays.
    template <class T>
    static void Register(T* obj, bool allowOverride = false) {
        Entry entry;
        entry.address = const_cast<void*>(static_cast<const void*>(obj));
        if constexpr (std::is_base_of_v<Engine::Object, T>) {
            if (obj) entry.handle = static_cast<const Engine::Object*>(obj)->handle();
            entry.kind = Entry::Kind::EngineObject;
        }
        Add(typeid(T), std::move(entry), allowOverride);
    }
    template <class T>
    static void Register(const std::shared_ptr<T>& obj, bool allowOverride = false) {
        Entry entry;
        entry.address = const_cast<void*>(static_cast<const void*>(obj.get()));
        entry.shared = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(obj));
        entry.kind = Entry::Kind::Shared;
        Add(typeid(T), std::move(entry), allowOverride);
    }

    // The object registered under T; nullptr when there is none (or it is gone).
    template <class T>
    static T* Resolve() {
        return static_cast<T*>(Find(typeid(T)));
    }

    // Removes the entry of T, if there is one.
    template <class T>
    static void Remove() {
        RemoveKey(typeid(T));
    }

    // Drops every entry.
    static void Clear();

private:
    struct Entry {
        enum class Kind { Plain, EngineObject, Shared };
        Kind kind = Kind::Plain;
        void* address = nullptr;
        Engine::ObjectHandle handle{};
        std::weak_ptr<void> shared;
    };
    static std::unordered_map<std::type_index, Entry>& Dictionary();
    static void Add(std::type_index key, Entry entry, bool allowOverride);
    static void* Find(std::type_index key);
    static void RemoveKey(std::type_index key);
};

}  // namespace Utilities
