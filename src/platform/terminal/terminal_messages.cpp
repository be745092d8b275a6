#include "platform/terminal/terminal_messages.h"

#include <algorithm>

namespace platform::terminal {

std::string localised(const std::string& utf8Text, bool utf8) {
    if (utf8) return utf8Text;
    std::string out;
    for (char c : fromUtf8(utf8Text)) out += cp850ToAscii(static_cast<uint8_t>(c));
    return out;
}

std::vector<Text> tooSmallLines(int cols, int rows) {
    const Text x{cp<" × ">()};
    const Text phrases[] = {"Agrandissez le terminal :", "80" + x + "25 au moins",
                            "(actuellement " + std::to_string(cols) + x + std::to_string(rows) + ")"};
    std::vector<Text> lines;
    for (const Text& p : phrases) {
        if (!lines.empty() && int(lines.back().size() + 1 + p.size()) <= cols)
            lines.back() += " " + p;
        else
            lines.push_back(p);
    }
    for (Text& l : lines)
        if (int(l.size()) > cols) l.resize(std::size_t(std::max(cols, 0)));
    return lines;
}

}  // namespace platform::terminal
