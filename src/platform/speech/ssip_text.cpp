/*
 * Copies the sentence byte by byte, remembering only whether the next byte begins a line.
 */
#include "platform/speech/ssip_text.h"

namespace platform::speech {

std::string ssipData(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is taken as one break, not two.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        lineStart = false;
        // Where char is signed, UTF-8 bytes from 0x80 up would compare as below 0x20 and turn into
        // spaces.
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x20 || b == 0x7F ? ' ' : c;
    }
    out += "\r\n.\r\n";
    return out;
}

}  // namespace platform::speech
