// The state machine: construction, deferred and immediate changes, the order of
// one switch, requests made by actions during a switch, and unknown values.
#include "core/StateMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Log.h"

namespace smtest {

// Runs small state machines over test enumerations and compares what they did with an expected
// journal or error log. The Journaled fixture hooks every action list of the four Phase states and
// the three machine events to one vector of strings, so a switch can be read as an ordered
// sequence. ChangeState with true switches during the call. With false it only records a request,
// which WillNextState shows and Step carries out. Value 0 also stands for "nothing pending", which
// gives Phase::None special treatment in several tests. The StateMachineValues tests use no
// fixture, because they check what construction itself logs when the values of the enumeration are
// registered, repeated or unknown.
enum class Phase { None = 0, A = 1, B = 2, C = 3 };
// The parameter has no name because only its type matters: it selects the overload for this
// enumeration. The list runs 3, 0, 2, 1, so the tests also cover a machine whose values arrive
// unsorted.
constexpr std::array<Phase, 4> EnumValues(Phase) { return {Phase::C, Phase::None, Phase::B, Phase::A}; }

// Values known only through the reflection registry.
enum class Registered { Idle, Run, Stop };

// Two names for one value.
enum class Doubled { Zero = 0, One = 1, Uno = 1 };
// The list holds the value 1 twice, as One and as Uno, so building the states meets a value that
// already has one.
constexpr std::array<Doubled, 3> EnumValues(Doubled) { return {Doubled::Zero, Doubled::One, Doubled::Uno}; }

// No value is known anywhere.
enum class Unknown { X, Y };

}  // namespace smtest

// The macro stands outside the namespace and takes the qualified name. Registered has no
// EnumValues overload, so this registration is where a machine gets its three values from.
ENGINE_REGISTER_ENUM(smtest::Registered, Idle, Run, Stop);

namespace {

using smtest::Phase;
using Machine = Utilities::StateMachine<Phase>;

// The switch has no default, so a value outside the enumeration, such as the 42 cast below, falls
// through to the "?" at the end.
std::string Name(Phase p) {
    switch (p) {
        case Phase::None: return "None";
        case Phase::A: return "A";
        case Phase::B: return "B";
        case Phase::C: return "C";
    }
    return "?";
}

// A machine with every list of every state and the three machine events
// writing to one journal.
struct Journaled : ::testing::Test {
    Machine machine{Phase::None};
    std::vector<std::string> journal;
    // Declared after the machine and so constructed after it: the error counts in the tests begin
    // once the fixture's own machine has been built.
    Engine::ScopedMemoryLog log;

    void SetUp() override {
        // Some tests provoke errors deliberately. They are kept off the error stream and are still
        // readable through the memory log.
        Engine::Log::SetStderrEnabled(false);
        machine.OnBeforeChangeState.Subscribe(
            [this](Phase from, Phase to) { journal.push_back("before(" + Name(from) + "," + Name(to) + ")"); });
        machine.OnSwitchedState.Subscribe(
            [this](Phase from, Phase to) { journal.push_back("switched(" + Name(from) + "," + Name(to) + ")"); });
        // This event passes no states, so its journal entry is a bare word, while the other two
        // events record from and to.
        machine.OnAfterChangeState.Subscribe([this] { journal.push_back("after"); });
        for (Phase p : {Phase::None, Phase::A, Phase::B, Phase::C}) {
            Machine::State* s = machine.GetState(p);
            // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no
            // test runs with half of the lists attached.
            ASSERT_NE(s, nullptr);
            // The state is captured by value: the loop variable is gone by the time the action
            // runs.
            s->OnEnter.Subscribe([this, p] { journal.push_back("enter " + Name(p)); });
            s->OnLeave.Subscribe([this, p] { journal.push_back("leave " + Name(p)); });
            s->OnUpdate.Subscribe([this, p] { journal.push_back("update " + Name(p)); });
            s->OnFixedUpdate.Subscribe([this, p] { journal.push_back("fixed " + Name(p)); });
        }
    }
};

TEST_F(Journaled, NewMachineIsAtItsInitialStateWithNothingPendingAndNothingRun) {
    EXPECT_EQ(machine.CurrentState(), Phase::None);
    // None has the value 0, which here means that no change is pending, not that a change to None
    // is waiting.
    EXPECT_EQ(machine.WillNextState(), Phase::None);
    EXPECT_TRUE(machine.EqualsCurrentState(Phase::None));
    EXPECT_TRUE(journal.empty());
}

TEST_F(Journaled, InitialStateGetsNoEnterAction) {
    Machine started(Phase::B);
    int entered = 0;
    // The action is added after construction, so what it watches is the first Step: with nothing
    // pending, Step must not enter the initial state belatedly.
    started.GetState(Phase::B)->OnEnter.Subscribe([&] { ++entered; });
    EXPECT_EQ(started.CurrentState(), Phase::B);
    started.Step();
    EXPECT_EQ(entered, 0);
}

TEST_F(Journaled, OneSwitchRunsBeforeLeaveSwitchedEnterAfterInThatOrder) {
    machine.ChangeState(Phase::A, true);
    // Drops the entries of the switch from None to A, so the comparison below sees exactly one
    // switch.
    journal.clear();
    machine.ChangeState(Phase::B, true);
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,B)", "leave A", "switched(A,B)", "enter B", "after"}));
    EXPECT_EQ(machine.CurrentState(), Phase::B);
    EXPECT_EQ(machine.WillNextState(), Phase::None);
}

