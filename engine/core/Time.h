#pragma once
// The engine's clocks. Inside a fixed step, Time::time() and Time::deltaTime()
// read the fixed-step clock; elsewhere the frame clock. Fixed steps follow scaled
// time with their length unchanged.
#include <chrono>
#include <cstdint>
#include <string>

namespace Engine {

namespace Time {
// Game time of the current frame (or of the current fixed step, inside one).
float time();
// Game time of the current frame, also inside a fixed step (where time() reads the
// fixed-step clock). Timers measured against the frame clock start from it.
float frameTime();
// Seconds since the previous frame, scaled (fixedDeltaTime inside a fixed step).
float deltaTime();
float unscaledTime();
float unscaledDeltaTime();
float fixedTime();
float fixedDeltaTime();
float fixedUnscaledDeltaTime();
float timeScale();
float maximumDeltaTime();
// Frames begun since start-up (the first frame is 1).
int64_t frameCount();
// Fixed steps run since start-up.
int64_t fixedStepCount();
// Real seconds since the clocks were reset (headless runs advance it by the frame time).
double realtimeSinceStartup();
bool inFixedTimeStep();

void SetTimeScale(float scale);            // negative values are taken as 0
void SetFixedDeltaTime(float seconds);     // 0.02 by default
void SetMaximumDeltaTime(float seconds);   // 0.3333 by default
}  // namespace Time

// Drives the clocks; used by the application loop and by tests.
class TimeDriver {
public:
    // Back to start-up values (time 0, frame 0, scale 1, fixed step 0.02).
    static void Reset();
    // Starts a frame that lasted `unscaledDelta` real seconds.
    static void BeginFrame(float unscaledDelta);
    // How many fixed steps are due this frame (at most `maxSteps`).
    static int FixedStepsDue(int maxSteps);
    // Adds one fixed step's time to what fixed steps have to catch up with (the
    // application's first frame, so that it runs a step however short it is).
    static void OweFixedStep();
    static void BeginFixedStep();
    static void EndFixedStep();
};

// A calendar date-time (UTC), for wall-clock stamps.
struct DateTime {
    // Ticks of 100 ns since 0001-01-01 00:00:00.
    int64_t ticks = 0;

    static DateTime UtcNow();
    static DateTime Now();  // local time
    static DateTime FromUnixSeconds(double seconds);
    // The latest representable date-time: 9999-12-31 23:59:59.9999999.
    static constexpr DateTime MaxValue() { return DateTime{3155378975999999999LL}; }
    static constexpr DateTime MinValue() { return DateTime{0}; }

    double ToUnixSeconds() const;
    // Seconds between two stamps (this - other).
    double SecondsSince(const DateTime& other) const { return double(ticks - other.ticks) / 1e7; }
    DateTime AddSeconds(double s) const;
    // "YYYY-MM-DDTHH:MM:SS.fffffffZ"
    std::string ToIso8601() const;
    auto operator<=>(const DateTime&) const = default;
};

}  // namespace Engine
