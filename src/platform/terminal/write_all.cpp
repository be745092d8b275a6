#include "platform/terminal/write_all.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::terminal {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w >= 0) {
            bytes.remove_prefix(std::size_t(w));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
    }
    return true;
}

namespace {

int64_t monotonicMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

bool writeAllWithin(int fd, std::string_view bytes, int timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    // A blocking write would wait in the kernel for as long as the reader sleeps.
    const bool blocking = (flags & O_NONBLOCK) == 0;
    if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const int64_t end = monotonicMs() + timeoutMs;
    bool ok = true;
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w >= 0) {
            bytes.remove_prefix(std::size_t(w));
            continue;
        }
        if (errno == EINTR) continue;
        const int64_t left = end - monotonicMs();
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) {
            ok = false;
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) {
            ok = false;
            break;
        }
    }
    if (blocking) ::fcntl(fd, F_SETFL, flags);
    return ok;
}

}  // namespace platform::terminal
