#pragma once
// Events that a scene file can bind: besides the handlers code subscribes, a
// SceneEvent holds a list of calls set in the scene (or a template), each naming a
// target component of the same file and an action registered for that target's
// type, with an optional argument:
//
//   "_onFadeInCallback": {"calls": [
//       {"target": {"ref": 12}, "action": "FadeOut"},
//       {"target": {"ref": 30}, "action": "SetActive", "argument": "false"}]}
//
// A reference to an object resolves to its transform, whose actions are the game
// object's ("SetActive"). Invoke runs the scene calls in list order (a destroyed
// target is skipped), then the code subscribers in subscription order.
//
// Actions are registered next to their class:
//
//   ENGINE_REGISTER_ACTION(CanvasGroupFader, FadeIn);          // void FadeIn()
//   ENGINE_REGISTER_ACTION_ARG(UIToggleButton, SetEnabled, bool);  // bool, float, int or std::string
//
// Every component has "SetEnabled" (bool); every transform "SetActive" (bool).
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {

struct PersistentCall {
    ENGINE_REFLECTED_STRUCT(PersistentCall)
    Ref<Component> target;
    std::string action;
    std::string argument;  // "true"/"false", a number or a text, as the action takes
};

class SceneEvent {
    ENGINE_REFLECTED_STRUCT(SceneEvent)
    std::vector<PersistentCall> calls;

    EventToken AddListener(std::function<void()> handler) { return listeners_.Subscribe(std::move(handler)); }
    void RemoveListener(EventToken token) { listeners_.Unsubscribe(token); }
    // The scene calls, then the code subscribers. A call whose action is unknown for
    // its target, or whose argument does not read, logs an error and is skipped.
    void Invoke();
    size_t ListenerCount() const { return listeners_.Count(); }

private:
    Event<> listeners_;
};

namespace SceneActions {
// Calls the action on the component; false (nothing done) when the argument does not
// read, with `error` set. Returns true when it ran.
using Invoker = std::function<bool(Component&, const std::string& argument, std::string& error)>;
// `accepts` tells whether a component is of the action's type.
void Register(std::string name, bool (*accepts)(const Component&), Invoker invoker);
// Runs the first registered action of that name whose type the component has.
// False with an error when there is none or its argument does not read.
bool Call(Component& target, std::string_view name, const std::string& argument, std::string& error);

bool ReadArgument(const std::string& text, bool& out);
bool ReadArgument(const std::string& text, float& out);
bool ReadArgument(const std::string& text, int& out);
inline bool ReadArgument(const std::string& text, std::string& out) {
    out = text;
    return true;
}

template <class T>
bool Accepts(const Component& c) {
    if constexpr (std::is_same_v<T, Component>)
        return true;
    else
        return dynamic_cast<const T*>(&c) != nullptr;
}
template <class T, void (T::*M)()>
bool RegisterNoArgument(const char* name) {
    Register(name, &Accepts<T>, [](Component& c, const std::string&, std::string&) {
        (static_cast<T&>(c).*M)();
        return true;
    });
    return true;
}
template <class T, class A, void (T::*M)(A)>
bool RegisterWithArgument(const char* name) {
    Register(name, &Accepts<T>, [name](Component& c, const std::string& text, std::string& error) {
        std::decay_t<A> value{};
        if (!ReadArgument(text, value)) {
            error = std::string("the argument \"") + text + "\" of " + name + " does not read";
            return false;
        }
        (dynamic_cast<T&>(c).*M)(value);
        return true;
    });
    return true;
}
}  // namespace SceneActions

}  // namespace Engine

#define ENGINE_REGISTER_ACTION(Type, Method)                                          \
    static const bool ENGINE_CONCAT(engine_scene_action_, __LINE__) =                 \
        ::Engine::SceneActions::RegisterNoArgument<Type, &Type::Method>(#Method)
#define ENGINE_REGISTER_ACTION_ARG(Type, Method, Arg)                                 \
    static const bool ENGINE_CONCAT(engine_scene_action_, __LINE__) =                 \
        ::Engine::SceneActions::RegisterWithArgument<Type, Arg, &Type::Method>(#Method)
