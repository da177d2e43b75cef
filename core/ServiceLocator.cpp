/*
 * Keeps the table behind the templated Register, Resolve and Remove, which turn a type into a
 * type_index key. Add() stores an entry without checking its object; Find() judges by the entry's
 * kind whether that object still exists. A lookup never removes an entry, so a dead one keeps its
 * key occupied and registering again needs allowOverride.
 */
#include "core/ServiceLocator.h"

#include "engine/core/Log.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(ServiceLocator);
void ServiceLocator::Reflect(Engine::Reflection::TypeBuilder<ServiceLocator>&) {}

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::Dictionary() {
    // Created on first use and kept for the whole program run.
    static std::unordered_map<std::type_index, Entry> dictionary;
    return dictionary;
}

void ServiceLocator::Add(std::type_index key, Entry entry, bool allowOverride) {
    auto& dictionary = Dictionary();
    if (dictionary.contains(key)) {
        if (!allowOverride) {
            Engine::Log::Warning("[ServiceLocator.Register] exists key");
            return;
        }
        // emplace leaves an existing key untouched, so without this removal the override would be
        // silently dropped.
        RemoveKey(key);
    }
    dictionary.emplace(key, std::move(entry));
}

void* ServiceLocator::Find(std::type_index key) {
    auto& dictionary = Dictionary();
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return nullptr;
    const Entry& entry = it->second;
    switch (entry.kind) {
        case Entry::Kind::Plain:
            return entry.address;
        case Entry::Kind::EngineObject:
            // The handle is tested before the stored address is given out, since the address alone
            // cannot tell that the object is gone.
            return Engine::ObjectSlots::Resolve(entry.handle) ? entry.address : nullptr;
        case Entry::Kind::Shared:
            return entry.shared.expired() ? nullptr : entry.address;
    }
    return nullptr;
}

void ServiceLocator::RemoveKey(std::type_index key) { Dictionary().erase(key); }

void ServiceLocator::Clear() { Dictionary() = {}; }

}  // namespace Utilities
