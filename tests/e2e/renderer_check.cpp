/*
 * Works out, cell by cell, what the terminal should show and sets it against what the emulator
 * shows. The expected cell comes from the frame's attribute, the renderer's glyph table and its
 * capabilities, so a poorer terminal is held only to what it can display. A second check scans the
 * raw output for repeats and carries its character-set state from one call to the next.
 */
#include "renderer_check.h"

#include <map>
#include <sstream>

#include "platform/cp850.h"
#include "platform/terminal/terminal_style.h"

namespace e2e {

namespace {

using namespace platform::terminal;

// What the emulator shows for a character of the line-drawing set.
char32_t lineDrawing(char c) {
    // Kept between calls, so an emulator is built once per distinct character and not once per
    // cell.
    static std::map<char, char32_t> known;
    if (auto it = known.find(c); it != known.end()) return it->second;
    Emulator e(4, 1);
    e.feed(std::string("\x1b(0") + c + "\x1b(B");
    return known[c] = e.cell(0, 0).ch;
}

CellView expected(const platform::Cell& c, const Renderer& r) {
    const Glyph& g = r.glyphs()[c.ch];
    CellView v;
    if (g.lineDrawing) {
        v.ch = lineDrawing(g.bytes[0]);
    } else if (r.glyphs().utf8()) {
        v.ch = platform::decodeUtf8(g.bytes).code;
    } else {
        v.ch = static_cast<unsigned char>(g.bytes[0]);  // Latin-1, or ASCII
    }
    const Capabilities& caps = r.caps();
    const AnsiStyle s = ansiStyle(c.attr, caps.colours);
    // Without colours both are expected as -1, whatever ansiStyle() chose; bold and reverse count
    // only where the terminal has a sequence for them.
    v.fore = caps.colours > 0 ? s.fore : -1;
    v.back = caps.colours > 0 ? s.back : -1;
    v.bold = s.bold && !caps.bold.empty();
    v.reverse = s.reverse && !caps.rev.empty();
    return v;
}

}  // namespace

std::string frameDifferences(const Emulator& shown, const Frame& frame, const Renderer& r, int most) {
    std::ostringstream out;
    int wrong = 0;
    // Writing the bottom-right cell would scroll a terminal that wraps at once, so it is not
    // compared there.
    const bool lastSkipped = r.caps().autoMargins && !r.caps().lateWrap;
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            if (lastSkipped && x == frame.cols - 1 && y == frame.rows - 1) continue;
            const CellView want = expected(frame.at(x, y), r), got = shown.cell(x, y);
            if (got.ch == want.ch && got.fore == want.fore && got.back == want.back && got.bold == want.bold &&
                got.reverse == want.reverse)
                continue;
            // Counting goes on past `most`: 12 wrong cells with a limit of 10 give ten lines, then
            // "... 12 cells in all".
            if (wrong++ < most)
                out << x << "," << y << ": U+" << std::hex << uint32_t(got.ch) << std::dec << " " << got.fore << "/"
                    << got.back << (got.bold ? " bold" : "") << (got.reverse ? " reverse" : "") << ", want U+"
                    << std::hex << uint32_t(want.ch) << std::dec << " " << want.fore << "/" << want.back
                    << (want.bold ? " bold" : "") << (want.reverse ? " reverse" : "") << "\n";
        }
    if (wrong > most) out << "... " << wrong << " cells in all\n";
    return out.str();
}

std::string RepeatCheck::feed(const std::string& out) {
    // An absent capability is an empty string, which would otherwise match at every byte.
    auto at = [&](std::size_t i, const std::string& s) { return !s.empty() && out.compare(i, s.size(), s) == 0; };
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (at(i, caps_.smacs)) alternate_ = true;
        if (at(i, caps_.rmacs)) alternate_ = false;
        if (!at(i, "\x1b[")) continue;
        std::size_t end = i + 2;
        while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
        if (end == out.size() || out[end] != 'b') continue;
        if (caps_.rep.empty()) return "a repeat at byte " + std::to_string(i) + " on a terminal without rep";
        if (alternate_) return "a repeat at byte " + std::to_string(i) + " of a line-drawing glyph";
    }
    return "";
}

}  // namespace e2e
