// A message box read back from the screen, as a user sees it: its frame, title, lines and "OK".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/render.h"
#include "platform/screen.h"

namespace platform::test {

struct ShownBox {
    Rect frame;                      // the border, on the screen
    Rect ok;                         // the "OK" button, its focus marks included
    std::string title;               // UTF-8, without the blanks around it
    std::vector<std::string> lines;  // UTF-8, without trailing blanks
};

// The message box on the screen: a dialog-coloured frame whose next-to-last row holds the
// focused "OK" (the control menu has the same colours but no button).
inline std::optional<ShownBox> readMessageBox(const Screen& s) {
    auto same = [&](int x, int y, uint8_t ch) { return s.at(x, y).ch == ch && s.at(x, y).attr == look::kDialog; };
    auto text = [&](int x, int y, int w) {
        std::string t = toUtf8(s.rowText(y).substr(std::size_t(x), std::size_t(w)));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (!same(x, y, 0xDA)) continue;  // ┌
            // Along the top border, which the title interrupts, to ┐; down the left one to └.
            int right = x + 1, bottom = y + 1;
            while (right < kScreenWidth && !same(right, y, 0xBF) &&
                   (s.at(right, y).attr == look::kDialog || s.at(right, y).attr == look::kDialogTitle))
                ++right;
            while (bottom < kScreenHeight && same(x, bottom, 0xB3)) ++bottom;
            if (right == kScreenWidth || !same(right, y, 0xBF) || bottom == kScreenHeight || !same(x, bottom, 0xC0))
                continue;
            ShownBox b;
            b.frame = {x, y, right - x + 1, bottom - y + 1};
            const std::string_view top = s.rowText(y).substr(std::size_t(x + 1), std::size_t(b.frame.w - 2));
            const auto from = top.find_first_not_of('\xC4'), to = top.find_last_not_of('\xC4');
            if (from != std::string_view::npos && to - from >= 2) b.title = toUtf8(top.substr(from + 1, to - from - 1));
            const int okRow = bottom - 1;
            for (int i = x + 1; i < right; ++i) {
                if (s.at(i, okRow).ch == 0x10) b.ok = {i, okRow, 1, 1};            // ►
                if (s.at(i, okRow).ch == 0x11 && b.ok.w) b.ok.w = i - b.ok.x + 1;  // ◄
            }
            if (b.ok.w < 2 || text(b.ok.x + 1, okRow, b.ok.w - 2).find("OK") == std::string::npos) continue;
            for (int l = y + 2; l < okRow - 1; ++l) b.lines.push_back(text(x + 2, l, b.frame.w - 4));
            return b;
        }
    }
    return std::nullopt;
}

}  // namespace platform::test
