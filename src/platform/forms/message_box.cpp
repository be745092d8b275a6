// The modal message box: wrapping, layout, picture, and the nested loop that waits for "OK".
#include "platform/forms/message_box.h"

#include <algorithm>

#include "platform/forms/application.h"
#include "platform/failure.h"
#include "platform/forms/render.h"

namespace platform {

// Splits the text into paragraphs at the line breaks, then wraps each. Empty paragraphs stay as
// empty lines, so an empty text gives one line and "a\n" gives two. A width of 0 must not be
// passed: the cutting loop would take nothing off and never end.
std::vector<Text> wrapMessage(const Text& text, int width) {
    std::vector<Text> lines;
    std::vector<Text> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += c;
        }
    }
    const auto w = std::size_t(width);
    for (Text p : paragraphs) {
        while (p.size() > w) {
            // The last blank that lets the line fit; a word too long is cut.
            std::size_t cut = p.rfind(' ', w);
            // The search includes position w itself, since a blank there still leaves a line of
            // exactly w characters. A blank at 0 would give an empty line, so it counts as none.
            if (cut == Text::npos || cut == 0) {
                lines.push_back(p.substr(0, w));
                p.erase(0, w);
            } else {
                lines.push_back(p.substr(0, cut));
                // The blank at the cut is dropped with the line; further blanks after it stay and
                // start the next one.
                p.erase(0, cut + 1);
            }
        }
        lines.push_back(p);
    }
    return lines;
}

MessageBox layoutMessageBox(const Text& text, const Text& title) {
    MessageBox b;
    b.lines = wrapMessage(text);
    b.title = title;
    const int maxLines = kScreenHeight - 5;
    // Lines past the 20th are cut off: 20 lines and the 5 other rows fill all 25 rows of the
    // screen.
    if (int(b.lines.size()) > maxLines) b.lines.resize(std::size_t(maxLines));
    int width = 8;
    for (auto& l : b.lines) width = std::max(width, int(l.size()));
    // The 2 are the blanks drawn around the title. The limit of 76 keeps the frame, 4 cells wider,
    // within the 80 columns.
    width = std::max(width, std::min(int(title.size()) + 2, 76));
    const int w = width + 4, h = int(b.lines.size()) + 5;
    b.rect = {(kScreenWidth - w) / 2, (kScreenHeight - h) / 2, w, h};
    // One line "Hello" without a title gives width 8, so w is 12, h is 6 and the frame starts at
    // (34, 9). The button then starts at (36, 13), just above the bottom border.
    b.ok = {b.rect.x + (w - 8) / 2, b.rect.y + h - 2, 8, 1};
    return b;
}

void drawMessageBox(Screen& s, const MessageBox& b) {
    s.fill(b.rect, ' ', look::kDialog);
    s.box(b.rect, look::kDialog);
    if (!b.title.empty()) {
        Text t = " " + b.title + " ";
        s.text(b.rect.x + (b.rect.w - int(t.size())) / 2, b.rect.y, t, look::kDialogTitle);
    }
    for (std::size_t i = 0; i < b.lines.size(); ++i)
        s.text(b.rect.x + 2, b.rect.y + 2 + int(i), b.lines[i], look::kDialog);
    drawButton(s, b.ok, "OK", 7, true, true);
    drawShadow(s, b.rect);
}

int16_t Application::MsgBox(const Text& text, int16_t buttons, const Text& title) {
    if (buttons != 0) fail("MsgBox: only the button set 0 is available");
    boxes_.push_back(layoutMessageBox(text, title));
    Text said = title;
    for (const Text& line : boxes_.back().lines) said += (said.empty() ? "" : "\n") + line;
    backend_.announce(said, Backend::Spoken::MessageBox);
    pressed_ = nullptr;
    redrawScreen();

    bool okPressed = false;
    for (bool done = false; !done;) {
        auto e = backend_.waitInput(kForever);
        if (!e) continue;
        // Everything else meant for the window is dropped while the box is open.
        if (e->type == InputEvent::Type::Key) {
            const KeyEvent& k = e->key;
            done = k.key == Key::Enter || k.key == Key::Escape ||
                   (k.key == Key::Char && (k.ch == ' ' || ((k.ch == 'o' || k.ch == 'O') && k.alt)));
        } else if (e->mouse.button == 0) {
            bool on = boxes_.back().ok.contains(e->mouse.x, e->mouse.y);
            // A click counts only if both press and release fall on the button; a press elsewhere
            // clears an earlier one.
            if (e->mouse.action == MouseEvent::Action::Press) okPressed = on;
            if (e->mouse.action == MouseEvent::Action::Release) done = okPressed && on;
        }
    }
    boxes_.pop_back();
    // Timer periods due while the box was open are lost, not caught up.
    skipPassedPeriods();
    redrawScreen();
    return 1;
}

}  // namespace platform
