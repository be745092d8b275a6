// The real device: the terminal on stdin and stdout, described by terminfo and
// drawn by our own Renderer, with the mouse, its input bytes decoded by
// InputDecoder, and the speaker through a sink.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"

namespace platform {

class TerminalBackend : public Backend {
public:
    using ToneSink = std::function<void(double freqHz, int64_t durationNs)>;

    // Takes over the terminal on stdin/stdout; the first present() shows it.
    // Call useLocale first; check unusable() first.
    explicit TerminalBackend(ToneSink sink = {});
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Takes the locale from the environment, UTF-8 where its name says so even if the
    // system lacks it.
    static void useLocale();
    // Why the terminal cannot be used, as one line for stderr; nullopt when it can.
    static std::optional<std::string> unusable();

    int64_t nowNs() override;
    void sleepUntilNs(int64_t t) override;
    void present(const Screen& screen) override;
    std::optional<InputEvent> waitInput(int64_t deadlineNs) override;
    void setPressTargets(const std::vector<Rect>& cells) override;
    void tone(double frequencyHz, int64_t durationNs) override;
    // Only for where the cursor goes: screen readers follow it.
    bool wantsDescription() const override { return true; }
    void describe(const Description& d) override;

    // Gives the terminal back as it was; the destructor does it too. Idempotent.
    void restore();

private:
    struct State;
    std::unique_ptr<State> s_;
    ToneSink sink_;
};

}  // namespace platform
