/*
 * Converts text between code page 850 bytes and Unicode, through one constant table that gives
 * each byte its code point and a plain character. Incoming UTF-8 is decoded a character at a time
 * and looked up as a byte, with '?' for what does not fit. Outgoing text takes the opposite way:
 * each byte becomes a code point, which is then written as UTF-8. The two outgoing conversions
 * differ only in how they treat bytes below 0x20.
 */
#include "platform/cp850.h"

namespace platform {

namespace {

// The text-mode glyphs of the control bytes.
constexpr char32_t kControlGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// The closest plain character of each byte.
constexpr char kAscii[] =
    " oov****ooomfdd*><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEeEooouuyOUoLOxf"
    "aiounNao?R-24!<>###|+AAAC+|++cY+"
    "++++-+aA+++++-+odDEEEiIII++#_|I-"
    "OsOOoOupPUUUyY-'-+_4PS/,o\".132# ";
// 256 characters and the closing zero. A character lost or doubled in the rows above stops the
// build instead of shifting those after it.
static_assert(sizeof kAscii == 257);

constexpr std::array<Cp850Glyph, 256> table() {
    std::array<Cp850Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // The upper half is shared with the compile-time conversion in the header: byte 0x82 takes
        // kHigh[2], U+00E9.
        const char32_t u = b < 0x20    ? kControlGlyphs[b]
                           : b == 0x7F ? U'\u2302'
                           : b < 0x80  ? char32_t(b)
                                       : detail::kHigh[b - 0x80];
        t[b] = {u, kAscii[b]};
    }
    return t;
}

}  // namespace

// Computed at compile time, so other static objects can use it while they are being initialised.
const std::array<Cp850Glyph, 256> kCp850 = table();

int unicodeToCp850(char32_t u) {
    if (u < 0x20 || (u >= 0x20 && u < 0x7F)) return int(u);
    return detail::encode(u);
}

Text fromUtf8(std::string_view s) {
    Text out;
    while (!s.empty()) {
        const Utf8Char c = decodeUtf8(s);
        if (c.status != Utf8Char::Status::Ok) {
            out += '?';
            // An incomplete character reports 0 bytes used, so going on would loop forever. It can
            // only be the end of the text, which gets a single '?'.
            if (c.status == Utf8Char::Status::Incomplete) break;
            s.remove_prefix(c.used);
            continue;
        }
        const int b = unicodeToCp850(c.code);
        out += b < 0 ? '?' : static_cast<char>(b);
        s.remove_prefix(c.used);
    }
    return out;
}

// The caller must pass a valid code point, as none is refused here. U+00E9 gives 0xC3 0xA9: the
// top bits 3, then the low six bits 0x29.
std::size_t encodeUtf8(char* at, char32_t u) {
    if (u < 0x80) {
        at[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        at[0] = static_cast<char>(0xC0 | (u >> 6));
        at[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        at[0] = static_cast<char>(0xE0 | (u >> 12));
        at[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        at[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    at[0] = static_cast<char>(0xF0 | (u >> 18));
    at[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    at[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    at[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

namespace {

// Written into a string sized once: every name and sentence for the page comes through here.
template <class Unicode>
std::string utf8Of(std::string_view cp850, Unicode unicode) {
    // Four bytes for each character is the upper bound, so the writes stay inside the string until
    // it is cut to length n.
    std::string out(cp850.size() * 4, '\0');
    std::size_t n = 0;
    for (char ch : cp850) n += encodeUtf8(&out[n], unicode(static_cast<uint8_t>(ch)));
    out.resize(n);
    return out;
}

}  // namespace

void appendUtf8(std::string& out, char32_t u) {
    char bytes[4];
    out.append(bytes, encodeUtf8(bytes, u));
}

std::string toUtf8(std::string_view cp850) {
    // Control bytes stay controls in a text; only the screen shows their glyphs.
    return utf8Of(cp850, [](uint8_t b) { return b < 0x20 ? char32_t(b) : kCp850[b].unicode; });
}

// Byte 0x0A comes out as U+25D9 here, but as a line feed from toUtf8.
std::string glyphsToUtf8(std::string_view cp850) {
    return utf8Of(cp850, [](uint8_t b) { return kCp850[b].unicode; });
}

}  // namespace platform
