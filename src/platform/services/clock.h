// The PC clock: 1,573,040 ticks a day (about 18.2 a second), counted from midnight.
#pragma once
#include <cstdint>

namespace platform::clock {

constexpr int64_t kTicksPerDay = 1573040;
constexpr int64_t kNsPerDay = 86'400'000'000'000;
// kTicksPerDay / kNsPerDay reduced, so that products stay inside 64 bits.
constexpr int64_t kTickNum = 19663;
constexpr int64_t kTickDen = 1'080'000'000'000;

// Division and remainder rounding towards minus infinity, for times before 1970 too;
// no step overflows near the int64 limits.
constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t floorMod(int64_t a, int64_t b) { return a % b + (a % b != 0 && (a % b < 0) != (b < 0) ? b : 0); }

// Ticks since 1970-01-01 00:00 local time: never wraps, unlike the time of day.
constexpr int64_t absoluteTick(int64_t localNs) {
    int64_t day = floorDiv(localNs, kNsPerDay);
    int64_t ns = localNs - day * kNsPerDay;
    return day * kTicksPerDay + ns * kTickNum / kTickDen;
}
constexpr int64_t tickOfDay(int64_t absTick) { return absTick - floorDiv(absTick, kTicksPerDay) * kTicksPerDay; }
// The first nanosecond of an absolute tick.
constexpr int64_t tickStartNs(int64_t absTick) {
    int64_t day = floorDiv(absTick, kTicksPerDay);
    int64_t t = absTick - day * kTicksPerDay;
    return day * kNsPerDay + (t * kTickDen + kTickNum - 1) / kTickNum;
}
constexpr float secondsOfTick(int64_t tickInDay) { return float(double(tickInDay) * 86400.0 / double(kTicksPerDay)); }
constexpr int64_t ticksToNs(double ticks) { return int64_t(ticks * double(kNsPerDay) / double(kTicksPerDay) + 0.5); }
// A timer interval in whole ticks: 1000 ms gives 18.
constexpr int64_t intervalTicks(uint16_t ms) {
    int64_t t = int64_t(ms) * kTicksPerDay / 86'400'000;
    return t < 1 ? 1 : t;
}

}  // namespace platform::clock
