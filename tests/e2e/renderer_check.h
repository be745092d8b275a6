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

}  // namespace e2e
