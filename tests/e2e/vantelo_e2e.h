// What the end-to-end tests of VANTELO share: starting it, waiting for its window,
// comparing it with the headless picture, and how it must end.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "pty_session.h"
#include "vantelo_board.h"

namespace e2e {

// A folder of its own under /tmp ("/tmp/PREFIX-XXXXXX"), removed with all it holds; an empty
// path where it could not be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::string t = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(t.data())) path_ = t;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline Launch game(int cols = 80, int rows = 25) { return Launch::of(VANTELO_BIN, cols, rows); }

inline void waitWindow(PtySession& s, board::Origin o = {}) {
    ASSERT_TRUE(s.waitUntil([&] { return board::windowUp(s, o); })) << s.dump();
}

inline void startGame(PtySession& s, board::Origin o = {}) {
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return board::inGame(s, o); })) << s.dump();
}

inline void expectEnds(PtySession& s, int status) {
    EXPECT_EQ(s.waitExit(), status) << s.dump();
    EXPECT_EQ(s.restoreProblems(), "");
}

inline const board::Golden& golden() {
    static const std::optional<board::Golden> g = board::readGolden(VANTELO_GOLDEN);
    if (!g) throw std::runtime_error("cannot read " VANTELO_GOLDEN);
    return *g;
}

// Cells that differ from the golden picture, "x,y: got / want" each, and the screen.
// `glyphSkip` and `colourSkip` leave a cell's glyph or colours out of the comparison.
template <typename GlyphSkip, typename ColourSkip>
std::string differences(const PtySession& s, board::Origin o, GlyphSkip glyphSkip, ColourSkip colourSkip) {
    using board::ansiOf;
    const board::Golden& g = golden();
    std::ostringstream out;
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            if (o.y + y < 0) continue;  // row 0, left out on 24 rows
            const CellView c = s.cell(o.x + x, o.y + y);
            const int a = g.attrs[y][x];
            const bool glyphOk = glyphSkip(x, y) || c.ch == g.glyphs[y][x];
            const bool colourOk = colourSkip(x, y) || (c.fore == ansiOf(a & 15) && c.back == ansiOf(a >> 4));
            if (glyphOk && colourOk) continue;
            if (wrong++ < 20)
                out << x << "," << y << ": U+" << std::hex << uint32_t(c.ch) << " " << std::dec << c.fore << "/"
                    << c.back << ", want U+" << std::hex << uint32_t(g.glyphs[y][x]) << " " << std::dec
                    << ansiOf(a & 15) << "/" << ansiOf(a >> 4) << "\n";
        }
    if (wrong > 20) out << "... " << wrong << " cells in all\n";
    return wrong ? out.str() + s.dump() : "";
}

inline bool dateLine(int x, int y) {
    return y == board::kDateRow && x >= board::kDateLeft && x < board::kDateLeft + board::kDateWidth;
}
inline bool randomOrDated(int x, int y) { return board::insideDie(x, y) || dateLine(x, y); }
inline bool never(int, int) { return false; }
inline bool always(int, int) { return true; }

inline void expectSame(const std::string& differences) { EXPECT_TRUE(differences.empty()) << differences; }

}  // namespace e2e
