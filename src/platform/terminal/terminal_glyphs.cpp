/*
 * Works out how each of the 256 code page 850 bytes is written in the current locale on a given
 * terminal. useLocale() has to run first, since Glyphs::forLocale() depends on the process locale
 * and on the gOwnUtf8 flag set there. A byte becomes a line-drawing character if the locale is not
 * UTF-8 and acsc offers one, else its own character in the locale's encoding, else an ASCII one.
 * Bytes written alike share one number, by which the renderer compares cells.
 */
#include "platform/terminal/terminal_glyphs.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

#include "platform/cp850.h"
#include "platform/terminal/terminal_style.h"

namespace platform::terminal {

namespace {

// The VT100 name of each line-drawing glyph, which acsc maps to what the terminal wants.
char vt100Name(Acs a) {
    switch (a) {
    case Acs::HLine: return 'q';
    case Acs::VLine: return 'x';
    case Acs::ULCorner: return 'l';
    case Acs::URCorner: return 'k';
    case Acs::LLCorner: return 'm';
    case Acs::LRCorner: return 'j';
    case Acs::LTee: return 't';
    case Acs::RTee: return 'u';
    case Acs::TTee: return 'w';
    case Acs::BTee: return 'v';
    case Acs::Plus: return 'n';
    case Acs::Board: return 'a';
    case Acs::Block: return '0';
    case Acs::None: break;
    }
    return 0;
}

// acsc is a run of pairs, VT100 name then the terminal's own character: "qDx3" gives 'D' for
// HLine. 0 means no such pair.
char acsChar(const std::string& acsc, Acs a) {
    const char name = vt100Name(a);
    for (std::size_t i = 0; name && i + 1 < acsc.size(); i += 2)
        if (acsc[i] == name) return acsc[i + 1];
    return 0;
}

// UTF-8 without a locale to write it: every glyph of code page 850 takes one column.
bool gOwnUtf8 = false;

// The environment names a UTF-8 locale: "en_US.UTF-8", "fr_FR.utf8@euro".
bool namesUtf8() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(var); v && *v) {
            // The first variable that is not empty decides alone: LC_ALL=C hides LANG=fr_FR.UTF-8.
            name = v;
            break;
        }
    if (!name) return false;
    const char* dot = std::strchr(name, '.');
    if (!dot) return false;
    std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
    for (char& c : codeset) c = char(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf-8" || codeset == "utf8";
}

// `u` in the locale's encoding, if its character set has it and it takes one column.
std::string inLocale(char32_t u) {
    if (gOwnUtf8) {
        std::string out;
        appendUtf8(out, u);
        return out;
    }
    // A glyph two columns wide would shift the rest of its row; the empty result makes forLocale()
    // fall back to ASCII.
    if (::wcwidth(wchar_t(u)) != 1) return {};
    char buf[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(buf, wchar_t(u), &state);
    if (n == std::size_t(-1)) return {};
    return std::string(buf, n);
}

}  // namespace

void useLocale() {
    std::setlocale(LC_ALL, "");
    // Cleared before utf8Locale() is asked, or a second call would get its answer from the first.
    gOwnUtf8 = false;
    if (utf8Locale() || !namesUtf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8Locale()) return;
    gOwnUtf8 = true;
}

bool utf8Locale() { return gOwnUtf8 || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

Glyphs Glyphs::forLocale(const Capabilities& caps) {
    Glyphs g;
    g.utf8_ = utf8Locale();
    // Both strings are needed: without rmacs there would be no way back to ordinary text.
    const bool alternate = !g.utf8_ && !caps.smacs.empty() && !caps.rmacs.empty();
    for (int b = 0; b < 256; ++b) {
        const char32_t u = kCp850[b].unicode ? kCp850[b].unicode : U' ';
        Glyph& glyph = g.glyphs_[b];
        if (const char c = alternate ? acsChar(caps.acsc, acsFor(u)) : 0) {
            glyph.bytes = std::string(1, c);
            glyph.lineDrawing = true;
            g.lineDrawing_ = true;
        } else {
            glyph.bytes = inLocale(u);
            if (glyph.bytes.empty()) glyph.bytes = std::string(1, kCp850[b].ascii);
        }
        glyph.same = uint8_t(b);
        // Searching upwards from 0 finds the lowest twin. The set counts as well as the bytes: 'q'
        // is a letter in one and a horizontal line in the other.
        for (int o = 0; o < b; ++o)
            if (g.glyphs_[o].bytes == glyph.bytes && g.glyphs_[o].lineDrawing == glyph.lineDrawing) {
                glyph.same = uint8_t(o);
                break;
            }
    }
    return g;
}

}  // namespace platform::terminal
