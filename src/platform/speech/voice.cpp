/*
 * Speaks sentences on a thread of its own, so say() only queues them. run() connects, then takes
 * sentences through next() until the object closes. The mutex covers the queue and the flags,
 * while the connection belongs to the thread alone and is used without the lock. Closing goes in
 * two steps: a short grace period for what is queued, then the eventfd, which breaks off a wait on
 * the server.
 */
#include "platform/speech/voice.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/speech/screen_reader.h"
#include "platform/speech/ssip_connection.h"

namespace platform::speech {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetry = std::chrono::seconds(2);
// A local server takes a sentence in well under a millisecond; a stuck one must not hold the exit.
constexpr auto kFlush = std::chrono::milliseconds(100);

// "user:vantelo:main", the user as the system knows it rather than as the environment says.
std::string clientName() {
    std::string user = "user";
    std::vector<char> buf(16384);
    passwd pw{}, *found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name[0])
        user = found->pw_name;
    return user + ":vantelo:main";
}

bool blank(std::string_view s) { return s.find_first_not_of(" \r\n\t") == std::string_view::npos; }

}  // namespace

Wanted wantedFrom(const char* v) {
    // Just the exact values "1" and "0" decide; unset, empty or "yes" all leave it to the screen
    // reader check.
    if (v && std::string_view(v) == "1") return Wanted::Yes;
    if (v && std::string_view(v) == "0") return Wanted::No;
    return Wanted::WithScreenReader;
}

std::unique_ptr<Voice> Voice::fromEnvironment() {
    const Wanted w = wantedFrom(std::getenv("VANTELO_SPEECH"));
    if (w == Wanted::No) return nullptr;
    auto where = addressFromEnvironment();
    if (!where) return nullptr;
    return std::make_unique<Voice>(std::move(*where), w == Wanted::WithScreenReader);
}

Voice::Voice(Address where, bool onlyWithScreenReader) {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        silent_ = true;
        return;
    }
    // The game's signals stay with the game's thread.
    sigset_t all, before;
    sigfillset(&all);
    // A new thread inherits its creator's signal mask, so everything is blocked before the start
    // and the caller's mask is put back after it, even when starting fails.
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        thread_ = std::thread([this, where = std::move(where), onlyWithScreenReader]() mutable {
            run(std::move(where), onlyWithScreenReader);
        });
    } catch (const std::system_error&) {
        silent_ = true;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Voice::~Voice() {
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        wake_.notify_all();
        // Waiting releases the mutex, which the thread needs to drain the queue and set done_.
        finished_.wait_for(lock, kFlush, [this] { return done_; });
    }
    if (thread_.joinable()) {
        // The connection polls the eventfd but never reads it, so it stays readable and later
        // waits fail at once too. The descriptor is closed only after the join, when the thread
        // can no longer poll it.
        const uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0) ::close(stopFd_);
}

void Voice::say(const Text& sentence) {
    std::lock_guard lock(mutex_);
    if (silent_ || closing_) return;
    if (queue_.size() == kQueued) queue_.pop_front();
    queue_.push_back(sentence);
    wake_.notify_all();
}

bool Voice::next(Text& sentence) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // While closing, sentences still queued are handed out first; false comes only once none is
    // left.
    if (queue_.empty()) return false;
    sentence = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void Voice::run(Address where, bool onlyWithScreenReader) {
    std::unique_ptr<SsipConnection> ssip;
    Clock::time_point nextTry{};
    if (!onlyWithScreenReader || screenReaderRunning()) {
        const std::string name = clientName();
        const auto reconnect = [&] {
            // After a failure at 10 s, sentences taken before 12 s are dropped without another
            // attempt. The one that failed is not sent again either.
            if (ssip || Clock::now() < nextTry) return;
            ssip = SsipConnection::open(where, name, stopFd_);
            if (!ssip) nextTry = Clock::now() + kRetry;
        };
        reconnect();
        for (Text sentence; next(sentence);) {
            const std::string utf8 = toUtf8(sentence);
            if (blank(utf8)) continue;
            reconnect();
            if (ssip && !ssip->speak(utf8)) {
                ssip.reset();
                nextTry = Clock::now() + kRetry;
            }
        }
        if (ssip) ssip->quit();
    }
    std::lock_guard lock(mutex_);
    // Also reached early when no screen reader is found: say() then queues nothing and the
    // destructor has no grace period to sit out.
    silent_ = done_ = true;
    queue_.clear();
    finished_.notify_all();
}

}  // namespace platform::speech
