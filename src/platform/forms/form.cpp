// A window: its controls by name and number, the focus and Tab order, access keys, hits.
#include "platform/forms/form.h"

#include <algorithm>
#include <cctype>

#include "platform/forms/application.h"
#include "platform/failure.h"

namespace platform {

// The window is itself a control whose container stays nullptr, which ends every walk up the
// containers.
Form::Form() {
    kind = Kind::Form;
    form = this;
}

// The window owns the control through a unique_ptr, so the returned reference stays good when the
// list grows. The order of the calls matters later: hit() takes the last added first, and searches
// by name or access key take the first added.
Control& Form::add(Kind k, std::string n, int16_t index, Control* in) {
    auto c = std::make_unique<Control>();
    c->kind = k;
    c->name = std::move(n);
    c->Index = index;
    c->container = in ? in : this;
    c->form = this;
    controls_.push_back(std::move(c));
    return *controls_.back();
}

Control* Form::find(std::string_view n, int16_t index) const {
    for (auto& c : controls_)
        if (c->name == n && c->Index == index) return c.get();
    return nullptr;
}

// For controls that must exist: a missing one ends in fail(), with a message such as "no control
// Volet(3)", where find() returns nullptr.
Control& Form::get(std::string_view n, int16_t index) const {
    Control* c = find(n, index);
    if (!c) fail("no control " + std::string(n) + (index ? "(" + std::to_string(index) + ")" : ""));
    return *c;
}

// Collects the elements present now; the pointers still belong to the window. Element k goes to
// position k-1 whatever the order of adding, and gaps stay nullptr: with numbers 1 and 3 the size
// is 3 and the middle is empty, which ControlArray refuses when asked for element 2.
ControlArray<> Form::array(std::string_view n) const {
    ControlArray<> a;
    for (auto& c : controls_) {
        if (c->name != n || c->Index < 1) continue;
        if (a.elements.size() < std::size_t(c->Index)) a.elements.resize(c->Index, nullptr);
        a.elements[c->Index - 1] = c.get();
    }
    return a;
}

void Form::Refresh() {
    // A hidden window has nothing to show yet: the first picture waits for show().
    if (app && Visible) app->redrawScreen();
}

namespace {

// By TabIndex, equal ones in the order they were added. An insertion sort: there are a dozen
// controls, and std::stable_sort would bring a merge sort and its buffer into the page's program.
void sortByTabIndex(std::vector<Control*>& controls) {
    for (std::size_t i = 1; i < controls.size(); ++i) {
        Control* c = controls[i];
        std::size_t j = i;
        // The strict comparison stops at an equal TabIndex, which keeps equal ones in their order.
        for (; j > 0 && controls[j - 1]->TabIndex > c->TabIndex; --j) controls[j] = controls[j - 1];
        controls[j] = c;
    }
}

}  // namespace

// Holds the hidden and disabled Tab stops too, so callers check canTakeFocus() before they use
// one.
std::vector<Control*> Form::tabOrder() const {
    std::vector<Control*> order;
    for (auto& c : controls_)
        if (c->focusable() && c->TabStop) order.push_back(c.get());
    sortByTabIndex(order);
    return order;
}

// Repairs the focus when asked, not when a control is hidden or disabled. If no Tab stop can take
// it, the focus becomes nullptr and later calls leave it so until something sets it again.
Control* Form::focused() {
    if (focus_ && !focus_->canTakeFocus()) {
        Control* from = focus_;
        focus_ = nullptr;
        auto order = tabOrder();
        // Continue from where the lost focus stood in the Tab order.
        auto after =
            std::find_if(order.begin(), order.end(), [&](const Control* c) { return c->TabIndex > from->TabIndex; });
        // With stops 1, 3 and 5 and the focus lost at 3, the order becomes 5, 1, 3. When no stop
        // has a higher TabIndex nothing turns, and the search starts again from the first.
        std::rotate(order.begin(), after, order.end());
        for (Control* c : order)
            if (c->canTakeFocus()) {
                focus_ = c;
                break;
            }
    }
    return focus_;
}

void Form::focusNext(bool backward) {
    auto order = tabOrder();
    if (order.empty()) return;
    Control* cur = focused();
    auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t start = -1;
    if (cur) {
        auto it = std::find(order.begin(), order.end(), cur);
        if (it != order.end()) {
            start = it - order.begin();
        } else {
            // Not a Tab stop itself (an option button reached by the arrows): place it by TabIndex.
            auto after =
                std::find_if(order.begin(), order.end(), [&](const Control* c) { return c->TabIndex > cur->TabIndex; });
            // The start is chosen so that one step lands on the neighbour. With stops 1, 4 and 7
            // and the focus at TabIndex 5, `after` is position 2: forward starts at 1 and reaches
            // 7, backward starts at 2 and reaches 4.
            start = (after - order.begin()) - (backward ? 0 : 1);
        }
    } else if (backward) {
        // One step back from 0 wraps to the last stop; forward, the initial -1 leads to the first.
        start = 0;
    }
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: with n = 3, -1 becomes 2.
        std::ptrdiff_t i = ((start + (backward ? -step : step)) % n + n) % n;
        if (order[i]->canTakeFocus()) {
            focus_ = order[i];
            return;
        }
    }
}

