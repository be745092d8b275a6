// The few texts the terminal itself shows or prints, in French and English.
#pragma once
#include <string>
#include <vector>

#include "platform/cp850.h"

namespace platform::terminal {

// Shown instead of the screen while the terminal is smaller than 80 x `needRows`, in code
// page 850 like the screen: the size wanted and the keys that quit, in French then in
// English, each phrase joined to the line before when it fits in `cols` (cut, at worst).
std::vector<Text> tooSmallLines(int cols, int rows, int needRows);

// The message in the locale's encoding: UTF-8 as written, or its closest ASCII.
std::string localised(const std::string& utf8Text, bool utf8);

}  // namespace platform::terminal
