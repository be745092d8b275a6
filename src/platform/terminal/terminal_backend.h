// The real device: the terminal on stdin and stdout, described by terminfo and
// drawn by our own Renderer, with the mouse, its input bytes decoded by
// InputDecoder, the speaker through a sink, and the sentences for screen readers spoken by
// speech-dispatcher where speech is wanted (speech/voice.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/speech/voice.h"

namespace platform {

class TerminalBackend : public Backend {
public:
    // Sounds a tone; false where it cannot be heard (no sound card, a remote session).
    using ToneSink = std::function<bool(double freqHz, int64_t durationNs)>;

    // Takes over the terminal on stdin/stdout; the first present() shows it.
    // Call useLocale first; check unusable() first. The beeps `sink` cannot sound ring
    // the terminal's bell (terminal_bell.h).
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
    void announce(const Text& sentence, Spoken) override {
        if (voice_) voice_->say(sentence);
    }

    // Gives the terminal back as it was; the destructor does it too. Idempotent.
    void restore();

private:
    struct State;
    std::unique_ptr<State> s_;
    ToneSink sink_;
    std::unique_ptr<speech::Voice> voice_ = speech::Voice::fromEnvironment();
};

}  // namespace platform
