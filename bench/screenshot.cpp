// A picture of VANTELO made from its own screen: the program on a pseudo-terminal,
// its 80 x 25 cells written out as SVG text on coloured runs.
// screenshot [--bin PATH] [--out FILE | --docs] [--game]
//   the picture goes to the build folder; --docs: to the README's docs/screenshot.svg.
//   --game: start a game first and wait for the dice to stop, so that shutters are open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_session.h"
#include "vantelo_board.h"

using namespace e2e;

namespace {

constexpr int kCols = 80, kRows = 25;
// DejaVu Sans Mono and Menlo advance 0.602 em: at this size a glyph is one cell wide
// even where textLength is not honoured, and a line-drawing glyph one cell high.
constexpr int kCellWidth = 10, kCellHeight = 19, kBaseline = 15;
constexpr const char* kFontSize = "16.6";

// The text-mode palette.
constexpr const char* kRgb[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                  "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                  "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The terminal's palette index as a text-mode colour; its default colours are grey on black.
int dosColour(int ansi, bool fore) {
    if (ansi < 0 || ansi > 15) return fore ? 7 : 0;
    return board::dosOf(ansi);
}

std::string escaped(char32_t u) {
    switch (u) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    case U'\'': return "&apos;";
    default: return utf8Of(u);
    }
}

std::string svgOf(const PtySession& s) {
    std::ostringstream out;
    const int width = kCols * kCellWidth, height = kRows * kCellHeight;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"'DejaVu Sans Mono', Menlo, Consolas, "
        << "'Liberation Mono', monospace\" font-size=\"" << kFontSize << "\">\n";
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols;) {
            const int back = dosColour(s.cell(x, y).back, false);
            int end = x + 1;
            while (end < kCols && dosColour(s.cell(end, y).back, false) == back) ++end;
            out << "<rect x=\"" << x * kCellWidth << "\" y=\"" << y * kCellHeight << "\" width=\""
                << (end - x) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\"" << kRgb[back] << "\"/>\n";
            x = end;
        }
    }
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols;) {
            const int fore = dosColour(s.cell(x, y).fore, true);
            int end = x + 1;
            while (end < kCols && dosColour(s.cell(end, y).fore, true) == fore) ++end;
            // Blanks at either end show nothing: the run is cut to what is drawn.
            int first = x, last = end;
            while (first < last && s.cell(first, y).ch == U' ') ++first;
            while (last > first && s.cell(last - 1, y).ch == U' ') --last;
            if (first < last) {
                std::string text;
                for (int i = first; i < last; ++i) text += escaped(s.cell(i, y).ch);
                out << "<text x=\"" << first * kCellWidth << "\" y=\"" << y * kCellHeight + kBaseline << "\" fill=\""
                    << kRgb[fore] << "\" textLength=\"" << (last - first) * kCellWidth
                    << "\" lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\">" << text << "</text>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    return out.str();
}

[[noreturn]] void fail(const char* what, const PtySession& s) {
    std::fprintf(stderr, "screenshot: %s\n%s", what, s.dump().c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = VANTELO_BIN, outPath = VANTELO_SCREENSHOT;
    bool inGame = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bin") && i + 1 < argc)
            bin = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outPath = argv[++i];
        else if (!std::strcmp(argv[i], "--docs"))
            outPath = VANTELO_SCREENSHOT_DOCS;
        else if (!std::strcmp(argv[i], "--game"))
            inGame = true;
        else {
            std::fprintf(stderr, "usage: screenshot [--bin PATH] [--out FILE | --docs] [--game]\n");
            return 2;
        }
    }
    PtySession s(Launch::of(bin, kCols, kRows));
    if (!s.waitUntil([&] { return board::windowUp(s); })) fail("no complete first picture", s);
    if (inGame) {
        s.send("\r");
        if (!s.waitUntil([&] { return board::inGame(s); })) fail("no game", s);
        if (!board::waitRollOver(s)) fail("the roll did not end", s);
    }
    s.settle(milliseconds(100));
    std::ofstream out(outPath);
    out << svgOf(s);
    out.close();
    if (!out) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", outPath.c_str());
        return 1;
    }
    s.send("\x1b");
    const auto status = s.waitExit();
    if (!status || *status != 0) {
        std::fprintf(stderr, "screenshot: Esc did not end the program (status %d)\n", status ? *status : -1);
        return 1;
    }
    std::printf("%s\n", outPath.c_str());
    return 0;
}
