// Whether this process can run on its terminal at all.
#pragma once
#include <optional>
#include <string>

namespace platform::terminal {

// Why it cannot, if it cannot: one line for stderr.
std::optional<std::string> whyUnusable(bool utf8);

}  // namespace platform::terminal
