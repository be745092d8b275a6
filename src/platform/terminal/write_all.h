// Writing the whole of a text to a descriptor, however the kernel cuts it.
#pragma once
#include <string_view>

namespace platform::terminal {

// Retries on signals and waits out a full non-blocking descriptor; false when the
// descriptor fails (the terminal is gone). Async-signal-safe: the handlers use it too.
bool writeAll(int fd, std::string_view bytes);
// The same, giving up after `timeoutMs` while the descriptor takes nothing: false then.
// The descriptor is made non-blocking meanwhile, its flags put back after. Async-signal-safe.
bool writeAllWithin(int fd, std::string_view bytes, int timeoutMs);

}  // namespace platform::terminal
