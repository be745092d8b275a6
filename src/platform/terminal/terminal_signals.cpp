#include "platform/terminal/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/terminal/write_all.h"

namespace platform::terminal {

namespace {

// Fixed storage: a handler may run at any time, it must find everything ready. The leave
// sequence changes while in program mode (it names the bottom row): a new one is written
// into the slot not in use, then that slot is taken.
char gLeave[2][1024];
std::size_t gLeaveLen[2] = {0, 0};
volatile sig_atomic_t gLeaveSlot = 0;
char gEnter[512];
std::size_t gEnterLen = 0;
char gResume[512];
std::size_t gResumeLen = 0;
termios gShellModes{};
termios gProgramModes{};
int gWakeFd = -1;
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gContinues = 0;
volatile sig_atomic_t gStopped = 0;  // the terminal was left for a Ctrl+Z

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kAll[] = {SIGINT, SIGTERM, SIGHUP,  SIGSEGV,  SIGBUS,  SIGFPE,
                        SIGILL, SIGABRT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction gPrevious[sizeof kAll / sizeof kAll[0]];
bool gInstalled = false;

// A terminal that reads nothing (a frozen window, a stalled ssh) must not keep the program
// from ending: the leave sequence gets this long, then the program goes on without it.
constexpr int kLeaveWithinMs = 500;

void leaveNow() {
    if (!gActive) return;
    const int slot = gLeaveSlot;
    writeAllWithin(STDOUT_FILENO, {gLeave[slot], gLeaveLen[slot]}, kLeaveWithinMs);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gShellModes);
}

void onExitSignal(int sig) {
    leaveNow();
    ::_exit(128 + sig);
}

void onCrash(int sig) {
    leaveNow();
    // SA_RESETHAND put the default action back; SA_NODEFER lets it strike now.
    ::raise(sig);
}

void onResize(int) {
    int saved = errno;
    if (gWakeFd >= 0) (void)::write(gWakeFd, "W", 1);
    errno = saved;
}

// Back into program mode and a repaint asked for. Whoever stopped us may have written on
// the terminal or changed its modes meanwhile: a shell, a debugger, kill -STOP.
void comeBack() {
    if (!gActive) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gProgramModes);
    writeAll(STDOUT_FILENO, "\x18");  // a sequence the stop cut short
    // Entered again only if left: entering twice would save the wrong cursor.
    if (gStopped)
        writeAll(STDOUT_FILENO, {gEnter, gEnterLen});
    else
        writeAll(STDOUT_FILENO, {gResume, gResumeLen});
    gStopped = 0;
    if (gWakeFd >= 0) (void)::write(gWakeFd, "C", 1);
}

void onContinue(int) {
    int saved = errno;
    gContinues = gContinues + 1;
    comeBack();
    errno = saved;
}

void onStop(int);

void catchStop() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &sa, nullptr);
}

void onStop(int) {
    int saved = errno;
    const bool active = gActive;
    if (active) {
        leaveNow();
        gStopped = 1;
    }
    // Stop for real; in an orphaned process group the kernel drops it and we simply go on.
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    const sig_atomic_t continues = gContinues;
    ::raise(SIGTSTP);
    catchStop();
    // Continued, and onContinue came back already; or the stop was dropped (an orphaned
    // process group) and nothing did.
    if (active && continues == gContinues) comeBack();
    errno = saved;
}

void atExit() { leaveNow(); }

void copyInto(char* dst, std::size_t cap, std::size_t& len, std::string_view s) {
    len = std::min(s.size(), cap);
    if (len > 0) std::memcpy(dst, s.data(), len);
}

}  // namespace

void installSignalHandlers(int wakeFd, const termios& shellModes) {
    gShellModes = shellModes;
    gWakeFd = wakeFd;
    static bool atExitSet = false;
    if (!atExitSet) {
        std::atexit(atExit);
        atExitSet = true;
    }
    for (std::size_t i = 0; i < std::size(kAll); ++i) ::sigaction(kAll[i], nullptr, &gPrevious[i]);
    gInstalled = true;

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    for (int s : kAll) sigaddset(&sa.sa_mask, s);  // one way out at a time
    sa.sa_handler = onExitSignal;
    for (int s : kExitSignals) {
        // A program started with SIGHUP ignored (nohup) keeps it ignored; Ctrl+C ends
        // it all the same, started as a background job or not: it owns the terminal.
        struct sigaction old {};
        ::sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_IGN && s != SIGINT) continue;
        ::sigaction(s, &sa, nullptr);
    }
    struct sigaction crash {};
    sigemptyset(&crash.sa_mask);
    crash.sa_handler = onCrash;
    crash.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int s : kCrashSignals) ::sigaction(s, &crash, nullptr);

    struct sigaction winch {};
    sigemptyset(&winch.sa_mask);
    winch.sa_handler = onResize;
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, nullptr);

    struct sigaction cont {};
    sigemptyset(&cont.sa_mask);
    cont.sa_handler = onContinue;
    cont.sa_flags = SA_RESTART;
    ::sigaction(SIGCONT, &cont, nullptr);

    struct sigaction old {};
    ::sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler != SIG_IGN) catchStop();
}

void removeSignalHandlers() {
    if (!gInstalled) return;
    for (std::size_t i = 0; i < std::size(kAll); ++i) ::sigaction(kAll[i], &gPrevious[i], nullptr);
    gInstalled = false;
    gWakeFd = -1;
}

void enterProgramMode(const termios& programModes, std::string_view leave, std::string_view enter,
                      std::string_view resume) {
    gActive = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gProgramModes = programModes;
    copyInto(gLeave[gLeaveSlot], sizeof gLeave[0], gLeaveLen[gLeaveSlot], leave);
    copyInto(gEnter, sizeof gEnter, gEnterLen, enter);
    copyInto(gResume, sizeof gResume, gResumeLen, resume);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gActive = 1;
}

void leaveWith(std::string_view leave) {
    const int next = 1 - gLeaveSlot;
    copyInto(gLeave[next], sizeof gLeave[0], gLeaveLen[next], leave);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gLeaveSlot = next;
}

void leftProgramMode() { gActive = 0; }

}  // namespace platform::terminal
