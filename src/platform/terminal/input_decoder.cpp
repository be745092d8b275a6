#include "platform/terminal/input_decoder.h"

#include <array>
#include <limits>

#include "platform/cp850.h"

namespace platform::terminal {

namespace {

constexpr char kEsc = '\x1b';

uint8_t byteAt(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

InputEvent keyEvent(Key k) {
    KeyEvent e;
    e.key = k;
    return InputEvent::of(e);
}

InputEvent charEvent(int ch, bool ctrl = false) {
    KeyEvent e;
    e.key = Key::Char;
    e.ch = static_cast<uint8_t>(ch);
    e.ctrl = ctrl;
    return InputEvent::of(e);
}

Key offset(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8); meta counts as alt.
InputEvent withModifiers(InputEvent e, int param) {
    if (param < 2) return e;
    const int bits = param - 1;
    e.key.shift = e.key.shift || (bits & 1) != 0;
    e.key.alt = e.key.alt || (bits & 10) != 0;
    e.key.ctrl = e.key.ctrl || (bits & 4) != 0;
    return e;
}

// Numeric parameters of a control sequence; -1 where one is left out or absurdly large.
struct Params {
    static constexpr int kKept = 16;
    std::array<int, kKept> value{};
    int count = 0;
    int operator[](int i) const { return i < count && i < kKept ? value[i] : -1; }
};

Params parseParams(std::string_view s) {
    Params p;
    if (s.empty()) return p;
    int current = -1;
    bool bad = false, sub = false;
    auto close = [&] {
        if (p.count < Params::kKept) p.value[p.count] = bad ? -1 : current;
        ++p.count;
        current = -1;
        bad = sub = false;
    };
    for (char c : s) {
        if (c == ';') {
            close();
        } else if (c == ':') {
            sub = true;  // kitty-style sub-parameters: only the main value matters
        } else if (sub) {
        } else if (c >= '0' && c <= '9') {
            if (current > 9'999'999) bad = true;
            if (!bad) current = (current < 0 ? 0 : current * 10) + (c - '0');
        } else {
            bad = true;
        }
    }
    close();
    return p;
}

Key letterKey(char final) {
    switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return Key::None;
    }
}

// rxvt's lower-case arrows: shifted after CSI, with Ctrl after SS3.
Key rxvtArrow(char final) {
    switch (final) {
    case 'a': return Key::Up;
    case 'b': return Key::Down;
    case 'c': return Key::Right;
    case 'd': return Key::Left;
    default: return Key::None;
    }
}

Key tildeKey(int n) {
    switch (n) {
    case 1:
    case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4:
    case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: break;
    }
    if (n >= 11 && n <= 15) return offset(Key::F1, n - 11);
    if (n >= 17 && n <= 21) return offset(Key::F6, n - 17);
    return Key::None;
}

// A key reported by its code point (xterm's modifyOtherKeys, the CSI u protocol).
std::optional<InputEvent> codepointKey(int code, int modifiers) {
    InputEvent e;
    switch (code) {
    case 13: e = keyEvent(Key::Enter); break;
    case 9: e = keyEvent(Key::Tab); break;
    case 27: e = keyEvent(Key::Escape); break;
    case 8:
    case 127: e = keyEvent(Key::Backspace); break;
    default:
        if (code >= 0x20 && code < 0x7F) {
            e = charEvent(code);
        } else if (code >= 0xA0) {
            const int b = unicodeToCp850(static_cast<char32_t>(code));
            if (b < 0) return std::nullopt;
            e = charEvent(b);
        } else {
            return std::nullopt;
        }
    }
    e = withModifiers(e, modifiers);
    if (e.key.key == Key::Tab && e.key.shift) {
        e.key.key = Key::BackTab;
        e.key.shift = false;
    }
    return e;
}

// x1 and y1 are 1-based; code carries the button, motion and wheel bits of both protocols.
std::optional<InputEvent> mouseEvent(int code, int x1, int y1, bool release, bool legacy) {
    if (code < 0 || x1 < 1 || y1 < 1 || (code & 128) != 0) return std::nullopt;
    MouseEvent m;
    m.x = x1 - 1;
    m.y = y1 - 1;
    const int low = code & 3;
    if (code & 64) {
        if (release || low > 1) return std::nullopt;  // horizontal wheels mean nothing here
        m.action = low == 0 ? MouseEvent::Action::WheelUp : MouseEvent::Action::WheelDown;
    } else if (code & 32) {
        m.action = MouseEvent::Action::Move;
        m.button = low == 3 ? 0 : low;
    } else if (release || (legacy && low == 3)) {
        // The legacy protocol does not say which button went up.
        m.action = MouseEvent::Action::Release;
        m.button = low == 3 ? 0 : low;
    } else if (low == 3) {
        return std::nullopt;
    } else {
        m.action = MouseEvent::Action::Press;
        m.button = low;
    }
    return InputEvent::of(m);
}

std::optional<InputEvent> csiEvent(std::string_view params, std::string_view intermediates, char final) {
    char marker = 0;
    if (!params.empty() && params[0] >= '<') {
        marker = params[0];
        params.remove_prefix(1);
    }
    const Params p = parseParams(params);
    if (marker == '<') {
        if (!intermediates.empty() || p.count != 3 || (final != 'M' && final != 'm')) return std::nullopt;
        return mouseEvent(p[0], p[1], p[2], final == 'm', false);
    }
    // Other private markers and intermediates are replies (device attributes, modes), not keys.
    if (marker != 0 || !intermediates.empty()) return std::nullopt;
    switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
    case 'P':
    case 'Q':
    case 'S': return withModifiers(keyEvent(letterKey(final)), p[1]);
    case 'R':
        // CSI 1;2R is Shift+F3 and also a cursor position report for row 1, column 2:
        // take it as a key only in the shape xterm sends keys.
        if (p.count == 0) return keyEvent(Key::F3);
        if (p.count == 2 && p[0] == 1 && p[1] >= 2 && p[1] <= 16) return withModifiers(keyEvent(Key::F3), p[1]);
        return std::nullopt;
    case 'Z': {
        InputEvent e = withModifiers(keyEvent(Key::BackTab), p[1]);
        e.key.shift = false;  // BackTab is Shift+Tab already
        return e;
    }
    case '~': {
        if (p[0] == 27 && p.count >= 3) return codepointKey(p[2], p[1]);
        const Key k = tildeKey(p[0]);
        if (k == Key::None) return std::nullopt;  // bracketed paste markers among others
        return withModifiers(keyEvent(k), p[1]);
    }
    case '^':
    case '@':
    case '$': {
        const Key k = p.count == 1 ? tildeKey(p[0]) : Key::None;
        if (k == Key::None) return std::nullopt;
        return withModifiers(keyEvent(k), final == '^' ? 5 : final == '@' ? 6 : 2);
    }
    case 'u':
        if (p.count == 0) return std::nullopt;
        return codepointKey(p[0], p[1]);
    case 'M':
        // urxvt's decimal mouse reports
        if (p.count != 3 || p[0] < 32) return std::nullopt;
        return mouseEvent(p[0] - 32, p[1], p[2], false, true);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
        if (p.count != 0) return std::nullopt;
        return withModifiers(keyEvent(rxvtArrow(final)), 2);
    default: return std::nullopt;  // focus reports and whatever else
    }
}

std::optional<InputEvent> ss3Event(std::string_view params, char final) {
    const Params p = parseParams(params);
    const int modifiers = p.count > 0 ? p[p.count - 1] : -1;
    if (letterKey(final) != Key::None) return withModifiers(keyEvent(letterKey(final)), modifiers);
    if (rxvtArrow(final) != Key::None) return withModifiers(keyEvent(rxvtArrow(final)), 5);
    // The numeric keypad in application mode
    if (final == 'M') return keyEvent(Key::Enter);
    if (final == 'X') return charEvent('=');
    if (final >= 'j' && final <= 'y') return charEvent("*+,-./0123456789"[final - 'j']);
    return std::nullopt;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

struct InputDecoding {
    using Phase = InputDecoder::Phase;
    static constexpr size_t kMax = InputDecoder::kMaxSequence;

    // What the bytes at the front of a text make; used == 0: they are unfinished.
    struct Decoded {
        size_t used = 0;
        std::optional<InputEvent> event{};
        Phase runaway = Phase::None;  // the rest of a sequence too long to keep is to be skipped
    };

    // One byte of a control sequence: the phase after it, or None once the sequence is over.
    static Phase step(Phase phase, uint8_t b, bool& take) {
        take = true;
        const bool param = b >= 0x30 && b <= 0x3F;
        const bool intermediate = b >= 0x20 && b <= 0x2F;
        const bool final = b >= 0x40 && b <= 0x7E;
        switch (phase) {
        case Phase::CsiParam:
            if (param) return Phase::CsiParam;
            [[fallthrough]];
        case Phase::CsiInter:
            if (intermediate) return Phase::CsiInter;
            break;
        case Phase::Ss3Param:
            if (param) return Phase::Ss3Param;
            break;
        default: take = false; return Phase::None;
        }
        take = final;
        return Phase::None;
    }

    // Inside an OSC, DCS or APC string, which ends at BEL or ESC \ (a lone ESC ends it too).
    enum class StringByte { Content, Bel, St, Cut, More };
    static StringByte stringByte(std::string_view s, size_t j) {
        if (s[j] == '\a') return StringByte::Bel;
        if (s[j] != kEsc) return StringByte::Content;
        if (j + 1 == s.size()) return StringByte::More;
        return s[j + 1] == '\\' ? StringByte::St : StringByte::Cut;
    }

    static Decoded decode(std::string_view s, bool utf8) { return s[0] == kEsc ? escape(s, utf8) : plain(s, utf8); }

    static Decoded plain(std::string_view s, bool utf8) {
        const uint8_t b = byteAt(s, 0);
        if (b < 0x80) return {1, control(b)};
        if (utf8) return utf8Char(s);
        if (b < 0xA0) return {1};
        return {1, character(b)};  // Latin-1 is the first 256 code points
    }

    // A character above ASCII. Terminals that send Meta as the eighth bit turn Alt+R into
    // 0xF2 (U+00F2 in UTF-8): letters and digits with that bit are Alt and the letter.
    static std::optional<InputEvent> character(char32_t u) {
        const bool meta = (u >= 0xB0 && u <= 0xB9) || (u >= 0xC1 && u <= 0xDA) || (u >= 0xE1 && u <= 0xFA);
        if (meta) {
            InputEvent e = charEvent(int(u & 0x7F));
            e.key.alt = true;
            return e;
        }
        const int c = unicodeToCp850(u);
        return c >= 0 ? std::optional(charEvent(c)) : std::nullopt;
    }

    static std::optional<InputEvent> control(uint8_t b) {
        switch (b) {
        case '\r':
        case '\n': return keyEvent(Key::Enter);
        case '\t': return keyEvent(Key::Tab);
        case 0x08:
        case 0x7F: return keyEvent(Key::Backspace);
        case 0x00: return std::nullopt;  // Ctrl+Space
        default: break;
        }
        if (b >= 0x20) return charEvent(b);
        if (b <= 0x1A) return charEvent('a' + b - 1, true);
        return charEvent("\\]^_"[b - 0x1C], true);
    }

    static Decoded utf8Char(std::string_view s) {
        const Utf8Char c = decodeUtf8(s);
        if (c.status != Utf8Char::Status::Ok) return {c.used};
        return {c.used, character(c.code)};
    }

    static Decoded withAlt(Decoded d) {
        if (d.used == 0) return d;
        d.used += 1;
        if (d.event && d.event->type == InputEvent::Type::Key) d.event->key.alt = true;
        return d;
    }

    static Decoded escape(std::string_view s, bool utf8) {
        if (s.size() == 1) return {};
        switch (s[1]) {
        case '[': return csi(s);
        case 'O': return ss3(s);
        case 'P':
        case ']':
        case '_': return string(s);
        case kEsc:
            // ESC ESC [ ... is an Alt-modified sequence; any other ESC ESC is two Esc presses.
            if (s.size() == 2) return {};
            if (s[2] != '[' && s[2] != 'O') return {1, keyEvent(Key::Escape)};
            return withAlt(escape(s.substr(1), utf8));
        default: return withAlt(plain(s.substr(1), utf8));
        }
    }

    // An introducer that turned out not to start a sequence: Alt and that character.
    static Decoded altIntroducer(std::string_view s) {
        InputEvent e = charEvent(byteAt(s, 1));
        e.key.alt = true;
        return {2, e};
    }

    // ESC [ [ and a letter: the Linux console's F1-F5.
    static Decoded linuxFunctionKey(std::string_view s) {
        constexpr size_t start = 3;
        if (s.size() == start) return {};
        const uint8_t f = byteAt(s, start);
        if (f >= 'A' && f <= 'E') return {start + 1, keyEvent(offset(Key::F1, f - 'A'))};
        return {start};
    }

    // ESC [ M: an X10 mouse report, three raw bytes, each offset by 32.
    static Decoded x10Mouse(std::string_view s) {
        constexpr size_t start = 3;
        int v[3];
        for (size_t i = 0; i < 3; ++i) {
            if (s.size() == start + i) return {};
            const uint8_t b = byteAt(s, start + i);
            if (b < 32) return {start + i};  // broken off by a control: drop what came
            v[i] = b - 32;
        }
        return {start + 3, mouseEvent(v[0], v[1], v[2], false, true)};
    }

    static Decoded csi(std::string_view s) {
        constexpr size_t start = 2;
        if (s.size() == start) return {};
        const uint8_t c = byteAt(s, start);
        if (c == '[') return linuxFunctionKey(s);
        if (c == 'M') return x10Mouse(s);
        if (c < 0x20 || c > 0x7E) return altIntroducer(s);
        size_t j = start, paramsEnd = 0;
        Phase phase = Phase::CsiParam;
        for (;;) {
            if (j >= kMax) return {j, std::nullopt, phase};
            if (j == s.size()) return {};
            const uint8_t b = byteAt(s, j);
            // rxvt's Shift+key ends in '$', which is an intermediate byte to everyone else.
            if (phase == Phase::CsiParam && b == '$' && allDigits(s.substr(start, j - start)))
                return {j + 1, csiEvent(s.substr(start, j - start), {}, '$')};
            bool take;
            const Phase after = step(phase, b, take);
            if (!take) return {j};  // broken off: what follows starts anew
            if (phase == Phase::CsiParam && after != Phase::CsiParam) paramsEnd = j;
            ++j;
            if (after == Phase::None)
                return {j, csiEvent(s.substr(start, paramsEnd - start), s.substr(paramsEnd, j - 1 - paramsEnd),
                                    static_cast<char>(b))};
            phase = after;
        }
    }

    static Decoded ss3(std::string_view s) {
        constexpr size_t start = 2;
        if (s.size() == start) return {};
        const uint8_t c = byteAt(s, start);
        if (c < 0x30 || c > 0x7E) return altIntroducer(s);
        for (size_t j = start;;) {
            if (j >= kMax) return {j, std::nullopt, Phase::Ss3Param};
            if (j == s.size()) return {};
            const uint8_t b = byteAt(s, j);
            bool take;
            const Phase after = step(Phase::Ss3Param, b, take);
            if (!take) return {j};
            ++j;
            if (after == Phase::None) return {j, ss3Event(s.substr(start, j - 1 - start), static_cast<char>(b))};
        }
    }

    static Decoded string(std::string_view s) {
        for (size_t j = 2;;) {
            if (j >= kMax) return {j, std::nullopt, Phase::String};
            if (j == s.size()) return {};
            switch (stringByte(s, j)) {
            case StringByte::Content: ++j; break;
            case StringByte::Bel: return {j + 1};
            case StringByte::St: return {j + 2};
            case StringByte::Cut: return {j};
            case StringByte::More: return {};
            }
        }
    }

    // Skips on through a runaway sequence; returns the bytes used. `phase` is None once it is over.
    static size_t skip(Phase& phase, std::string_view s) {
        size_t j = 0;
        while (j < s.size()) {
            if (phase == Phase::String) {
                switch (stringByte(s, j)) {
                case StringByte::Content: ++j; continue;
                case StringByte::Bel: phase = Phase::None; return j + 1;
                case StringByte::St: phase = Phase::None; return j + 2;
                case StringByte::Cut: phase = Phase::None; return j;
                case StringByte::More: return j;
                }
            }
            bool take;
            phase = step(phase, byteAt(s, j), take);
            if (take) ++j;
            if (phase == Phase::None) return j;
        }
        return j;
    }

    // Bytes nothing followed in time: a lone ESC is the Esc key, ESC and an introducer
    // are Alt and that character, anything else unfinished is dropped.
    static Decoded flushUnfinished(std::string_view s, bool utf8) {
        if (s[0] != kEsc) return {s.size()};
        if (s.size() == 1 || s[1] == kEsc) return {1, keyEvent(Key::Escape)};
        if (s.size() == 2 && byteAt(s, 1) < 0x80) return withAlt(plain(s.substr(1), utf8));
        return {s.size()};
    }
};

InputDecoder::InputDecoder(bool utf8) : utf8_(utf8) {}

bool InputDecoder::stale(int64_t nowNs) const {
    if (pending_.empty() && skipping_ == Phase::None) return false;
    return nowNs >= pendingSince_ &&
           static_cast<uint64_t>(nowNs) - static_cast<uint64_t>(pendingSince_) >= uint64_t(kEscapeDelayNs);
}

void InputDecoder::flush() {
    skipping_ = Phase::None;
    parse(true);
}

void InputDecoder::parse(bool flush) {
    const std::string_view all(pending_);
    size_t pos = 0;
    while (pos < all.size()) {
        const std::string_view s = all.substr(pos);
        if (skipping_ != Phase::None) {
            pos += InputDecoding::skip(skipping_, s);
            if (skipping_ != Phase::None) break;
            continue;
        }
        InputDecoding::Decoded d = InputDecoding::decode(s, utf8_);
        if (d.used == 0) {
            if (!flush) break;
            d = InputDecoding::flushUnfinished(s, utf8_);
        }
        if (d.event) ready_.push_back(*d.event);
        skipping_ = d.runaway;
        pos += d.used;
    }
    pending_.erase(0, pos);
}

void InputDecoder::feed(std::string_view bytes, int64_t timeNs) {
    if (bytes.empty()) return;
    // Whatever was left unfinished waited too long to belong to these bytes.
    if (stale(timeNs)) flush();
    pending_.append(bytes);
    pendingSince_ = timeNs;
    parse(false);
}

std::optional<InputEvent> InputDecoder::next(int64_t nowNs) {
    if (ready_.empty() && stale(nowNs)) flush();
    if (ready_.empty()) return std::nullopt;
    const InputEvent e = ready_.front();
    ready_.pop_front();
    return e;
}

std::optional<int64_t> InputDecoder::deadline() const {
    if (!ready_.empty()) return pendingSince_;
    if (pending_.empty()) return std::nullopt;
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
    return pendingSince_ > kLatest - kEscapeDelayNs ? kLatest : pendingSince_ + kEscapeDelayNs;
}

}  // namespace platform::terminal
