#include "platform/terminal/write_all.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::terminal {

namespace {

int64_t monotonicMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Writes until done, an error, or (endMs >= 0) the deadline on a full output.
bool writeUntil(int fd, std::string_view bytes, int64_t endMs) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w >= 0) {
            bytes.remove_prefix(std::size_t(w));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        int wait = -1;
        if (endMs >= 0) {
            const int64_t left = endMs - monotonicMs();
            if (left <= 0) return false;
            wait = int(left);
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) return false;
    }
    return true;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) { return writeUntil(fd, bytes, -1); }

bool writeAllWithin(int fd, std::string_view bytes, int timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    // A blocking write would wait in the kernel for as long as the reader sleeps.
    const bool blocking = (flags & O_NONBLOCK) == 0;
    if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const bool ok = writeUntil(fd, bytes, monotonicMs() + timeoutMs);
    if (blocking) ::fcntl(fd, F_SETFL, flags);
    return ok;
}

}  // namespace platform::terminal