TEST_F(Journaled, DeferredChangeWaitsForStepAndUpdatesRunTheCurrentState) {
    machine.ChangeState(Phase::A, true);
    journal.clear();
    machine.ChangeState(Phase::B, false);
    EXPECT_EQ(machine.WillNextState(), Phase::B);
    // Updates leave the request alone: they run the lists of A, which is still current, and B
    // stays pending until Step.
    machine.Update();
    machine.FixedUpdate();
    EXPECT_EQ(machine.CurrentState(), Phase::A);
    EXPECT_EQ(journal, (std::vector<std::string>{"update A", "fixed A"}));
    journal.clear();
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::B);
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,B)", "leave A", "switched(A,B)", "enter B", "after"}));
    journal.clear();
    machine.Step();  // nothing pending any more
    EXPECT_TRUE(journal.empty());
}

TEST_F(Journaled, OnlyTheLaterOfTwoDeferredRequestsIsCarriedOut) {
    machine.ChangeState(Phase::A, false);
    // Only one request is held, so C overwrites A. The journal goes straight from None to C, and A
    // is neither entered nor left.
    machine.ChangeState(Phase::C, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::C);
    EXPECT_EQ(journal, (std::vector<std::string>{"before(None,C)", "leave None", "switched(None,C)", "enter C",
                                                 "after"}));
}

TEST_F(Journaled, DeferredRequestForZeroIsNeverCarriedOutButImmediateOneIs) {
    machine.ChangeState(Phase::A, true);
    journal.clear();
    // A pending 0 looks the same as no request at all, so Step has nothing to do and A stays
    // current. To return to None the change must be immediate.
    machine.ChangeState(Phase::None, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::A);
    EXPECT_TRUE(journal.empty());

    // A deferred request for 0 also withdraws one that was pending.
    machine.ChangeState(Phase::B, false);
    machine.ChangeState(Phase::None, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::A);

    machine.ChangeState(Phase::None, true);
    EXPECT_EQ(machine.CurrentState(), Phase::None);
    // Neither Step above wrote anything, so the journal holds the immediate switch alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,None)", "leave A", "switched(A,None)", "enter None",
                                                 "after"}));
}

TEST_F(Journaled, DeferredRequestForTheCurrentStateLeavesAndReentersIt) {
    machine.ChangeState(Phase::A, true);
    journal.clear();
    // Being in A already is no reason to skip the switch: the pending value is not 0, so Step runs
    // the whole sequence with A on both sides.
    machine.ChangeState(Phase::A, false);
    machine.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,A)", "leave A", "switched(A,A)", "enter A", "after"}));
}

TEST_F(Journaled, DeferredRequestMadeByAnEnterActionWaitsForTheNextStep) {
    // As the game's loading state requests its playing state.
    machine.GetState(Phase::A)->OnEnter.Subscribe([this] { machine.ChangeState(Phase::B, false); });
    // The first Step enters A, whose enter action asks for B. That request survives the rest of
    // the switch, which means the old pending value is cleared before the enter actions run.
    // Clearing it afterwards would lose B.
    machine.ChangeState(Phase::A, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::A);
    EXPECT_EQ(machine.WillNextState(), Phase::B);
    journal.clear();
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::B);
    EXPECT_EQ(machine.WillNextState(), Phase::None);
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,B)", "leave A", "switched(A,B)", "enter B", "after"}));
}

TEST_F(Journaled, RequestMadeWhileLeavingReplacesThePendingState) {
    // The pending state is read again after the leave actions.
    machine.ChangeState(Phase::A, true);
    // The request arrives in the middle of the switch from A to B. The before event has already
    // named B, but the later steps use C, hence before(A,B) followed by switched(A,C). Nothing
    // stays pending afterwards, so C was consumed by this same switch.
    machine.GetState(Phase::A)->OnLeave.Subscribe([this] { machine.ChangeState(Phase::C, false); });
    journal.clear();
    machine.ChangeState(Phase::B, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::C);
    EXPECT_EQ(machine.WillNextState(), Phase::None);
    EXPECT_EQ(journal, (std::vector<std::string>{"before(A,B)", "leave A", "switched(A,C)", "enter C", "after"}));
}

