/*
 * Turns the bytes a program writes to its terminal into a screen that can be read cell by cell.
 * Emulator::feed passes them through RepeatExpander, which replaces repeat sequences with the
 * characters themselves, widens them to UTF-8 for a Latin-1 terminal, and hands the result to
 * libvterm. libvterm calls back into the Emulator with replies, property changes and bells. Both
 * classes keep their state between calls, so input may be cut anywhere, even inside a sequence.
 */
#include "emulator.h"

#include <algorithm>
#include <vterm.h>

#include "platform/cp850.h"

namespace e2e {

std::string utf8Of(char32_t u) {
    std::string s;
    platform::appendUtf8(s, u);
    return s;
}

// libvterm 0.1.4 leaves the cursor pending a wrap after a repeat (CSI n b) that
// ends one column short of the margin, so a bottom-right corner written that way lands on the
// next line and scrolls. Real terminals do not: the repeats are spelt out here.
std::string RepeatExpander::feed(std::string_view in) {
    // The result can lack the tail of the input: an ESC or an unfinished control sequence is held
    // back until a later call decides what it is.
    std::string out;
    for (char ch : in) {
        const auto b = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Ground:
            if (b == 0x1B) {
                state_ = State::Escape;  // written with what follows
            } else if (b >= 0x80) {
                if ((b & 0xC0) != 0x80) utf8_.clear();
                utf8_ += ch;
                // The lead byte gives the length. For E2 95 90, 0xE2 & 0xF0 is 0xE0, so need is 3
                // and last_ changes only at the third byte; the bytes themselves are passed on at
                // once.
                const int need = (utf8_[0] & 0xE0) == 0xC0 ? 2 : (utf8_[0] & 0xF0) == 0xE0 ? 3 : 4;
                if (int(utf8_.size()) == need) last_ = utf8_;
                out += ch;
            } else {
                // Control bytes and DEL pass through but leave last_ as it was.
                if (b >= 0x20 && b < 0x7F) last_ = std::string(1, ch);
                out += ch;
            }
            break;
        case State::Escape:
            if (b == '[') {
                state_ = State::Csi;
                // Held rather than written, because a repeat must leave no trace of its sequence
                // in the output.
                held_ = "\x1b[";
            } else {
                out += '\x1b';
                out += ch;
                // These open OSC, DCS, APC, PM and SOS strings. Their text is not shown, so it is
                // copied without becoming last_.
                if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X')
                    state_ = State::String;
                else if (b >= 0x20 && b <= 0x2F)
                    state_ = State::EscapeMore;  // ESC ( 0 and the like
                else
                    state_ = State::Ground;
            }
            break;
        case State::EscapeMore:
            out += ch;
            if (b < 0x20 || b > 0x2F) state_ = State::Ground;
            break;
        case State::Csi:
            // CAN and SUB abort a sequence and ESC starts another. What was held is passed on
            // unchanged; the new ESC is left for the Escape state to write.
            if (b == 0x18 || b == 0x1A || b == 0x1B) {
                out += held_;
                if (b != 0x1B) out += ch;
                state_ = b == 0x1B ? State::Escape : State::Ground;
            } else if (b >= 0x40 && b <= 0x7E) {
                const std::string params = held_.substr(2);
                const bool plain = params.find_first_not_of("0123456789") == std::string::npos;
                if (b == 'b' && plain && !last_.empty()) {
                    // A missing count means 1, 0 is raised to 1, and counts above 1000 are cut to
                    // 1000. "ab", CSI 3 b, "c" comes out as "abbbbc".
                    const int n = params.empty() ? 1 : std::max(1, std::min(std::stoi(params), 1000));
                    for (int i = 0; i < n; ++i) out += last_;
                } else {
                    out += held_;
                    out += ch;
                }
                state_ = State::Ground;
            } else {
                held_ += ch;
            }
            break;
        case State::String:
            out += ch;
            if (b == 0x07)
                state_ = State::Ground;
            else if (b == 0x1B)
                state_ = State::StringEscape;
            break;
        case State::StringEscape:
            out += ch;
            // Only a backslash after ESC ends the string; any other byte belongs to its text.
            state_ = b == '\\' ? State::Ground : State::String;
            break;
        }
    }
    return out;
}

