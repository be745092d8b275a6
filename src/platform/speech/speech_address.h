// Where speech-dispatcher listens, found as its own clients find it: SPEECHD_ADDRESS
// ("unix_socket:PATH", "inet_socket:HOST:PORT"), else the socket in the user's runtime folder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform::speech {

struct Address {
    enum class Kind : uint8_t { Unix, Inet };
    Kind kind = Kind::Unix;
    std::string path;  // Unix: absolute
    std::string host;  // Inet: a numeric loopback address
    uint16_t port = 0;

    bool operator==(const Address&) const = default;
};

// The variables that decide it; a null pointer is a variable not set.
struct AddressVariables {
    const char* speechdAddress = nullptr;  // SPEECHD_ADDRESS
    const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR
    const char* cacheHome = nullptr;       // XDG_CACHE_HOME, where there is no runtime folder
    const char* home = nullptr;            // HOME, for ~/.cache
};

// nullopt for an address not used: another method, a host other than this machine, a
// relative path or one too long for a socket.
std::optional<Address> addressFrom(const AddressVariables& v);
std::optional<Address> addressFromEnvironment();

}  // namespace platform::speech
