// Whether a screen reader is at work for the user of this program, from what costs next to
// nothing to look at: a process of this user named as a screen reader that speaks (Orca,
// Fenrir, yasr, tdsr) in /proc, or the kernel's console reader Speakup loaded while the
// program runs on a Linux console.
#pragma once

namespace platform::speech {

bool screenReaderRunning();

}  // namespace platform::speech
