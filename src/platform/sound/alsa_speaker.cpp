#include "platform/sound/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/sound/square_wave.h"

namespace platform {

namespace {

// ALSA reports errors on stderr by default, which would scribble over the game's screen.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaOnce() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr unsigned kWantedRate = 48000;
constexpr unsigned kPeriodUs = 5000;
constexpr unsigned kBufferUs = 20000;
constexpr int kMaxRecoveries = 8;  // failures in a row before the device counts as gone

struct Pcm {
    snd_pcm_t* pcm = nullptr;
    int rate = 0;
    snd_pcm_uframes_t period = 0;
    snd_pcm_uframes_t buffer = 0;

    ~Pcm() {
        if (pcm) {
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
        }
    }

    bool open(const std::string& name) {
        // Non-blocking: a busy device must not hang the thread, nor the destructor behind it.
        if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm = nullptr;
            return false;
        }
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        unsigned r = kWantedRate, periodUs = kPeriodUs, bufferUs = kBufferUs;
        int dir = 0;
        if (snd_pcm_hw_params_any(pcm, hw) < 0 || snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
            snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
            snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
            snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 || snd_pcm_hw_params_set_rate_near(pcm, hw, &r, &dir) < 0)
            return false;
        // Some devices refuse such small sizes; their nearest is good enough.
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, &dir);
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, &dir);
        if (snd_pcm_hw_params(pcm, hw) < 0) return false;
        snd_pcm_hw_params_get_period_size(hw, &period, &dir);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        rate = int(r);
        if (rate <= 0 || period == 0 || buffer == 0) return false;

        snd_pcm_sw_params_t* sw;
        snd_pcm_sw_params_alloca(&sw);
        if (snd_pcm_sw_params_current(pcm, sw) < 0 || snd_pcm_sw_params_set_start_threshold(pcm, sw, lowWater()) < 0 ||
            snd_pcm_sw_params_set_avail_min(pcm, sw, period) < 0 || snd_pcm_sw_params(pcm, sw) < 0)
            return false;
        return true;
    }

    // Silence is kept just above one period ahead of the card, so that a new tone
    // starts soon; tones are kept two periods ahead.
    snd_pcm_uframes_t lowWater() const { return std::min(buffer, period + period / 2); }
    snd_pcm_uframes_t highWater() const { return std::min(buffer, 2 * period); }
};

}  // namespace

AlsaSpeaker::AlsaSpeaker() : AlsaSpeaker("default") {}

AlsaSpeaker::AlsaSpeaker(std::string device) : device_(std::move(device)) {
    silenceAlsaOnce();
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        failed_ = true;
    }
}

AlsaSpeaker::~AlsaSpeaker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AlsaSpeaker::play(double freqHz, int64_t durationNs) {
    if (!(freqHz > 0) || !std::isfinite(freqHz) || durationNs <= 0) return;
    if (failed_.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard lock(mutex_);
        if (stop_ || failed_) return;
        queue_.push(freqHz, durationNs, steadyNs());
    }
    wake_.notify_one();
}

AlsaSpeaker::Stats AlsaSpeaker::stats() const {
    std::lock_guard lock(mutex_);
    Stats s = stats_;
    s.tonesDropped = queue_.dropped();
    return s;
}

void AlsaSpeaker::fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    queue_.clear();
    stats_.open = false;
    stats_.streaming = false;
}

// What the audio thread keeps of the stream; only that thread touches it, and never
// under the lock.
struct AlsaSpeaker::Stream {
    Pcm dev;
    std::optional<SquareWave> wave;
    std::vector<int16_t> buf;
    long low = 0, high = 0, bufferFrames = 0;
    int64_t idleFrames = 0;  // half a second of silence ends the stream
    int64_t silentFrames = 0;
    int64_t lastToneNs = 0;
    long fill = 0;       // frames waiting in the card's buffer after the last write
    int recoveries = 0;  // failures in a row
    bool fresh = false;  // no tone started since the stream started

    bool open(const std::string& name) {
        if (!dev.open(name)) return false;
        low = long(dev.lowWater());
        high = long(dev.highWater());
        bufferFrames = long(dev.buffer);
        idleFrames = dev.rate / 2;
        wave.emplace(dev.rate);
        buf.assign(dev.buffer, 0);
        return true;
    }

    // ---- recovery
    // EPIPE (underrun) and ESTRPIPE (suspend) come back; anything else, or too many, is fatal.
    bool recover(long err) {
        if (++recoveries > kMaxRecoveries) return false;
        return snd_pcm_recover(dev.pcm, int(err), 1) >= 0;
    }
    // After a write: a full card (EAGAIN) is no failure, a failure is recovered, and frames
    // written end a run of failures. False: the device is gone.
    bool written(long n) {
        if (n == -EAGAIN) return true;
        if (n < 0) return recover(n);
        if (n > 0) recoveries = 0;
        return true;
    }

