// The program's sentences spoken by speech-dispatcher, the speech service of Linux screen
// readers, through its own protocol on its socket: nothing to link or load, and nothing
// missing where it is not installed. A thread of its own connects and talks; say() only
// queues. A service that is gone, slow or broken costs the game no wait and says nothing on
// the screen: the sentences are dropped, and a connection is tried again a little later.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cp850.h"
#include "platform/speech/speech_address.h"

namespace platform::speech {

// VANTELO_SPEECH: "1" speaks, "0" does not; anything else, as unset, speaks only where a
// screen reader runs for this user (screen_reader.h).
enum class Wanted : uint8_t { Yes, No, WithScreenReader };
Wanted wantedFrom(const char* vanteloSpeech);

class Voice {
public:
    static constexpr std::size_t kQueued = 64;  // beyond that, the oldest sentence goes

    // As the environment wants it; null where nothing is to be said.
    static std::unique_ptr<Voice> fromEnvironment();

    // `onlyWithScreenReader`: looks first, on its thread, and stays silent without one.
    Voice(Address where, bool onlyWithScreenReader);
    // Gives the sentences still queued a moment to go out, then stops whatever it waits on.
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // A code page 850 sentence, lines apart by "\n". Never waits.
    void say(const Text& sentence);

private:
    void run(Address where, bool onlyWithScreenReader);
    // The next sentence to speak; false once it is time to stop.
    bool next(Text& sentence);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Text> queue_;
    bool silent_ = false;   // nothing will be said: the thread is gone or never began
    bool closing_ = false;  // no more sentences come
    bool done_ = false;
    int stopFd_ = -1;  // readable: every wait of the thread ends
    std::thread thread_;
};

}  // namespace platform::speech
