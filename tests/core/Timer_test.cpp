// Timers against the frame clock and the fixed-step clock: delay, completion,
// looping, start rules, stop and offset; the accumulating timer.
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Time.h"

namespace {

namespace Time = Engine::Time;
using Engine::TimeDriver;
using Utilities::AccumulateTimer;
using Utilities::Timer;

// Both clocks move in exact quarter seconds, each on its own: the frame clock
// by frames, the fixed-step clock by fixed steps.
struct Clocks {
    // The step is set after the reset, which would otherwise put the default length back. Sums of
    // 0.25 are exact in a float, so the loops below land precisely on the times the tests name.
    Clocks() {
        TimeDriver::Reset();
        Time::SetFixedDeltaTime(0.25f);
    }
    ~Clocks() { TimeDriver::Reset(); }
    // Only moves forward: a time already reached does nothing, and one between quarters is
    // overshot to the next, so 10.6 would end at 10.75.
    static void FrameTo(float t) {
        while (Time::time() < t) TimeDriver::BeginFrame(0.25f);
    }
    static void FixedTo(float t) {
        while (Time::fixedTime() < t) {
            // One begin and end pair makes up a single fixed step. The loop then reads the clock
            // again.
            TimeDriver::BeginFixedStep();
            TimeDriver::EndFixedStep();
        }
    }
};

enum class Clock { Frame, Fixed };

// Moves the given clock to t and runs the matching update; the other clock is
// kept far away, so that reading the wrong one shows.
void UpdateAt(Timer& timer, Clock clock, float t) {
    if (clock == Clock::Frame) {
        // The clock has to move before the update, since the timer takes its time from the clock
        // during that call.
        Clocks::FrameTo(t);
        timer.ManualUpdate();
    } else {
        Clocks::FixedTo(t);
        timer.ManualFixedUpdate();
    }
}

struct Journal {
    std::vector<std::string> entries;
    // The callbacks keep a pointer to this journal, so it must stay alive and in place for as long
    // as the timer may run its lists. Rates are written with std::to_string, and the expected
    // entries must be formatted the same way.
    void Attach(Timer& timer) {
        timer.OnStarted.Subscribe([this] { entries.push_back("started"); });
        timer.OnUpdate.Subscribe([this](float r) { entries.push_back("update " + std::to_string(r)); });
        timer.OnCompleted.Subscribe([this] { entries.push_back("completed"); });
    }
};

class TimerOnClock : public ::testing::TestWithParam<Clock> {
protected:
    // A member, so both clocks are reset around every test and start from zero for each parameter.
    Clocks clocks;
};

TEST_P(TimerOnClock, DelayThenProgressThenOneCompletion) {
    Timer timer(2.0f);
    timer.SetDelay(1.0f);
    Journal journal;
    journal.Attach(timer);
    // The argument is a point in time, not a length. The delay is kept apart from it, so StartTime
    // stays 10 although progress begins at 11.
    timer.Start(10.0f);
    EXPECT_EQ(timer.StartTime(), 10.0f);
    EXPECT_TRUE(timer.IsStarted());

    UpdateAt(timer, GetParam(), 10.5f);
    // The elapsed time counts from the end of the delay: 10.5 - 10 - 1 = -0.5. Rate() clamps the
    // resulting -0.25 to 0, but the update callback receives the unclamped number, as the journal
    // shows.
    EXPECT_FLOAT_EQ(timer.ElapsedTime(), -0.5f);
    EXPECT_EQ(timer.Rate(), 0.0f);  // -0.25 clamped
    EXPECT_TRUE(timer.IsDelaying());
    EXPECT_FALSE(timer.IsCompleted());

    UpdateAt(timer, GetParam(), 12.0f);
    // Here 12 - 11 = 1 second of 2 has passed, hence a rate of 0.5 with 1 second left.
    EXPECT_FLOAT_EQ(timer.Rate(), 0.5f);
    EXPECT_FALSE(timer.IsDelaying());
    EXPECT_FLOAT_EQ(timer.RemainingTime(), 1.0f);

    UpdateAt(timer, GetParam(), 13.0f);
    EXPECT_TRUE(timer.IsCompleted());
    EXPECT_EQ(timer.Rate(), 1.0f);

    // Updates after completion are silent. The completing update also reports only "completed",
    // without an "update" entry for rate 1.
    UpdateAt(timer, GetParam(), 14.0f);
    UpdateAt(timer, GetParam(), 15.0f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"started", "update " + std::to_string(-0.25f),
                                                         "update " + std::to_string(0.5f), "completed"}));
}

