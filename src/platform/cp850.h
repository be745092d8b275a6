// Code page 850: the byte encoding of every text inside the program.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A text as the program holds it: code page 850 bytes.
using Text = std::string;

struct Cp850Glyph {
    char32_t unicode;  // what the byte shows as on a text-mode screen
    char ascii;        // closest plain character, for terminals without UTF-8
};

// All 256 bytes: 0-31 and 127 show their text-mode glyphs (☺ • ► ↑ ↓ ⌂ ...).
extern const std::array<Cp850Glyph, 256> kCp850;

inline char cp850ToAscii(uint8_t b) { return kCp850[b].ascii; }

// The byte that shows `u`, or -1 when code page 850 has none. Control characters
// map to themselves so that CR and LF survive.
int unicodeToCp850(char32_t u);

// Converts UTF-8 source text to code page 850; characters it cannot hold become '?'.
Text fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view cp850);
void appendUtf8(std::string& out, char32_t u);
// A code point's UTF-8 into `at`, which has room for four bytes; how many it took.
std::size_t encodeUtf8(char* at, char32_t u);
// As a text-mode screen shows the bytes: control bytes as their glyphs.
std::string glyphsToUtf8(std::string_view cp850);

// One character taken from the front of a UTF-8 text.
struct Utf8Char {
    enum class Status : uint8_t { Ok, Incomplete, Invalid };
    Status status = Status::Invalid;
    char32_t code = 0;     // Ok only
    std::size_t used = 0;  // Ok: the character's bytes; Invalid: the bytes to skip; Incomplete: 0
};

// Strict UTF-8: overlong forms, surrogates and code points past U+10FFFF are invalid.
// A broken sequence skips only the bytes before the break, which may start something else.
constexpr Utf8Char decodeUtf8(std::string_view s) {
    using S = Utf8Char::Status;
    if (s.empty()) return {S::Incomplete, 0, 0};
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {S::Ok, lead, 1};
    std::size_t length;
    char32_t u;
    // The second byte's range rules out the overlong forms, surrogates and the code points too high.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        u = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        u = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        u = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {S::Invalid, 0, 1};  // a stray continuation byte or an impossible lead byte
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == s.size()) return {S::Incomplete, 0, 0};
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < low || c > high) return {S::Invalid, 0, i};
        low = 0x80;
        high = 0xBF;
        u = (u << 6) | (c & 0x3Fu);
    }
    return {S::Ok, u, length};
}

namespace detail {
// What bytes 0x80-0xFF show.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int encode(char32_t u) {
    if (u < 0x80) return int(u);
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

template <std::size_t N>
struct Cp850Literal {
    std::array<char, N> bytes{};
    std::size_t size = 0;
    operator Text() const { return Text(bytes.data(), size); }
    constexpr std::string_view view() const { return {bytes.data(), size}; }
};

template <Utf8Literal S>
consteval auto convert() {
    Cp850Literal<sizeof(S.bytes)> out;
    std::string_view rest(S.bytes, sizeof(S.bytes) - 1);
    while (!rest.empty()) {
        const Utf8Char c = decodeUtf8(rest);
        if (c.status != Utf8Char::Status::Ok) throw "broken UTF-8";
        const int b = encode(c.code);
        if (b < 0) throw "character outside code page 850";
        out.bytes[out.size++] = static_cast<char>(b);
        rest.remove_prefix(c.used);
    }
    return out;
}
}  // namespace detail

// A code page 850 text with static storage, converted at compile time: cp<"Règle">().
template <detail::Utf8Literal S>
inline constexpr auto kCp850Text = detail::convert<S>();
template <detail::Utf8Literal S>
constexpr std::string_view cp() {
    return kCp850Text<S>.view();
}

// "Règle"_cp: a code page 850 text converted at compile time from UTF-8 source.
template <detail::Utf8Literal S>
consteval auto operator""_cp() {
    return detail::convert<S>();
}

}  // namespace platform
