// The machine services a program uses: time of day, speaker, dates, conversions, random numbers.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/backend.h"
#include "platform/cp850.h"
#include "platform/services/calendar.h"
#include "platform/services/random.h"

namespace platform {

class Machine {
public:
    explicit Machine(Backend& backend) : backend_(backend) {}

    // Seconds since midnight in clock-tick steps. A read that could not see a new value
    // (the two reads just before it, with nothing else done between, saw this tick) sleeps
    // until the next tick instead of spinning.
    float Timer();
    // The same read for a busy wait that ends when `done` accepts the time of day: where the
    // read above would sleep to the next tick, this one sleeps to the first tick `done`
    // accepts (looking a minute ahead at most), so that a wait wakes once, not at every tick.
    float Timer(const std::function<bool(float)>& done);
    // Anything else the program does between two reads: those reads are no busy wait.
    void noteWork() { sameTickReads_ = 0; }

    // Waits for the previous tone to end, starts this one and returns while it sounds.
    void Sound(double frequencyHz, double durationTicks);

    // The local time now, in nanoseconds since 1970-01-01 00:00: read it once and pass it to
    // Date and Time, so that the two name the same instant.
    int64_t Now() { return backend_.nowNs(); }
    static Text Date(int64_t localNs) { return dateText(localNs); }  // "MM-DD-YYYY"
    static Text Time(int64_t localNs) { return timeText(localNs); }  // "HH:MM:SS"
    std::optional<DateValue> DateValueOf(std::string_view dayMonthYear) const {
        return dateValueFromText(dayMonthYear);
    }
    Text Format(DateValue d, std::string_view pattern) const { return formatDate(d, pattern); }

    static Text Str(double v);
    static double Val(std::string_view s);

    double Rnd();
    // Reseeds from the time of day, keeping part of the generator's state.
    void Randomize();

    // Tests can fix the next random numbers; they come before the generator's.
    void scriptRandom(std::initializer_list<double> values) { scripted_.insert(scripted_.end(), values); }
    void scriptRandom(double value) { scripted_.push_back(value); }

private:
    Backend& backend_;
    float readTimer(const std::function<bool(float)>* done);
    int64_t lastTick_ = INT64_MIN;
    int sameTickReads_ = 0;
    int64_t toneEndNs_ = INT64_MIN;
    int64_t toneLengthNs_ = 0;
    Random random_;
    std::deque<double> scripted_;
};

}  // namespace platform
