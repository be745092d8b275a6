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
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "machine.h"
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

// A count of /proc/<pid>/io: "syscw:", the write-like system calls the process made so far,
// or "wchar:", the bytes they wrote.
long ioCount(pid_t pid, const char* field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = -1;
    while (f >> key >> value)
        if (key == field) return value;
    return -1;
}

long writeCalls(pid_t pid) { return ioCount(pid, "syscw:"); }

[[noreturn]] void fail(const char* what, const PtySession& s) {
    std::fprintf(stderr, "bench_terminal: %s\n%s", what, s.dump().c_str());
    std::exit(1);
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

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
// changed cells (the shortest of its absolute and relative moves, a line feed priced as the
// tty sends it, or the cells on the way written again where they have the colours already),
// the cells' bytes, a run of one look repeated (REP) where that is shorter, one combined SGR
// wherever the colours change, and one motion back to where the cursor is to stand (the
// focus, for screen readers).
class LowerBound {
public:
    // lineFeedReturns: the tty turns "\n" into CR LF (ONLCR).
    explicit LowerBound(bool lineFeedReturns) : lineFeedReturns_(lineFeedReturns) {}

    int cost(const Picture& before, const Picture& after, std::pair<int, int> cursor) {
        int bytes = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                const CellView& c = after[std::size_t(y * kCols + x)];
                if (same(c, before[std::size_t(y * kCols + x)])) continue;
                // More of a run of one look, written or repeated once the run ends; the repeat
                // may cover cells of that look already right, where that beats moving over them.
                if (const int gap = runGap(after, x, y); gap >= 0) {
                    const int further = repeat(repeats_ + gap + 1) - repeat(repeats_);
                    if (gap == 0 || further <= motion(after, x, y) + utf8Length(c.ch)) {
                        repeats_ += gap + 1;
                        at_ = {x + 1, y};
                        continue;
                    }
                }
                bytes += endRun();
                if (!(at_ && at_->first == x && at_->second == y)) bytes += motion(after, x, y);
                bytes += sgr(c) + utf8Length(c.ch);
                at_.reset();
                if (x + 1 < kCols) at_ = {x + 1, y};
            }
        bytes += endRun();
        if (at_ != cursor) bytes += motion(after, cursor.first, cursor.second);
        at_ = cursor;
        return bytes;
    }

private:
    bool lineFeedReturns_;
    std::optional<std::pair<int, int>> at_;  // the cursor, where it is known
    std::optional<CellView> pen_;            // the last cell written, and so the colours
    int repeats_ = 0;                        // cells of its look after it, not counted yet

    // n more of the last cell written, as characters or as CSI n b.
    int repeat(int n) const { return n == 0 ? 0 : std::min(n * utf8Length(pen_->ch), 3 + digits(n)); }

    // How many cells of the look of the last one written lie between it and cell x, which has
    // that look too; -1 when there is another look between or x is elsewhere.
    int runGap(const Picture& after, int x, int y) const {
        if (!at_ || at_->second != y || at_->first > x || !pen_) return -1;
        for (int k = at_->first; k <= x; ++k)
            if (!same(after[std::size_t(y * kCols + k)], *pen_)) return -1;
        return x - at_->first;
    }

    // Writing again the cells of row y from `from` to x, where they have the colours of the
    // last one written; a lot when they have not.
    int through(const Picture& after, int from, int x, int y) const {
        if (!pen_) return 999;
        int bytes = 0;
        for (int k = from; k < x; ++k) {
            const CellView& c = after[std::size_t(y * kCols + k)];
            if (c.fore != pen_->fore || c.back != pen_->back || c.bold != pen_->bold || c.reverse != pen_->reverse)
                return 999;
            bytes += utf8Length(c.ch);
        }
        return bytes;
    }

    int endRun() {
        const int cost = repeat(std::exchange(repeats_, 0));
        if (at_ && at_->first >= kCols) at_.reset();
        return cost;
    }

    int motion(const Picture& after, int x, int y) const {
        int best = 4 + digits(y + 1) + digits(x + 1);  // CSI y ; x H
        if (!at_) return best;
        const auto [cx, cy] = *at_;
        auto right = [&](int from) {
            const int n = x - from;
            return std::min(n == 0 ? 0 : n == 1 ? 3 : 3 + digits(n), through(after, from, x, y));
        };
        auto horizontal = [&](int from) {
            if (x >= from) return right(from);
            return std::min(from - x <= 2 ? from - x : 99, 3 + digits(from - x));  // BS, CSI n D
        };
        const int hpa = 3 + digits(x + 1);
        const int dy = y - cy;
        int vertical = dy == 0 ? 0 : std::min(3 + digits(dy < 0 ? -dy : dy), 3 + digits(y + 1));
        if (dy < 0 && dy == -1) vertical = 3;
        if (dy > 0 && !lineFeedReturns_) vertical = std::min(vertical, dy);  // LF, one row down
        best = std::min(best, vertical + std::min(horizontal(cx), hpa));
        best = std::min(best, vertical + 1 + std::min(right(0), hpa));                            // CR first
        if (dy > 0 && lineFeedReturns_) best = std::min(best, 2 * dy + std::min(right(0), hpa));  // CR LF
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

// One update the program wrote, or at worst a few close together: the bytes of whole
// write() calls, read in one go or in several.
struct Burst {
    double at;  // seconds since the start, when its first bytes came
    std::size_t bytes;
    int bound;      // from the pictures before and after it, one update for each die changed
    bool diceOnly;  // nothing changed but cells inside the dice
    int dice;       // how many dice changed: one update each
    long writes;    // write() calls that made it
    bool counted;   // ... for sure: it ended where the program had written nothing more
};

class Recorder {
public:
    explicit Recorder(PtySession& s) : s_(s), start_(Clock::now()), shown_(picture(s)), writes_(writeCalls(s.pid())) {}

    // Takes in what comes until `done` holds at the end of an update, or `timeout` passes;
    // false on the timeout.
    template <typename Done>
    bool until(Done done, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (pending_ || !done()) {
            if (Clock::now() >= end) return false;
            if (!s_.waitReadable(std::chrono::milliseconds(20))) {
                // Nothing for long: what was written elsewhere (not on the terminal) is let go.
                if (pending_ && ++quiet_ >= 5) close(false);
                continue;
            }
            quiet_ = 0;
            if (!bound_) bound_.emplace(lineFeedReturns(s_));  // the program's modes are set by now
            if (!pending_) pending_ = {secondsSince(start_), s_.bytesRead()};
            s_.pump();
            if (ioCount(s_.pid(), "wchar:") - offset_ == written()) close(true);
        }
        return true;
    }

    std::vector<Burst> bursts;

private:
    struct Pending {
        double at;
        std::size_t from;  // bytes read before it
    };
    PtySession& s_;
    Clock::time_point start_;
    Picture shown_;
    std::optional<LowerBound> bound_;
    long writes_;
    std::optional<Pending> pending_;
    long offset_ = 0;  // bytes the program wrote elsewhere
    std::size_t lineFeeds_ = 0, scanned_ = 0;
    int quiet_ = 0;

    static bool lineFeedReturns(const PtySession& s) {
        const termios t = s.modes();
        return (t.c_oflag & OPOST) && (t.c_oflag & ONLCR);
    }

    // The bytes the program wrote that were read: those on the wire, less the CR of each CR LF
    // the tty made of a line feed.
    long written() {
        const std::string& out = s_.output();
        if (bound_ && lineFeedReturns(s_))
            lineFeeds_ += std::size_t(std::count(out.begin() + long(scanned_), out.end(), '\n'));
        scanned_ = out.size();
        return long(s_.bytesRead() - lineFeeds_);
    }

    // The update read since the last one ended: its bound, and what it changed. Where several
    // writes came in one read, they are taken as the program makes them: the board's changes,
    // then each die's.
    void close(bool whole) {
        if (!whole) offset_ = ioCount(s_.pid(), "wchar:") - written();
        const long writes = writeCalls(s_.pid());
        Picture now = picture(s_);
        auto part = [](int i) {
            return !board::insideDie(i % kCols, i / kCols) ? 0 : i % kCols < board::kDieLeft[1] ? 1 : 2;
        };
        bool changed[3] = {false, false, false};
        for (int i = 0; i < kCols * kRows; ++i)
            if (!same(now[std::size_t(i)], shown_[std::size_t(i)])) changed[part(i)] = true;
        int bound = 0;
        if (writes - writes_ >= 2 && int(changed[0]) + int(changed[1]) + int(changed[2]) >= 2) {
            Picture from = shown_;
            for (int k = 0; k < 3; ++k) {
                if (!changed[k]) continue;
                Picture to = from;
                for (int i = 0; i < kCols * kRows; ++i)
                    if (part(i) == k) to[std::size_t(i)] = now[std::size_t(i)];
                bound += bound_->cost(from, to, s_.cursor());
                from = std::move(to);
            }
        } else {
            bound = bound_->cost(shown_, now, s_.cursor());
        }
        bursts.push_back({pending_->at, s_.bytesRead() - pending_->from, bound, !changed[0],
                          int(changed[1]) + int(changed[2]), writes - writes_, whole});
        writes_ = writes;
        shown_ = std::move(now);
        pending_.reset();
    }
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

struct Options {
    std::string bin = VANTELO_BIN;
    int idleSeconds = 10;
    int rolls = 12;
    bool dump = false;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bin") && i + 1 < argc)
            o.bin = argv[++i];
        else if (!std::strcmp(argv[i], "--idle") && i + 1 < argc)
            o.idleSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rolls") && i + 1 < argc)
            o.rolls = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--dump"))
            o.dump = true;
        else
            return std::nullopt;
    }
    return o;
}

// ---- the first picture

struct FirstPicture {
    double ms = 0;
    std::size_t bytes = 0;
    int bound = 0;
};

FirstPicture firstPicture(PtySession& s, Recorder& rec, Clock::time_point start) {
    if (!rec.until([&] { return board::windowUp(s); }, kPatience)) fail("no complete first picture", s);
    FirstPicture f;
    f.ms = secondsSince(start) * 1000;
    for (const Burst& b : rec.bursts) {
        f.bytes += b.bytes;
        f.bound += b.bound;
    }
    return f;
}

// ---- idle: the clock line changes once a second

struct Idle {
    double wall = 0, cpu = 0;
    std::size_t bytes = 0, bursts = 0;
    long writes = 0;
    int bound = 0;
};

Idle idle(PtySession& s, Recorder& rec, int seconds) {
    const double cpu0 = cpuSeconds(s.pid());
    const long writes0 = writeCalls(s.pid());
    const std::size_t bursts0 = rec.bursts.size();
    const auto start = Clock::now();
    rec.until([] { return false; }, std::chrono::milliseconds(seconds * 1000));
    Idle r;
    r.wall = secondsSince(start);
    r.cpu = cpuSeconds(s.pid()) - cpu0;
    r.writes = writeCalls(s.pid()) - writes0;
    r.bursts = rec.bursts.size() - bursts0;
    for (std::size_t i = bursts0; i < rec.bursts.size(); ++i) {
        r.bytes += rec.bursts[i].bytes;
        r.bound += rec.bursts[i].bound;
    }
    return r;
}

// ---- rolls, one after the other: two players who end every turn at once

struct Rolls {
    double wall = 0, cpu = 0;
    std::vector<double> bytes, bounds;                               // a roll's dice frames
    std::vector<double> dieBytes, dieBounds, dieLate, dieLateAlone;  // one die update's
    long dieWrites = 0, dieWritesMost = 0;
    std::size_t dieCounted = 0;

    // The dice frames of one roll, from its bursts.
    void add(const std::vector<Burst>& roll) {
        const std::vector<double> late = lateness(roll, [](const Burst&) { return true; });
        const std::vector<double> alone = lateness(roll, [](const Burst& b) { return b.diceOnly; });
        double rollBytes = 0, rollBound = 0;
        for (std::size_t k = 0; k < roll.size(); ++k) {
            if (!roll[k].diceOnly) continue;
            rollBytes += double(roll[k].bytes);
            rollBound += roll[k].bound;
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
        bytes.push_back(rollBytes);
        bounds.push_back(rollBound);
    }
};

// Rolls once, closing the end of a game first if one shows; false when the roll met the end
// of a game instead, to be tried again.
bool rollOnce(PtySession& s, Recorder& rec, Rolls& r) {
    // The end of a game ("Le gagnant ...") is closed and another one started.
    if (board::messageBox(s)) {
        s.send("\r");
        if (!rec.until([&] { return !board::messageBox(s) && !board::inGame(s); }, kPatience)) fail("no end", s);
    }
    s.send(board::inGame(s) ? "\x1b"
                              "s"
                            : "\r");
    const std::size_t first = rec.bursts.size();
    // A shutter takes the focus once the dice stop, and not before.
    if (!rec.until([&] { return (board::inGame(s) && !board::focusedShutter(s)) || board::messageBox(s); },
                   std::chrono::milliseconds(5000)))
        fail("no roll", s);
    if (board::messageBox(s)) return false;
    if (!rec.until([&] { return board::focusedShutter(s).has_value(); }, std::chrono::milliseconds(30000)))
        fail("the roll did not end", s);
    r.add(std::vector<Burst>(rec.bursts.begin() + long(first), rec.bursts.end()));
    return true;
}

Rolls rolls(PtySession& s, Recorder& rec, int count) {
    s.click(board::cells("cdoJ", 2).midX(), board::kPlayersRow);  // "2 joueurs"
    if (!rec.until([&] { return board::optionSet(s, 2); }, kPatience)) fail("no \"2 joueurs\"", s);
    rec.until([] { return false; }, std::chrono::milliseconds(100));
    Rolls r;
    const double cpu0 = cpuSeconds(s.pid());
    const auto start = Clock::now();
    for (int i = 0; i < count;)
        if (rollOnce(s, rec, r)) ++i;
    r.wall = secondsSince(start);
    r.cpu = cpuSeconds(s.pid()) - cpu0;
    return r;
}

void report(const FirstPicture& f, const Idle& idle, const Rolls& r, int rolls) {
    double ratioWorst = 0;
    for (std::size_t i = 0; i < r.bytes.size(); ++i)
        if (r.bounds[i] > 0) ratioWorst = std::max(ratioWorst, r.bytes[i] / r.bounds[i]);
    const Spread rb = spread(r.bytes), rl = spread(r.bounds), db = spread(r.dieBytes), dl = spread(r.dieBounds);
    const Spread late = spread(r.dieLate), lateAlone = spread(r.dieLateAlone);

    std::printf("start-up to first complete picture: %.1f ms\n", f.ms);
    std::printf("first picture: %zu bytes, lower bound %d (%.3f; target at most 1.02)\n", f.bytes, f.bound,
                double(f.bytes) / f.bound);
    std::printf(
        "dice frames of a roll: %.0f / %.0f / %.0f bytes (min / median / max over %zu rolls), "
        "lower bound %.0f / %.0f / %.0f; worst roll %.3f of its bound (target at most 1.15)\n",
        rb.min, rb.median, rb.max, r.bytes.size(), rl.min, rl.median, rl.max, ratioWorst);
    std::printf("one die update: %.0f bytes median (lower bound %.0f), %.0f at most (lower bound %.0f)\n", db.median,
                dl.median, db.max, dl.max);
    std::printf(
        "write() calls per update: %.2f per die update (%ld for %zu, %ld at most), %.2f per clock update "
        "(%ld for %zu)\n",
        r.dieCounted ? double(r.dieWrites) / double(r.dieCounted) : 0.0, r.dieWrites, r.dieCounted, r.dieWritesMost,
        idle.bursts ? double(idle.writes) / double(idle.bursts) : 0.0, idle.writes, idle.bursts);
    std::printf(
        "at 9600 baud a die update shows at most %.1f ms after its write, %.1f ms median (target at most 50); "
        "behind the board's own changes before a roll, at most %.1f ms\n",
        lateAlone.max * 1000, lateAlone.median * 1000, late.max * 1000);
    std::printf("written while idle: %.1f bytes/s (%zu bytes over %.1f s, lower bound %d; %.3f of it)\n",
                double(idle.bytes) / idle.wall, idle.bytes, idle.wall, idle.bound,
                idle.bound > 0 ? double(idle.bytes) / idle.bound : 0.0);
    std::printf("CPU while the dice roll: %.2f %% (%.2f s over %.1f s, %d roll%s; target under 5 %%)\n",
                100.0 * r.cpu / r.wall, r.cpu, r.wall, rolls, rolls == 1 ? "" : "s");
    std::printf("CPU while idle, clock ticking: %.2f %% (%.2f s over %.1f s; target under 0.5 %%)\n",
                100.0 * idle.cpu / idle.wall, idle.cpu, idle.wall);
}

// Esc ends the program with status 0 and the terminal as it was.
bool endsCleanly(PtySession& s) {
    s.send("\x1b");
    if (board::messageBox(s)) s.send("\x1b");
    const auto status = s.waitExit();
    if (!status || *status != 0) {
        std::fprintf(stderr, "bench_terminal: Esc did not end the program (status %d)\n", status ? *status : -1);
        return false;
    }
    if (const std::string p = s.restoreProblems(); !p.empty()) {
        std::fprintf(stderr, "bench_terminal: terminal left in a bad state: %s\n", p.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> o = parse(argc, argv);
    if (!o) {
        std::fprintf(stderr, "usage: bench_terminal [--bin PATH] [--idle SECONDS] [--rolls N] [--dump]\n");
        return 2;
    }
    const std::string machine = bench::machineLine();
    const auto start = Clock::now();
    Launch launch = Launch::of(o->bin, kCols, kRows);
    launch.keepOutput = true;  // the line feeds in it, where the tty adds a CR to each
    PtySession s(launch);
    Recorder rec(s);
    const FirstPicture first = firstPicture(s, rec, start);
    if (o->dump) std::fputs(s.dump().c_str(), stdout);
    rec.until([] { return false; }, std::chrono::milliseconds(300));
    const Idle quiet = idle(s, rec, o->idleSeconds);
    const Rolls rolled = rolls(s, rec, o->rolls);
    const bool clean = endsCleanly(s);
    std::printf("%s\n", machine.c_str());
    report(first, quiet, rolled, o->rolls);
    return clean ? 0 : 1;
}
