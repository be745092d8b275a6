// What the forms engine and the machine services need from a device: a clock, a display,
// input and a speaker, and optionally a screen reader's share of the display. Three
// backends implement it: the terminal (terminal/, ncursesw, its speaker through ALSA), the
// browser page (web/) and the headless one of the tests (headless/).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cp850.h"
#include "platform/forms/description.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // Local wall-clock time: nanoseconds since 1970-01-01 00:00 in the local time zone.
    virtual int64_t nowNs() = 0;
    // Returns once nowNs() >= t. The terminal may redraw meanwhile (resize) but
    // delivers no input: keys wait until waitInput is called.
    virtual void sleepUntilNs(int64_t t) = 0;

    // Shows the screen as it is now.
    virtual void present(const Screen& screen) = 0;
    // False while nobody looks at the pictures (a run that only reads the program's state):
    // the forms engine then neither draws nor presents them.
    virtual bool showsPictures() const { return true; }

    // The next input event, waiting until `deadlineNs` at the most; nullopt when it passed.
    // Mouse positions are screen cells (0-79, 0-24); events outside the screen never come.
    virtual std::optional<InputEvent> waitInput(int64_t deadlineNs) = 0;
    // The cells where a press of the left button reaches a control as the screen stands now,
    // told again whenever they change: a backend that keeps input typed ahead counts its
    // places by them (forms/key_buffer.h).
    virtual void setPressTargets(const std::vector<Rect>& /*cells*/) {}

    // A square-wave tone from nowNs(): the caller does the timing, the backend only makes the
    // sound.
    virtual void tone(double frequencyHz, int64_t durationNs) = 0;

    // For assistive technology, what the picture shows (description.h): a backend that says
    // true here gets describeWith() with every picture, right before the present() of the
    // same picture, also while the pictures are not shown. The others are never asked to
    // build one. `build` makes the description of the screen as it is when called: by default
    // it is built at once and given to describe(); a backend may keep it to build later and
    // take fewer than one a picture.
    virtual bool wantsDescription() const { return false; }
    virtual void describe(const Description& /*what*/) {}
    virtual void describeWith(const std::function<Description()>& build) { describe(build()); }

    // A short sentence, to be read out politely, that tells what a sighted user has just seen
    // happen: "Joueur 1 : 4 et 5, total 9". It comes as the event happens, before the picture
    // that shows it. An open message box's text comes as Spoken::MessageBox, its title (if any)
    // on the first line, right before the description that shows the box.
    enum class Spoken : uint8_t { Event, MessageBox };
    virtual void announce(const Text& /*sentence*/, Spoken /*kind*/) {}
};

}  // namespace platform
