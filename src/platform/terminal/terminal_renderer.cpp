#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <utility>

namespace platform::terminal {

namespace {

using Move = std::optional<std::string>;

// The shortest of the moves that exist.
Move shortest(std::initializer_list<Move> moves) {
    Move best;
    for (const Move& m : moves)
        if (m && (!best || m->size() < best->size())) best = m;
    return best;
}

// `step` n times over, while that stays short enough to be worth it.
Move repeated(const std::string& step, int n) {
    if (step.empty() || step.size() * std::size_t(n) > 16) return std::nullopt;
    std::string s;
    for (int i = 0; i < n; ++i) s += step;
    return s;
}

Move parameterised(const std::string& cap, int a, int b = 0) {
    std::string s = Capabilities::param(cap, a, b);
    if (s.empty()) return std::nullopt;
    return s;
}

// The parameters of an SGR sequence ("\e[1;31m" gives "1;31"), if that is all `s` is.
std::optional<std::string> sgrParams(const std::string& s) {
    if (s.size() < 3 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return std::nullopt;
    const std::string p = s.substr(2, s.size() - 3);
    if (p.find_first_not_of("0123456789;") != std::string::npos) return std::nullopt;
    return p.empty() ? "0" : p;
}

}  // namespace

Renderer::Renderer(Capabilities caps, Glyphs glyphs, bool lineFeedReturns)
    : caps_(std::move(caps)), glyphs_(std::move(glyphs)), lineFeedReturns_(lineFeedReturns) {
    if (caps_.cud1 != "\n" || !lineFeedReturns_) down1_ = caps_.cud1;
    for (int a = 0; a < 256; ++a) {
        AnsiStyle s = ansiStyle(uint8_t(a), caps_.colours);
        if (caps_.bold.empty()) s.bold = false;
        if (caps_.rev.empty()) s.reverse = false;
        styles_[a] = s;
    }
    // A reset inside a combined SGR must do what sgr0 does to the attributes; what sgr0
    // does besides (choosing the character set) is tracked apart.
    if (caps_.sgr0.find("\x1b[m") != std::string::npos || caps_.sgr0.find("\x1b[0m") != std::string::npos)
        resetParams_ = "0";
    // The glyph goes out as it is (UTF-8 too) and the tail after it, the same whatever the glyph.
    const std::string a = Capabilities::param(caps_.rep, 'A', 3), b = Capabilities::param(caps_.rep, 'B', 3);
    repeats_ = a.size() > 1 && a.size() == b.size() && a[0] == 'A' && b[0] == 'B' && a.compare(1, a.npos, b, 1) == 0 &&
               a.find('A', 1) == a.npos;
}

std::size_t Renderer::wire(const std::string& s) const {
    return s.size() + (lineFeedReturns_ ? std::size_t(std::count(s.begin(), s.end(), '\n')) : 0);
}

void Renderer::forget() {
    painted_ = false;
    cursor_.known = false;
    pen_.reset();
    charset_ = Charset::Unknown;
}

std::string Renderer::update(const Frame& f) {
    std::string out;
    if (!painted_ || f.cols != cols_ || f.rows != rows_) repaint(f.cols, f.rows, out);
    // Without a late wrap the bottom-right cell would scroll the whole screen.
    const bool skipLast = caps_.autoMargins && !caps_.lateWrap;
    for (int y = 0; y < rows_; ++y) {
        const int last = skipLast && y == rows_ - 1 ? cols_ - 2 : cols_ - 1;
        for (int x = 0; x <= last; ++x) {
            const Shown& shown = shownAt(x, y);
            if (!shown.known || !(shown.look == lookOf(f.at(x, y)))) x = draw(x, y, last, f, out);
        }
    }
    if (f.cursor && f.cursor->x >= 0 && f.cursor->y >= 0 && f.cursor->x < cols_ && f.cursor->y < rows_)
        moveTo(f.cursor->x, f.cursor->y, f, out);
    return out;
}

// Writes cell x, and the cells after it that a repeat of its glyph covers; returns the last.
int Renderer::draw(int x, int y, int last, const Frame& f, std::string& out) {
    const Look want = lookOf(f.at(x, y));
    const Glyph& g = glyphs_[f.at(x, y).ch];
    moveTo(x, y, f, out);
    setPen(want.style, out);
    setCharset(g.lineDrawing, out);
    out += g.bytes;
    const int end = x + repeatsAfter(x, y, last, f);
    if (end > x) out += tail(end - x);
    for (int k = x; k <= end; ++k) shownAt(k, y) = {want, true};
    // At the last column the cursor stays or waits to wrap, as the terminal likes.
    cursor_ = {end + 1, y, end + 1 < cols_};
    return end;
}

// How many cells after x (just written) a repeat of its glyph should cover: among the next
// cells of the same look, the reach that saves the most over writing the changed ones and
// moving over the rest. Never a glyph of the alternate character set: not every terminal
// repeats those.
int Renderer::repeatsAfter(int x, int y, int last, const Frame& f) const {
    const Glyph& g = glyphs_[f.at(x, y).ch];
    if (!repeats_ || g.lineDrawing) return 0;
    const Look want = lookOf(f.at(x, y));
    std::size_t plain = 0, bestSaving = 0;
    int best = 0, rightFrom = -1;  // rightFrom: the first of the cells shown right before k
    for (int k = x + 1; k <= last && lookOf(f.at(k, y)) == want; ++k) {
        const Shown& shown = shownAt(k, y);
        if (shown.known && shown.look == want) {
            if (rightFrom < 0) rightFrom = k;
            continue;
        }
        if (rightFrom >= 0) plain += wire(motion(rightFrom, y, k, y, f));
        rightFrom = -1;
        plain += g.bytes.size();
        const std::size_t repeat = wire(tail(k - x));
        if (plain > repeat + bestSaving) {
            bestSaving = plain - repeat;
            best = k - x;
        }
    }
    return best;
}

// What repeats the glyph just written n times more.
const std::string& Renderer::tail(int n) const {
    if (tails_.size() <= std::size_t(n)) tails_.resize(std::size_t(n) + 1);
    std::string& t = tails_[std::size_t(n)];
    if (t.empty()) t = Capabilities::param(caps_.rep, 'A', n + 1).substr(1);
    return t;
}

void Renderer::repaint(int cols, int rows, std::string& out) {
    cols_ = cols;
    rows_ = rows;
    shown_.assign(std::size_t(cols) * std::size_t(rows), Shown{});
    cursor_.known = false;
    painted_ = true;
    // Foreign output may have left another character set chosen.
    out += caps_.enacs + caps_.rmacs;
    charset_ = Charset::Normal;
    if (caps_.clear.empty()) return;  // every cell gets written
    const AnsiStyle blank = styles_[0x07];
    const bool erasedBlank = caps_.colours == 0 || caps_.eraseInColour;
    if (erasedBlank) setPen(blank, out);
    out += caps_.clear;
    cursor_ = {0, 0, true};
    if (erasedBlank) shown_.assign(shown_.size(), Shown{{glyphs_[' '].same, blank}, true});
}

void Renderer::moveTo(int x, int y, const Frame& f, std::string& out) {
    if (cursor_.known && cursor_.x == x && cursor_.y == y) return;
    out += cursor_.known ? motion(cursor_.x, cursor_.y, x, y, f) : Capabilities::param(caps_.cup, y, x);
    cursor_ = {x, y, true};
}

// The cheapest way from a known cursor place to another.
std::string Renderer::motion(int cx, int cy, int x, int y, const Frame& f) const {
    std::string best = Capabilities::param(caps_.cup, y, x);
    const int n = y > cy ? y - cy : cy - y;
    Move vertical = y == cy ? Move("")
                    : y > cy
                        ? shortest({repeated(down1_, n), parameterised(caps_.cud, n), parameterised(caps_.vpa, y)})
                        : shortest({repeated(caps_.cuu1, n), parameterised(caps_.cuu, n), parameterised(caps_.vpa, y)});
    auto consider = [&](const Move& first, const std::string& then, const Move& last) {
        if (first && last && wire(*first) + wire(then) + wire(*last) < wire(best)) best = *first + then + *last;
    };
    if (vertical) {
        consider(vertical, "", horizontal(cx, x, y, f, wire(best)));
        if (!caps_.cr.empty()) consider(vertical, caps_.cr, forward(0, x, y, f, wire(best)));
    }
    if (lineFeedReturns_ && y > cy) consider(repeated("\n", n), "", forward(0, x, y, f, wire(best)));
    return best;
}

Move Renderer::horizontal(int from, int to, int y, const Frame& f, std::size_t limit) const {
    if (to >= from) return forward(from, to, y, f, limit);
    const int n = from - to;
    return shortest({repeated(caps_.cub1, n), parameterised(caps_.cub, n), parameterised(caps_.hpa, to)});
}

Move Renderer::forward(int from, int to, int y, const Frame& f, std::size_t limit) const {
    if (to == from) return "";
    const int n = to - from;
    return shortest({repeated(caps_.cuf1, n), parameterised(caps_.cuf, n), parameterised(caps_.hpa, to),
                     writeThrough(from, to, y, f, limit)});
}

// Writing the cells on the way again, when they show what they should already and
// need no change of attributes or character set.
Move Renderer::writeThrough(int from, int to, int y, const Frame& f, std::size_t limit) const {
    if (!pen_) return std::nullopt;
    std::string s;
    for (int x = from; x < to; ++x) {
        const Cell& c = f.at(x, y);
        const Shown& shown = shownAt(x, y);
        const Glyph& g = glyphs_[c.ch];
        if (!shown.known || !(shown.look == lookOf(c)) || !(styles_[c.attr] == *pen_)) return std::nullopt;
        if (glyphs_.lineDrawing() && charset_ != (g.lineDrawing ? Charset::Alternate : Charset::Normal))
            return std::nullopt;
        s += g.bytes;
        if (s.size() >= limit) return std::nullopt;
    }
    return s;
}

void Renderer::setPen(const AnsiStyle& want, std::string& out) {
    if (pen_ && *pen_ == want) return;
    // Only sgr0 takes bold and reverse away.
    const bool reset = !pen_ || (pen_->bold && !want.bold) || (pen_->reverse && !want.reverse);
    const std::vector<std::string> pieces = penPieces(want, reset);
    if (const auto combined = combinedSgr(pieces, reset)) {
        out += *combined;
    } else {
        for (const std::string& p : pieces) out += p;
        if (reset) charset_ = Charset::Unknown;  // sgr0 may choose a character set too
    }
    pen_ = want;
}

// The capabilities that change the pen to `want`, sgr0 first where it must come.
std::vector<std::string> Renderer::penPieces(const AnsiStyle& want, bool reset) const {
    std::vector<std::string> pieces;
    if (reset) pieces.push_back(caps_.sgr0);
    if (want.bold && (reset || !pen_->bold)) pieces.push_back(caps_.bold);
    if (want.reverse && (reset || !pen_->reverse)) pieces.push_back(caps_.rev);
    if (caps_.colours > 0) {
        if (reset || pen_->fore != want.fore) pieces.push_back(Capabilities::param(caps_.setaf, want.fore));
        if (reset || pen_->back != want.back) pieces.push_back(Capabilities::param(caps_.setab, want.back));
    }
    return pieces;
}

// One SGR with all the parameters, where every piece is an SGR of its own.
std::optional<std::string> Renderer::combinedSgr(const std::vector<std::string>& pieces, bool reset) const {
    std::string params;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto p = reset && i == 0 ? resetParams_ : sgrParams(pieces[i]);
        if (!p) return std::nullopt;
        params += (params.empty() ? "" : ";") + *p;
    }
    return params == "0" ? "\x1b[m" : "\x1b[" + params + "m";
}

void Renderer::setCharset(bool alternate, std::string& out) {
    if (!glyphs_.lineDrawing()) return;
    const Charset want = alternate ? Charset::Alternate : Charset::Normal;
    if (charset_ == want) return;
    out += alternate ? caps_.smacs : caps_.rmacs;
    charset_ = want;
}

}  // namespace platform::terminal
