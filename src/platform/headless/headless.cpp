// The headless backend: scripted input, a virtual clock, recorded tones.
#include "platform/headless/headless.h"

#include "platform/failure.h"
#include "platform/services/calendar.h"

namespace platform {

Headless::Headless(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = daysFromCivil(year, month, day);
    now_ = ((days * 24 + hour) * 60 + minute) * 60'000'000'000LL + int64_t(second) * 1'000'000'000LL;
}

void Headless::checkBreak() {
    if (now_ >= breakAt_) {
        breakAt_ = INT64_MAX;
        throw ProgramEnd{130};
    }
}

int64_t Headless::nowNs() {
    checkBreak();
    return now_;
}

void Headless::sleepUntilNs(int64_t t) {
    if (t > now_) {
        now_ = t;
        ++sleeps_;
    }
    checkBreak();
}

void Headless::present(const Screen& s) {
    screen_ = s;
    ++presents_;
}

std::optional<InputEvent> Headless::waitInput(int64_t deadlineNs) {
    checkBreak();
    if (input_.empty() && deadlineNs == INT64_MAX && onStarved) onStarved(*this);
    if (!input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        return e;
    }
    if (deadlineNs == INT64_MAX) throw HeadlessStarved();
    if (deadlineNs > now_) now_ = deadlineNs;
    checkBreak();
    return std::nullopt;
}

void Headless::tone(double frequencyHz, int64_t durationNs) { tones.push_back({now_, frequencyHz, durationNs}); }

void Headless::key(Key k, bool withAlt, bool shift) {
    KeyEvent e;
    e.key = k;
    e.alt = withAlt;
    e.shift = shift;
    push(InputEvent::of(e));
}

void Headless::type(std::string_view cp850) {
    for (char c : cp850) {
        KeyEvent e;
        e.key = Key::Char;
        e.ch = static_cast<uint8_t>(c);
        push(InputEvent::of(e));
    }
}

void Headless::alt(char c) {
    KeyEvent e;
    e.key = Key::Char;
    e.ch = static_cast<uint8_t>(c);
    e.alt = true;
    push(InputEvent::of(e));
}

void Headless::click(int x, int y) {
    MouseEvent m;
    m.x = x;
    m.y = y;
    m.action = MouseEvent::Action::Press;
    push(InputEvent::of(m));
    m.action = MouseEvent::Action::Release;
    push(InputEvent::of(m));
}

}  // namespace platform
