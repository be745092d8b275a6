// The speaker through ALSA. A small audio thread owns the device; play() only
// queues the tone and never waits on the sound card. Any device trouble that
// recovery can't fix makes the speaker silent for good, without a word.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sound/tone_queue.h"

namespace platform {

class AlsaSpeaker {
public:
    AlsaSpeaker();
    explicit AlsaSpeaker(std::string device);
    ~AlsaSpeaker();
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    // False once the device failed to open or broke; true before it is tried.
    bool available() const { return !failed_.load(std::memory_order_relaxed); }

    // Starts a tone now, or right after the tones already queued. Safe from any thread.
    void play(double freqHz, int64_t durationNs);

    // What the audio thread has done so far, for tests and diagnostics.
    struct Stats {
        bool open = false;        // device open and set up
        bool streaming = false;   // stream running (tones or the short silence after them)
        int sampleRate = 0;
        uint64_t tonesStarted = 0;
        uint64_t tonesDropped = 0;
        uint64_t streamStarts = 0;
    };
    Stats stats() const;

private:
    void run();
    void fail();

    std::string device_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    ToneQueue queue_;
    Stats stats_;
    bool stop_ = false;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace platform
