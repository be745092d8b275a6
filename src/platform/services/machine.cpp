// The machine services: the tick clock and its busy waits, tones, dates, numbers, random.
#include "platform/services/machine.h"

#include "platform/failure.h"
#include "platform/services/clock.h"
#include "platform/services/convert.h"

namespace platform {

float Machine::Timer() { return readTimer(nullptr); }
float Machine::Timer(const std::function<bool(float)>& done) { return readTimer(&done); }

float Machine::readTimer(const std::function<bool(float)>* done) {
    int64_t tick = clock::absoluteTick(backend_.nowNs());
    if (tick == lastTick_ && ++sameTickReads_ >= 2) {
        constexpr int64_t kLookAhead = 1092;  // a minute of ticks
        int64_t wake = tick + 1;
        if (done)
            while (wake < tick + kLookAhead && !(*done)(clock::secondsOfTick(clock::tickOfDay(wake)))) ++wake;
        backend_.sleepUntilNs(clock::tickStartNs(wake));
        tick = clock::absoluteTick(backend_.nowNs());
    }
    if (tick != lastTick_) sameTickReads_ = 0;
    lastTick_ = tick;
    return clock::secondsOfTick(clock::tickOfDay(tick));
}

void Machine::Sound(double frequencyHz, double durationTicks) {
    noteWork();
    if (frequencyHz < 37 || frequencyHz > 32767) fail("Sound: frequency out of range");
    if (durationTicks < 0 || durationTicks > 65535) fail("Sound: duration out of range");
    // A previous tone further away than its own length means the clock was set back.
    const int64_t now = backend_.nowNs();
    if (now < toneEndNs_ && toneEndNs_ - now <= toneLengthNs_) backend_.sleepUntilNs(toneEndNs_);
    int64_t duration = clock::ticksToNs(durationTicks);
    toneEndNs_ = backend_.nowNs() + duration;
    toneLengthNs_ = duration;
    if (duration > 0) backend_.tone(frequencyHz, duration);
}

Text Machine::Str(double v) { return str(v); }
double Machine::Val(std::string_view s) { return val(s); }

double Machine::Rnd() {
    noteWork();
    if (!scripted_.empty()) {
        double r = scripted_.front();
        scripted_.pop_front();
        return r;
    }
    return random_.next();
}

void Machine::Randomize() {
    noteWork();
    // Reads the clock without counting as a Timer read: reseeding must not slow a wait.
    int64_t tick = clock::absoluteTick(backend_.nowNs());
    random_.reseed(clock::secondsOfTick(clock::tickOfDay(tick)));
}

}  // namespace platform
