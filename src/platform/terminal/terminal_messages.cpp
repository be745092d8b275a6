/*
 * Builds the bilingual notice for a terminal that is too small, wrapped to its width, and converts
 * messages for locales without UTF-8.
 */
#include "platform/terminal/terminal_messages.h"

#include <algorithm>

namespace platform::terminal {

std::string localised(const std::string& utf8Text, bool utf8) {
    if (utf8) return utf8Text;
    std::string out;
    // Through code page 850, where a character is one byte, so that an accented letter is replaced
    // as a whole.
    for (char c : fromUtf8(utf8Text)) out += cp850ToAscii(static_cast<uint8_t>(c));
    return out;
}

namespace {

// Phrases joined into lines of `cols` at the most.
void addLines(std::vector<Text>& lines, std::initializer_list<Text> phrases, int cols) {
    bool first = true;
    for (const Text& p : phrases) {
        // A call's first phrase starts a new line, which also keeps back() off an empty vector.
        // With 40 columns "Enlarge the terminal" (20) and "to at least 80 × 24" (19) just fit with
        // their space; with 39 they take two lines.
        if (!first && int(lines.back().size() + 1 + p.size()) <= cols)
            lines.back() += " " + p;
        else
            lines.push_back(p);
        first = false;
    }
}

}  // namespace

std::vector<Text> tooSmallLines(int cols, int rows, int needRows) {
    const Text x{cp<" × ">()};
    const Text need = "80" + x + std::to_string(needRows);
    const Text now = std::to_string(cols) + x + std::to_string(rows);
    std::vector<Text> french, english;
    addLines(french, {"Agrandissez le terminal :", need + " au moins", "(actuellement " + now + ")"}, cols);
    addLines(french, {"Pour quitter :", Text(cp<"Ctrl+C, Échap ou q">())}, cols);
    addLines(english, {"Enlarge the terminal", "to at least " + need, "(now " + now + ")"}, cols);
    addLines(english, {"To quit:", "Ctrl+C, Esc or q"}, cols);
    std::vector<Text> lines = french;
    // A blank line between the languages where there is room for it.
    if (int(french.size() + english.size()) < rows) lines.emplace_back();
    lines.insert(lines.end(), english.begin(), english.end());
    // A single phrase can still be wider than the terminal.
    for (Text& l : lines)
        if (int(l.size()) > cols) l.resize(std::size_t(std::max(cols, 0)));
    return lines;
}

}  // namespace platform::terminal
