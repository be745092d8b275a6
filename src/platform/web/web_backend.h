// The browser as the device: the page's rows of text, its keys and mouse, WebAudio,
// and the browser's local time. Waits hand the thread back to the browser (Asyncify), but
// for a roll's short pauses, which the page plays out by itself (sleepUntilNs);
// the page's break key ends the program from any of them. For screen readers the page
// also gets what the screen shows, told as controls, and the sentences that say what happens.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

class WebBackend : public Backend {
public:
    WebBackend();

    int64_t nowNs() override;
    void sleepUntilNs(int64_t t) override;
    void present(const Screen& screen) override;
    std::optional<InputEvent> waitInput(int64_t deadlineNs) override;
    void setPressTargets(const std::vector<Rect>& cells) override;
    void tone(double frequencyHz, int64_t durationNs) override;
    bool wantsDescription() const override { return true; }
    void describe(const Description& what) override;
    void describeWith(const std::function<Description()>& build) override;
    void announce(const Text& sentence, Spoken kind) override;

    // The screen with every window gone, as the program leaves it.
    void presentDesktop();

private:
    // UTF-8 of each byte's glyph, copied into a row without a string.
    struct Glyph {
        char bytes[4];
        uint8_t size;
    };
    std::array<Glyph, 256> glyphs_{};
    std::optional<Screen> shown_;
    // The description as the page last got it.
    std::vector<Description::Node> sent_;
    int focusSent_ = -1, modalSent_ = -1;
    // The description of the screen not given yet.
    static constexpr double kRestMs = 500;
    std::function<Description()> build_;
    // Before the program gives the thread back for `ms` (negative: until input).
    void describeBefore(double ms);
    // The program's time, when the page's clock has not reached it yet (sleepUntilNs), and
    // the most it runs ahead: about a roll, whose pauses come to 2 to 5 s together.
    int64_t owedNs_ = INT64_MIN;
    static constexpr double kAheadMs = 5000;
    // How long the program keeps the thread running ahead, from its last wake-up (monotonic ms).
    static constexpr double kBusyMs = 8;
    double wokenMs_ = 0;
    int64_t pageNowNs();
    double aheadMs();  // the program's time less the page's
    void catchUp();
};

}  // namespace platform
