#include "platform/sound/square_wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Integral over one cycle of the unit square wave (+1 then -1) from 0 to f.
double ramp(double f) { return f < 0.5 ? f : 1.0 - f; }

}  // namespace

SquareWave::SquareWave(int sampleRate) : rate_(std::max(sampleRate, 1)) {}

int64_t SquareWave::framesFor(int64_t durationNs, int sampleRate) {
    if (durationNs <= 0 || sampleRate <= 0) return 0;
    return std::llround(double(durationNs) * sampleRate / 1e9);
}

void SquareWave::start(double freqHz, int64_t durationNs) {
    if (!(freqHz > 0) || !std::isfinite(freqHz)) {
        remaining_ = 0;
        return;
    }
    step_ = freqHz / rate_;
    remaining_ = framesFor(durationNs, rate_);
}

size_t SquareWave::render(int16_t* out, size_t frames) {
    size_t tone = size_t(std::min<int64_t>(remaining_, int64_t(frames)));
    for (size_t i = 0; i < tone; ++i) {
        // Each sample is the wave's average over its own interval: edges falling
        // between samples give in-between values, which keeps high tones from aliasing.
        double next = phase_ + step_;
        double nextFrac = next - std::floor(next);
        double v = kAmplitude * (ramp(nextFrac) - ramp(phase_)) / step_;
        out[i] = int16_t(std::lround(std::clamp(v, -double(kAmplitude), double(kAmplitude))));
        phase_ = nextFrac;
    }
    remaining_ -= int64_t(tone);
    std::memset(out + tone, 0, (frames - tone) * sizeof(int16_t));
    return tone;
}

}  // namespace platform
