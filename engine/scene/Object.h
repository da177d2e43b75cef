#pragma once
// Base of everything the engine hands out by reference: game objects, components
// and shared engine resources. Each object owns a slot in the handle table for
// its lifetime; Ref<T> resolves through it.
#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace Engine {

class Object {
public:
    Object() : handle_(ObjectSlots::Acquire(this)), instanceId_(NextInstanceId()) {}
    virtual ~Object() { ObjectSlots::Release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    ObjectHandle handle() const { return handle_; }
    // Unique for the life of the process, never reused.
    int GetInstanceID() const { return instanceId_; }
    // True once Destroy was called on it (it answers until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Destroys the object at the end of the current frame (or `delay` seconds of game
    // time later). Game objects take their children and components with them.
    static void Destroy(Object* object, float delay = 0.0f);
    // Destroys the object now.
    static void DestroyImmediate(Object* object);

protected:
    // Called by Destroy/DestroyImmediate; scene objects route this through their scene.
    virtual void RequestDestroy(float delay);
    virtual void DestroyNow();

    bool destroyRequested_ = false;

private:
    static int NextInstanceId();
    ObjectHandle handle_;
    int instanceId_;
    std::string name_;
};

template <class T>
Ref<T>::Ref(T* target) {
    if (target) {
        handle_ = static_cast<const Object*>(target)->handle();
        ptr_ = target;
    }
}

// True when the reference is empty or its target is destroyed or about to be.
template <class T>
bool IsNullOrDestroyed(const Ref<T>& ref) {
    T* p = ref.Get();
    return !p || static_cast<const Object*>(p)->IsDestroyRequested();
}

}  // namespace Engine