Emulator::Emulator(int cols, int rows, bool latin1, std::function<void(std::string_view)> answer)
    : cols_(cols), rows_(rows), latin1_(latin1), answer_(std::move(answer)) {
    vt_ = vterm_new(rows_, cols_);
    // libvterm reads UTF-8 in both modes, since feed() converts Latin-1 beforehand.
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* s, size_t len, void* self) {
            auto* e = static_cast<Emulator*>(self);
            if (e->answer_) e->answer_(std::string_view(s, len));
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    // libvterm keeps the pointer to this table, so it must outlive every terminal. One table
    // serves all emulators because each passes itself as the user pointer, which also means an
    // emulator must not move.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp p, VTermValue* v, void* self) { return onTermProp(int(p), v, self); };
        c.bell = [](void* self) {
            ++static_cast<Emulator*>(self)->bells_;
            return 1;
        };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Done after the callbacks are set, so that the properties a reset establishes are reported to
    // onTermProp.
    vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vt_); }

std::pair<int, int> Emulator::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col, pos.row};
}

int Emulator::onTermProp(int prop, void* value, void* self) {
    auto* e = static_cast<Emulator*>(self);
    auto* v = static_cast<VTermValue*>(value);
    switch (VTermProp(prop)) {
    case VTERM_PROP_ALTSCREEN: e->altScreen_ = v->boolean; break;
    case VTERM_PROP_CURSORVISIBLE: e->cursorVisible_ = v->boolean; break;
    case VTERM_PROP_MOUSE: e->mouseMode_ = v->number; break;
    default: break;
    }
    return 1;
}

void Emulator::feed(std::string_view bytes) {
    std::string plain = repeats_.feed(bytes);
    if (latin1_) {
        // Every byte is a character of its own: the program writes no C1 control.
        std::string utf8;
        // The cast prevents sign extension: byte 0xE9 becomes U+00E9, which is C3 A9 in UTF-8.
        for (char ch : plain) utf8 += utf8Of(static_cast<unsigned char>(ch));
        plain = std::move(utf8);
    }
    vterm_input_write(vt_, plain.data(), plain.size());
}

void Emulator::resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
}

// Counts cells, not bytes, and stops at the right margin: on 80 columns, text(78, 0, 5) gives two
// characters.
std::string Emulator::text(int col, int row, int len) const {
    std::string s;
    for (int x = col; x < col + len && x < cols_; ++x) s += utf8Of(cell(x, row).ch);
    return s;
}

std::string Emulator::dump() const {
    std::string s;
    for (int y = 0; y < rows_; ++y) s += text(0, y, cols_) + "\n";
    return s;
}

// A position outside the screen yields the default CellView, a space in default colours. Only the
// first code point of a cell is kept, so combining marks are dropped.
CellView Emulator::cell(int col, int row) const {
    VTermScreenCell c{};
    CellView v;
    if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return v;
    // 0 is an empty cell and -1 the second column of a wide character; both read as a space.
    v.ch = c.chars[0] == 0 || c.chars[0] == uint32_t(-1) ? U' ' : char32_t(c.chars[0]);
    auto colour = [](const VTermColor& k, bool fore) {
        if (fore ? VTERM_COLOR_IS_DEFAULT_FG(&k) : VTERM_COLOR_IS_DEFAULT_BG(&k)) return -1;
        // -2 stands for a direct RGB colour, which has no palette index.
        return VTERM_COLOR_IS_INDEXED(&k) ? int(k.indexed.idx) : -2;
    };
    v.fore = colour(c.fg, true);
    v.back = colour(c.bg, false);
    v.bold = c.attrs.bold;
    v.reverse = c.attrs.reverse;
    return v;
}

}  // namespace e2e
