/*
 * Runs a Voice against a SpeechServer on a Unix socket and checks what arrives there: the texts,
 * their order and settings, and the commands around them. Each test says its sentences, then waits
 * on the server before looking at what it received. The last test replaces the server under a
 * living Voice, which has to find the new one by itself.
 */
#include "platform/speech/voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e/speech_server.h"
#include "platform/cp850.h"
#include "platform/speech/speech_address.h"

namespace {

using e2e::SpeechServer;
using platform::Text;
using platform::speech::Address;
using platform::speech::Voice;
using namespace platform;

Address at(const SpeechServer& server) { return {Address::Kind::Unix, server.path(), {}, 0}; }

bool has(const std::vector<SpeechServer::Message>& said, const std::string& text) {
    for (const auto& m : said)
        if (m.text == text) return true;
    return false;
}

TEST(Voice, SaysTheSentencesInOrderInUtf8AsFrenchMessagesOfItsOwnClient) {
    SpeechServer server;
    {
        Voice voice(at(server), false);
        voice.say("Nouvelle partie, 2 joueurs");
        voice.say("Joueur 1 : 4 et 5, total 9");
        voice.say(Text("Volets 4 et 5 fermés"_cp));
        voice.say(Text("Règle du jeu\nLe joueur lance les dés."_cp));
        // Waits while the voice still exists, so the result doesn't hang on what its destructor
        // does with sentences not yet sent.
        ASSERT_TRUE(server.waitFor([](const auto& m) { return m.size() == 4; })) << server.messages().size();
    }
    const auto said = server.messages();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(server.texts(),
              (std::vector<std::string>{"Nouvelle partie, 2 joueurs", "Joueur 1 : 4 et 5, total 9",
                                        "Volets 4 et 5 fermés", "Règle du jeu\nLe joueur lance les dés."}));
    for (const auto& m : said) {
        EXPECT_EQ(m.priority, "message") << m.text;
        EXPECT_EQ(m.language, "fr") << m.text;
        EXPECT_TRUE(m.client.ends_with(":vantelo:main")) << m.client;
        // The same number for each message: the sentences shared one connection.
        EXPECT_EQ(m.connection, 1);
    }
}

TEST(Voice, NoSentenceEndsItsDataEarlyOrSendsACommand) {
    // Each pair is the text said and the text heard. Breaks of any kind come back as LF and
    // controls as spaces, while dots come back as they were said.
    const std::vector<std::pair<std::string, std::string>> sentences = {
        {"Volet 7\n.\nQUIT", "Volet 7\n.\nQUIT"},
        {"a\r\n.\r\nSET self PRIORITY important", "a\n.\nSET self PRIORITY important"},
        {"a\r.\rb", "a\n.\nb"},
        {".", "."},
        {"..\n...", "..\n..."},
        {"a\tb\x01"
         "c",
         "a b c"},
    };
    SpeechServer server;
    {
        Voice voice(at(server), false);
        for (const auto& [text, heard] : sentences) voice.say(text);
        voice.say("fin");
        ASSERT_TRUE(server.waitFor([](const auto& m) { return has(m, "fin"); })) << server.texts().size();
    }
    std::vector<std::string> heard, commands = {"SET self PRIORITY message", "SET self LANGUAGE fr"};
    for (const auto& [text, h] : sentences) heard.push_back(h);
    heard.push_back("fin");
    EXPECT_EQ(server.texts(), heard);
    // One SPEAK for each sentence, "fin" included. Had a text slipped out of its data, its QUIT or
    // SET would show up as an extra command and the lists would differ.
    for (std::size_t i = 0; i < heard.size(); ++i) commands.push_back("SPEAK");
    auto got = server.commands();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.front().starts_with("SET self CLIENT_NAME ")) << got.front();
    got.erase(got.begin());
    // A closing QUIT may or may not be recorded by now, so one is accepted at the end only.
    if (!got.empty() && got.back() == "QUIT") got.pop_back();
    EXPECT_EQ(got, commands);
}

TEST(Voice, SpeaksAgainToAServerBackAfterAnother) {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char folder[] = "/tmp/vantelo-voice-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string path = std::string(folder) + "/speechd.sock";
    {
        auto first = std::make_unique<SpeechServer>(SpeechServer::Manner::Answers, path);
        Voice voice({Address::Kind::Unix, path, {}, 0}, false);
        voice.say("avant");
        ASSERT_TRUE(first->waitFor([](const auto& m) { return has(m, "avant"); }));
        // The first server goes before the second is made, since both use the same path.
        first.reset();
        SpeechServer second(SpeechServer::Manner::Answers, path);
        // Said while the connection is down, and again until one comes through.
        bool heard = false;
        // Sentences said while no server answers may be lost, so any one of them will do. At 100
        // ms a try, the wait is 20 seconds at most.
        for (int i = 0; i < 200 && !heard; ++i) {
            voice.say("encore " + std::to_string(i));
            heard = second.waitFor([](const auto& m) { return !m.empty(); }, std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(heard);
        // The second server never saw the settings sent to the first, so the language must have
        // been sent again.
        EXPECT_EQ(second.messages().front().language, "fr");
    }
    ::rmdir(folder);
}

}  // namespace
