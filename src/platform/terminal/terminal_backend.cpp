#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp850.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/terminal_messages.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_style.h"
#include "platform/terminal/write_all.h"

// Last: its macros (erase, clear, move, timeout...) would clash with the headers above.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform {

namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A terminfo string without its padding ("$<5>"): the handlers write it as it is.
std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

chtype acsChar(terminal::Acs a) {
    using terminal::Acs;
    switch (a) {
    case Acs::HLine: return ACS_HLINE;
    case Acs::VLine: return ACS_VLINE;
    case Acs::ULCorner: return ACS_ULCORNER;
    case Acs::URCorner: return ACS_URCORNER;
    case Acs::LLCorner: return ACS_LLCORNER;
    case Acs::LRCorner: return ACS_LRCORNER;
    case Acs::LTee: return ACS_LTEE;
    case Acs::RTee: return ACS_RTEE;
    case Acs::TTee: return ACS_TTEE;
    case Acs::BTee: return ACS_BTEE;
    case Acs::Plus: return ACS_PLUS;
    case Acs::Board: return ACS_CKBOARD;
    case Acs::Block: return ACS_BLOCK;
    case Acs::None: break;
    }
    return ' ';
}

}  // namespace

struct TerminalBackend::State {
    explicit State(bool u) : utf8(u), decoder(u) {}

    bool utf8;
    terminal::InputDecoder decoder;
    SCREEN* term = nullptr;
    bool active = false;
    bool inputOpen = true;
    termios shellModes{};
    int wake[2] = {-1, -1};

    int colours = 0;
    std::map<int, short> pairs;  // fore * 256 + back -> colour pair
    short nextPair = 1;
    struct Style {
        attr_t attrs = A_NORMAL;
        short pair = 0;
    };
    std::array<std::optional<Style>, 256> styles;
    std::array<wchar_t, 256> wide{};
    std::array<chtype, 256> narrow{};

    std::optional<Screen> last;
    struct Layout {
        bool fits = false;
        int cols = -1, rows = -1;
        bool operator==(const Layout&) const = default;
    } layout;
    int offX = 0, offY = 0;

    Style style(uint8_t attribute) {
        auto& cached = styles[attribute];
        if (cached) return *cached;
        const terminal::CursesStyle cs = terminal::cursesStyle(attribute, colours);
        Style st;
        if (cs.bold) st.attrs |= A_BOLD;
        if (cs.reverse) st.attrs |= A_REVERSE;
        if (colours > 0) st.pair = pairFor(cs.fore, cs.back);
        cached = st;
        return st;
    }

    short pairFor(short fore, short back) {
        const int key = fore * 256 + back;
        if (auto it = pairs.find(key); it != pairs.end()) return it->second;
        // Out of pairs: the terminal's own colours rather than nothing at all.
        if (nextPair >= COLOR_PAIRS || nextPair >= 0x7FFF) return 0;
        init_pair(nextPair, fore, back);
        pairs[key] = nextPair;
        return nextPair++;
    }

    void buildGlyphs() {
        for (int b = 0; b < 256; ++b) {
            const char32_t u = kCp850[b].unicode ? kCp850[b].unicode : U' ';
            const char ascii = kCp850[b].ascii;
            wide[b] = ::wcwidth(wchar_t(u)) == 1 ? wchar_t(u) : wchar_t(ascii);
            const terminal::Acs a = terminal::acsFor(u);
            narrow[b] = a != terminal::Acs::None ? acsChar(a) : chtype(static_cast<unsigned char>(ascii));
        }
    }

