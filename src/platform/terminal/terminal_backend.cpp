#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/forms/key_buffer.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_bell.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/write_all.h"

namespace platform {

namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

terminal::Capabilities capabilities() {
    auto caps = terminal::Capabilities::load();
    if (!caps) throw std::runtime_error("no terminfo description for $TERM");
    return *caps;
}

// cbreak, not raw: Ctrl+C stays a signal even while a handler runs for long. Without ONLCR a
// line feed is one byte down, not two to the next line's start.
termios programModesOf(termios t) {
    t.c_lflag &= tcflag_t(~(ICANON | ECHO | ECHONL | IEXTEN));
    t.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON));
    t.c_oflag &= tcflag_t(~ONLCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

}  // namespace

struct TerminalBackend::State {
    State(termios shell, terminal::Capabilities caps, Backend& speaker)
        : shellModes(shell),
          programModes(programModesOf(shell)),
          renderer(caps, terminal::Glyphs::forLocale(caps),
                   (programModes.c_oflag & OPOST) && (programModes.c_oflag & ONLCR)),
          decoder(renderer.glyphs().utf8()),
          ready(speaker) {}

    termios shellModes, programModes;
    terminal::Renderer renderer;
    terminal::InputDecoder decoder;
    bool active = false;
    bool entered = false;  // the enter sequence has gone out
    bool inputOpen = true;
    int wake[2] = {-1, -1};
    std::string enter, leave, resume;
    int leaveRows = -1;  // the rows `leave` was made for

    std::optional<Screen> last;
    std::optional<Point> cursor;  // on the screen, where the focus is
    // Judged against the screen shown when they came. Input is read on during handlers,
    // beyond what the buffer keeps, so that Ctrl+C is never stuck behind it.
    KeyBuffer ready;
    terminal::BellRule bell;
    struct Layout {
        bool fits = false;
        int offX = 0, offY = 0;
    } layout;

    // The terminal's size as the kernel has it, else as its description says.
    std::pair<int, int> size() const {
        winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            return {ws.ws_col, ws.ws_row};
        return {renderer.caps().cols, renderer.caps().rows};
    }

    // One update, in one write.
    void draw() {
        const auto [cols, rows] = size();
        leaveFor(rows);
        terminal::Frame frame = terminal::Frame::of(last ? &*last : nullptr, cols, rows);
        if (frame.fits && cursor) frame.cursor = Point{cursor->x + frame.offX, cursor->y + frame.offY};
        layout = {frame.fits, frame.offX, frame.offY};
        std::string out = renderer.update(frame);
        if (!entered) {
            // From here on a signal must take the terminal out of program mode as well.
            terminal::enterProgramMode(programModes, leave, enter, resume);
            entered = true;
            out = enter + out;
        }
        if (!out.empty()) terminal::writeAll(STDOUT_FILENO, out);
    }

    // The way out, the cursor first put in the bottom-left corner, as endwin does: a terminal
    // that ignores the alternate screen (GNU screen by default) keeps the picture, and the
    // shell's prompt then comes under it rather than on the focused control.
    void leaveFor(int rows) {
        if (rows == leaveRows) return;
        leaveRows = rows;
        const terminal::Capabilities& c = renderer.caps();
        leave = "\x18" /* cancels a sequence cut short */ + std::string(kMouseOff) + c.rmacs + c.sgr0 + c.cnorm;
        leave += c.rmcup.empty() ? c.clear : terminal::Capabilities::param(c.cup, rows - 1, 0) + c.rmcup;
        if (entered) terminal::leaveWith(leave);
    }

    // Everything drawn again from a cleared screen.
    void repaint() {
        renderer.forget();
        draw();
    }

