// VANTELO on a pseudo-terminal: time to its first complete picture, the bytes that
// picture and one changed label cost, and the CPU it takes while the dice roll and
// while idle.
// bench_terminal [--bin PATH] [--idle SECONDS] [--rolls N] [--dump]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include "pty_session.h"
#include "vantelo_board.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

// utime + stime of a process not yet reaped, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the command name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

[[noreturn]] void fail(const char* what, const PtySession& s) {
    std::fprintf(stderr, "bench_terminal: %s\n%s", what, s.dump().c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = VANTELO_BIN;
    int idleSeconds = 10;
    int rolls = 3;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bin") && i + 1 < argc) bin = argv[++i];
        else if (!std::strcmp(argv[i], "--idle") && i + 1 < argc) idleSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rolls") && i + 1 < argc) rolls = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--dump")) dump = true;
        else {
            std::fprintf(stderr, "usage: bench_terminal [--bin PATH] [--idle SECONDS] [--rolls N] [--dump]\n");
            return 2;
        }
    }

    const Launch l = Launch::of(bin);
    const auto start = Clock::now();
    PtySession s(l);
    const bool complete = s.waitUntil([&] { return board::windowUp(s); });
    const auto firstPicture = Clock::now();
    if (!complete) fail("no complete first picture", s);
    s.settle(milliseconds(150));
    const std::size_t pictureBytes = s.bytesRead();
    if (dump) std::fputs(s.dump().c_str(), stdout);

    // The clock line changes once a second: the next burst is one changed label.
    const std::size_t before = s.bytesRead();
    if (!s.waitUntil([&] { return s.bytesRead() > before; }, milliseconds(3000)))
        fail("nothing written within 3 s of the first picture", s);
    s.settle(milliseconds(50));
    const std::size_t labelBytes = s.bytesRead() - before;

    const double cpu0 = cpuSeconds(s.pid());
    const std::size_t idle0 = s.bytesRead();
    const auto idleStart = Clock::now();
    s.waitUntil([] { return false; }, milliseconds(idleSeconds * 1000));
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const double cpu = cpuSeconds(s.pid()) - cpu0;
    const std::size_t idleBytes = s.bytesRead() - idle0;

    // Rolls, one after the other: two players who end every turn at once.
    s.click(30, board::kPlayersRow);  // "2 joueurs"
    if (!s.waitUntil([&] { return s.text(27, board::kPlayersRow, 1) == "•"; })) fail("no \"2 joueurs\"", s);
    s.settle(milliseconds(50));
    const double rollCpu0 = cpuSeconds(s.pid());
    const auto rollStart = Clock::now();
    for (int i = 0; i < rolls; ++i) {
        s.send(i == 0 ? "\r" : "\x1b" "s");
        // A shutter takes the focus once the dice stop, and not before.
        if (!s.waitUntil([&] { return board::inGame(s) && !board::focusedShutter(s); }, milliseconds(5000)))
            fail("no roll", s);
        if (!s.waitUntil([&] { return board::focusedShutter(s).has_value(); }, milliseconds(30000)))
            fail("the roll did not end", s);
    }
    const double rollWall = std::chrono::duration<double>(Clock::now() - rollStart).count();
    const double rollCpu = cpuSeconds(s.pid()) - rollCpu0;

    s.send("\x1b");
    const auto status = s.waitExit();

    const double startupMs = std::chrono::duration<double, std::milli>(firstPicture - start).count();
    std::printf("start-up to first complete picture: %.1f ms\n", startupMs);
    std::printf("first picture: %zu bytes\n", pictureBytes);
    std::printf("one changed label (clock line): %zu bytes\n", labelBytes);
    std::printf("CPU while the dice roll: %.2f %% (%.2f s over %.1f s, %d roll%s; target under 5 %%)\n",
                100.0 * rollCpu / rollWall, rollCpu, rollWall, rolls, rolls == 1 ? "" : "s");
    std::printf("CPU while idle, clock ticking: %.2f %% (%.2f s over %.1f s; target under 0.5 %%)\n",
                100.0 * cpu / idleWall, cpu, idleWall);
    std::printf("written while idle: %.0f bytes/s (%zu bytes over %.1f s)\n", double(idleBytes) / idleWall, idleBytes,
                idleWall);
    if (!status || *status != 0) {
        std::fprintf(stderr, "bench_terminal: Esc did not end the program (status %d)\n", status ? *status : -1);
        return 1;
    }
    if (const std::string p = s.restoreProblems(); !p.empty()) {
        std::fprintf(stderr, "bench_terminal: terminal left in a bad state: %s\n", p.c_str());
        return 1;
    }
    return 0;
}
