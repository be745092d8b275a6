// The speaker through ALSA. A small audio thread owns the device; play() only
// queues the tone and never waits on the sound card. Any device trouble that
// recovery can't fix makes the speaker silent for good, without a word.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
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
        bool open = false;       // device open and set up
        bool streaming = false;  // stream running (tones or the short silence after them)
        int sampleRate = 0;
        uint64_t tonesStarted = 0;
        uint64_t tonesDropped = 0;
        uint64_t streamStarts = 0;
    };
    Stats stats() const;

private:
    struct Stream;  // the device and the audio thread's own state, in the .cpp
    enum class Outcome { Quiet, Stopped, Broken };

    // The audio thread: waits for a tone, starts the stream, feeds it until quiet, again.
    void run();
    Outcome playOut(Stream& s);
    void fail();

    // The audio thread's steps that share the queue and the stats with play() and stats():
    // each takes the lock for itself, so that no sound card call ever runs under it.
    void noteOpen(int rate);
    bool waitForTone();  // false once stopping
    void noteStreamStart();
    std::optional<bool> tonePending();  // nullopt once stopping
    std::optional<QueuedTone> nextTone(bool fresh);
    bool stopIfNoTone(Stream& s);  // true: the stream stopped, nothing waits
    void sleepWhilePlaying(int64_t ns, const Stream& s);
    void noteClosed();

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