    void readInput() {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder.feed(std::string_view(buf, std::size_t(n)), monotonicNs());
            // Before a resize read in the same wake-up can change what they land on.
            takeDecoded();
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
        // After a stop the shell had the terminal: nothing of it can be trusted.
        if (active && (resized || resumed)) repaint();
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

    void takeDecoded() {
        while (auto e = decoder.next(monotonicNs()))
            if (auto v = visible(*e)) ready.add(*v, monotonicNs());
    }

    // What of an event the program gets to see, if anything.
    std::optional<InputEvent> visible(InputEvent e) {
        if (e.type == InputEvent::Type::Key && e.key.key == Key::Char && e.key.ch == 'l' && e.key.ctrl && !e.key.alt) {
            repaint();  // Ctrl+L, as in every full-screen program
            return std::nullopt;
        }
        // Nothing of the window shows behind the notice: nothing reaches it either; the
        // keys it names end the program.
        if (!layout.fits) {
            if (entered && e.type == InputEvent::Type::Key && !e.key.alt && !e.key.ctrl &&
                (e.key.key == Key::Escape || (e.key.key == Key::Char && (e.key.ch == 'q' || e.key.ch == 'Q'))))
                endProgram(0);
            return std::nullopt;
        }
        if (e.type != InputEvent::Type::Mouse) return e;
        e.mouse.x -= layout.offX;
        e.mouse.y -= layout.offY;
        if (!Screen::inside(e.mouse.x, e.mouse.y)) return std::nullopt;
        return e;
    }
};

TerminalBackend::TerminalBackend(ToneSink sink) : sink_(std::move(sink)) {
    termios shell{};
    ::tcgetattr(STDIN_FILENO, &shell);
    s_ = std::make_unique<State>(shell, capabilities(), *this);
    State& s = *s_;
    if (::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    terminal::installSignalHandlers(s.wake[1], s.shellModes);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &s.programModes);

    const terminal::Capabilities& c = s.renderer.caps();
    s.resume = c.civis + std::string(kMouseOn);  // the renderer chooses the character sets
    s.enter = c.smcup + s.resume;
    // Until the first update has gone out there is only the tty's modes to put back.
    terminal::enterProgramMode(s.programModes, {}, {}, {});
    s.active = true;
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::restore() {
    State& s = *s_;
    if (!s.active) return;
    s.active = false;
    terminal::leftProgramMode();
    if (s.entered) terminal::writeAll(STDOUT_FILENO, s.leave);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &s.shellModes);
    terminal::removeSignalHandlers();
    ::close(s.wake[0]);
    ::close(s.wake[1]);
    s.wake[0] = s.wake[1] = -1;
}

void TerminalBackend::useLocale() { terminal::useLocale(); }

std::optional<std::string> TerminalBackend::unusable() { return terminal::whyUnusable(terminal::utf8Locale()); }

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

void TerminalBackend::setPressTargets(const std::vector<Rect>& cells) { s_->ready.setTargets(cells); }

std::optional<InputEvent> TerminalBackend::waitInput(int64_t deadlineNs) {
    State& s = *s_;
    if (!s.active) {
        sleepUntilNs(deadlineNs);
        return std::nullopt;
    }
    s.pump(0);  // what came while the program was busy elsewhere
    for (;;) {
        s.takeDecoded();  // a lone Esc becomes a key once its wait is over
        if (auto e = s.ready.take()) return e;
        const int64_t now = nowNs();
        if (now >= deadlineNs) return std::nullopt;
        int64_t wait = deadlineNs - now;
        if (auto d = s.decoder.deadline()) wait = std::min(wait, *d - monotonicNs());
        s.pump(wait);
    }
}

void TerminalBackend::describe(const Description& d) { s_->cursor = d.cursor; }

void TerminalBackend::tone(double frequencyHz, int64_t durationNs) {
    if (sink_ && sink_(frequencyHz, durationNs)) return;
    State& s = *s_;
    // Between two updates, each written whole: the bell never splits a sequence.
    if (s.bell.ring(durationNs, monotonicNs()) && s.active && s.entered) terminal::writeAll(STDOUT_FILENO, "\a");
}

}  // namespace platform
