// The PC speaker's voice: a square wave of a given frequency for a given time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class SquareWave {
public:
    static constexpr int16_t kAmplitude = 6000;

    explicit SquareWave(int sampleRate);

    // Replaces the current tone. The phase carries on, so changing pitch mid-wave
    // does not click. A non-positive frequency or duration just ends the tone.
    void start(double freqHz, int64_t durationNs);

    // Fills `frames` samples: what is left of the tone, then silence.
    // Returns how many frames of tone were written.
    size_t render(int16_t* out, size_t frames);

    bool active() const { return remaining_ > 0; }

    // round(duration * rate): a tone's exact length in frames.
    static int64_t framesFor(int64_t durationNs, int sampleRate);

private:
    int rate_;
    double step_ = 0;   // cycles per sample
    double phase_ = 0;  // in cycles, [0, 1)
    int64_t remaining_ = 0;
};

}  // namespace platform