TEST_F(Journaled, RequestMadeBeforeTheChangeReplacesThePendingState) {
    bool redirected = false;
    machine.OnBeforeChangeState.Subscribe([&](Phase, Phase to) {
        // The flag limits the redirection to one request, however often a change to B is
        // announced.
        if (to == Phase::B && !redirected) {
            redirected = true;
            machine.ChangeState(Phase::C, false);
        }
    });
    machine.ChangeState(Phase::B, false);
    machine.Step();
    EXPECT_EQ(machine.CurrentState(), Phase::C);
}

TEST_F(Journaled, ActionsOfOneListRunInTheOrderTheyWereAppended) {
    std::vector<int> order;
    // Each action takes its own copy of i and shares the vector by reference. The fixture's enter
    // action for C also runs, but it writes to the journal and so doesn't disturb this list.
    for (int i = 0; i < 3; ++i) machine.GetState(Phase::C)->OnEnter.Subscribe([&order, i] { order.push_back(i); });
    machine.ChangeState(Phase::C, true);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(Journaled, UnknownValueIsReportedAsInvalidState) {
    // The cast is well defined: an enum class has a fixed underlying type, int here, so it can
    // hold 42 without an enumerator of that value.
    const auto bogus = static_cast<Phase>(42);
    EXPECT_EQ(machine.GetState(bogus), nullptr);
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error), (std::vector<std::string>{"invalid state"}));

    // A request for it is reported and ignored; nothing pending, nothing run.
    machine.ChangeState(bogus, false);
    machine.ChangeState(bogus, true);
    // One error from GetState and one from each of the two requests make three.
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error).size(), 3u);
    EXPECT_EQ(machine.WillNextState(), Phase::None);
    EXPECT_EQ(machine.CurrentState(), Phase::None);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Journaled, StatesAreCreatedInAscendingOrderOfValue) {
    // EnumValues lists them out of order; CreateState of an existing one fails.
    Machine fresh(Phase::None);
    for (Phase p : {Phase::None, Phase::A, Phase::B, Phase::C}) {
        // Each value must find the state that carries it, not the one at the same position in
        // EnumValues, where C comes first.
        ASSERT_NE(fresh.GetState(p), nullptr);
        EXPECT_EQ(fresh.GetState(p)->StateValue(), p);
    }
    // B was created by the constructor, so creating it again returns null and logs the one error
    // counted below. That count also shows that building the machine and the lookups logged
    // nothing.
    EXPECT_EQ(fresh.CreateState(Phase::B), nullptr);
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error).size(), 1u);
}

TEST(StateMachineValues, ValuesComeFromTheReflectionRegistryWithoutEnumValues) {
    Engine::Log::SetStderrEnabled(false);
    // The log has to exist before the machine, because the final check covers messages logged
    // during construction too.
    Engine::ScopedMemoryLog log;
    Utilities::StateMachine<smtest::Registered> m(smtest::Registered::Idle);
    EXPECT_NE(m.GetState(smtest::Registered::Run), nullptr);
    EXPECT_NE(m.GetState(smtest::Registered::Stop), nullptr);
    // Stop has the value 2 and can therefore be requested with a deferred change. Idle is 0 and
    // could not.
    m.ChangeState(smtest::Registered::Stop, false);
    m.Step();
    EXPECT_EQ(m.CurrentState(), smtest::Registered::Stop);
    EXPECT_TRUE(log->Messages(Engine::LogLevel::Error).empty());
}

TEST(StateMachineValues, TwoNamesForOneValueFailOnTheSecondEntry) {
    Engine::Log::SetStderrEnabled(false);
    Engine::ScopedMemoryLog log;
    // Zero and One get their states, then Uno meets the value 1 again and fails. The machine
    // remains usable, and One still has the state made for the first entry.
    Utilities::StateMachine<smtest::Doubled> m(smtest::Doubled::Zero);
    EXPECT_NE(m.GetState(smtest::Doubled::One), nullptr);
    auto errors = log->Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("already exists"), std::string::npos);
}

TEST(StateMachineValues, EnumerationWithoutKnownValuesIsReported) {
    Engine::Log::SetStderrEnabled(false);
    Engine::ScopedMemoryLog log;
    Utilities::StateMachine<smtest::Unknown> m(smtest::Unknown::X);
    auto errors = log->Messages(Engine::LogLevel::Error);
    // Construction logs both errors: first that no values are known, naming the macro that
    // supplies them, then the message that any unknown value gets, as the initial state has no
    // entry either.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("ENGINE_REGISTER_ENUM"), std::string::npos);
    EXPECT_EQ(errors[1], "invalid state");
    // It still answers, with empty lists.
    m.Update();
    EXPECT_EQ(m.CurrentState(), smtest::Unknown::X);
}

}  // namespace
