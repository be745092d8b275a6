// How the platform stops: a failing operation, or the program's end. Both unwind every handler
// and event loop, as exceptions, back to where the program started. The page's build catches
// no exceptions (VANTELO_NO_UNWINDING: the glue for them was a third of its code and of its
// calls): there the program stops where it is, as its main defines.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// A platform operation was used outside its limits; the program ends with this message.
struct PlatformFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program exits with `status`.
struct ProgramEnd {
    int status = 0;
};

#if VANTELO_NO_UNWINDING
[[noreturn]] void fail(const std::string& message);
[[noreturn]] void endProgram(int status);
#else
[[noreturn]] inline void fail(const std::string& message) { throw PlatformFailure(message); }
[[noreturn]] inline void endProgram(int status) { throw ProgramEnd{status}; }
#endif

}  // namespace platform
