// A control: whether it can take the focus, its access key, its caption as shown, its cells.
#include "platform/forms/control.h"

#include <cctype>

#include "platform/failure.h"
#include "platform/forms/form.h"

namespace platform {

bool Control::canTakeFocus() const {
    if (!focusable()) return false;
    for (const Control* c = this; c; c = c->container)
        if (!c->Visible || !c->Enabled) return false;
    return true;
}

bool Control::shown() const {
    for (const Control* c = this; c; c = c->container)
        if (!c->Visible) return false;
    return true;
}

void Control::SetFocus() {
    if (!canTakeFocus()) fail("SetFocus: " + name + " cannot take the focus");
    form->setFocus(this);
}

uint8_t Control::accessKey() const {
    for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        auto c = static_cast<uint8_t>(Caption[i + 1]);
        return c < 0x80 ? static_cast<uint8_t>(std::tolower(c)) : c;
    }
    return 0;
}

// Every picture shows every caption: it is made at its size at once and filled in, not
// appended a character at a time.
Text Control::shownCaption(int* markPos) const {
    if (markPos) *markPos = -1;
    Text out(shownLength(), '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&' && i + 1 < Caption.size()) {
            ++i;
            if (Caption[i] != '&' && markPos && *markPos < 0) *markPos = int(n);
        }
        out[n++] = Caption[i];
    }
    return out;
}

std::size_t Control::shownLength() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < Caption.size(); ++i, ++n)
        if (Caption[i] == '&' && i + 1 < Caption.size()) ++i;
    return n;
}

Rect Control::screenRect() const {
    int x = Left, y = Top;
    for (const Control* c = container; c; c = c->container) {
        // Every container draws a one-cell border; positions count from its inside.
        x += c->Left + 1;
        y += c->Top + 1;
    }
    int w = Width;
    if (kind == Kind::Label && AutoSize) w = int(shownLength());
    return {x, y, w, Height};
}

template <class C>
C& ControlArray<C>::operator()(int16_t k) const {
    if (k < 1 || std::size_t(k) > elements.size() || !elements[k - 1])
        fail("control array element " + std::to_string(k) + " does not exist");
    return *elements[k - 1];
}

template class ControlArray<Control>;

}  // namespace platform
