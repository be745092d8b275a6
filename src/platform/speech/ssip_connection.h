// One conversation with speech-dispatcher in its protocol, SSIP: a command line, then
// its reply, whose lines are "ccc-..." and a last one "ccc ...". Every wait is bounded, and
// a descriptor that becomes readable (`stopFd`) ends any of them at once: a server that
// is gone, slow or not a speech server at all only makes the conversation fail.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/speech/speech_address.h"

namespace platform::speech {

class SsipConnection {
public:
    static constexpr std::chrono::milliseconds kPatience{3000};

    // Connected, named `clientName` ("user:program:component"), its sentences queued in
    // order without cutting each other off (priority "message"), in French. Null when the
    // server is not there or does not answer as one.
    static std::unique_ptr<SsipConnection> open(const Address& where, const std::string& clientName, int stopFd);
    ~SsipConnection();
    SsipConnection(const SsipConnection&) = delete;
    SsipConnection& operator=(const SsipConnection&) = delete;

    // False once the connection is broken; a sentence the server refuses leaves it up.
    bool speak(std::string_view utf8);
    // Says goodbye, without waiting for the answer.
    void quit();

private:
    SsipConnection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}

    bool send(std::string_view bytes);
    // The code of the reply's last line; nullopt when broken, late or malformed.
    std::optional<int> reply();
    std::optional<int> command(std::string_view line);
    // Until `events` on the socket; false on a timeout, an error or the stop.
    bool wait(short events, std::chrono::steady_clock::time_point until);

    int fd_;
    int stopFd_;
    std::string in_;  // received, not yet read as a reply
};

}  // namespace platform::speech
