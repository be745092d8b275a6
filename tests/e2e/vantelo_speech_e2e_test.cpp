// VANTELO's sentences for screen readers, spoken by speech-dispatcher: a stand-in server
// hears them in order while a game is played; VANTELO_SPEECH decides who speaks; a speech
// service that is missing or broken leaves the game as it is without one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "speech_server.h"
#include "vantelo_e2e.h"

extern char** environ;

using namespace e2e;
using namespace e2e::board;

namespace {

constexpr const char* kReaders[] = {"orca", "fenrir", "yasr", "tdsr"};

// A box's title and lines as one sentence, as the screen shows them.
std::string spokenBox(const MessageBox& b) {
    std::string t = b.title;
    for (const std::string& line : b.lines) t += (t.empty() ? "" : "\n") + line;
    return t;
}

// Opens the first About box.
void openAbout(PtySession& s) {
    s.send(
        "\x1b"
        "p");
    EXPECT_TRUE(s.waitUntil([&] { return messageBox(s).has_value(); })) << s.dump();
}

// Waits until the server has heard a first sentence and the open box shows it, as the box
// may come in more than one read.
bool boxHeard(PtySession& s, const SpeechServer& server) {
    return s.waitUntil([&] {
        const auto heard = server.texts();
        const auto box = messageBox(s);
        return !heard.empty() && box && spokenBox(*box) == heard.front();
    });
}

// Both About boxes closed again.
void closeAbout(PtySession& s) {
    const std::string first = spokenBox(*messageBox(s));
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return messageBox(s) && spokenBox(*messageBox(s)) != first; })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.waitUntil([&] { return windowUp(s) && !messageBox(s); })) << s.dump();
}

// Starts a game against the computer and closes what player 1's first roll allows; what
// the game says meanwhile, read off the screen.
std::vector<std::string> playFirstRoll(PtySession& s) {
    std::vector<std::string> said = {"Nouvelle partie contre l'ordinateur", "Au tour du joueur 1"};
    s.send(
        "\x1b"
        "c");
    EXPECT_TRUE(s.waitUntil([&] { return inGame(s); })) << s.dump();
    EXPECT_TRUE(waitRollOver(s)) << s.dump();
    const int a = pips(s, 0), b = pips(s, 1);
    said.push_back("Joueur 1 : " + std::to_string(a) + " et " + std::to_string(b) + ", total " + std::to_string(a + b));
    const std::vector<int> pick = choice(a + b, openShutters(s));
    EXPECT_FALSE(pick.empty()) << s.dump();
    for (int k : pick) s.send(std::to_string(k));
    if (pick.size() == 1) said.push_back("Volet " + std::to_string(pick[0]) + " fermé");
    if (pick.size() == 2) {
        said.push_back("Volet " + std::to_string(pick[0]) + " fermé, en attente du second volet");
        said.push_back("Volets " + std::to_string(pick[0]) + " et " + std::to_string(pick[1]) + " fermés");
    }
    EXPECT_TRUE(s.waitUntil([&] {
        for (int k : pick)
            if (shutterOpen(s, k)) return false;
        return focusedAt(s, kDiceButtonLeft, kButtonsTop);
    })) << s.dump();
    return said;
}

Launch speaking(const std::string& wanted, const std::string& address) {
    Launch l = game();
    l.env = {{"VANTELO_SPEECH", wanted}, {"SPEECHD_ADDRESS", address}};
    return l;
}

// A process of ours under a screen reader's name: a copy of sleep called "orca".
class StandInReader {
public:
    StandInReader() {
        if (folder_.path().empty()) return;
        const std::string program = folder_.path() + "/orca";
        std::filesystem::copy_file("/bin/sleep", program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        char* argv[] = {const_cast<char*>("orca"), const_cast<char*>("300"), nullptr};
        // Back once the program runs under its name: glibc's spawn waits for the exec.
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~StandInReader() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }

private:
    TempFolder folder_{"vantelo-reader"};
    pid_t pid_ = -1;
};

// A screen reader of ours already at work: then silence without one cannot be seen here.
bool readerOfOursRuns() {
    DIR* d = ::opendir("/proc");
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        for (const char* r : kReaders) found |= comm == r;
    }
    ::closedir(d);
    return found;
}

// Everything on the screen but the clock's line.
std::string stillPicture(const PtySession& s) {
    std::string t;
    for (int y = 0; y < s.rows(); ++y)
        if (y != kDateRow) t += s.row(y) + "\n";
    return t;
}