    void draw() {
        int rows = 0, cols = 0;
        getmaxyx(stdscr, rows, cols);
        const Layout now{cols >= kScreenWidth && rows >= kScreenHeight, cols, rows};
        const bool changed = now != layout;
        layout = now;
        // Erased cells and the message: grey on an explicit black, whatever the terminal's own colours.
        const Style blank = style(0x07);
        wbkgdset(stdscr, chtype(' ') | blank.attrs | COLOR_PAIR(blank.pair));
        wattrset(stdscr, blank.attrs | COLOR_PAIR(blank.pair));
        if (!now.fits) {
            offX = offY = 0;
            werase(stdscr);
            drawTooSmall(cols, rows);
        } else {
            offX = (cols - kScreenWidth) / 2;
            offY = (rows - kScreenHeight) / 2;
            if (changed) werase(stdscr);
            if (last) drawCells(*last);
        }
        wnoutrefresh(stdscr);
        doupdate();
    }

    void drawTooSmall(int cols, int rows) {
        if (cols <= 0 || rows <= 0) return;
        const auto lines = terminal::tooSmallLines(cols, rows, utf8);
        const int top = std::max(0, (rows - int(lines.size())) / 2);
        for (int i = 0; i < int(lines.size()) && top + i < rows; ++i) {
            const int x = std::max(0, (cols - terminal::columnsOf(lines[i])) / 2);
            mvwaddnstr(stdscr, top + i, x, lines[i].c_str(), -1);
        }
    }

    void drawCells(const Screen& screen) {
        for (int y = 0; y < kScreenHeight; ++y) {
            if (utf8) {
                cchar_t row[kScreenWidth];
                for (int x = 0; x < kScreenWidth; ++x) {
                    const Cell& c = screen.at(x, y);
                    const Style st = style(c.attr);
                    const wchar_t wc[2] = {wide[c.ch], L'\0'};
                    setcchar(&row[x], wc, st.attrs, st.pair, nullptr);
                }
                mvwadd_wchnstr(stdscr, offY + y, offX, row, kScreenWidth);
            } else {
                chtype row[kScreenWidth + 1];
                for (int x = 0; x < kScreenWidth; ++x) {
                    const Cell& c = screen.at(x, y);
                    const Style st = style(c.attr);
                    row[x] = narrow[c.ch] | st.attrs | COLOR_PAIR(st.pair);
                }
                row[kScreenWidth] = 0;
                mvwaddchnstr(stdscr, offY + y, offX, row, kScreenWidth);
            }
        }
    }

    // The terminal's size as the kernel has it now, then a picture drawn from nothing.
    void resize() {
        winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resizeterm(ws.ws_row, ws.ws_col);
        clearok(curscr, TRUE);
        layout = {};
        draw();
    }

    void readInput() {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder.feed(std::string_view(buf, std::size_t(n)), monotonicNs());
            return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        // The terminal went away: end as a hang-up does.
        inputOpen = false;
        ::raise(SIGHUP);
    }

    void readWake() {
        bool resized = false, resumed = false;
        char buf[64];
        ssize_t n;
        while ((n = ::read(wake[0], buf, sizeof buf)) > 0)
            for (ssize_t i = 0; i < n; ++i) {
                resized |= buf[i] == 'W';
                resumed |= buf[i] == 'C';
            }
        // A stop left curses' idea of the screen wrong (its attributes not: every
        // update ends on plain ones, as the stop leaves them): draw it all again.
        if (active && (resized || resumed)) resize();
    }

    // Waits for input, a signal or the timeout, and takes in what came.
    void pump(int64_t timeoutNs) {
        pollfd fds[2] = {{inputOpen ? STDIN_FILENO : -1, POLLIN, 0}, {wake[0], POLLIN, 0}};
        timeoutNs = std::max<int64_t>(timeoutNs, 0);
        const timespec ts{time_t(timeoutNs / 1'000'000'000), long(timeoutNs % 1'000'000'000)};
        if (::ppoll(fds, 2, &ts, nullptr) <= 0) return;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
        if (fds[1].revents & POLLIN) readWake();
    }

    std::optional<InputEvent> visible(InputEvent e) const {
        if (e.type != InputEvent::Type::Mouse) return e;
        if (!layout.fits) return std::nullopt;
        e.mouse.x -= offX;
        e.mouse.y -= offY;
        if (!Screen::inside(e.mouse.x, e.mouse.y)) return std::nullopt;
        return e;
    }
};