    // ---- starting and stopping
    bool start() {
        if (snd_pcm_prepare(dev.pcm) < 0) return false;
        // A lead-in of silence puts the first tone as far ahead of the card
        // as the ones that follow it, so they join without gaps.
        std::fill(buf.begin(), buf.begin() + low, int16_t(0));
        if (!written(snd_pcm_writei(dev.pcm, buf.data(), snd_pcm_uframes_t(low)))) return false;
        fresh = true;
        silentFrames = 0;
        lastToneNs = steadyNs();
        return true;
    }
    // Silent long enough to stop; the wall-clock bound covers a card that stopped taking samples.
    bool quiet() const {
        return !wave->active() && (silentFrames >= idleFrames || steadyNs() - lastToneNs > 1'000'000'000);
    }
    void stop() { snd_pcm_drop(dev.pcm); }

    // ---- filling
    enum class Fed { Written, Recovered, Broken };
    // Tops the card's buffer up: to the high mark while tones play or wait, else to the low
    // mark with silence. `next` gives the tone to play once the current one is over.
    template <class NextTone>
    Fed feed(bool pending, NextTone&& next) {
        long avail = snd_pcm_avail(dev.pcm);
        if (avail < 0) return recover(avail) ? Fed::Recovered : Fed::Broken;
        avail = std::min(avail, bufferFrames);
        fill = bufferFrames - avail;
        const long n = render(std::clamp((wave->active() || pending ? high : low) - fill, 0L, avail), next);
        if (n == 0) return Fed::Written;
        const long w = snd_pcm_writei(dev.pcm, buf.data(), snd_pcm_uframes_t(n));
        if (!written(w)) return Fed::Broken;
        if (w < 0 && w != -EAGAIN) return Fed::Recovered;
        if (w > 0) fill += w;
        return Fed::Written;
    }
    // Fills up to `n` frames of buf with tones, starting the next ones as each ends;
    // returns how many frames to write.
    template <class NextTone>
    long render(long n, NextTone& next) {
        long off = 0;
        while (off < n) {
            if (!wave->active()) {
                if (auto tone = next(fresh)) {
                    wave->start(tone->freqHz, tone->durationNs);
                    fresh = false;
                }
            }
            if (!wave->active()) {
                // Pad only up to the low mark: the next tone, due about now, should
                // follow this one straight on, not after a stretch of silence.
                const long end = std::max(off, std::min(n, low - fill));
                std::fill(buf.begin() + off, buf.begin() + end, int16_t(0));
                silentFrames += end - off;
                return end;
            }
            off += long(wave->render(buf.data() + off, size_t(n - off)));
            silentFrames = 0;
            lastToneNs = steadyNs();
        }
        return n;
    }
    // Until the card has eaten down to the low mark.
    int64_t sleepNs() const {
        return std::clamp<int64_t>((fill - low) * 1'000'000'000LL / dev.rate, 1'000'000, 20'000'000);
    }
};

void AlsaSpeaker::run() {
    Stream s;
    if (!s.open(device_)) return fail();
    noteOpen(s.dev.rate);
    while (waitForTone()) {
        if (!s.start()) return fail();
        noteStreamStart();
        const Outcome o = playOut(s);
        if (o == Outcome::Broken) return fail();
        if (o == Outcome::Stopped) break;
    }
    noteClosed();
}

AlsaSpeaker::Outcome AlsaSpeaker::playOut(Stream& s) {
    for (;;) {
        const std::optional<bool> pending = tonePending();
        if (!pending) return Outcome::Stopped;
        switch (s.feed(*pending, [this](bool fresh) { return nextTone(fresh); })) {
        case Stream::Fed::Broken: return Outcome::Broken;
        case Stream::Fed::Recovered: continue;
        case Stream::Fed::Written: break;
        }
        if (s.quiet()) {
            if (stopIfNoTone(s)) return Outcome::Quiet;
            continue;
        }
        sleepWhilePlaying(s.sleepNs(), s);
    }
}

// ---- locking: the steps that touch what play() and stats() share

void AlsaSpeaker::noteOpen(int rate) {
    std::lock_guard lock(mutex_);
    stats_.open = true;
    stats_.sampleRate = rate;
}

bool AlsaSpeaker::waitForTone() {
    std::unique_lock lock(mutex_);
    stats_.streaming = false;
    // Idle: no timeout, the thread sleeps until a tone comes.
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    return !stop_;
}

void AlsaSpeaker::noteStreamStart() {
    std::lock_guard lock(mutex_);
    stats_.streaming = true;
    ++stats_.streamStarts;
}

std::optional<bool> AlsaSpeaker::tonePending() {
    std::lock_guard lock(mutex_);
    if (stop_) return std::nullopt;
    return !queue_.empty();
}

std::optional<QueuedTone> AlsaSpeaker::nextTone(bool fresh) {
    std::lock_guard lock(mutex_);
    auto tone = queue_.pop(steadyNs(), fresh);
    if (tone) ++stats_.tonesStarted;
    return tone;
}

bool AlsaSpeaker::stopIfNoTone(Stream& s) {
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty() || stop_) return false;
    }
    // A tone queued meanwhile waits for the next stream start.
    s.stop();
    return true;
}

void AlsaSpeaker::sleepWhilePlaying(int64_t ns, const Stream& s) {
    // A new tone wakes us sooner, when the current one is over.
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::nanoseconds(ns), [&] { return stop_ || (!s.wave->active() && !queue_.empty()); });
}

void AlsaSpeaker::noteClosed() {
    std::lock_guard lock(mutex_);
    stats_.streaming = false;
    stats_.open = false;
}

}  // namespace platform
