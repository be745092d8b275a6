#include "platform/terminal/terminal_messages.h"

#include "platform/cp850.h"

namespace platform::terminal {

std::string localised(const std::string& utf8Text, bool utf8) {
    if (utf8) return utf8Text;
    std::string out;
    for (char c : fromUtf8(utf8Text)) out += cp850ToAscii(static_cast<uint8_t>(c));
    return out;
}

int columnsOf(std::string_view utf8) {
    int n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<std::string> tooSmallLines(int cols, int rows, bool utf8) {
    const std::string x = utf8 ? " × " : " x ";
    const std::string phrases[] = {"Agrandissez le terminal :", "80" + x + "25 au moins",
                                   "(actuellement " + std::to_string(cols) + x + std::to_string(rows) + ")"};
    std::vector<std::string> lines;
    for (const std::string& p : phrases) {
        if (!lines.empty() && columnsOf(lines.back()) + 1 + columnsOf(p) <= cols)
            lines.back() += " " + p;
        else
            lines.push_back(p);
    }
    for (std::string& l : lines) {
        // Cut at a character boundary.
        std::size_t end = 0;
        for (int n = 0; end < l.size(); ++end)
            if ((static_cast<unsigned char>(l[end]) & 0xC0) != 0x80 && n++ == cols) break;
        l.resize(end);
    }
    return lines;
}

}  // namespace platform::terminal
