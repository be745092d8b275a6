// The few texts the terminal itself shows or prints, in French and English.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// Shown instead of the screen while the terminal is smaller than 80 x 25: one
// line when it fits in `cols`, else broken between its phrases (and cut, at worst).
std::vector<std::string> tooSmallLines(int cols, int rows, bool utf8);

// Columns a UTF-8 text takes: all its characters are one column wide.
int columnsOf(std::string_view utf8);

// The message in the locale's encoding: UTF-8 as written, or its closest ASCII.
std::string localised(const std::string& utf8Text, bool utf8);

}  // namespace platform::terminal