TEST_P(TimerOnClock, ExtraCallbacksRunAfterTheTimersOwnLists) {
    Timer timer(1.0f);
    std::vector<std::string> order;
    timer.OnUpdate.Subscribe([&](float) { order.push_back("own update"); });
    timer.OnCompleted.Subscribe([&] { order.push_back("own completed"); });
    auto onUpdate = [&](float r) { order.push_back("extra update " + std::to_string(r)); };
    auto onCompleted = [&] { order.push_back("extra completed"); };
    timer.Start(1.0f);
    auto update = [&](float t) {
        if (GetParam() == Clock::Frame) {
            Clocks::FrameTo(t);
            timer.ManualUpdate(onUpdate, onCompleted);
        } else {
            Clocks::FixedTo(t);
            timer.ManualFixedUpdate(onUpdate, onCompleted);
        }
    };
    // The first update is half way and runs the update lists only. The second reaches the end and
    // runs the completion lists only, so four entries result.
    update(1.5f);
    update(2.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"own update", "extra update " + std::to_string(0.5f), "own completed",
                                               "extra completed"}));
}

TEST_P(TimerOnClock, LoopingRestartsFromTheFixedClockOfTheCompletingUpdate) {
    Timer timer(1.0f);
    timer.EnabledLoop(true);
    Journal journal;
    journal.Attach(timer);
    timer.Start(2.0f);
    // The fixed clock stands at 3.5 whichever clock the updates read.
    Clocks::FixedTo(3.5f);
    // Both branches complete the timer: the frame clock gives 3 - 2 = 1 second, the fixed clock
    // 3.5 - 2 = 1.5 seconds.
    if (GetParam() == Clock::Frame) {
        Clocks::FrameTo(3.0f);
        timer.ManualUpdate();
    } else {
        timer.ManualFixedUpdate();
    }
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"started", "completed", "started"}));
    // The new round starts at the fixed clock's time even if the update read the frame clock at 3.
    // Time past the end isn't carried over: the round begins at 3.5, not at 3.
    EXPECT_EQ(timer.StartTime(), 3.5f);
    EXPECT_FALSE(timer.IsCompleted());  // rate is -1 after the restart
    EXPECT_EQ(timer.Rate(), 0.0f);

    UpdateAt(timer, GetParam(), 4.0f);
    EXPECT_FLOAT_EQ(timer.Rate(), 0.5f);
}

TEST_P(TimerOnClock, NotStartedOrStoppedTimerDoesNothing) {
    Timer timer(1.0f);
    Journal journal;
    journal.Attach(timer);
    UpdateAt(timer, GetParam(), 1.0f);
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_TRUE(journal.entries.empty());

    timer.Start(2.0f);
    UpdateAt(timer, GetParam(), 2.5f);
    // Stopping at rate 0.5 sets the rate back to 0. The later update at 5 lies well beyond the end
    // at 3, so the missing "completed" entry shows that the timer ignored it.
    timer.Stop();
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_EQ(timer.Rate(), 0.0f);
    UpdateAt(timer, GetParam(), 5.0f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"started", "update " + std::to_string(0.5f)}));
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimerOnClock, ::testing::Values(Clock::Frame, Clock::Fixed),
                         [](const auto& info) { return info.param == Clock::Frame ? "Frame" : "Fixed"; });

TEST(Timer, EachUpdateReadsItsOwnClock) {
    Clocks clocks;
    Clocks::FrameTo(5.0f);
    Clocks::FixedTo(1.0f);
    Timer frame(10.0f), fixed(10.0f);
    // Equal start times and different clocks: 5 - 0.5 = 4.5 against 1 - 0.5 = 0.5. Swapping the
    // clocks would swap the results.
    frame.Start(0.5f);
    fixed.Start(0.5f);
    frame.ManualUpdate();
    fixed.ManualFixedUpdate();
    EXPECT_FLOAT_EQ(frame.ElapsedTime(), 4.5f);
    EXPECT_FLOAT_EQ(fixed.ElapsedTime(), 0.5f);
}

TEST(Timer, StartRules) {
    Clocks clocks;
    Clocks::FixedTo(7.5f);
    Clocks::FrameTo(20.0f);
    struct Case {
        float argument;
        float expectedStart;
    };
    // Only a positive argument is used as the start time. Zero, a negative number and minus
    // infinity all mean "now" on the fixed clock, 7.5, and not on the frame clock, which stands at
    // 20.
    for (Case c : {Case{5.0f, 5.0f}, Case{0.0f, 7.5f}, Case{-3.0f, 7.5f},
                   Case{-std::numeric_limits<float>::infinity(), 7.5f}}) {
        Timer timer(1.0f);
        timer.Start(c.argument);
        EXPECT_EQ(timer.StartTime(), c.expectedStart) << "Start(" << c.argument << ")";
    }
    Timer byDefault(1.0f);
    byDefault.Start();
    EXPECT_EQ(byDefault.StartTime(), 7.5f);
}

