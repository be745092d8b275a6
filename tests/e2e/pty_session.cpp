/*
 * Runs a program on a pseudo-terminal and plays the user at the other end. The constructor opens
 * the terminal and forks; the child execs the program, directly or under a small waiting parent.
 * Nothing is read in the background: output reaches the emulator only when pump() drains the
 * master end, so screen queries show the state as of the last pump. Most waits therefore pump as
 * they go, while a few deliberately leave the output unread. The exit status is collected once, by
 * reap(), and kept in status_.
 */
#include "pty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "platform/terminal/write_all.h"

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// An exit code is returned as it is; death by SIGKILL, signal 9, gives 137.
int statusOf(int st) {
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

// Copies our environment without the variables that describe the terminal, locale or speech, so
// that a test does not depend on where it is started. The launch's own settings are then added.
std::vector<std::string> environmentFor(const Launch& l) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v = *e;
        // The "=" is part of the comparison, so "TERM" does not also match "TERMINFO=...".
        auto named = [&](std::string_view n) { return v.substr(0, n.size() + 1) == std::string(n) + "="; };
        if (named("TERM") || named("LANG") || v.substr(0, 3) == "LC_" || named("LINES") || named("COLUMNS") ||
            named("TERMINFO") || named("SSH_CONNECTION") || named("SSH_TTY") || named("VANTELO_SPEECH") ||
            named("SPEECHD_ADDRESS"))
            continue;
        env.emplace_back(v);
    }
    if (!l.term.empty()) env.push_back("TERM=" + l.term);
    env.push_back("LANG=" + l.lang);
    // Silent unless a test asks: a screen reader's user runs the tests too.
    bool speech = false;
    for (const auto& [k, v] : l.env) {
        env.push_back(k + "=" + v);
        speech |= k == "VANTELO_SPEECH";
    }
    if (!speech) env.push_back("VANTELO_SPEECH=0");
    return env;
}

