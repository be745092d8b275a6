// Draws frames on a terminal with as few bytes as it takes: only the cells that
// differ from what the terminal shows, the cheapest cursor motion to each of them,
// one combined attribute change where the look changes, nothing put back after, and
// the cursor left where the frame wants it.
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
    std::string down1_;  // one row down in the same column, if the terminal has it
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
    void repaint(int cols, int rows, std::string& out);
    void moveTo(int x, int y, const Frame& f, std::string& out);
    std::optional<std::string> horizontal(int from, int to, int y, const Frame& f, std::size_t limit) const;
    std::optional<std::string> forward(int from, int to, int y, const Frame& f, std::size_t limit) const;
    std::optional<std::string> writeThrough(int from, int to, int y, const Frame& f, std::size_t limit) const;
    void setPen(const AnsiStyle& want, std::string& out);
    void setCharset(bool alternate, std::string& out);
};

}  // namespace platform::terminal
