// Whether an emulated terminal shows what the renderer was given to draw.
#pragma once
#include <string>

#include "emulator.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_renderer.h"

namespace e2e {

// The cells where `shown` differs from `frame` drawn with the renderer's glyphs and
// colours, one "x,y: ..." line each (the first `most` of them); empty when none.
std::string frameDifferences(const Emulator& shown, const platform::terminal::Frame& frame,
                             const platform::terminal::Renderer& renderer, int most = 10);

// Repeats (CSI n b) where none may be: on a terminal whose terminfo has no rep, or of a glyph
// of the alternate character set. The emulator spells every repeat out, so it cannot tell.
class RepeatCheck {
public:
    explicit RepeatCheck(const platform::terminal::Capabilities& caps) : caps_(caps) {}
    // One update's output after the other; empty when its repeats are all allowed.
    std::string feed(const std::string& out);

private:
    platform::terminal::Capabilities caps_;
    bool alternate_ = false;
};

}  // namespace e2e
