/*
 * Loops over write and drops the accepted bytes from the front of the view, so a short write
 * resumes at the first unsent byte and an empty text succeeds without any call.
 */
#include "platform/terminal/write_all.h"

#include <cerrno>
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

}  // namespace platform::terminal
