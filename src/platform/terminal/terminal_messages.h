// The few texts the terminal itself shows or prints, in French and English.
#pragma once
#include <string>
#include <vector>

#include "platform/cp850.h"

namespace platform::terminal {

// Shown instead of the screen while the terminal is smaller than 80 x 25, in code
// page 850 like the screen: one line when it fits in `cols`, else broken between
// its phrases (and cut, at worst).
std::vector<Text> tooSmallLines(int cols, int rows);

// The message in the locale's encoding: UTF-8 as written, or its closest ASCII.
std::string localised(const std::string& utf8Text, bool utf8);

}  // namespace platform::terminal
