/*
 * Checks how four strings, null when unset, become the place to reach the speech server: a Unix
 * socket path, an IPv4 address with a port, or nothing. Each case hands its strings to addressFrom
 * and compares the whole optional with the one expected. The table covers the order in which the
 * folders are tried, and when an explicit address wins, is passed over or rules out an address
 * altogether.
 */
#include "platform/speech/speech_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using platform::speech::Address;
using platform::speech::addressFrom;
using platform::speech::AddressVariables;
using Kind = Address::Kind;

struct Case {
    const char* name;
    // In order: the explicit address, the runtime folder, the cache folder and the home folder.
    AddressVariables variables;
    std::optional<Address> address;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fields of the other kind stay empty or 0, as the expected Address is compared whole.
Address unixAt(std::string path) { return {Kind::Unix, std::move(path), {}, 0}; }
Address inetAt(std::string host, uint16_t port) { return {Kind::Inet, {}, std::move(host), port}; }

// The path is 121 characters long, more than the 108 bytes Linux gives a socket's path. The string
// has to outlive the tests, because the case keeps only its c_str().
const std::string kTooLong = "unix_socket:/" + std::string(120, 'x');

class SpeechAddress : public ::testing::TestWithParam<Case> {};

TEST_P(SpeechAddress, IsWhereSpeechDispatcherListensOrNone) {
    EXPECT_EQ(addressFrom(GetParam().variables), GetParam().address);
}

// An empty address or a bare "unix_socket" falls back to the folders, but a relative path or
// another method gives nothing even with "/r" at hand. HomeCacheLast skips an empty runtime folder
// and a relative cache to reach /h/.cache. Port 65536 is one past what 16 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Variables, SpeechAddress,
    ::testing::Values(
        Case{"RuntimeFolder",
             {nullptr, "/run/user/1000", "/c", "/h"},
             unixAt("/run/user/1000/speech-dispatcher/speechd.sock")},
        Case{"EmptyAddressAsUnset",
             {"", "/run/user/1000", nullptr, nullptr},
             unixAt("/run/user/1000/speech-dispatcher/speechd.sock")},
        Case{"CacheWithoutRuntimeFolder", {nullptr, nullptr, "/c", "/h"}, unixAt("/c/speech-dispatcher/speechd.sock")},
        Case{"HomeCacheLast", {nullptr, "", "relative", "/h"}, unixAt("/h/.cache/speech-dispatcher/speechd.sock")},
        Case{"NoFolderAtAll", {nullptr, nullptr, nullptr, nullptr}, std::nullopt},
        Case{"UnixSocket", {"unix_socket:/tmp/s.sock", "/r", nullptr, nullptr}, unixAt("/tmp/s.sock")},
        Case{"UnixSocketWithAColon", {"unix_socket:/tmp/a:b", nullptr, nullptr, nullptr}, unixAt("/tmp/a:b")},
        Case{"UnixSocketWithoutPath",
             {"unix_socket", "/r", nullptr, nullptr},
             unixAt("/r/speech-dispatcher/speechd.sock")},
        Case{"UnixSocketRelative", {"unix_socket:s.sock", "/r", nullptr, nullptr}, std::nullopt},
        Case{"UnixSocketTooLong", {kTooLong.c_str(), nullptr, nullptr, nullptr}, std::nullopt},
        Case{"InetSocketDefault", {"inet_socket", nullptr, nullptr, nullptr}, inetAt("127.0.0.1", 6560)},
        Case{"InetSocketLocalhost",
             {"inet_socket:localhost:7000", nullptr, nullptr, nullptr},
             inetAt("127.0.0.1", 7000)},
        Case{"InetSocketLoopback", {"inet_socket:127.0.0.2", nullptr, nullptr, nullptr}, inetAt("127.0.0.2", 6560)},
        Case{"InetSocketOtherHost", {"inet_socket:192.168.1.20:6560", nullptr, nullptr, nullptr}, std::nullopt},
        Case{"InetSocketByName", {"inet_socket:speech.example:6560", nullptr, nullptr, nullptr}, std::nullopt},
        Case{"InetSocketBadPort", {"inet_socket:127.0.0.1:65536", nullptr, nullptr, nullptr}, std::nullopt},
        Case{"InetSocketPortNotANumber", {"inet_socket:127.0.0.1:65a", nullptr, nullptr, nullptr}, std::nullopt},
        Case{"OtherMethod", {"dbus_socket", "/r", nullptr, nullptr}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
