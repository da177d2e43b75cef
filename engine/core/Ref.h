#pragma once
// Generational weak handles. Every engine object (game object, component, asset
// object) owns one slot in a process-wide table; destroying the object bumps the
// slot's generation, so every Ref<T> to it reads as empty afterwards instead of
// dangling. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

class Object;

struct ObjectHandle {
    uint32_t index = 0;       // slot index; 0 is never used, so a default handle is empty
    uint32_t generation = 0;  // matches the slot's generation while the object lives
    bool operator==(const ObjectHandle&) const = default;
};

// The slot table behind the handles. Resolving a handle is a bounds check and a
// generation compare on a table read in place (every Ref::Get goes through it).
class ObjectSlots {
public:
    static ObjectHandle Acquire(Object* object);
    static void Release(ObjectHandle handle);
    static Object* Resolve(ObjectHandle handle) {
        if (handle.index == 0 || handle.index >= table_.size) return nullptr;
        const Slot& slot = table_.slots[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;  // while free: the slot freed before it (0: none)
    };
    struct Table {
        Slot* slots;  // `capacity` slots, the first `size` in use; slot 0 stays unused
        uint32_t size;
        uint32_t capacity;
        uint32_t freeHead;  // the slot freed last, handed out next (0: none)
    };
    // Constant-initialised (all zero) and never destroyed, so objects made by static
    // initialisers, or destroyed by static destructors, of any file find it in place.
    static inline constinit Table table_{};
};

// A weak reference to an engine object of type T (or a subclass). It never owns
// its target. Get() returns nullptr once the target was destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);  // defined in engine/scene/Object.h (needs the complete Object)
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : handle_(other.handle()), ptr_(other.RawUnchecked()) {}

    T* Get() const { return ObjectSlots::Resolve(handle_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // Takes the pointer as it comes (T* or const T*): with a fixed `const T*` a plain T*
    // would need a conversion, and the comparison through `operator T*` would tie with it.
    template <class U, class = std::enable_if_t<std::is_same_v<std::remove_cv_t<U>, std::remove_cv_t<T>>>>
    bool operator==(U* p) const {
        return Get() == p;
    }

    void Reset() {
        handle_ = {};
        ptr_ = nullptr;
    }
    ObjectHandle handle() const { return handle_; }
    // The stored pointer, valid or not; only for converting between Ref types.
    T* RawUnchecked() const { return ptr_; }

private:
    ObjectHandle handle_{};
    T* ptr_ = nullptr;
};

// Drops `target`, and every handle whose object is gone, from a list of handles
// (the registries of running components, which add themselves when enabled,
// and lists of what a pointer is over).
template <class T>
void EraseRef(std::vector<Ref<T>>& list, const T* target) {
    std::erase_if(list, [target](const Ref<T>& r) { return !r || r.Get() == target; });
}

}  // namespace Engine
