// VANTELO on a pseudo-terminal: time to its first complete picture, what the picture,
// the dice frames of a roll and the idle clock cost in bytes against the least they
// could cost, the write() calls per update, how late a 9600-baud line would show the
// dice, and the CPU it takes while the dice roll and while idle.
// bench_terminal [--bin PATH] [--idle SECONDS] [--rolls N] [--dump]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "pty_session.h"
#include "vantelo_board.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCols = 80, kRows = 25;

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

// The write-like system calls the process made so far, from /proc/<pid>/io.
long writeCalls(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = -1;
    while (f >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

[[noreturn]] void fail(const char* what, const PtySession& s) {
    std::fprintf(stderr, "bench_terminal: %s\n%s", what, s.dump().c_str());
    std::exit(1);
}

using Picture = std::vector<CellView>;

Picture picture(const PtySession& s) {
    Picture p;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) p.push_back(s.cell(x, y));
    return p;
}

bool same(const CellView& a, const CellView& b) {
    return a.ch == b.ch && a.fore == b.fore && a.back == b.back && a.bold == b.bold && a.reverse == b.reverse;
}

int digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
int utf8Length(char32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }

// The least an xterm-256color needs to show a change: one cursor motion per run of
// changed cells (the shortest of its absolute and relative moves), the cells' bytes,
// one combined SGR wherever the colours change, and one motion back to where the
// cursor is to stand (the focus, for screen readers).
class LowerBound {
public:
    int cost(const Picture& before, const Picture& after, std::pair<int, int> cursor) {
        int bytes = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                const CellView& c = after[std::size_t(y * kCols + x)];
                if (same(c, before[std::size_t(y * kCols + x)])) continue;
                if (!(at_ && at_->first == x && at_->second == y)) bytes += motion(x, y);
                bytes += sgr(c) + utf8Length(c.ch);
                at_.reset();
                if (x + 1 < kCols) at_ = {x + 1, y};
            }
        if (at_ != cursor) bytes += motion(cursor.first, cursor.second);
        at_ = cursor;
        return bytes;
    }

private:
    std::optional<std::pair<int, int>> at_;  // the cursor, where it is known
    std::optional<CellView> pen_;

    int motion(int x, int y) const {
        int best = 4 + digits(y + 1) + digits(x + 1);  // CSI y ; x H
        if (!at_) return best;
        const auto [cx, cy] = *at_;
        auto right = [](int n) { return n == 0 ? 0 : n == 1 ? 3 : 3 + digits(n); };
        auto horizontal = [&](int from) {
            if (x >= from) return right(x - from);
            return std::min(from - x <= 2 ? from - x : 99, 3 + digits(from - x));  // BS, CSI n D
        };
        const int hpa = 3 + digits(x + 1);
        const int dy = y - cy;
        int vertical = dy == 0 ? 0 : std::min(3 + digits(dy < 0 ? -dy : dy), 3 + digits(y + 1));
        if (dy < 0 && dy == -1) vertical = 3;
        best = std::min(best, vertical + std::min(horizontal(cx), hpa));
        best = std::min(best, vertical + 1 + std::min(right(x), hpa));  // CR first
        if (dy > 0) best = std::min(best, dy + std::min(right(x), hpa));  // LF, which the tty makes CR LF
        return best;
    }

    int sgr(const CellView& c) {
        auto fore = [](int n) { return n < 16 ? 2 : 5 + digits(n); };
        auto back = [](int n) { return n < 8 ? 2 : n < 16 ? 3 : 5 + digits(n); };
        int params = -1;  // the joining semicolons
        if (!pen_ || (pen_->bold && !c.bold) || (pen_->reverse && !c.reverse)) {
            params += 2 + fore(c.fore) + 1 + back(c.back) + 1 + (c.bold ? 2 : 0) + (c.reverse ? 2 : 0);
        } else {
            if (c.fore != pen_->fore) params += fore(c.fore) + 1;
            if (c.back != pen_->back) params += back(c.back) + 1;
            if (c.bold && !pen_->bold) params += 2;
            if (c.reverse && !pen_->reverse) params += 2;
        }
        pen_ = c;
        return params < 0 ? 0 : 3 + params;
    }
};

// What the program wrote at one time: one update, or at worst a few close together.
struct Burst {
    double at;  // seconds since the start
    std::size_t bytes;
    int bound;
    bool diceOnly;  // nothing changed but cells inside the dice
    int dice;       // how many dice changed: one update each
    long writes;    // write() calls that made it
    bool counted;   // ... for sure: no write came while it was being read
};

