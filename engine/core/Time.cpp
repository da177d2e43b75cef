/*
 * Keeps one shared set of clocks that TimeDriver advances and the Time functions read. A frame
 * calls BeginFrame, which adds scaled time to the accumulator, then FixedStepsDue, then a
 * BeginFixedStep and EndFixedStep pair for each step; between the two, time() and the delta
 * getters switch to the fixed clock. DateTime stands apart from these clocks: it counts ticks
 * taken from the system clock and converts them to text.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
// Running totals are doubles because a float loses short steps in a long run: at 262144 s
// neighbouring floats are 0.03125 s apart, more than a 0.02 s step. The getters narrow to float
// only on return.
struct Clocks {
    double time = 0;  // frame clock, scaled
    float deltaTime = 0;
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 0.3333f;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    double realtime = 0;
    bool inFixed = false;
    // Scaled time that fixed steps still have to catch up with.
    double accumulator = 0;
};
Clocks& C() {
    static Clocks c;
    return c;
}
}  // namespace

namespace Time {
float time() { return float(C().inFixed ? C().fixedTime : C().time); }
float frameTime() { return float(C().time); }
float deltaTime() { return C().inFixed ? C().fixedDeltaTime : C().deltaTime; }
float unscaledTime() { return float(C().unscaledTime); }
float unscaledDeltaTime() { return C().inFixed ? C().fixedDeltaTime : C().unscaledDeltaTime; }
float fixedTime() { return float(C().fixedTime); }
float fixedDeltaTime() { return C().fixedDeltaTime; }
float fixedUnscaledDeltaTime() { return C().fixedDeltaTime; }
float timeScale() { return C().timeScale; }
float maximumDeltaTime() { return C().maximumDeltaTime; }
int64_t frameCount() { return C().frameCount; }
int64_t fixedStepCount() { return C().fixedStepCount; }
double realtimeSinceStartup() { return C().realtime; }
bool inFixedTimeStep() { return C().inFixed; }
void SetTimeScale(float scale) { C().timeScale = std::max(0.0f, scale); }
// The lower bound keeps the step above zero, since FixedStepsDue divides by it.
void SetFixedDeltaTime(float seconds) { C().fixedDeltaTime = std::max(0.0001f, seconds); }
void SetMaximumDeltaTime(float seconds) { C().maximumDeltaTime = std::max(0.0001f, seconds); }
}  // namespace Time

void TimeDriver::Reset() { C() = Clocks{}; }

void TimeDriver::BeginFrame(float unscaledDelta) {
    Clocks& c = C();
    unscaledDelta = std::max(0.0f, unscaledDelta);
    // Added before the clamp, so with the default maximum a 2 s stall adds 2 here but only 0.3333
    // to unscaledTime.
    c.realtime += unscaledDelta;
    // A long stall (a breakpoint, a slow load) must not make the game jump ahead.
    float clamped = std::min(unscaledDelta, c.maximumDeltaTime);
    c.unscaledDeltaTime = clamped;
    c.unscaledTime += clamped;
    c.deltaTime = clamped * c.timeScale;
    c.time += c.deltaTime;
    c.accumulator += c.deltaTime;
    ++c.frameCount;
}

int TimeDriver::FixedStepsDue(int maxSteps) {
    Clocks& c = C();
    // The small tolerance keeps 1/60 s frames with 0.02 s steps from drifting
    // by float rounding into an extra or a missing step.
    const double step = c.fixedDeltaTime;
    // Only counts; BeginFixedStep takes the time off. With 0.05 s owed and 0.02 s steps this gives
    // 2, and 0.01 s stays for later frames.
    int n = int(std::floor((c.accumulator + 1e-7) / step));
    if (n > maxSteps) {
        // Drop the backlog that cannot be caught up.
        c.accumulator = step * maxSteps;
        n = maxSteps;
    }
    return std::max(0, n);
}

void TimeDriver::OweFixedStep() { C().accumulator += C().fixedDeltaTime; }

void TimeDriver::BeginFixedStep() {
    Clocks& c = C();
    c.inFixed = true;
    // The clock moves before the step's work runs, so the first step after a reset reads 0.02, not
    // 0.
    c.fixedTime += c.fixedDeltaTime;
    c.accumulator -= c.fixedDeltaTime;
    // The tolerance in FixedStepsDue can grant a step slightly early, which would leave a tiny
    // negative remainder.
    if (c.accumulator < 0) c.accumulator = 0;
    ++c.fixedStepCount;
}

void TimeDriver::EndFixedStep() { C().inFixed = false; }

// 0001-01-01 to 1970-01-01 in 100 ns ticks.
static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

DateTime DateTime::UtcNow() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime{kUnixEpochTicks + ticks};
}

DateTime DateTime::Now() {
    DateTime utc = UtcNow();
    std::time_t t = std::time(nullptr);
    std::tm local{}, gm{};
    localtime_r(&t, &local);
    gmtime_r(&t, &gm);
    // Both broken-down times go through mktime as local standard time, so their difference is the
    // zone's offset, summer time included: 14:00 local against 12:00 UTC gives 7200 s.
    local.tm_isdst = 0;
    gm.tm_isdst = 0;
    double offset = std::difftime(std::mktime(&local), std::mktime(&gm));
    return utc.AddSeconds(offset);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    return DateTime{kUnixEpochTicks + int64_t(std::llround(seconds * 1e7))};
}

double DateTime::ToUnixSeconds() const { return double(ticks - kUnixEpochTicks) / 1e7; }

DateTime DateTime::AddSeconds(double s) const {
    long double t = (long double)ticks + (long double)s * 1e7L;
    // Clamped before the cast, because converting an out-of-range floating value to an integer is
    // undefined.
    t = std::clamp(t, (long double)MinValue().ticks, (long double)MaxValue().ticks);
    return DateTime{int64_t(t)};
}

std::string DateTime::ToIso8601() const {
    // Civil-from-days over the proleptic Gregorian calendar.
    int64_t days = ticks / 864000000000LL;
    int64_t rem = ticks % 864000000000LL;
    // Years are counted from March, which puts the leap day last. For 1970-01-01, days is 719162
    // and z is 719468, giving era 4, yoe 369, doy 306 and mp 10, hence day 1 of month 1.
    int64_t z = days - 719162 + 719468;  // shift to 0000-03-01 based era counting
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp + (mp < 10 ? 3 : -9);
    // January and February still carry the year that began the March before, so 1969 becomes 1970
    // in that example.
    if (m <= 2) ++y;
    int64_t secs = rem / 10000000, frac = rem % 10000000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lldZ", (long long)y, (long long)m,
                  (long long)d, (long long)(secs / 3600), (long long)(secs / 60 % 60), (long long)(secs % 60),
                  (long long)frac);
    return buf;
}

}  // namespace Engine