// Clears the focus first, so a window with no usable Tab stop ends without one.
void Form::focusFirst() {
    focus_ = nullptr;
    for (Control* c : tabOrder())
        if (c->canTakeFocus()) {
            focus_ = c;
            return;
        }
}

// Options are one group when they share a container, and TabStop plays no part. Only finds the
// neighbour: neither the focus nor Value changes. The loop stops before a full turn, so `from`
// itself is not returned, and a lone option gives nullptr.
Control* Form::nextOption(const Control& from, bool backward) const {
    std::vector<Control*> group;
    for (auto& c : controls_)
        if (c->kind == Kind::OptionButton && c->container == from.container) group.push_back(c.get());
    sortByTabIndex(group);
    auto it = std::find(group.begin(), group.end(), &from);
    if (it == group.end()) return nullptr;
    auto n = static_cast<std::ptrdiff_t>(group.size());
    std::ptrdiff_t start = it - group.begin();
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        std::ptrdiff_t i = ((start + (backward ? -step : step)) % n + n) % n;
        if (group[i]->canTakeFocus()) return group[i];
    }
    return nullptr;
}

Control* Form::accessKeyTarget(uint8_t key) const {
    if (key < 0x80) key = static_cast<uint8_t>(std::tolower(key));
    // accessKey() gives 0 for a caption without a mark, so a key of 0 would match the first such
    // button.
    if (key == 0) return nullptr;
    for (auto& c : controls_)
        if (c->focusable() && c->canTakeFocus() && c->accessKey() == key) return c.get();
    return nullptr;
}

Control* Form::defaultButton() const {
    for (auto& c : controls_)
        if (c->kind == Kind::CommandButton && c->Default && c->canTakeFocus()) return c.get();
    return nullptr;
}

Control* Form::cancelButton() const {
    for (auto& c : controls_)
        if (c->kind == Kind::CommandButton && c->Cancel && c->canTakeFocus()) return c.get();
    return nullptr;
}

Control* Form::helpButton() const { return help && help->canTakeFocus() ? help : nullptr; }

// Goes from the last added to the first, so the later of two overlapping controls wins. The
// window's own bare surface gives nullptr.
Control* Form::hit(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control& c = **it;
        if (c.kind == Kind::Timer || !c.shown()) continue;
        if (!c.screenRect().contains(x, y)) continue;
        // A control shows only inside its container's inside.
        bool clipped = false;
        for (const Control* p = c.container; p; p = p->container) {
            auto pr = p->screenRect();
            // The border cells do not count as inside: a container at x 10 with width 8 shows its
            // contents in columns 11 to 16.
            if (x <= pr.x || y <= pr.y || x >= pr.x + pr.w - 1 || y >= pr.y + pr.h - 1) clipped = true;
        }
        if (!clipped) return &c;
    }
    return nullptr;
}

// The option is in the group being cleared, so its own Value must be set after the loop.
void Form::select(Control& option) {
    for (auto& c : controls_)
        if (c->kind == Kind::OptionButton && c->container == option.container) c->Value = False;
    option.Value = True;
}

}  // namespace platform
