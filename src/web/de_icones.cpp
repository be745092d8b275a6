// The page's icons show the first die as the window's table sets it out, before a roll: its
// cells as the screen draws them, and the window's colour around it, printed for
// make_icons.py, which runs this under node at build time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp850.h"
#include "platform/failure.h"
#include "platform/forms/render.h"
#include "shell/fenetre.h"

// This build unwinds nothing either: a failure ends the tool, and the icons' build with it.
namespace platform {

void fail(const std::string& message) {
    std::fprintf(stderr, "de_icones: %s\n", message.c_str());
    std::exit(1);
}

void endProgram(int status) { std::exit(status); }

}  // namespace platform

namespace {

std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

// {"around": colour, "rows": [text...], "attrs": [[attribute...]...]}
int main() {
    vantelo::FenetreConstruite fenetre;
    platform::Form& f = fenetre.Vantelo;
    f.Visible = platform::True;
    platform::Screen s;
    platform::drawForm(s, f);
    const platform::Rect de = f.get("DE1").screenRect();
    std::string rows, attrs;
    for (int y = de.y; y < de.y + de.h; ++y) {
        std::string text, sep;
        attrs += y == de.y ? "[" : ", [";
        for (int x = de.x; x < de.x + de.w; ++x) {
            text += char(s.at(x, y).ch);
            attrs += sep + std::to_string(s.at(x, y).attr);
            sep = ", ";
        }
        attrs += "]";
        rows += (y == de.y ? "" : ", ") + jsonString(platform::glyphsToUtf8(text));
    }
    std::printf("{\"around\": %d, \"rows\": [%s], \"attrs\": [%s]}\n", int(f.BackColor), rows.c_str(), attrs.c_str());
    return 0;
}
