// Draws frames on a terminal with as few bytes as it takes: only the cells that
// differ from what the terminal shows, the cheapest cursor motion to each of them,
// a run of one glyph repeated where the terminal can and that is shorter, one
// combined attribute change where the look changes, nothing put back after, and
// the cursor left where the frame wants it. Bytes are counted as the tty sends them.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_style.h"

namespace platform::terminal {

class Renderer {
public:
    // lineFeedReturns: the tty turns "\n" into CR LF (OPOST and ONLCR), so that "\n" also
    // goes back to the first column.
    Renderer(Capabilities caps, Glyphs glyphs, bool lineFeedReturns);

    // What makes the terminal show `frame`; empty when it shows it already.
    std::string update(const Frame& frame);
    // The terminal's cells, cursor and attributes are no longer what was written (a stop,
    // foreign output, a resize): the next update paints everything from a cleared screen.
    void forget();

    const Capabilities& caps() const { return caps_; }
    const Glyphs& glyphs() const { return glyphs_; }

private:
    struct Look {
        uint8_t glyph = 0;  // Glyph::same of the byte
        AnsiStyle style{};
        bool operator==(const Look&) const = default;
    };
    struct Shown {
        Look look{};
        bool known = false;
    };
    enum class Charset : uint8_t { Unknown, Normal, Alternate };

    Capabilities caps_;
    Glyphs glyphs_;
    bool lineFeedReturns_;
    bool repeats_ = false;                    // rep is a glyph followed by a tail of its own
    mutable std::vector<std::string> tails_;  // rep's tail by the count of repeats after the glyph
    std::string down1_;                       // one row down in the same column, if the terminal has it
    std::array<AnsiStyle, 256> styles_{};
    std::optional<std::string> resetParams_;  // sgr0 as parameters of a combined SGR

    int cols_ = -1, rows_ = -1;
    bool painted_ = false;
    std::vector<Shown> shown_;
    struct {
        int x = 0, y = 0;
        bool known = false;
    } cursor_;
    std::optional<AnsiStyle> pen_;
    Charset charset_ = Charset::Unknown;

    Look lookOf(const Cell& c) const { return {glyphs_[c.ch].same, styles_[c.attr]}; }
    Shown& shownAt(int x, int y) { return shown_[std::size_t(y) * std::size_t(cols_) + std::size_t(x)]; }
    const Shown& shownAt(int x, int y) const { return shown_[std::size_t(y) * std::size_t(cols_) + std::size_t(x)]; }
    std::size_t wire(const std::string& s) const;
    void repaint(int cols, int rows, std::string& out);
    int draw(int x, int y, int last, const Frame& f, std::string& out);
    int repeatsAfter(int x, int y, int last, const Frame& f) const;
    const std::string& tail(int n) const;
    void moveTo(int x, int y, const Frame& f, std::string& out);
    std::string motion(int fromX, int fromY, int x, int y, const Frame& f) const;
    std::optional<std::string> horizontal(int from, int to, int y, const Frame& f, std::size_t limit) const;
    std::optional<std::string> forward(int from, int to, int y, const Frame& f, std::size_t limit) const;
    std::optional<std::string> writeThrough(int from, int to, int y, const Frame& f, std::size_t limit) const;
    void setPen(const AnsiStyle& want, std::string& out);
    std::vector<std::string> penPieces(const AnsiStyle& want, bool reset) const;
    std::optional<std::string> combinedSgr(const std::vector<std::string>& pieces, bool reset) const;
    void setCharset(bool alternate, std::string& out);
};

}  // namespace platform::terminal