// The part of the child that may only make async-signal-safe calls.
[[noreturn]] void runChild(int slave, int errWrite, int pidWrite, const Launch& l, char* const* argv,
                           char* const* envp) {
    // Starts a new session with the slave as controlling terminal and as stdin, stdout and stderr.
    // The redirections below must follow it, or it would overwrite them.
    if (::login_tty(slave) != 0) ::_exit(126);
    const rlimit noCore{0, 0};  // the crash tests must not leave core files about
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The copy made by dup2 does not inherit close-on-exec, so it survives execve while the pipe's
    // own descriptor closes.
    if (errWrite >= 0) ::dup2(errWrite, STDERR_FILENO);
    if (!l.stdinTty) {
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
    }
    if (!l.jobControl) {
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    // A tiny shell: the program in its own foreground group, waited for here.
    ::signal(SIGTTOU, SIG_IGN);
    // Parent and child both set the process group and the foreground group, so the outcome does
    // not depend on which runs first. The one left in the background would get SIGTTOU from
    // tcsetpgrp, hence it is ignored; ignored signals survive execve, so the child restores the
    // default before starting the program.
    pid_t g = ::fork();
    if (g == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::close(pidWrite);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    ::setpgid(g, g);
    ::tcsetpgrp(STDIN_FILENO, g);
    (void)::write(pidWrite, &g, sizeof g);
    ::close(pidWrite);
    int st = 0;
    for (;;) {
        // WUNTRACED makes waitpid return for a stop as well. Neither test below holds then, and
        // the loop waits again, so this process outlives a Ctrl+Z and ends only with the program,
        // passing on its status.
        if (::waitpid(g, &st, WUNTRACED) < 0) ::_exit(125);
        if (WIFEXITED(st)) ::_exit(WEXITSTATUS(st));
        if (WIFSIGNALED(st)) ::_exit(128 + WTERMSIG(st));
    }
}

}  // namespace

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

PtySession::PtySession(const Launch& l)
    : cols_(l.cols),
      rows_(l.rows),
      keepOutput_(l.keepOutput),
      emulator_(l.cols, l.rows, l.latin1,
                [this](std::string_view answer) { (void)platform::terminal::writeAll(master_, answer); }) {
    winsize ws{};
    ws.ws_col = (unsigned short)l.cols;
    ws.ws_row = (unsigned short)l.rows;
    // Both ends are close-on-exec, so the program holds the terminal only through the descriptors
    // login_tty gave it. The master is non-blocking because pump() reads until nothing is left.
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // -1 marks a pipe that was not asked for; runChild tests for it before redirecting stderr.
    int errPipe[2] = {-1, -1}, pidPipe[2] = {-1, -1};
    if (l.captureStderr && ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (l.jobControl && ::pipe2(pidPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    // Everything the child needs, built before fork.
    std::vector<std::string> env = environmentFor(l);
    // These arrays point into the strings of env and args, which must therefore stay unchanged
    // until the fork. execve needs the null pointer at the end of each.
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = l.argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) runChild(slave_, errPipe[1], pidPipe[1], l, argv.data(), envp.data());
    program_ = child_;
    // Our copy of the write end must go, or stderrText() would never see the end of the file.
    if (l.captureStderr) {
        ::close(errPipe[1]);
        errPipe_ = errPipe[0];
    }
    if (l.jobControl) {
        ::close(pidPipe[1]);
        // Blocks until the waiting parent reports the program's pid. If it dies first, the read
        // finds the pipe closed and program_ stays child_; that too relies on our write end being
        // closed.
        pid_t g = -1;
        if (::read(pidPipe[0], &g, sizeof g) == sizeof g) program_ = g;
        ::close(pidPipe[0]);
    }
}

PtySession::~PtySession() {
    // Once status_ is set the child has been reaped and its pid may belong to another process, so
    // nothing is killed then. Otherwise the program goes first, then its waiting parent, and the
    // blocking reap leaves no zombie.
    if (!status_) {
        ::kill(program_, SIGKILL);
        if (program_ != child_) ::kill(child_, SIGKILL);
        reap(true);
    }
    if (errPipe_ >= 0) ::close(errPipe_);
    ::close(master_);
    ::close(slave_);
}

void PtySession::send(std::string_view bytes) {
    if (!platform::terminal::writeAll(master_, bytes))
        throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
}

// The program may be stuck writing output nobody reads, and so never read its input. Pumping
// whenever the terminal takes no more bytes breaks that deadlock. The timeout is checked only at
// such moments, not after a successful write.
bool PtySession::sendFlood(std::string_view bytes, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t w = ::write(master_, bytes.data(), bytes.size());
        if (w > 0) {
            // A write may take only part of the bytes; the rest is tried again.
            bytes.remove_prefix(std::size_t(w));
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
        if (Clock::now() >= end) return false;
        pump();
        pollfd p{master_, POLLIN | POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

bool PtySession::sendAndWaitRead(std::string_view bytes) {
    // Output already waiting would satisfy waitReadable() at once, so it is taken in before
    // sending.
    pump();
    send(std::string(bytes) + "\x0c");
    return waitReadable(kPatience);
}

int PtySession::unreadInput() const {
    // Asked of the slave end, where the bytes we send queue up as input. -1 means the query
    // failed.
    int n = 0;
    return ::ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
}

void PtySession::foreignOutput(std::string_view bytes) {
    if (!platform::terminal::writeAll(slave_, bytes))
        throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
}

void PtySession::mouse(int col, int row, bool press, int button) {
    // SGR reports count from 1 and end in M for a press, m for a release: a press of button 0 at
    // cell (0, 0) is ESC [ < 0 ; 1 ; 1 M.
    send("\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
         (press ? "M" : "m"));
}

void PtySession::click(int col, int row, int button) {
    mouse(col, row, true, button);
    mouse(col, row, false, button);
}

void PtySession::resize(int cols, int rows) {
    // Output written for the old size is drawn before the screen changes. The emulator is resized
    // before the kernel is told, so the repaint that SIGWINCH sets off lands on a screen of the
    // new size.
    pump();
    cols_ = cols;
    rows_ = rows;
    emulator_.resize(cols, rows);
    winsize ws{};
    ws.ws_col = (unsigned short)cols;
    ws.ws_row = (unsigned short)rows;
    ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends the SIGWINCH
}

void PtySession::reportSize(int cols, int rows) {
    // cols_ and rows_ stay as they are too, so row() and find() go on using the emulator's real
    // size.
    pump();
    winsize ws{};
    ws.ws_col = (unsigned short)cols;
    ws.ws_row = (unsigned short)rows;
    ::ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::signal(int sig) { ::kill(program_, sig); }

// Feeding the emulator can also send replies back to the program, through the callback given in
// the constructor. A read may end inside a sequence, which the emulator carries over to the next
// one.
std::size_t PtySession::pump() {
    std::size_t got = 0;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            emulator_.feed(std::string_view(buf, std::size_t(n)));
            if (keepOutput_) output_.append(buf, std::size_t(n));
            got += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Our own open slave_ keeps the master from reporting a hangup when the program exits.
        break;  // EAGAIN: nothing more for now
    }
    bytes_ += got;
    return got;
}

bool PtySession::waitReadable(milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, int(timeout.count())) > 0 && (p.revents & POLLIN);
}

bool PtySession::waitUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        pump();
        // Tested after the pump and before the deadline, so the condition is checked at least once
        // even with a zero timeout. The short poll below lets it notice changes that bring no
        // output, such as an exit.
        if (done()) return true;
        if (Clock::now() >= end) return false;
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
}

bool PtySession::waitForText(int row, std::string_view utf8, milliseconds timeout) {
    return waitUntil([&] { return rowHas(row, utf8); }, timeout);
}

std::size_t PtySession::settle(milliseconds quiet, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    std::size_t got = pump();
    auto lastData = Clock::now();
    // Each arrival restarts the quiet period. With steady output the loop ends at the timeout
    // instead, and the return value does not tell the two apart.
    while (Clock::now() < end && Clock::now() - lastData < quiet) {
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 5);
        if (std::size_t n = pump()) {
            got += n;
            lastData = Clock::now();
        }
    }
    return got;
}

std::string PtySession::row(int y) const { return text(0, y, cols_); }

std::string PtySession::text(int col, int row, int len) const { return emulator_.text(col, row, len); }

std::string PtySession::dump() const { return emulator_.dump(); }

std::optional<int> PtySession::find(std::string_view utf8) const {
    for (int y = 0; y < rows_; ++y)
        if (rowHas(y, utf8)) return y;
    return std::nullopt;
}

CellView PtySession::cell(int col, int row) const { return emulator_.cell(col, row); }

void PtySession::reap(bool block) {
    // A child can be waited for only once, so a known status is never asked for again. Without
    // blocking, waitpid returns 0 while the child runs, and status_ stays empty.
    if (status_) return;
    int st = 0;
    pid_t r = ::waitpid(child_, &st, block ? 0 : WNOHANG);
    if (r == child_) status_ = statusOf(st);
}

std::optional<int> PtySession::waitExit(milliseconds timeout) {
    // Pumping while waiting matters: a program blocked on a full terminal could not reach its
    // exit.
    waitUntil(
        [&] {
            reap(false);
            return status_.has_value();
        },
        timeout);
    pump();  // the last words: written before the exit, so all there by now
    return status_;
}

bool PtySession::waitStopped(milliseconds timeout) {
    return waitUntil(
        [&] {
            // State letter after the command name in /proc/<pid>/stat.
            FILE* f = std::fopen(("/proc/" + std::to_string(program_) + "/stat").c_str(), "r");
            if (!f) return false;
            char buf[512] = {};
            std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
            // The command name is in parentheses and may itself contain spaces or a ")", so the
            // search is for the last one. In "12 (a) b) T 1" it finds the one before " T". T is
            // stopped by a signal, t by a tracer.
            const char* p = std::strrchr(buf, ')');
            return n > 0 && p && p[1] == ' ' && (p[2] == 'T' || p[2] == 't');
        },
        timeout);
}

bool PtySession::waitBlockedWriting(milliseconds timeout) {
    // There is no pump here, since reading would free the very buffer the program is waiting on.
    const auto end = Clock::now() + timeout;
    const std::string path = "/proc/" + std::to_string(program_) + "/syscall";
    for (;;) {
        // The number of the system call the program is blocked in comes first.
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            long nr = -1;
            // A process that is not blocked shows the word "running" instead of a number; the scan
            // then fails and the loop tries again.
            const bool read = std::fscanf(f, "%ld", &nr) == 1;
            std::fclose(f);
            if (read && nr == SYS_write) return true;
        }
        if (Clock::now() >= end) return false;
        ::poll(nullptr, 0, 10);
    }
}

std::optional<int> PtySession::waitExitUnread(milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        reap(false);
        if (status_ || Clock::now() >= end) return status_;
        ::poll(nullptr, 0, 10);
    }
}

long PtySession::memoryKb(std::string_view field) const {
    FILE* f = std::fopen(("/proc/" + std::to_string(program_) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    // A line looks like "VmRSS:    1234 kB". Requiring the colon right after the name keeps a
    // shorter field from matching a longer one, and atol skips the blanks and stops before the
    // unit.
    while (std::fgets(line, sizeof line, f))
        if (std::string_view(line).substr(0, field.size()) == field && line[field.size()] == ':')
            kb = std::atol(line + field.size() + 1);
    std::fclose(f);
    return kb;
}

// Read through our own slave descriptor, so the modes can still be examined after the program has
// exited.
termios PtySession::modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

void PtySession::setModes(const termios& t) { ::tcsetattr(slave_, TCSANOW, &t); }

// The first three checks see only what has been pumped, so call waitExit() first to include the
// program's last output. The modes come straight from the kernel.
std::string PtySession::restoreProblems() const {
    std::string p;
    if (altScreen()) p += "alternate screen still on; ";
    if (!cursorVisible()) p += "cursor hidden; ";
    if (mouseMode() != 0) p += "mouse reporting on; ";
    const termios t = modes();
    if (!(t.c_lflag & ECHO)) p += "ECHO off; ";
    if (!(t.c_lflag & ICANON)) p += "ICANON off; ";
    if (!(t.c_oflag & ONLCR)) p += "ONLCR off; ";  // the shell's lines would start under the last one's end
    return p;
}

std::string PtySession::stderrText() {
    std::string s;
    // The pipe is blocking, so the loop below ends only when every holder of the write end has
    // closed it. The text is consumed: a second call returns an empty string.
    if (errPipe_ < 0) return s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(errPipe_, buf, sizeof buf)) > 0) s.append(buf, std::size_t(n));
    return s;
}

}  // namespace e2e
