// A program run on a pseudo-terminal, its output kept on a libvterm screen:
// what a user would see, and what is left of the terminal once it ends.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

#include "emulator.h"

namespace e2e {

using std::chrono::milliseconds;
// Generous: sanitizer builds on a busy two-core machine are slow.
constexpr milliseconds kPatience{15000};

struct Launch {
    std::vector<std::string> argv;
    int cols = 80, rows = 25;
    std::string term = "xterm-256color";                   // empty: TERM unset
    std::string lang = "C.UTF-8";                          // LANG; the LC_* variables are unset
    bool latin1 = false;                                   // the terminal shows Latin-1, as for an 8-bit locale
    std::vector<std::pair<std::string, std::string>> env;  // added to the rest of ours; VANTELO_SPEECH=0 unless set
    bool stdinTty = true;                                  // false: stdin is /dev/null
    bool captureStderr = false;                            // stderr into a pipe, read by stderrText()
    // Run in its own foreground process group under a waiting parent, as a shell
    // does: only then does Ctrl+Z really stop it.
    bool jobControl = false;
    bool keepOutput = false;  // every byte the program writes kept, for output()

    static Launch of(std::string program, int cols = 80, int rows = 25) {
        Launch l;
        l.argv = {std::move(program)};
        l.cols = cols;
        l.rows = rows;
        return l;
    }
};

class PtySession;

// A way to end a program in a table of them, and the status it must end with.
struct Ending {
    const char* name;
    std::function<void(PtySession&)> act;
    int status;
    int cols = 80, rows = 25;  // the terminal it runs on
};
void PrintTo(const Ending& e, std::ostream* os);

class PtySession {
public:
    explicit PtySession(const Launch& launch);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return program_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

    void send(std::string_view bytes);
    // Sends a flood of bytes, taking in what the program writes meanwhile so that it never
    // waits on its output; false after `timeout`.
    bool sendFlood(std::string_view bytes, milliseconds timeout = kPatience);
    // Sends `bytes` and then Ctrl+L, and waits for the repaint that follows: by then the
    // program has read them all, so a resize next cannot overtake them. False after the patience.
    bool sendAndWaitRead(std::string_view bytes);
    // Bytes sent that the program has not read yet.
    int unreadInput() const;
    // Another program writing to the same terminal.
    void foreignOutput(std::string_view bytes);
    // SGR mouse reports at a terminal cell, 0-based.
    void mouse(int col, int row, bool press, int button = 0);
    void click(int col, int row, int button = 0);
    void resize(int cols, int rows);
    // The size the kernel reports changed, the emulator's not: a size no emulator could hold.
    void reportSize(int cols, int rows);
    void signal(int sig);

    // Takes in what the program wrote so far; returns the byte count.
    std::size_t pump();
    // Waits until the program has written something not taken in yet; false after `timeout`.
    bool waitReadable(milliseconds timeout);
    // Pumps until `done` holds; false after `timeout`.
    bool waitUntil(const std::function<bool()>& done, milliseconds timeout = kPatience);
    bool waitForText(int row, std::string_view utf8, milliseconds timeout = kPatience);
    // Pumps until nothing came for `quiet`; returns the bytes taken in meanwhile.
    std::size_t settle(milliseconds quiet, milliseconds timeout = kPatience);
    std::size_t bytesRead() const { return bytes_; }
    // All the program wrote and was taken in so far (keepOutput only).
    const std::string& output() const { return output_; }

    // The screen as UTF-8: a row, part of one, or all of it (for failure messages).
    std::string row(int y) const;
    std::string text(int col, int row, int len) const;
    std::string dump() const;
    bool rowHas(int y, std::string_view utf8) const { return row(y).find(utf8) != std::string::npos; }
    // The first row holding `utf8`, if any.
    std::optional<int> find(std::string_view utf8) const;
    CellView cell(int col, int row) const;

    // A figure of the program's /proc/<pid>/status in kB ("VmHWM", "VmRSS"); -1 if none.
    long memoryKb(std::string_view field) const;

    // Exit code, or 128 + the signal that ended it; nullopt after `timeout`.
    std::optional<int> waitExit(milliseconds timeout = kPatience);
    bool exited() const { return status_.has_value(); }
    // Waits until the program is stopped (job control only).
    bool waitStopped(milliseconds timeout = kPatience);
    // Takes nothing in: the terminal reads nothing meanwhile, as a frozen window.
    // Waits until the program sits in a write() that the terminal does not take.
    bool waitBlockedWriting(milliseconds timeout = kPatience);
    // waitExit without reading the program's output.
    std::optional<int> waitExitUnread(milliseconds timeout = kPatience);

    // What the terminal looks like to the next program.
    bool altScreen() const { return emulator_.altScreen(); }
    bool cursorVisible() const { return emulator_.cursorVisible(); }
    std::pair<int, int> cursor() const { return emulator_.cursor(); }  // column, row
    int mouseMode() const { return emulator_.mouseMode(); }
    int bells() const { return emulator_.bells(); }
    termios modes() const;
    // As another program on the same terminal would set them (a shell, a debugger).
    void setModes(const termios& t);
    // Empty when the terminal is as a shell wants it; otherwise what is wrong.
    std::string restoreProblems() const;

    // All the program wrote on stderr, once it has ended (captureStderr only).
    std::string stderrText();

private:
    int master_ = -1, slave_ = -1, errPipe_ = -1;
    pid_t child_ = -1;    // what we wait for
    pid_t program_ = -1;  // what runs the program: child_, or its child under job control
    int cols_, rows_;
    std::size_t bytes_ = 0;
    bool keepOutput_;
    std::string output_;
    std::optional<int> status_;
    Emulator emulator_;

    void reap(bool block);
};

}  // namespace e2e
