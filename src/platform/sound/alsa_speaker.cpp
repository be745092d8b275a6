#include "platform/sound/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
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
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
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
        if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
            snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
            snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
            snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
            snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
            snd_pcm_hw_params_set_rate_near(pcm, hw, &r, &dir) < 0)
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
        if (snd_pcm_sw_params_current(pcm, sw) < 0 ||
            snd_pcm_sw_params_set_start_threshold(pcm, sw, lowWater()) < 0 ||
            snd_pcm_sw_params_set_avail_min(pcm, sw, period) < 0 ||
            snd_pcm_sw_params(pcm, sw) < 0)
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

void AlsaSpeaker::run() {
    Pcm dev;
    if (!dev.open(device_)) {
        fail();
        return;
    }
    const long low = long(dev.lowWater());
    const long high = long(dev.highWater());
    const long bufferFrames = long(dev.buffer);
    const int64_t idleFrames = dev.rate / 2;
    SquareWave wave(dev.rate);
    std::vector<int16_t> buf(dev.buffer);
    int64_t silentFrames = 0;
    int64_t lastToneNs = 0;
    int recoveries = 0;
    bool streaming = false;
    bool fresh = false;

    // EPIPE (underrun) and ESTRPIPE (suspend) come back; anything else, or too many, is fatal.
    auto recover = [&](long err) {
        if (++recoveries > kMaxRecoveries) return false;
        return snd_pcm_recover(dev.pcm, int(err), 1) >= 0;
    };

    std::unique_lock lock(mutex_);
    stats_.open = true;
    stats_.sampleRate = dev.rate;
    for (;;) {
        if (!streaming) {
            stats_.streaming = false;
            // Idle: no timeout, the thread sleeps until a tone comes.
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            lock.unlock();
            bool ok = snd_pcm_prepare(dev.pcm) >= 0;
            if (ok) {
                // A lead-in of silence puts the first tone as far ahead of the card
                // as the ones that follow it, so they join without gaps.
                std::fill(buf.begin(), buf.begin() + low, int16_t(0));
                long n = snd_pcm_writei(dev.pcm, buf.data(), snd_pcm_uframes_t(low));
                ok = n >= 0 || n == -EAGAIN || recover(n);
            }
            if (!ok) {
                fail();
                return;
            }
            lock.lock();
            streaming = fresh = true;
            silentFrames = 0;
            lastToneNs = steadyNs();
            stats_.streaming = true;
            ++stats_.streamStarts;
            continue;
        }
        if (stop_) break;
        bool pending = !queue_.empty();
        lock.unlock();

        long avail = snd_pcm_avail(dev.pcm);
        if (avail < 0) {
            if (!recover(avail)) {
                fail();
                return;
            }
            lock.lock();
            continue;
        }
        avail = std::min(avail, bufferFrames);
        long fill = bufferFrames - avail;
        long n = std::clamp((wave.active() || pending ? high : low) - fill, 0L, avail);
        long off = 0;
        while (off < n) {
            if (!wave.active()) {
                lock.lock();
                auto tone = queue_.pop(steadyNs(), fresh);
                if (tone) ++stats_.tonesStarted;
                lock.unlock();
                if (tone) {
                    wave.start(tone->freqHz, tone->durationNs);
                    fresh = false;
                }
            }
            if (!wave.active()) {
                // Pad only up to the low mark: the next tone, due about now, should
                // follow this one straight on, not after a stretch of silence.
                long end = std::max(off, std::min(n, low - fill));
                std::fill(buf.begin() + off, buf.begin() + end, int16_t(0));
                silentFrames += end - off;
                n = end;
                break;
            }
            off += long(wave.render(buf.data() + off, size_t(n - off)));
            silentFrames = 0;
            lastToneNs = steadyNs();
        }
        if (n > 0) {
            long written = snd_pcm_writei(dev.pcm, buf.data(), snd_pcm_uframes_t(n));
            if (written == -EAGAIN) {
                written = 0;
            } else if (written < 0) {
                if (!recover(written)) {
                    fail();
                    return;
                }
                lock.lock();
                continue;
            }
            if (written > 0) recoveries = 0;
            fill += written;
        }

        // The wall-clock bound covers a card that stopped taking samples.
        if (!wave.active() &&
            (silentFrames >= idleFrames || steadyNs() - lastToneNs > 1'000'000'000)) {
            lock.lock();
            if (queue_.empty() && !stop_) {
                lock.unlock();
                snd_pcm_drop(dev.pcm);
                lock.lock();
                streaming = false;
            }
            continue;
        }
        // Sleep until the card has eaten down to the low mark; a new tone wakes us sooner.
        int64_t sleepNs = std::clamp<int64_t>((fill - low) * 1'000'000'000LL / dev.rate,
                                              1'000'000, 20'000'000);
        lock.lock();
        wake_.wait_for(lock, std::chrono::nanoseconds(sleepNs),
                       [&] { return stop_ || (!wave.active() && !queue_.empty()); });
    }
    stats_.streaming = false;
    stats_.open = false;
}

}  // namespace platform
