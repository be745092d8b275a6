/*
 * Tries the console test first and walks /proc only when that says no. The walk opens /proc once,
 * reaches each process's files relative to that descriptor and stops at the first match. Whatever
 * can't be opened or read counts as no reader, so a process that exits during the walk is simply
 * passed over.
 */
#include "platform/speech/screen_reader.h"

#include <array>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::speech {

namespace {

constexpr std::array<std::string_view, 4> kReaders = {"orca", "fenrir", "yasr", "tdsr"};

// The virtual consoles /dev/tty1 to /dev/tty63.
constexpr unsigned kConsoleMajor = 4, kLastConsole = 63;

bool isReader(std::string_view name) {
    // Keeps what follows the last slash, so "/usr/bin/orca" compares as "orca"; the match is then
    // exact and case-sensitive.
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    for (std::string_view r : kReaders)
        if (name == r) return true;
    return false;
}

std::string readSmall(int dir, const std::string& path) {
    const int fd = ::openat(dir, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// Named by its program, or a script run by Python under the script's name.
bool readerProcess(int proc, const std::string& pid) {
    std::string comm = readSmall(proc, pid + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (isReader(comm)) return true;
    if (comm.rfind("python", 0) != 0) return false;
    const std::string cmdline = readSmall(proc, pid + "/cmdline");
    // Arguments are separated by zero bytes: for python3 running /usr/bin/orca, first is 7 and end
    // is 21, so the 13 characters from position 8 are tested.
    const std::size_t first = cmdline.find('\0');
    if (first == std::string::npos) return false;
    const std::size_t end = cmdline.find('\0', first + 1);
    return isReader(std::string_view(cmdline).substr(first + 1, end == std::string::npos ? end : end - first - 1));
}

bool readerOfThisUser() {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    // On success the stream owns proc, so closedir() closes it; only the failed path closes it by
    // hand.
    DIR* d = ::fdopendir(proc);
    if (!d) {
        ::close(proc);
        return false;
    }
    const uid_t me = ::getuid();
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        struct stat st {};
        if (::fstatat(proc, e->d_name, &st, 0) != 0 || st.st_uid != me) continue;
        found = readerProcess(proc, e->d_name);
    }
    ::closedir(d);
    return found;
}

bool onLinuxConsole() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Minor 0 is /dev/tty0, and from 64 up the same major holds serial ports, so both fall
    // outside.
    return major(st.st_rdev) == kConsoleMajor && minor(st.st_rdev) >= 1 && minor(st.st_rdev) <= kLastConsole;
}

bool speakupLoaded() {
    return ::access("/sys/accessibility/speakup", F_OK) == 0 || ::access("/sys/module/speakup", F_OK) == 0;
}

}  // namespace

bool screenReaderRunning() { return (onLinuxConsole() && speakupLoaded()) || readerOfThisUser(); }

}  // namespace platform::speech
