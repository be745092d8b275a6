/*
 * Turns environment variables into one address ready for connecting, or nothing. The part before
 * the first colon picks the parser; a missing or empty value, or a bare "unix_socket", leads to
 * the default socket path. Both routes to a Unix path pass the same length check, on which the
 * later copy into the socket's address relies.
 */
#include "platform/speech/speech_address.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <string_view>
#include <sys/un.h>

namespace platform::speech {

namespace {

constexpr uint16_t kDefaultPort = 6560;

bool set(const char* v) { return v && *v; }

// A path that fits a socket's address with its terminating zero.
std::optional<Address> unixSocket(std::string path) {
    // sun_path is 108 bytes on Linux, so the longest path accepted has 107 characters.
    if (path.empty() || path[0] != '/' || path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
    return Address{Address::Kind::Unix, std::move(path), {}, 0};
}

// As speech-dispatcher itself chooses its folder: the runtime folder, else the cache.
std::optional<Address> defaultSocket(const AddressVariables& v) {
    // A variable that is unset, empty or relative is passed over for the next one.
    std::string folder;
    if (set(v.runtimeDir) && v.runtimeDir[0] == '/')
        folder = v.runtimeDir;
    else if (set(v.cacheHome) && v.cacheHome[0] == '/')
        folder = v.cacheHome;
    else if (set(v.home) && v.home[0] == '/')
        folder = std::string(v.home) + "/.cache";
    else
        return std::nullopt;
    return unixSocket(folder + "/speech-dispatcher/speechd.sock");
}

std::optional<uint16_t> portOf(std::string_view s) {
    // Five digits at most keep n at 99999 or below, so it can't overflow before the range check.
    if (s.empty() || s.size() > 5) return std::nullopt;
    unsigned n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + unsigned(c - '0');
    }
    if (n == 0 || n > 65535) return std::nullopt;
    return uint16_t(n);
}

// This machine only: the sentences travel in clear, and a name would need a resolver.
std::optional<std::string> loopback(std::string_view host) {
    if (host.empty() || host == "localhost") return "127.0.0.1";
    const std::string h(host);
    in_addr a{};
    if (::inet_pton(AF_INET, h.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127) return std::nullopt;
    return h;
}

std::optional<Address> inetSocket(std::string_view rest) {
    std::string_view host = rest, port;
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    auto h = loopback(host);
    // "localhost" and "localhost:" both get the default port, while a port that is present but
    // malformed refuses the address.
    auto p = port.empty() ? std::optional<uint16_t>(kDefaultPort) : portOf(port);
    if (!h || !p) return std::nullopt;
    return Address{Address::Kind::Inet, {}, std::move(*h), *p};
}

}  // namespace

std::optional<Address> addressFrom(const AddressVariables& v) {
    // A value that is set but unusable ends in nullopt below, not in the default socket.
    if (!set(v.speechdAddress)) return defaultSocket(v);
    const std::string_view a = v.speechdAddress;
    const auto colon = a.find(':');
    const std::string_view method = a.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : a.substr(colon + 1);
    if (method == "unix_socket") return rest.empty() ? defaultSocket(v) : unixSocket(std::string(rest));
    if (method == "inet_socket") return inetSocket(rest);
    return std::nullopt;
}

std::optional<Address> addressFromEnvironment() {
    return addressFrom({std::getenv("SPEECHD_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"),
                        std::getenv("HOME")});
}

}  // namespace platform::speech
