// A backend without a device: scripted input, a virtual clock and recorded tones.
// Input is scripted two ways: pushed, it comes whenever the program asks for input;
// typed at a virtual time, it comes then, into the keyboard buffer if a handler runs.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/forms/key_buffer.h"

namespace platform {

// The script ran out while the program waited for input it cannot do without (a message box).
struct HeadlessStarved : std::runtime_error {
    HeadlessStarved() : std::runtime_error("no scripted input left for a modal box") {}
};

class HeadlessBackend : public Backend {
public:
    struct Tone {
        int64_t startNs;
        double frequencyHz;
        int64_t durationNs;
    };

    // The virtual clock starts at this local date and time.
    explicit HeadlessBackend(int year = 2026, int month = 12, int day = 22, int hour = 14, int minute = 3,
                             int second = 27);

    int64_t nowNs() override;
    void sleepUntilNs(int64_t t) override;
    void present(const Screen& s) override;
    bool showsPictures() const override { return pictures_; }
    std::optional<InputEvent> waitInput(int64_t deadlineNs) override;
    void setPressTargets(const std::vector<Rect>& cells) override { buffer_.setTargets(cells); }
    void tone(double frequencyHz, int64_t durationNs) override;

    // Script.
    void push(const InputEvent& e) { input_.push_back(e); }
    // Typed at virtual time `atNs`: what comes while a handler runs waits in the keyboard
    // buffer, 15 at the most; the rest is dropped with the beep.
    void typeAt(int64_t atNs, const InputEvent& e);
    void typeAt(int64_t atNs, Key k);
    void key(Key k, bool alt = false, bool shift = false);
    void type(std::string_view cp850);  // plain characters
    void alt(char c);                   // Alt + character
    void click(int x, int y);           // press and release on a screen cell
    bool pending() const { return !input_.empty() || !typed_.empty() || !buffer_.empty(); }
    const KeyBuffer& keyBuffer() const { return buffer_; }
    // Ctrl+C at this virtual time: the next clock read at or past it ends the program with 130.
    void breakAt(int64_t ns) { breakAt_ = ns; }
    // Asked for input when the script is empty inside a modal loop; may push more.
    std::function<void(HeadlessBackend&)> onStarved;

    // Off: pictures are neither drawn nor kept, for runs that only read the game's state.
    void showPictures(bool on) { pictures_ = on; }

    // On: what a screen reader would get is kept, the last description and every sentence.
    void listen(bool on) { listening_ = on; }
    bool wantsDescription() const override { return listening_; }
    void describe(const Description& d) override {
        description = d;
        ++descriptions;
    }
    void announce(const Text& sentence, Spoken kind) override {
        if (listening_) sentences.push_back({now_, sentence, kind});
    }

    // Clock control.
    void advance(int64_t ns) { now_ += ns; }
    void setNow(int64_t ns) { now_ = ns; }
    int64_t now() const { return now_; }

    // What came out.
    const Screen& screen() const { return screen_; }
    int presents() const { return presents_; }
    int sleeps() const { return sleeps_; }  // sleeps that moved the clock: the program's wake-ups
    std::vector<Tone> tones;
    struct Sentence {
        int64_t atNs;
        Text text;
        Spoken kind;
    };
    std::vector<Sentence> sentences;
    std::optional<Description> description;  // the last one
    int descriptions = 0;

private:
    int64_t now_;
    int64_t breakAt_ = INT64_MAX;
    std::deque<InputEvent> input_;
    std::deque<std::pair<int64_t, InputEvent>> typed_;  // in time order
    KeyBuffer buffer_{*this};
    Screen screen_;
    int presents_ = 0;
    int sleeps_ = 0;
    bool pictures_ = true;
    bool listening_ = false;
    void checkBreak();
    void takeTyped();  // what was typed up to now, into the buffer
};

}  // namespace platform
