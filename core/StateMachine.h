#pragma once
// A state machine over an enumeration. It keeps one State object per value of
// the enumeration, each with four action lists (enter, leave, update, fixed
// update), and one pending next state. A change is carried out at once
// (ChangeState(s, true)) or left pending until the owner calls Step(); the
// owner also decides when the current state's update and fixed-update actions
// run. Update() and FixedUpdate() never carry out a pending change.
//
// The value 0 (the enumeration's default value) marks "no change pending", so a
// deferred request for 0 is never carried out; an immediate one is.
//
// The constructor needs the values of the enumeration. It takes them from a
// function `EnumValues(T)` declared next to the enumeration (found by argument
// lookup) that returns a range of T, for example
//
//     enum class GameState { None, Loading, Playing, Completed, Failed };
//     constexpr std::array<GameState, 5> EnumValues(GameState) { return {...}; }
//
// or, when there is no such function, from the engine's reflection registry
// (ENGINE_REGISTER_ENUM / ENGINE_REGISTER_ENUM_VALUES).
//
// A value without a state object (not one of the enumeration's values) is
// reported as "invalid state" in the error log by GetState, by ChangeState
// (which then ignores the request) and by the constructor (which keeps it as
// the current state, whose lists are then empty).
//
// Not thread-safe: main thread only.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"

namespace Utilities {

namespace StateMachineDetail {
// Values registered with the engine's reflection for an enumeration, in
// registration order; empty when the enumeration is not registered.
std::vector<long long> RegisteredEnumValues(std::type_index type);
void ReportInvalidState();
void ReportDuplicateState(long long value);
void ReportNoValues(const std::type_info& type);

template <class T>
concept HasEnumValues = requires { EnumValues(T{}); };

// Every value of T in ascending numeric order (duplicates kept, so that a
// second name for one value makes CreateState fail as it should).
template <class T>
std::vector<T> AllValues() {
    std::vector<T> values;
    if constexpr (HasEnumValues<T>) {
        for (T v : EnumValues(T{})) values.push_back(v);
    } else {
        for (long long v : RegisteredEnumValues(typeid(T)))
            values.push_back(static_cast<T>(static_cast<std::underlying_type_t<T>>(v)));
    }
    std::stable_sort(values.begin(), values.end(), [](T a, T b) {
        return static_cast<std::underlying_type_t<T>>(a) < static_cast<std::underlying_type_t<T>>(b);
    });
    return values;
}
}  // namespace StateMachineDetail

template <class T>
class StateMachine {
    static_assert(std::is_enum_v<T>, "StateMachine<T> needs an enumeration type");

public:
    // What every state offers its machine, in the order the machine uses them.
    class IState {
    public:
        virtual ~IState() = default;
        virtual void Enter() = 0;
        virtual void Update() = 0;
        virtual void FixedUpdate() = 0;
    };

    class State final : public IState {
    public:
        explicit State(T state) : _state(state) {}

        // Each runs its list (nothing when it is empty).
        void Enter() override { OnEnter.Invoke(); }
        void Leave() { OnLeave.Invoke(); }
        void Update() override { OnUpdate.Invoke(); }
        void FixedUpdate() override { OnFixedUpdate.Invoke(); }

        // The enumeration value this state object stands for.
        T StateValue() const { return _state; }

        Engine::Event<> OnEnter;
        Engine::Event<> OnLeave;
        Engine::Event<> OnUpdate;
        Engine::Event<> OnFixedUpdate;

    private:
        T _state;
    };

    // Creates one state per value of T, in ascending numeric order, and sets the
    // current state. No enter action runs for the initial state.
    explicit StateMachine(T initialState) {
        std::vector<T> values = StateMachineDetail::AllValues<T>();
        if (values.empty()) StateMachineDetail::ReportNoValues(typeid(T));
        for (T v : values) CreateState(v);
        _currentState = initialState;
        if (!Find(initialState)) StateMachineDetail::ReportInvalidState();
    }

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Creates the state object of s; nullptr (and an error) if s already has one.
    State* CreateState(T s) {
        if (_states.contains(s)) {
            StateMachineDetail::ReportDuplicateState(static_cast<long long>(s));
            return nullptr;
        }
        auto state = std::make_unique<State>(s);
        State* raw = state.get();
        _states.emplace(s, std::move(state));
        return raw;
    }

    // The state object of s (valid for the machine's life), or nullptr with the
    // error "invalid state".
    State* GetState(T s) const {
        State* state = Find(s);
        if (!state) StateMachineDetail::ReportInvalidState();
        return state;
    }

    // Requests s; with isImmediately the switch happens inside this call.
    void ChangeState(T s, bool isImmediately = false) {
        // A deferred request for the default value only withdraws a pending one.
        if (!Find(s) && !(s == T{} && !isImmediately)) {
            StateMachineDetail::ReportInvalidState();
            return;
        }
        _willNextState = s;
        if (isImmediately) SwitchState();
    }

    // Carries out the pending change, if there is one.
    void Step() { SwitchStateIfNeeded(); }

    void Update() {
        if (State* state = Find(_currentState)) state->Update();
    }
    void FixedUpdate() {
        if (State* state = Find(_currentState)) state->FixedUpdate();
    }

    bool EqualsCurrentState(T s) const { return _currentState == s; }
    T CurrentState() const { return _currentState; }
    T WillNextState() const { return _willNextState; }

    // Raised first in every switch with (current, pending).
    Engine::Event<T, T> OnBeforeChangeState;
    // Raised once the current state was replaced, with (previous, new current).
    Engine::Event<T, T> OnSwitchedState;
    // Raised last in every switch.
    Engine::Event<> OnAfterChangeState;

private:
    State* Find(T s) const {
        auto it = _states.find(s);
        return it == _states.end() ? nullptr : it->second.get();
    }

    bool SwitchStateIfNeeded() {
        if (_willNextState == T{}) return false;
        SwitchState();
        return true;
    }

    void SwitchState() {
        const T previous = _currentState;
        OnBeforeChangeState.Invoke(_currentState, _willNextState);
        if (State* leaving = Find(previous)) leaving->Leave();
        // Read again: an action above may have changed the request. Clearing it
        // before the enter actions keeps a deferred request made by one of them
        // pending until the next Step().
        _currentState = _willNextState;
        _willNextState = T{};
        OnSwitchedState.Invoke(previous, _currentState);
        if (State* entering = Find(_currentState)) entering->Enter();
        OnAfterChangeState.Invoke();
    }

    std::map<T, std::unique_ptr<State>> _states;
    T _currentState{};
    T _willNextState{};
};

}  // namespace Utilities
