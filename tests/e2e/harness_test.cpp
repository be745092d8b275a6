// The harness's own repair of libvterm's repeat handling.
#include <gtest/gtest.h>

#include "pty_session.h"

namespace {

TEST(RepeatExpander, SpellsOutRepeatsAndPassesTheRest) {
    struct {
        std::vector<std::string> chunks;
        std::string expected;
    } cases[] = {
        {{"ab\x1b[3bc"}, "abbbbc"},
        {{"\x1b(0q\x1b[2b\x1b(B"}, "\x1b(0qqq\x1b(B"},  // line drawing: the same byte again
        {{"\xe2\x95\x90\x1b[2b"}, "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"},
        {{"x\x1b[b"}, "xx"},
        {{"x\x1b[", "2", "b"}, "xxx"},  // split between reads
        {{"x\x1b[?7l\x1b[1;5H\x1b[0m"}, "x\x1b[?7l\x1b[1;5H\x1b[0m"},
        {{"\x1b]0;t\x07"
          "a\x1b[1b"},
         "\x1b]0;t\x07"
         "aa"},
        {{"\x1b[2b"}, "\x1b[2b"},  // nothing to repeat yet
    };
    for (const auto& c : cases) {
        e2e::RepeatExpander r;
        std::string out;
        for (const auto& chunk : c.chunks) out += r.feed(chunk);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
