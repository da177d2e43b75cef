/*
 * Runs the calls that a scene file binds to an event. Each call names its action by text, which is
 * looked up in two shared lists: first the actions classes registered, then the built-in SetActive
 * and SetEnabled. The entry's invoker turns the text argument into a typed value and calls the
 * component. A call that fails is logged and the rest still run, followed by the code subscribers.
 */
#include "engine/assets/SceneEvent.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_STRUCT(PersistentCall);
ENGINE_REGISTER_STRUCT(SceneEvent);

void PersistentCall::Reflect(Reflection::TypeBuilder<PersistentCall>& b) {
    b.Field("target", &PersistentCall::target)
        .Field("action", &PersistentCall::action)
        .Field("argument", &PersistentCall::argument);
}

void SceneEvent::Reflect(Reflection::TypeBuilder<SceneEvent>& b) { b.Field("calls", &SceneEvent::calls); }

namespace SceneActions {
namespace {
struct Entry {
    std::string name;
    bool (*accepts)(const Component&);
    Invoker invoker;
};
// Built on first use, so static initializers in other source files can register into it whatever
// order those files are initialized in.
std::vector<Entry>& Registry() {
    static std::vector<Entry> r;
    return r;
}
// The actions every component and transform has; looked at after the registered
// ones, so a class's own action of the same name comes first.
std::vector<Entry>& BuiltIns() {
    static std::vector<Entry> r;
    return r;
}

void SetActiveOf(Transform& t, bool active) { t.gameObject()->SetActive(active); }
void SetEnabledOf(Component& c, bool enabled) { c.SetEnabled(enabled); }

const bool kBuiltIn = [] {
    auto Register = [](std::string name, bool (*accepts)(const Component&), Invoker invoker) {
        BuiltIns().push_back({std::move(name), accepts, std::move(invoker)});
    };
    Register("SetActive", &Accepts<Transform>, [](Component& c, const std::string& text, std::string& error) {
        bool v = false;
        if (!ReadArgument(text, v)) {
            error = "the argument \"" + text + "\" of SetActive does not read (true or false)";
            return false;
        }
        // The static cast holds because Call runs an invoker only after the entry's `accepts` has
        // said yes to this component.
        SetActiveOf(static_cast<Transform&>(c), v);
        return true;
    });
    Register("SetEnabled", &Accepts<Component>, [](Component& c, const std::string& text, std::string& error) {
        bool v = false;
        if (!ReadArgument(text, v)) {
            error = "the argument \"" + text + "\" of SetEnabled does not read (true or false)";
            return false;
        }
        SetEnabledOf(c, v);
        return true;
    });
    return true;
}();
}  // namespace

void Register(std::string name, bool (*accepts)(const Component&), Invoker invoker) {
    Registry().push_back({std::move(name), accepts, std::move(invoker)});
}

// The first entry that matches both name and type decides the result. If its argument does not
// read, a built-in of the same name is not tried as a fallback.
bool Call(Component& target, std::string_view name, const std::string& argument, std::string& error) {
    for (const auto* list : {&Registry(), &BuiltIns()})
        for (const Entry& e : *list)
            if (e.name == name && e.accepts(target)) return e.invoker(target, argument, error);
    error = "no action \"" + std::string(name) + "\" on " + target.TypeName();
    return false;
}

// An empty text reads as false, so a SetActive call without an argument deactivates its object.
// Other spellings such as "True" are refused and leave `out` unchanged.
bool ReadArgument(const std::string& text, bool& out) {
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0" || text.empty()) out = false;
    else return false;
    return true;
}

bool ReadArgument(const std::string& text, float& out) { return ParseFloat(text, out); }
bool ReadArgument(const std::string& text, int& out) { return ParseInt(text, out); }
}  // namespace SceneActions

void SceneEvent::Invoke() {
    // A call may destroy or re-bind things; the list is copied so it cannot change under the loop.
    const std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& call : snapshot) {
        Component* target = call.target.Get();
        // This also covers a target that an earlier call in the same list destroyed.
        if (!target || target->IsDestroyRequested()) continue;
        std::string error;
        if (!SceneActions::Call(*target, call.action, call.argument, error))
            Log::Error("[SceneEvent] " + target->gameObject()->name() + ": " + error);
    }
    listeners_.Invoke();
}

}  // namespace Engine
