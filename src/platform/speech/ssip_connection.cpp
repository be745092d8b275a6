/*
 * Keeps a non-blocking socket and a buffer of received bytes, and builds each exchange from send()
 * then reply(), which sleep only in wait(). open() connects and introduces the client before
 * handing the object out; speak() then asks to send, and passes the text only once the server
 * agrees. Nothing here ties a reply to its command except order, so each reply must be read to its
 * last line before the next command goes out.
 */
#include "platform/speech/ssip_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/speech/ssip_text.h"

namespace platform::speech {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLongestReply = 64 * 1024;
constexpr int kReceivingData = 230;

bool ok(std::optional<int> code) { return code && *code >= 200 && *code < 300; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// The characters a client's name may hold, and its parts' separator; anything else becomes '_'.
std::string nameOnly(std::string name) {
    // Works byte by byte, so a two-byte UTF-8 letter becomes "__", and no space or line break from
    // the name reaches the command line.
    for (char& c : name)
        if (!(digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == ':'))
            c = '_';
    return name;
}

int connectTo(const Address& a) {
    const int domain = a.kind == Address::Kind::Unix ? AF_UNIX : AF_INET;
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int r;
    if (a.kind == Address::Kind::Unix) {
        sockaddr_un u{};
        u.sun_family = AF_UNIX;
        std::memcpy(u.sun_path, a.path.c_str(), a.path.size() + 1);  // the parser made sure it fits
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&u), sizeof u);
    } else {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(a.port);
        ::inet_pton(AF_INET, a.host.c_str(), &in.sin_addr);
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in);
    }
    // EINPROGRESS means the connection is still being made; open() waits for its outcome.
    if (r == 0 || errno == EINPROGRESS) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<SsipConnection> SsipConnection::open(const Address& where, const std::string& clientName, int stopFd) {
    const int fd = connectTo(where);
    if (fd < 0) return nullptr;
    // From here the object owns fd, so each early return below closes it.
    std::unique_ptr<SsipConnection> c(new SsipConnection(fd, stopFd));
    int error = 0;
    socklen_t len = sizeof error;
    // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    if (!c->wait(POLLOUT, Clock::now() + kPatience) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 ||
        error != 0)
        return nullptr;
    if (!ok(c->command("SET self CLIENT_NAME " + nameOnly(clientName)))) return nullptr;
    // Either may be refused (a language without a voice): the sentences still go.
    if (!c->command("SET self PRIORITY message") || !c->command("SET self LANGUAGE fr")) return nullptr;
    return c;
}

SsipConnection::~SsipConnection() { ::close(fd_); }

bool SsipConnection::speak(std::string_view utf8) {
    const auto go = command("SPEAK");
    if (!go) return false;
    // Anything else and the text would be read as commands.
    if (*go != kReceivingData) return true;
    // The code of this reply is ignored, but left unread it would be taken for the answer to the
    // next command.
    return send(ssipData(utf8)) && reply().has_value();
}

void SsipConnection::quit() { (void)send("QUIT\r\n"); }

bool SsipConnection::wait(short events, Clock::time_point until) {
    for (;;) {
        // Recomputed on each pass, so interruptions don't extend the deadline. Less than a
        // millisecond rounds down to 0 and counts as late; a negative time would make poll() wait
        // without limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, int(left));
        if (n < 0 && errno == EINTR) continue;
        // The stop is tested before the socket, so it wins even when data is ready.
        if (n <= 0 || fds[1].revents) return false;
        // A hang-up still lets what came before it be read.
        if (fds[0].revents & (events | POLLHUP)) return !(fds[0].revents & POLLERR);
        if (fds[0].revents) return false;
    }
}

bool SsipConnection::send(std::string_view bytes) {
    const auto until = Clock::now() + kPatience;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE, which by
        // default ends the program.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait(POLLOUT, until)) continue;
        return false;
    }
    return true;
}

std::optional<int> SsipConnection::reply() {
    const auto until = Clock::now() + kPatience;
    for (;;) {
        // Lines already received are used up first; whatever follows this reply's last line stays
        // in in_ for the next call.
        for (std::size_t end; (end = in_.find("\r\n")) != std::string::npos;) {
            const std::string line = in_.substr(0, end);
            in_.erase(0, end + 2);
            if (line.size() < 4 || !digit(line[0]) || !digit(line[1]) || !digit(line[2]) ||
                (line[3] != ' ' && line[3] != '-'))
                return std::nullopt;
            // A "250-" line is read past; "250 OK" ends the reply as 2*100 + 5*10 + 0 = 250.
            if (line[3] == ' ') return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        }
        // One deadline covers the whole reply, so a server that trickles bytes can't stretch it.
        // The size limit applies to a line still without its end.
        if (in_.size() > kLongestReply || !wait(POLLIN, until)) return std::nullopt;
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return std::nullopt;
        in_.append(buf, std::size_t(n));
    }
}

std::optional<int> SsipConnection::command(std::string_view line) {
    if (!send(std::string(line) + "\r\n")) return std::nullopt;
    return reply();
}

}  // namespace platform::speech
