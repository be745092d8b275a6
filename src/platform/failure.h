// How the platform stops: a failing operation, or the program's end.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// A platform operation was used outside its limits; the program ends with this message.
struct PlatformFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) { throw PlatformFailure(message); }

// Unwinds every handler and event loop; the program then exits with `status`.
struct ProgramEnd {
    int status = 0;
};

}  // namespace platform