class Recorder {
public:
    explicit Recorder(PtySession& s) : s_(s), start_(Clock::now()), shown_(picture(s)), writes_(writeCalls(s.pid())) {}

    // Takes in what comes until `done` holds or `timeout` passes; false on the timeout.
    template <typename Done>
    bool until(Done done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end) return false;
            if (!s_.waitReadable(std::chrono::milliseconds(20))) continue;
            // Every write counted before the read is in what the read takes in.
            const long writes = writeCalls(s_.pid());
            const std::size_t before = s_.bytesRead();
            s_.pump();
            const long after = writeCalls(s_.pid());
            Picture now = picture(s_);
            bool diceOnly = true, changed[2] = {false, false};
            for (int i = 0; i < kCols * kRows; ++i) {
                if (same(now[std::size_t(i)], shown_[std::size_t(i)])) continue;
                if (!board::insideDie(i % kCols, i / kCols)) diceOnly = false;
                changed[i % kCols < board::kDieLeft[1] ? 0 : 1] = true;
            }
            const double at = std::chrono::duration<double>(Clock::now() - start_).count();
            bursts.push_back({at, s_.bytesRead() - before, bound_.cost(shown_, now, s_.cursor()), diceOnly,
                              int(changed[0]) + int(changed[1]), writes - writes_, counted_ && after == writes});
            counted_ = after == writes;
            writes_ = writes;
            shown_ = std::move(now);
        }
        return true;
    }

    std::vector<Burst> bursts;