TEST(Timer, StartResetsACompletedTimer) {
    Clocks clocks;
    Timer timer(1.0f);
    timer.Start(1.0f);
    Clocks::FixedTo(2.0f);
    timer.ManualFixedUpdate();
    ASSERT_TRUE(timer.IsCompleted());
    // Starting again clears the completion, and progress counts from the new start: (2.5 - 2) / 1
    // = 0.5.
    timer.Start(2.0f);
    EXPECT_FALSE(timer.IsCompleted());
    Clocks::FixedTo(2.5f);
    timer.ManualFixedUpdate();
    EXPECT_FLOAT_EQ(timer.Rate(), 0.5f);
}

TEST(Timer, OffsetTimeMovesTheTimerAhead) {
    Clocks clocks;
    Timer timer(4.0f);
    timer.Start(2.0f);
    // Moving the timer ahead by 1 is done by moving its start back from 2 to 1. At time 2 it has
    // therefore run 1 of 4 seconds.
    timer.OffsetTime(1.0f);
    EXPECT_EQ(timer.StartTime(), 1.0f);
    Clocks::FixedTo(2.0f);
    timer.ManualFixedUpdate();
    EXPECT_FLOAT_EQ(timer.Rate(), 0.25f);
    EXPECT_FLOAT_EQ(timer.RemainingTime(), 3.0f);
}

TEST(Timer, InitialState) {
    Timer timer(3.0f);
    EXPECT_EQ(timer.Duration(), 3.0f);
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_FALSE(timer.IsCompleted());
    EXPECT_FALSE(timer.IsDelaying());
    EXPECT_EQ(timer.Rate(), 0.0f);
    EXPECT_EQ(timer.ElapsedTime(), 0.0f);
    // A timer that was never started has minus infinity as its start time. The sign is checked
    // separately because isinf accepts both infinities.
    EXPECT_TRUE(std::isinf(timer.StartTime()) && timer.StartTime() < 0);
}

TEST(AccumulateTimer, FiresOnceWhenTheSumExceedsTheDuration) {
    int fired = 0;
    AccumulateTimer timer(1.0f, [&] { ++fired; });
    timer.Begin();
    timer.Update(0.5f);
    timer.Update(0.5f);  // 1 is not above 1
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.IsElapsed());
    timer.Update(0.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer.IsElapsed());
    // Once it has fired the timer stays quiet, however large the next steps are, until Begin is
    // called.
    timer.Update(0.5f);
    timer.Update(3.0f);
    EXPECT_EQ(fired, 1);

    // Begin() arms it again.
    timer.Begin();
    EXPECT_FALSE(timer.IsElapsed());
    timer.Update(1.5f);
    EXPECT_EQ(fired, 2);
}

TEST(AccumulateTimer, NeverFiresBeforeTheFirstBegin) {
    int fired = 0;
    AccumulateTimer timer(1.0f, [&] { ++fired; });
    // Far more than the duration is passed in, yet steps don't count until Begin has armed the
    // timer.
    for (int i = 0; i < 10; ++i) timer.Update(100.0f);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.IsElapsed());
}

TEST(AccumulateTimer, NegativeStepMeansTheFixedStepLength) {
    Clocks clocks;  // fixed step 0.25
    int fired = 0;
    AccumulateTimer timer(0.5f, [&] { ++fired; });
    timer.Begin();
    // The size of a negative step doesn't matter: -1, the default argument and -5 each add 0.25.
    // Two of them make 0.5, which is not above the duration, and the third makes 0.75 and fires.
    timer.Update(-1.0f);
    timer.Update();
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(timer.ElapsedTime(), 0.5f);
    timer.Update(-5.0f);
    EXPECT_EQ(fired, 1);
}

TEST(AccumulateTimer, WorksWithoutACallback) {
    // A null callback is accepted: the timer still elapses, and IsElapsed is then the way to
    // notice it.
    AccumulateTimer timer(0.1f, nullptr);
    timer.Begin();
    timer.Update(0.2f);
    EXPECT_TRUE(timer.IsElapsed());
}

}  // namespace
