// The headless backend: scripted input, a virtual clock, recorded tones.
#include "platform/headless/headless.h"

#include <algorithm>
#include <iterator>

#include "platform/failure.h"
#include "platform/services/calendar.h"

namespace platform {

HeadlessBackend::HeadlessBackend(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = daysFromCivil(year, month, day);
    // The clock counts nanoseconds from day 0 of daysFromCivil(): 14:03:27 adds 843 minutes and 27
    // seconds, or 50,607 seconds, to the whole days.
    now_ = ((days * 24 + hour) * 60 + minute) * 60'000'000'000LL + int64_t(second) * 1'000'000'000LL;
}

void HeadlessBackend::checkBreak() {
    if (now_ >= breakAt_) {
        // Disarmed before ending, so that a clock read while the program unwinds does not end it a
        // second time.
        breakAt_ = INT64_MAX;
        endProgram(130);
    }
}

void HeadlessBackend::takeTyped() {
    while (!typed_.empty() && typed_.front().first <= now_) {
        // The buffer gets the time the key was typed, not the current time, so that a late pickup
        // still judges by the typing times whether a beep is sounding.
        buffer_.add(typed_.front().second, typed_.front().first);
        typed_.pop_front();
    }
}

int64_t HeadlessBackend::nowNs() {
    checkBreak();
    takeTyped();
    return now_;
}

void HeadlessBackend::sleepUntilNs(int64_t t) {
    // The clock never moves back here: a time already past costs nothing and is not counted as a
    // sleep.
    if (t > now_) {
        // Ctrl+C ends a wait at once, not at its end.
        now_ = std::max(now_, std::min(t, breakAt_));
        ++sleeps_;
    }
    checkBreak();
    takeTyped();
}

void HeadlessBackend::present(const Screen& s) {
    screen_ = s;
    ++presents_;
}

// Keys already in the buffer come first, then pushed events, then typed keys still to come, for
// which the clock jumps ahead. Without any of these it runs to the deadline and returns nullopt.
std::optional<InputEvent> HeadlessBackend::waitInput(int64_t deadlineNs) {
    checkBreak();
    takeTyped();
    if (auto e = buffer_.take()) return e;
    if (input_.empty() && typed_.empty() && deadlineNs == INT64_MAX && onStarved) onStarved(*this);
    // Looked at again because onStarved may have read the clock, which moves typed keys that are
    // due into the buffer.
    if (auto e = buffer_.take()) return e;
    if (!input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        return e;
    }
    // Idle until the next key typed, if it comes in time.
    if (!typed_.empty() && typed_.front().first <= deadlineNs) {
        // Stops at the break if that comes first: with a key at 500 and a break at 300, the clock
        // halts at 300 and checkBreak() ends the program before the key is delivered.
        now_ = std::max(now_, std::min(typed_.front().first, breakAt_));
        checkBreak();
        takeTyped();
        return buffer_.take();
    }
    if (deadlineNs == INT64_MAX) throw HeadlessStarved();
    if (deadlineNs > now_) now_ = std::max(now_, std::min(deadlineNs, breakAt_));
    checkBreak();
    return std::nullopt;
}

void HeadlessBackend::typeAt(int64_t atNs, const InputEvent& e) {
    // Searching from the end puts a key after those of the same time, so equal times keep the
    // order of the calls; takeTyped() needs the queue sorted.
    auto at = typed_.end();
    while (at != typed_.begin() && std::prev(at)->first > atNs) --at;
    typed_.insert(at, {atNs, e});
}

void HeadlessBackend::typeAt(int64_t atNs, Key k) {
    KeyEvent e;
    e.key = k;
    typeAt(atNs, InputEvent::of(e));
}

void HeadlessBackend::tone(double frequencyHz, int64_t durationNs) { tones.push_back({now_, frequencyHz, durationNs}); }

void HeadlessBackend::key(Key k, bool withAlt, bool shift) {
    KeyEvent e;
    e.key = k;
    e.alt = withAlt;
    e.shift = shift;
    push(InputEvent::of(e));
}

void HeadlessBackend::type(std::string_view cp850) {
    for (char c : cp850) {
        KeyEvent e;
        e.key = Key::Char;
        e.ch = static_cast<uint8_t>(c);
        push(InputEvent::of(e));
    }
}

void HeadlessBackend::alt(char c) {
    KeyEvent e;
    e.key = Key::Char;
    e.ch = static_cast<uint8_t>(c);
    e.alt = true;
    push(InputEvent::of(e));
}

void HeadlessBackend::click(int x, int y) {
    MouseEvent m;
    m.x = x;
    m.y = y;
    m.action = MouseEvent::Action::Press;
    push(InputEvent::of(m));
    m.action = MouseEvent::Action::Release;
    push(InputEvent::of(m));
}

}  // namespace platform