TerminalBackend::TerminalBackend(ToneSink sink)
    : s_(std::make_unique<State>(utf8Locale())), sink_(std::move(sink)) {
    State& s = *s_;
    ::tcgetattr(STDIN_FILENO, &s.shellModes);
    if (::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // Before newterm, so that curses leaves SIGWINCH, SIGTSTP and SIGINT to us.
    terminal::installSignalHandlers(s.wake[1], s.shellModes);
    s.term = newterm(nullptr, stdout, stdin);
    if (!s.term) {
        terminal::removeSignalHandlers();
        ::close(s.wake[0]);
        ::close(s.wake[1]);
        throw std::runtime_error("newterm failed");
    }
    set_term(s.term);
    // cbreak, not raw: Ctrl+C stays a signal even while a handler runs for long.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);  // we read stdin ourselves; curses must not cut updates short for it
    leaveok(stdscr, TRUE);
    curs_set(0);
    if (has_colors() && start_color() == OK) s.colours = COLORS;
    s.buildGlyphs();

    termios programModes{};
    ::tcgetattr(STDIN_FILENO, &programModes);
    const std::string rmcup = capability("rmcup");
    const std::string leave = "\x18" /* cancels a sequence cut short */ + std::string(kMouseOff) +
                              capability("rmacs") + capability("sgr0") + capability("cnorm") +
                              (rmcup.empty() ? capability("clear") : rmcup);
    const std::string enter =
        capability("smcup") + capability("enacs") + capability("civis") + std::string(kMouseOn);
    terminal::enterProgramMode(programModes, leave, enter);
    s.active = true;
    terminal::writeAll(STDOUT_FILENO, kMouseOn);
    s.resize();
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::restore() {
    State& s = *s_;
    if (!s.active) return;
    s.active = false;
    terminal::leftProgramMode();
    terminal::writeAll(STDOUT_FILENO, kMouseOff);
    endwin();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &s.shellModes);
    delscreen(s.term);
    s.term = nullptr;
    terminal::removeSignalHandlers();
    ::close(s.wake[0]);
    ::close(s.wake[1]);
    s.wake[0] = s.wake[1] = -1;
}

std::optional<std::string> TerminalBackend::unusable() { return terminal::whyUnusable(utf8Locale()); }

int64_t TerminalBackend::nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return (int64_t(ts.tv_sec) + local.tm_gmtoff) * 1'000'000'000 + ts.tv_nsec;
}

void TerminalBackend::sleepUntilNs(int64_t t) {
    State& s = *s_;
    // Timed on the monotonic clock: a wall clock set back meanwhile must not stretch the sleep.
    const int64_t until = monotonicNs() + (t - nowNs());
    for (;;) {
        const int64_t left = until - monotonicNs();
        if (left <= 0) return;
        if (!s.active) {
            const timespec ts{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
            ::nanosleep(&ts, nullptr);
            continue;
        }
        s.pump(left);
    }
}

void TerminalBackend::present(const Screen& screen) {
    State& s = *s_;
    if (!s.active) return;
    s.last = screen;
    s.draw();
}

std::optional<InputEvent> TerminalBackend::waitInput(int64_t deadlineNs) {
    State& s = *s_;
    if (!s.active) {
        sleepUntilNs(deadlineNs);
        return std::nullopt;
    }
    s.pump(0);  // what came while the program was busy elsewhere
    for (;;) {
        while (auto e = s.decoder.next(monotonicNs()))
            if (auto v = s.visible(*e)) return v;
        const int64_t now = nowNs();
        if (now >= deadlineNs) return std::nullopt;
        int64_t wait = deadlineNs - now;
        if (auto d = s.decoder.deadline()) wait = std::min(wait, *d - monotonicNs());
        s.pump(wait);
    }
}

void TerminalBackend::tone(double frequencyHz, int64_t durationNs) {
    if (sink_) sink_(frequencyHz, durationNs);
}

}  // namespace platform