private:
    PtySession& s_;
    Clock::time_point start_;
    Picture shown_;
    LowerBound bound_;
    long writes_;
    bool counted_ = true;
};

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// A 9600-baud line carries 960 bytes a second: how far behind its write the last
// byte of each burst arrives, the bursts queueing behind each other (those that
// `counts` keeps; the others are left off the line).
template <typename Counts>
std::vector<double> lateness(const std::vector<Burst>& bursts, Counts counts) {
    std::vector<double> late;
    double free = 0;
    for (const Burst& b : bursts) {
        if (!counts(b)) {
            late.push_back(0);
            continue;
        }
        const double start = std::max(free, b.at);
        free = start + double(b.bytes) / 960.0;
        late.push_back(free - b.at);
    }
    return late;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = VANTELO_BIN;
    int idleSeconds = 10;
    int rolls = 12;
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

    const auto start = Clock::now();
    PtySession s(Launch::of(bin, kCols, kRows));
    Recorder rec(s);
    if (!rec.until([&] { return board::windowUp(s); }, kPatience)) fail("no complete first picture", s);
    const auto firstPicture = Clock::now();
    std::size_t pictureBytes = 0;
    int pictureBound = 0;
    for (const Burst& b : rec.bursts) {
        pictureBytes += b.bytes;
        pictureBound += b.bound;
    }
    if (dump) std::fputs(s.dump().c_str(), stdout);
    rec.until([] { return false; }, std::chrono::milliseconds(300));

    // Idle: the clock line changes once a second.
    const double cpu0 = cpuSeconds(s.pid());
    const long idleWrites0 = writeCalls(s.pid());
    const std::size_t idleBursts0 = rec.bursts.size(), idle0 = s.bytesRead();
    const auto idleStart = Clock::now();
    rec.until([] { return false; }, std::chrono::milliseconds(idleSeconds * 1000));
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const double cpu = cpuSeconds(s.pid()) - cpu0;
    const std::size_t idleBytes = s.bytesRead() - idle0;
    const long idleWrites = writeCalls(s.pid()) - idleWrites0;
    const std::size_t idleBursts = rec.bursts.size() - idleBursts0;
    int idleBound = 0;
    for (std::size_t i = idleBursts0; i < rec.bursts.size(); ++i) idleBound += rec.bursts[i].bound;

    // Rolls, one after the other: two players who end every turn at once.
    s.click(30, board::kPlayersRow);  // "2 joueurs"
    if (!rec.until([&] { return s.text(27, board::kPlayersRow, 1) == "•"; }, kPatience)) fail("no \"2 joueurs\"", s);
    rec.until([] { return false; }, std::chrono::milliseconds(100));
    const double rollCpu0 = cpuSeconds(s.pid());
    const auto rollStart = Clock::now();
    std::vector<double> rollBytes, rollBounds, dieBytes, dieBounds, dieLate, dieLateAlone;
    long dieWrites = 0, dieWritesMost = 0;
    std::size_t dieCounted = 0;
    for (int i = 0; i < rolls; ++i) {
        // The end of a game ("Le gagnant ...") is closed and another one started.
        if (board::messageBox(s)) {
            s.send("\r");
            if (!rec.until([&] { return !board::messageBox(s) && !board::inGame(s); }, kPatience)) fail("no end", s);
        }
        s.send(board::inGame(s) ? "\x1b" "s" : "\r");
        const std::size_t first = rec.bursts.size();
        // A shutter takes the focus once the dice stop, and not before.
        if (!rec.until([&] { return (board::inGame(s) && !board::focusedShutter(s)) || board::messageBox(s); },
                       std::chrono::milliseconds(5000)))
            fail("no roll", s);
        if (board::messageBox(s)) {
            --i;
            continue;
        }
        if (!rec.until([&] { return board::focusedShutter(s).has_value(); }, std::chrono::milliseconds(30000)))
            fail("the roll did not end", s);
        double bytes = 0, bound = 0;
        std::vector<Burst> roll(rec.bursts.begin() + long(first), rec.bursts.end());
        const std::vector<double> late = lateness(roll, [](const Burst&) { return true; });
        const std::vector<double> alone = lateness(roll, [](const Burst& b) { return b.diceOnly; });
        for (std::size_t k = 0; k < roll.size(); ++k) {
            if (!roll[k].diceOnly) continue;
            bytes += double(roll[k].bytes);
            bound += roll[k].bound;
            dieBytes.push_back(double(roll[k].bytes));
            dieBounds.push_back(roll[k].bound);
            dieLate.push_back(late[k]);
            dieLateAlone.push_back(alone[k]);
            if (roll[k].counted) {
                dieCounted += std::size_t(roll[k].dice);
                dieWrites += roll[k].writes;
                dieWritesMost = std::max(dieWritesMost, roll[k].writes - roll[k].dice + 1);
            }
        }
        rollBytes.push_back(bytes);
        rollBounds.push_back(bound);
    }
    const double rollWall = std::chrono::duration<double>(Clock::now() - rollStart).count();
    const double rollCpu = cpuSeconds(s.pid()) - rollCpu0;

    s.send("\x1b");
    if (board::messageBox(s)) s.send("\x1b");
    const auto status = s.waitExit();

    double ratioWorst = 0;
    for (std::size_t i = 0; i < rollBytes.size(); ++i)
        if (rollBounds[i] > 0) ratioWorst = std::max(ratioWorst, rollBytes[i] / rollBounds[i]);
    const Spread rb = spread(rollBytes), rl = spread(rollBounds), db = spread(dieBytes), dl = spread(dieBounds);
    const Spread late = spread(dieLate), lateAlone = spread(dieLateAlone);

    const double startupMs = std::chrono::duration<double, std::milli>(firstPicture - start).count();
    std::printf("start-up to first complete picture: %.1f ms\n", startupMs);
    std::printf("first picture: %zu bytes, lower bound %d (%.3f; target at most 1.02)\n", pictureBytes, pictureBound,
                double(pictureBytes) / pictureBound);
    std::printf("dice frames of a roll: %.0f / %.0f / %.0f bytes (min / median / max over %zu rolls), "
                "lower bound %.0f / %.0f / %.0f; worst roll %.3f of its bound (target at most 1.15)\n",
                rb.min, rb.median, rb.max, rollBytes.size(), rl.min, rl.median, rl.max, ratioWorst);
    std::printf("one die update: %.0f bytes median (lower bound %.0f), %.0f at most (lower bound %.0f)\n", db.median,
                dl.median, db.max, dl.max);
    std::printf("write() calls per update: %.2f per die update (%ld for %zu, %ld at most), %.2f per clock update "
                "(%ld for %zu)\n",
                dieCounted ? double(dieWrites) / double(dieCounted) : 0.0, dieWrites, dieCounted, dieWritesMost,
                idleBursts ? double(idleWrites) / double(idleBursts) : 0.0, idleWrites, idleBursts);
    std::printf("at 9600 baud a die update shows at most %.1f ms after its write, %.1f ms median (target at most 50); "
                "behind the board's own changes before a roll, at most %.1f ms\n",
                lateAlone.max * 1000, lateAlone.median * 1000, late.max * 1000);
    std::printf("written while idle: %.1f bytes/s (%zu bytes over %.1f s, lower bound %d; target at most 14)\n",
                double(idleBytes) / idleWall, idleBytes, idleWall, idleBound);
    std::printf("CPU while the dice roll: %.2f %% (%.2f s over %.1f s, %d roll%s; target under 5 %%)\n",
                100.0 * rollCpu / rollWall, rollCpu, rollWall, rolls, rolls == 1 ? "" : "s");
    std::printf("CPU while idle, clock ticking: %.2f %% (%.2f s over %.1f s; target under 0.5 %%)\n",
                100.0 * cpu / idleWall, cpu, idleWall);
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
