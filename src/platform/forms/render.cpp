// Drawing the desktop, a window and its controls in their colours onto the text screen.
#include "platform/forms/render.h"

#include <algorithm>

namespace platform {

namespace {

// The area within the border, one cell in on each side, to which a container's children are
// clipped.
Rect insideOf(const Control& c) {
    Rect r = c.screenRect();
    return {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
}

// Rectangles that don't meet give a width or height of 0, never a negative one, so nothing is
// drawn through the result.
Rect intersect(Rect a, Rect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Caption with its access key in the highlight colour.
void drawCaption(Screen& s, int x, int y, const Control& c, uint8_t a, bool highlight) {
    // Stays below 0 when the caption has no marked letter. Otherwise it is an index into the shown
    // text, not into Caption.
    int mark = -1;
    Text shown = c.shownCaption(&mark);
    s.text(x, y, shown, a);
    if (highlight && mark >= 0)
        s.put(x + mark, y, static_cast<uint8_t>(shown[mark]), attr(backOf(a), look::kAccessKey));
}

void drawLabel(Screen& s, const Control& c) {
    Rect r = c.screenRect();
    const uint8_t a = attr(c.BackColor, c.Enabled ? c.ForeColor : look::kDisabled);
    s.fill(r, ' ', a);
    Text t = c.shownCaption();
    int x = c.Alignment == 1 ? r.x + r.w - int(t.size()) : r.x;
    // Right-aligned text that does not fit keeps its end, as it would on a label.
    if (x < r.x) {
        // A label at x 10, 5 wide, with 8 characters would start at 7, so the first 3 are cut and
        // the rest starts at 10.
        t = t.substr(std::size_t(r.x - x));
        x = r.x;
    }
    if (int(t.size()) > r.w) t.resize(std::size_t(std::max(0, r.w)));
    s.text(x, r.y, t, a);
}

void drawFrame(Screen& s, const Control& c) {
    Rect r = c.screenRect();
    const uint8_t a = attr(c.BackColor, c.Enabled ? c.ForeColor : look::kDisabled);
    s.fill(r, ' ', a);
    s.box(r, a);
    if (!c.Caption.empty()) drawCaption(s, r.x + 1, r.y, c, a, c.Enabled);
}

// A command button's caption as it fits between its ends, and where it starts.
Text commandCaption(const Control& c, Point& at, int* mark) {
    // Shared by drawCommand and captionCell, so that the reported cell matches the drawn one. The
    // mark is not adjusted when the caption is cut and may lie past its end, so callers must
    // compare it with the size. In a button 10 wide, "OK" has room 8 and starts 4 cells from the
    // left edge.
    const Rect r = c.screenRect();
    Text shown = c.shownCaption(mark);
    const int room = r.w - 2;
    if (int(shown.size()) > room) shown.resize(std::size_t(std::max(0, room)));
    at = {r.x + 1 + (room - int(shown.size())) / 2, r.y + r.h / 2};
    return shown;
}

constexpr int kOptionCaption = 4;  // after "( ) "

void drawCommand(Screen& s, const Control& c, bool focused) {
    Rect r = c.screenRect();
    const bool on = c.Enabled != 0;
    const look::ButtonLook& colours = look::buttonLook(c.BackColor);
    const uint8_t face = attr(c.BackColor, on ? colours.caption : colours.disabled);
    const uint8_t edge = attr(c.BackColor, on ? 0 : look::kDisabled);
    s.fill(r, ' ', face);
    int mark = -1;
    Point at;
    const Text shown = commandCaption(c, at, &mark);
    const int x = at.x, y = at.y;
    // A box needs a row between its borders for the caption, so lower buttons get end marks
    // instead.
    if (r.h >= 3) {
        s.box(r, focused ? face : edge, focused ? Screen::Line::Double : Screen::Line::Single);
    } else {
        // One row: the ends show the focus.
        s.put(r.x, y, focused ? 0x10 : '<', focused ? face : edge);
        s.put(r.x + r.w - 1, y, focused ? 0x11 : '>', focused ? face : edge);
    }
    s.text(x, y, shown, face);
    if (on && mark >= 0 && mark < int(shown.size()))
        s.put(x + mark, y, static_cast<uint8_t>(shown[mark]), attr(c.BackColor, colours.accessKey));
}

void drawOption(Screen& s, const Control& c, bool focused) {
    Rect r = c.screenRect();
    const bool on = c.Enabled != 0;
    const uint8_t a = attr(c.BackColor, on ? c.ForeColor : look::kDisabled);
    s.fill(r, ' ', a);
    s.text(r.x, r.y, "( )", a);
    if (c.Value) s.put(r.x + 1, r.y, 0x07, a);  // •
    // Focus swaps the two colours of the caption only, leaving the "( )" as it was. drawCaption
    // takes the background from this attribute, so the access letter stands on the swapped one
    // too.
    const uint8_t capAttr = focused ? attr(c.ForeColor, c.BackColor) : a;
    drawCaption(s, r.x + kOptionCaption, r.y, c, capAttr, on);
}

void drawChildren(Screen& s, Form& f, const Control* container, Rect clip, Control* focus) {
    for (auto& up : f.controls()) {
        Control& c = *up;
        // Skipping a hidden frame also skips the recursion into it, so its children disappear with
        // it even if they are visible themselves.
        if (c.container != container || !c.Visible || c.kind == Kind::Timer) continue;
        // Set again for each control, because drawing a frame's children leaves the clip at that
        // frame's inside.
        s.setClip(clip);
        switch (c.kind) {
        case Kind::Label: drawLabel(s, c); break;
        case Kind::Frame:
            drawFrame(s, c);
            // Intersecting with the current clip keeps nested children within every container
            // around them, not just their own frame.
            drawChildren(s, f, &c, intersect(clip, insideOf(c)), focus);
            break;
        case Kind::CommandButton: drawCommand(s, c, &c == focus); break;
        case Kind::OptionButton: drawOption(s, c, &c == focus); break;
        default: break;
        }
    }
}

}  // namespace

void drawDesktop(Screen& s) {
    // A clip left by earlier drawing would leave part of the desktop unpainted.
    s.clearClip();
    s.fill({0, 0, kScreenWidth, kScreenHeight}, look::kDesktopChar, look::kDesktop);
}

Point captionCell(const Control& c) {
    int mark = -1;
    if (c.kind == Kind::CommandButton) {
        Point at;
        const Text shown = commandCaption(c, at, &mark);
        // If the marked letter was cut off, the caption's first character is given instead.
        if (mark >= 0 && mark < int(shown.size())) at.x += mark;
        return at;
    }
    const Rect r = c.screenRect();
    c.shownCaption(&mark);
    const int start = c.kind == Kind::OptionButton ? kOptionCaption : c.kind == Kind::Frame ? 1 : 0;
    // An option button at x 5 with its mark at 2 gives 5 + 4 + 2 = 11. Without a mark, the
    // caption's start is used.
    return {r.x + start + std::max(mark, 0), r.y};
}

Rect controlBoxRect(const Form& f) { return {f.Left + 1, f.Top, 3, 1}; }

void drawForm(Screen& s, Form& f) {
    if (!f.Visible) return;
    Rect r = f.screenRect();
    const uint8_t a = attr(f.BackColor, f.ForeColor);
    s.clearClip();
    s.fill(r, ' ', a);
    s.box(r, a, f.BorderStyle == 3 ? Screen::Line::Double : Screen::Line::Single);
    Text title = " " + f.Caption + " ";
    s.text(r.x + (r.w - int(title.size())) / 2, r.y, title, a);
    if (f.ControlBox) {
        Rect b = controlBoxRect(f);
        s.text(b.x, b.y, "[\xFE]", a);  // ■
    }
    int right = r.x + r.w - 1;
    // The boxes are placed from the right corner inwards. In a window at x 0, 40 wide, the first
    // starts at 36 and the second at 33; without the first, the second moves up to 36.
    if (f.MaxButton) s.text(right -= 3, r.y, "[\x18]", a);  // ↑
    if (f.MinButton) s.text(right -= 3, r.y, "[\x19]", a);  // ↓
    // Asking for the focused control can itself move the focus, if the current one was hidden or
    // disabled, so drawing a window may change its state.
    drawChildren(s, f, &f, insideOf(f), f.focused());
    s.clearClip();
}

namespace {
// Builds a temporary control so that buttons outside a window share the drawing and caption
// placing of those inside. Position and size are stored as bytes, so each must lie within 0 to
// 255.
Control looseButton(Rect r, const Text& caption, uint8_t back = 0, bool enabled = true) {
    Control c;
    c.kind = Kind::CommandButton;
    c.Left = uint8_t(r.x);
    c.Top = uint8_t(r.y);
    c.Width = uint8_t(r.w);
    c.Height = uint8_t(r.h);
    c.Caption = caption;
    c.BackColor = back;
    c.Enabled = enabled ? True : False;
    return c;
}
}  // namespace

void drawButton(Screen& s, Rect r, const Text& caption, uint8_t back, bool enabled, bool focused) {
    drawCommand(s, looseButton(r, caption, back, enabled), focused);
}

// Colours and the enabled state don't affect the position, so the defaults serve.
Point captionCell(Rect button, const Text& caption) { return captionCell(looseButton(button, caption)); }

// Changes attributes only, so the characters underneath still show. For a box at (34, 9), 12 by 6,
// it darkens columns 46 and 47 in rows 10 to 15, and row 15 from column 36 to 47. The clip is
// cleared first, as the shadow lies outside the box, and stays cleared.
void drawShadow(Screen& s, Rect r) {
    s.clearClip();
    s.recolor({r.x + r.w, r.y + 1, 2, r.h}, look::kShadow);
    s.recolor({r.x + 2, r.y + r.h, r.w, 1}, look::kShadow);
}

}  // namespace platform
