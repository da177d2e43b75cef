#pragma once
// Base of scene components of which one instance per type T may exist (T is
// the deriving component type). Instance() finds that instance on demand; a
// second component of the type is destroyed when it is created, with the error
// "[SingletonComponent.Awake] exists singleton instance".
//
// The creation step runs in Awake(), which is therefore final here: a derived
// component puts its own start-up code in OnSingletonAwake(), which runs only
// when the component was accepted (the rejected one is switched off and goes
// at the end of the frame, so none of its callbacks run).
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {

namespace SingletonDetail {
// The first component of the active scene, in hierarchy order over active
// objects, that matches and is not being destroyed; nullptr when none does.
Engine::Component* FindFirst(bool (*matches)(const Engine::Component*));
// Switches the component off, destroys it at the end of the frame and logs the error.
void Reject(Engine::Component* component);
}  // namespace SingletonDetail

template <class T>
class SingletonComponent : public Engine::Behaviour {
public:
    // The instance of T; searched in the scene when there is none yet (or it
    // was destroyed). nullptr when the scene has no component of type T.
    static T* Instance() {
        if (Engine::IsNullOrDestroyed(_instance)) _instance = Search();
        return _instance.Get();
    }

protected:
    void Awake() final {
        if (Engine::IsNullOrDestroyed(_instance)) {
            _instance = Search();
        } else if (_instance.Get() != static_cast<const Component*>(this)) {
            SingletonDetail::Reject(this);
            return;
        }
        OnSingletonAwake();
    }

    // The derived component's own creation step.
    virtual void OnSingletonAwake() {}

private:
    static T* Search() {
        return static_cast<T*>(SingletonDetail::FindFirst(
            [](const Engine::Component* c) { return dynamic_cast<const T*>(c) != nullptr; }));
    }

    // One per type T, shared by every component of that type.
    static inline Engine::Ref<T> _instance;
};

}  // namespace Utilities