TEST(VanteloSpeech, SaysWhatHappensInOrderInUtf8) {
    SpeechServer server;
    PtySession s(speaking("1", server.address()));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    openAbout(s);
    ASSERT_TRUE(boxHeard(s, server)) << server.texts().size() << "\n" << s.dump();
    ASSERT_NO_FATAL_FAILURE(closeAbout(s));
    const std::vector<std::string> game = playFirstRoll(s);
    ASSERT_TRUE(s.waitUntil([&] { return server.texts().size() >= 2 + game.size(); })) << s.dump();
    const auto heard = server.texts();
    EXPECT_TRUE(heard[0].starts_with("RÉALISATION:\nVANTELO 1.11 Jeu de volets et de dés")) << heard[0];
    EXPECT_TRUE(heard[1].starts_with("RÉALISATION:\nDistribuez ce programme")) << heard[1];
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()), game);
    for (const auto& m : server.messages()) {
        EXPECT_EQ(m.priority, "message");
        EXPECT_EQ(m.language, "fr");
        EXPECT_EQ(m.connection, 1);
    }
    s.send("\x1b");
    expectEnds(s, 0);
}

struct Silence {
    const char* name;
    std::string silent, speaks;  // VANTELO_SPEECH of the program that must not speak, then of one that does
    bool readerForTheSecond;
};
void PrintTo(const Silence& c, std::ostream* os) { *os << c.name; }

class VanteloSilence : public ::testing::TestWithParam<Silence> {};

// The first program plays with a server listening; only the second one's box is heard.
TEST_P(VanteloSilence, NothingReachesTheServer) {
    if (GetParam().readerForTheSecond && readerOfOursRuns()) GTEST_SKIP() << "a screen reader runs for this user";
    SpeechServer server;
    {
        PtySession s(speaking(GetParam().silent, server.address()));
        ASSERT_NO_FATAL_FAILURE(waitWindow(s));
        openAbout(s);
        ASSERT_NO_FATAL_FAILURE(closeAbout(s));
        playFirstRoll(s);
        s.send("\x1b");
        expectEnds(s, 0);
    }
    std::unique_ptr<StandInReader> reader;
    if (GetParam().readerForTheSecond) {
        reader = std::make_unique<StandInReader>();
        ASSERT_TRUE(reader->running());
    }
    PtySession s(speaking(GetParam().speaks, server.address()));
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    openAbout(s);
    ASSERT_TRUE(boxHeard(s, server)) << s.dump();
    EXPECT_EQ(server.messages().front().connection, 1);
    s.send("\r\r\x1b");
    expectEnds(s, 0);
}

INSTANTIATE_TEST_SUITE_P(Wanted, VanteloSilence,
                         ::testing::Values(Silence{"ZeroEvenWithAServer", "0", "1", false},
                                           // Set but empty counts as unset: speech only where a screen reader runs.
                                           Silence{"UnsetWithoutAScreenReader", "", "", true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Broken {
    const char* name;
    std::optional<SpeechServer::Manner> server;  // none: `address` is used as it is
    std::string address;
};
void PrintTo(const Broken& c, std::ostream* os) { *os << c.name; }

class VanteloBrokenSpeech : public ::testing::TestWithParam<Broken> {};

// Nothing written over the picture, which a full repaint shows again as it was, nor on stderr.
TEST_P(VanteloBrokenSpeech, LeavesTheGameAsItIs) {
    std::optional<SpeechServer> server;
    if (GetParam().server) server.emplace(*GetParam().server);
    Launch l = speaking("1", server ? server->address() : GetParam().address);
    l.captureStderr = true;
    PtySession s(l);
    ASSERT_NO_FATAL_FAILURE(waitWindow(s));
    s.settle(milliseconds(100));
    expectSame(differences(s, {}, randomOrDated, never));
    openAbout(s);
    ASSERT_NO_FATAL_FAILURE(closeAbout(s));
    playFirstRoll(s);
    const std::string before = stillPicture(s);
    ASSERT_TRUE(s.sendAndWaitRead(""));
    EXPECT_EQ(stillPicture(s), before);
    s.send("\x1b");
    expectEnds(s, 0);
    EXPECT_EQ(s.stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(Services, VanteloBrokenSpeech,
                         ::testing::Values(Broken{"NoServer", std::nullopt,
                                                  "unix_socket:/nonexistent/vantelo/speechd.sock"},
                                           Broken{"RefusedOnLoopback", std::nullopt, "inet_socket:127.0.0.1:1"},
                                           Broken{"ServerThatNeverAnswers", SpeechServer::Manner::Silent, ""},
                                           Broken{"ServerThatAnswersNonsense", SpeechServer::Manner::Nonsense, ""}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
