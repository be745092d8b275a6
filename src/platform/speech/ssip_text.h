// A sentence as the data of SSIP's SPEAK: lines ended by CR LF, the end marked by a line
// holding a lone ".", so a line of the text that starts with "." gets another in front.
#pragma once
#include <string>
#include <string_view>

namespace platform::speech {

// The bytes to send once the server is receiving data, end marker included. Any line break
// (CR LF, CR or LF) becomes CR LF, and every other control character a space: nothing of the
// text can end the data early or reach the server as a command.
std::string ssipData(std::string_view utf8);

}  // namespace platform::speech
