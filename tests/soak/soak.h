// Random games on the headless platform: many games of every mode with random input, mostly
// sensible moves and some garbage, one event at a time, checking the game's invariants after
// every event. A broken invariant, or a game that does not end, throws Broken with a replay line.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/partie.h"
#include "message_box_reader.h"
#include "platform/forms/render.h"

namespace vantelo::test {

using platform::InputEvent;
using platform::Key;
using platform::KeyEvent;
using platform::MouseEvent;
using Action = MouseEvent::Action;

// Plays random games by feeding input to the game and checks the window and the game state after
// each step. play takes steps from a queue that plan refills with a move, garbage, a pause, a menu
// visit or a quit; perform runs one step, and check compares the outcome with a snapshot taken
// before it. While a modal box waits, the starved callback answers it from inside that same
// perform call, so box_ and winnerBoxes_ carry what happened there back to the checks. One seeded
// generator drives it all, so a seed and a game count replay a failure.
constexpr long kStepsPerGameLimit = 2000;              // some five times the longest game seen
constexpr int64_t kEventBudgetNs = 600'000'000'000LL;  // virtual time one event may take

// ---- events

inline InputEvent keyEv(Key k, bool alt = false, bool ctrl = false, bool shift = false) {
    KeyEvent e;
    e.key = k;
    e.alt = alt;
    e.ctrl = ctrl;
    e.shift = shift;
    return InputEvent::of(e);
}
inline InputEvent charEv(uint8_t c, bool alt = false, bool ctrl = false) {
    InputEvent e = keyEv(Key::Char, alt, ctrl);
    e.key.ch = c;
    return e;
}
inline InputEvent mouseEv(Action a, int x, int y, int button = 0) {
    MouseEvent m;
    m.action = a;
    m.x = x;
    m.y = y;
    m.button = button;
    return InputEvent::of(m);
}

// Both tables are indexed by the enum's numeric value, so their order must follow Key and
// MouseEvent::Action. A character outside printable ASCII is logged by its hex code without the
// quoted form, which keeps control bytes out of the report.
inline std::string describe(const InputEvent& e) {
    static const char* const keys[] = {"None",   "Char", "Enter", "Escape", "Tab", "BackTab", "Backspace", "Up",
                                       "Down",   "Left", "Right", "Home",   "End", "PageUp",  "PageDown",  "Insert",
                                       "Delete", "F1",   "F2",    "F3",     "F4",  "F5",      "F6",        "F7",
                                       "F8",     "F9",   "F10",   "F11",    "F12"};
    static const char* const actions[] = {"press", "release", "move", "wheel-up", "wheel-down"};
    char buf[96];
    if (e.type == InputEvent::Type::Key) {
        const KeyEvent& k = e.key;
        std::string mods = std::string(k.alt ? "Alt+" : "") + (k.ctrl ? "Ctrl+" : "") + (k.shift ? "Shift+" : "");
        if (k.key == Key::Char)
            std::snprintf(buf, sizeof buf, "key %schar 0x%02X%s%c%s", mods.c_str(), k.ch,
                          k.ch >= 0x20 && k.ch < 0x7F ? " '" : "", k.ch >= 0x20 && k.ch < 0x7F ? char(k.ch) : ' ',
                          k.ch >= 0x20 && k.ch < 0x7F ? "'" : "");
        else
            std::snprintf(buf, sizeof buf, "key %s%s", mods.c_str(), keys[int(k.key)]);
    } else {
        const MouseEvent& m = e.mouse;
        std::snprintf(buf, sizeof buf, "mouse %s button %d at (%d, %d)", actions[int(m.action)], m.button, m.x, m.y);
    }
    return buf;
}

// One step of the soak: an event, or virtual time passing with the loop running.
struct Step {
    // What the step must lead to. With Nothing, the program must still run and the control menu
    // must not be up afterwards. The two menu values also demand that the snapshot is the same as
    // before the step. End is the one value that allows the program to stop.
    enum class Expect { Nothing, End, MenuOpen, MenuClosed };
    std::optional<InputEvent> event;
    double seconds = 0;
    Expect expect = Expect::Nothing;
};

// What the player can see of the game, for comparing before and after a step.
struct Snapshot {
    bool running = false;
    bool des = false, suivant = false, annuler = false;
    unsigned open = 0;  // bit k-1: shutter k enabled
    unsigned options = 0;
    // Indexed by player number, 1 to 4. Slot 0 is unused, which is why the comparison below starts
    // at 1.
    double scores[5]{};
    std::string joueur;
    const platform::Control* focus = nullptr;
    bool operator==(const Snapshot& o) const {
        for (int k = 1; k <= 4; ++k)
            if (scores[k] != o.scores[k]) return false;
        return running == o.running && des == o.des && suivant == o.suivant && annuler == o.annuler && open == o.open &&
               options == o.options && joueur == o.joueur && focus == o.focus;
    }
};

struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns the program under test and replaces it after each quit, while the generator, the counts and
// the log carry on. The backend's callbacks capture this object's address, so it must stay where
// it was built.
class Soak {
public:
    Soak(uint64_t seed, long games) : seed_(seed), target_(games), rng_(seed) { restart(); }

    // Plans only when the queue is empty, because a plan is chosen from the live state and would
    // be out of date if made earlier. A game abandoned by quitting does not count towards the
    // target. The step limit also covers the idle steps before a game starts, so a start that
    // never succeeds fails as well.
    void play() {
        while (finished_ < target_) {
            if (plan_.empty()) plan();
            Step s = plan_.front();
            plan_.pop_front();
            perform(s);
            if (++stepsInGame_ > kStepsPerGameLimit) fail("no game finished within the step limit");
        }
    }

    std::string summary() const {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "soak seed %llu: %ld games (vs ordi %ld, 2 players %ld, 3 players %ld, 4 players %ld), "
                      "%ld steps (at most %ld in one game), %ld quits, %ld rules boxes, %ld about boxes",
                      (unsigned long long)seed_, finished_, byMode_[1], byMode_[2], byMode_[3], byMode_[4], steps_,
                      longestGame_, quits_, rulesBoxes_, aboutBoxes_);
        return buf;
    }
    long finishedIn(int mode) const { return byMode_[mode]; }
    long finished() const { return finished_; }
    long quits() const { return quits_; }
    long longestGame() const { return longestGame_; }  // in steps
    double highestScore() const { return highestScore_; }

private:
    uint64_t seed_;
    long target_;
    std::mt19937_64 rng_;
    std::unique_ptr<Partie> p_;
    std::deque<Step> plan_;
    std::deque<std::string> log_;
    long finished_ = 0, steps_ = 0, stepsInGame_ = 0, longestGame_ = 0, quits_ = 0, rulesBoxes_ = 0, aboutBoxes_ = 0;
    long byMode_[5]{};
    double highestScore_ = 0;
    // Modes follow the option buttons: 1 is against the computer, 2 to 4 are that many players, 0
    // is none. The wanted mode is what planMove steers towards; the mode in play is read back when
    // a game starts, as garbage input may have started another one.
    int wantedMode_ = 0, modeInPlay_ = 0;
    int lastTurn_ = 0;  // the player whose turn began last in this game; 0 before its first roll
    double lastScores_[5]{};
    int winnerBoxes_ = 0;

    // The modal box being answered from onStarved.
    struct Box {
        bool open = false;
        // The screen text when the box opened, which must stay the same while the box is open, and
        // that text again once a closing input is sent. Meeting the second one at the next request
        // for input means that the box did not close.
        std::string screen, closed;
        platform::Rect ok;  // its "OK" button
        int garbage = 0;
        // How the box will be answered once the garbage is used up: 0 Enter, 1 Escape, 2 Space, 3
        // Alt+o, 4 Alt+O, 5 a click on OK.
        int closeWith = 0;
        // Set between the press and the release of a click on OK, which go out in two separate
        // calls of starved.
        bool releasePending = false;
    } box_;

    // Gives 0 to n-1, so n must not be 0; callers that pass a container's size check that it is
    // not empty. Each call advances the shared generator, so adding, removing or moving a call
    // anywhere changes what a given seed plays from there on.
    uint64_t rnd(uint64_t n) { return rng_() % n; }
    bool pct(unsigned p) { return rnd(100) < p; }

    Partie& p() { return *p_; }
    Fenetre& f() { return p_->f; }
    Jeu& j() { return p_->jeu; }

    void note(const std::string& line) {
        log_.push_back(line);
        if (log_.size() > 40) log_.pop_front();
    }

    // Gathers the replay line, the players, the last steps and the screen into one message. It may
    // be called from a callback in the middle of an event, so the exception can pass through the
    // game's own code on its way to perform.
    [[noreturn]] void fail(const std::string& what) {
        char head[200];
        // The replay asks for the finished games plus the one that broke: after 12 finished games
        // it says 13, since the generator must run through the first 12 to reach the same state.
        std::snprintf(head, sizeof head,
                      "\n  replay: VANTELO_SOAK_SEED=%llu VANTELO_SOAK_GAMES=%ld  (game %ld, step %ld of the game, "
                      "%ld in all, after %ld quits)\n  players:",
                      (unsigned long long)seed_, finished_ + 1, finished_ + 1, stepsInGame_, steps_, quits_);
        std::string m = what;
        m += head;
        for (int16_t k = 1; k <= 4; ++k) {
            char player[80];
            std::snprintf(player, sizeof player, " %d: score '%s'%s%s;", k, f().etiScore(k).Caption.c_str(),
                          j().horsJeu(k) ? " out" : "", j().limiteAtteinte(k) ? " at 45" : "");
            m += player;
        }
        m += "\n  last steps:\n";
        for (auto& l : log_) {
            m += "    ";
            m += l;
            m += '\n';
        }
        m += "  screen:\n";
        m += p().texte();
        throw Broken(m);
    }

    void restart() {
        // The clock is weighted towards the end of the day: about one program in seven starts at
        // 23:59, so that games run across midnight. Days stop at 28, which exists in every month.
        const int hour = rnd(4) == 0 ? 23 : int(rnd(24));
        const int minute = hour == 23 && rnd(2) ? 59 : int(rnd(60));
        p_ = std::make_unique<Partie>(1990 + int(rnd(40)), 1 + int(rnd(12)), 1 + int(rnd(28)), hour, minute,
                                      int(rnd(60)));
        p_->hl.listen(true);
        p_->hl.onStarved = [this](platform::HeadlessBackend& h) { starved(h); };
        // This runs inside the event, while the dice are rolling. The state at the start of a roll
        // has to be judged here, because check sees only what is left once the event is over.
        p_->hl.aChaqueSon = [this](const platform::HeadlessBackend::Tone& t) {
            if (t.frequencyHz == 55) rollStarts();
        };
        wantedMode_ = modeInPlay_ = lastTurn_ = 0;
        for (double& s : lastScores_) s = 0;
        stepsInGame_ = 0;
        // The fresh program is compared with itself, so no change can be found and only the rules
        // on the state itself are tested.
        check(snapshot());
    }

    Snapshot snapshot() {
        Snapshot s;
        s.running = j().partieEnCours == 1;
        s.des = f().btcDes.Enabled;
        s.suivant = f().btcSuivant.Enabled;
        s.annuler = f().btcAnnuler.Enabled;
        for (int16_t k = 1; k <= 9; ++k)
            if (f().Volet(k).Enabled) s.open |= 1u << (k - 1);
        for (int16_t k = 1; k <= 4; ++k) {
            if (f().cdoJ(k).Value) s.options |= 1u << (k - 1);
            s.scores[k] = platform::Machine::Val(f().etiScore(k).Caption);
        }
        s.joueur = f().etiNumJoueur.Caption;
        s.focus = f().Vantelo.focused();
        return s;
    }

    // The state a step starts from, for the log.
    std::string state() {
        std::string open;
        for (int16_t k = 1; k <= 9; ++k) open += f().Volet(k).Enabled ? char('0' + k) : '.';
        auto* c = focus();
        std::string fc = c ? c->name + (c->Index ? std::to_string(c->Index) : "") : "-";
        char buf[160];
        std::snprintf(buf, sizeof buf, "[%s player %s dice %d+%d shutters %s first %d %s%s%s focus %s]",
                      j().partieEnCours == 1 ? "game" : "idle", f().etiNumJoueur.Caption.c_str(), j().de1, j().de2,
                      open.c_str(), j().premierVolet, f().btcDes.Enabled ? "D" : "d",
                      f().btcSuivant.Enabled ? "S" : "s", f().btcAnnuler.Enabled ? "A" : "a", fc.c_str());
        return buf;
    }

    // Looks at the picture, not at the form's state: the menu is open when its entry's text starts
    // two rows below and two columns right of the control box. With the box at (10, 5), that is
    // row 7 from column 12.
    bool menuShown() const {
        const auto box = platform::controlBoxRect(p_->f.Vantelo);
        return p_->hl.screen().rowText(box.y + 2).substr(std::size_t(box.x + 2), 6) == "Fermer";
    }

    // ---- one step

    void perform(const Step& s) {
        ++steps_;
        const Snapshot before = snapshot();
        // Clears what the callbacks gather during one step. The closed box's text must go too,
        // since a later step may open the same box again, and starved would take it for one that
        // did not close.
        p().hl.tones.clear();
        winnerBoxes_ = 0;
        box_.closed.clear();
        // Logged before the event runs, so that the report of a failure inside the event already
        // ends with the step that caused it.
        note(state() + "  " + (s.event ? describe(*s.event) : "time " + std::to_string(s.seconds) + " s"));
        // Arms a break beyond the step's own length, so that an event that keeps using virtual
        // time ends with status 130 and does not loop for good. A pause of 61 s gets until 661 s
        // from now. It is disarmed after the event, or it would strike in a later step.
        p().hl.breakAt(p().hl.now() + kEventBudgetNs + int64_t(s.seconds * 1e9));
        try {
            if (s.event) {
                p().hl.push(*s.event);
                p().traiter();
            } else {
                p().laisserPasser(s.seconds);
            }
        } catch (const Broken&) {
            throw;
        } catch (const std::exception& e) {
            fail(std::string("exception: ") + e.what());
        }
        p().hl.breakAt(INT64_MAX);
        if (p().statut == 130) fail("one event ran past its budget of virtual time");
        // The mark is cleared only when a closing input is sent. Finding it still set after the
        // event means that garbage, or the press of a click without its release, made the box go
        // away.
        if (box_.open) fail("a box closed on an event that does not close boxes");
        const bool ended = p().finie() || !f().Vantelo.loaded;
        // After a quit the old program is not checked any more; restart builds a new one and
        // checks that. A status is compared only when the program has finished, as an unloaded
        // form alone also counts as ended.
        if (s.expect == Step::Expect::End) {
            if (!ended) fail("quitting left the program running");
            if (p().finie() && p().statut != 0) fail("quitting ended with status " + std::to_string(p().statut));
            ++quits_;
            restart();
            return;
        }
        if (ended) fail("the program ended without being asked to");
        if (s.expect == Step::Expect::MenuOpen || s.expect == Step::Expect::MenuClosed) {
            if (menuShown() != (s.expect == Step::Expect::MenuOpen)) fail("the control menu is not as expected");
            if (!(snapshot() == before)) fail("the game changed behind the control menu");
        } else if (menuShown()) {
            fail("the control menu opened by itself");
        }
        check(before);
    }

    // Goes from the rules that hold at any time to those on the change since the snapshot, then
    // books a finished game, and last applies either the rules between games or those during one.
    // The booking must come after startedGame, which sets the mode being counted.
    void check(const Snapshot& before) {
        Fenetre& w = f();
        Jeu& g = j();
        int selected = 0;
        for (int16_t k = 1; k <= 4; ++k) {
            if (w.cdoJ(k).Value == platform::True)
                ++selected;
            else if (w.cdoJ(k).Value != platform::False)
                fail("an option button holds neither true nor false");
        }
        if (selected != 1) fail("not exactly one option button selected");
        checkDescription();
        if (g.partieEnCours != 0 && g.partieEnCours != 1) fail("partieEnCours is " + std::to_string(g.partieEnCours));
        // The winner is set while the box that names him is open, where openedBox compares the
        // two, and must be back to 0 when the event is over.
        if (g.gagnant != 0) fail("gagnant left set between events");
        if (winnerBoxes_ > 1) fail("more than one winner's box for one event");

        const bool running = g.partieEnCours == 1;
        const bool ended = winnerBoxes_ == 1;
        if (before.running && !running && !ended) fail("a game ended without a winner's box");
        if (running && ended) fail("a winner's box while the game goes on");
        // One step may both start and finish a game only when the computer plays. Such a game
        // never shows as running in a snapshot, so the next line also takes a winner's box as
        // proof that a game was started.
        if (!before.running && ended && g.contreOrdi == 0) fail("a game ended in the event that started it");
        if (!before.running && (running || ended)) startedGame();

        // A complete choice waits for the roll: only rolling may change the shutters then.
        if (before.des && rolls() == 0) {
            unsigned open = 0;
            for (int16_t k = 1; k <= 9; ++k)
                if (w.Volet(k).Enabled) open |= 1u << (k - 1);
            if (open != before.open) fail("a shutter changed while the dice button was enabled");
        }

        // The length and the mode are booked before they are reset. The last scores go back to 0
        // as well, or the first scores of the next game would look like a fall.
        if (ended) {
            longestGame_ = std::max(longestGame_, stepsInGame_);
            ++finished_;
            ++byMode_[modeInPlay_];
            modeInPlay_ = wantedMode_ = lastTurn_ = 0;
            stepsInGame_ = 0;
            for (double& s : lastScores_) s = 0;
        }

        if (!running) {
            for (int16_t k = 1; k <= 9; ++k)
                if (w.Volet(k).Enabled) fail("a shutter open between games");
            for (int16_t k = 1; k <= 4; ++k) {
                if (!w.cdoJ(k).Visible) fail("an option button hidden between games");
                if (w.etiScore(k).Caption != "0") fail("a score not back to 0 between games");
                if (w.etiJoueur(k).Visible) fail("a player's label shown between games");
            }
            if (w.btcDes.Enabled) fail("the dice button enabled between games");
            if (!w.btcSuivant.Enabled || w.btcSuivant.Caption != "&Commencer")
                fail("the start button not ready between games");
            return;
        }

        const int n = g.nbJoueurs;
        if (n < 2 || n > 4) fail("nbJoueurs is " + std::to_string(n));
        bool knownPlayer = false;
        // Compared as text, so the label must hold the bare number: "2" passes, while " 2" or "02"
        // does not.
        for (int k = 1; k <= n; ++k) knownPlayer = knownPlayer || w.etiNumJoueur.Caption == std::to_string(k);
        if (!knownPlayer) fail("current player '" + w.etiNumJoueur.Caption + "' is not in the game");
        for (int16_t k = 1; k <= 4; ++k) {
            if (w.cdoJ(k).Visible) fail("an option button shown during a game");
            if ((w.etiJoueur(k).Visible != 0) != (k <= n) || (w.etiScore(k).Visible != 0) != (k <= n))
                fail("player labels do not match the number of players");
            const double s = platform::Machine::Val(w.etiScore(k).Caption);
            if (k > n && s != 0) fail("a score for a player not in the game");
            // Scores may only rise within a game. The last value seen is kept per player and
            // renewed below on each step.
            if (s < lastScores_[k]) fail("the score of player " + std::to_string(k) + " fell");
            if (w.etiScore(k).Caption.size() > w.etiScore(k).Width) fail("a score too long for its label");
            lastScores_[k] = s;
            highestScore_ = std::max(highestScore_, s);
        }
        // All nine may be shut while the game goes on only in the middle of a pair, when the first
        // shutter is chosen and can still be cancelled. If 3 is the last one open and is picked
        // first, nothing is left for its partner, and the choice must be taken back.
        bool allShut = true;
        for (int16_t k = 1; k <= 9; ++k) allShut = allShut && !w.Volet(k).Enabled;
        if (allShut && !(g.premierVolet != 0 && w.btcAnnuler.Enabled))
            fail("all nine shutters closed by a complete choice and the game goes on");
        const std::string& sec = w.etiTempsS.Caption;
        if (sec.size() != 2 || sec[0] < '0' || sec[0] > '5' || sec[1] < '0' || sec[1] > '9')
            fail("elapsed seconds shown as '" + sec + "'");
    }

    // What a screen reader gets tells what the picture shows: the focus, the shutters' state,
    // the cursor on the focused control's letter.
    void checkDescription() {
        const auto& d = p().hl.description;
        if (!d) return;
        if (menuShown()) {
            if (d->modal < 0 || d->nodes[std::size_t(d->modal)].id != "ControlMenu")
                fail("the open menu not described");
            return;
        }
        if (d->modal != -1) fail("a dialog or menu described while none is open");
        Control* c = focus();
        if ((d->focus >= 0) != (c != nullptr)) fail("the description's focus is not the window's");
        if (c) {
            const auto& n = d->nodes[std::size_t(d->focus)];
            // An indexed control is described as its name with the index in brackets, such as
            // "Volet(3)"; index 0 gives the bare name.
            if (n.id != c->name + (c->Index ? "(" + std::to_string(c->Index) + ")" : ""))
                fail("the description has the focus on " + n.id);
            // Without an access key the first letter of the caption counts. The screen's character
            // is put in lower case before comparing but the access key is not, so accessKey has to
            // return lower case.
            const int letter = c->accessKey() ? c->accessKey() : std::tolower(uint8_t(c->shownCaption()[0]));
            if (!d->cursor || std::tolower(p().cellule(d->cursor->x, d->cursor->y).ch) != letter)
                fail("the reader's cursor is not on " + n.id + "'s letter");
        }
        for (const auto& n : d->nodes) {
            if (n.id.rfind("Volet(", 0) != 0) continue;
            // The digit follows the six characters of the prefix: in "Volet(7)" position 6 holds
            // '7'. The name must contain "ouvert" exactly when the shutter is enabled.
            const bool open = f().Volet(int16_t(n.id[6] - '0')).Enabled != 0;
            if ((n.name.find("ouvert") != std::string::npos) != open || n.enabled != open)
                fail(n.id + " described as '" + n.name + "'");
        }
    }

    // A roll's frames click 55 Hz; nothing else does.
    int rolls() const {
        int n = 0;
        for (auto& t : p_->hl.tones) n += t.frequencyHz == 55;
        return n;
    }

    // At the first frame of a roll with all nine shutters open a new turn begins; when the
    // turn came round past player 1, the round end has just been judged and the game goes on.
    // Once every player is marked, that is only right while the lowest score of the players
    // still in the game is shared: otherwise the game could never end.
    void rollStarts() {
        // Each frame of a roll clicks, so only the click with image at 2 is taken, or one roll
        // would count as several turns. A later roll in the same turn is left out by the loop
        // below as soon as a shutter is shut.
        if (j().partieEnCours != 1 || j().image != 2) return;
        for (int16_t k = 1; k <= 9; ++k)
            if (!f().Volet(k).Enabled) return;
        const int player = int(platform::Machine::Val(f().etiNumJoueur.Caption));
        // Within a round the player numbers rise, so a number not above the last one means that
        // the turn wrapped round. This holds with players missing: if 2 is out, 3 is followed by
        // 1, and 1 <= 3.
        const bool roundEnded = lastTurn_ != 0 && player <= lastTurn_;
        lastTurn_ = player;
        if (!roundEnded) return;
        double lowest = 1e9;
        int lowestCount = 0, lowestPlayer = 0;
        for (int k = 1; k <= j().nbJoueurs; ++k) {
            if (j().limiteAtteinte(k) != -1) return;
            if (j().horsJeu(k) == -1) continue;
            const double s = platform::Machine::Val(f().etiScore(int16_t(k)).Caption);
            // A new lowest score restarts the count, and the next line then counts its holder.
            // Scores 45, 47, 45 give a count of 1, still 1, then 2: the lowest is shared and the
            // game may go on. If every player is out, the count stays 0 and nothing is reported.
            if (s < lowest) lowest = s, lowestCount = 0, lowestPlayer = k;
            lowestCount += s == lowest;
        }
        if (lowestCount == 1)
            fail("every player marked and player " + std::to_string(lowestPlayer) +
                 " alone lowest of those in the game, yet the round end named no winner");
    }

    // Reads the choice from the option buttons, which keep their value when hidden. Mode 1 means
    // two players, one of them the computer; in modes 2 to 4 the mode is the number of players.
    void startedGame() {
        int mode = 0;
        for (int16_t k = 1; k <= 4; ++k)
            if (f().cdoJ(k).Value) mode = k;
        const int players = mode == 1 ? 2 : mode;
        if (j().nbJoueurs != players) fail("the game has not the chosen number of players");
        if ((j().contreOrdi != 0) != (mode == 1)) fail("playing against the computer does not follow the choice");
        modeInPlay_ = mode;
        for (double& s : lastScores_) s = 0;
    }

    // ---- modal boxes

    void starved(platform::HeadlessBackend& h) {
        const std::string screen = p().texte();
        if (!box_.open) {
            if (screen == box_.closed) fail("the box did not close");
            openedBox(screen);
        } else if (screen != box_.screen) {
            fail("the screen changed while a box was open");
        }
        InputEvent e = boxInput();
        note("  in the box: " + describe(e));
        h.push(e);
    }

    void openedBox(const std::string& screen) {
        box_ = Box{};
        box_.open = true;
        box_.screen = screen;
        const auto shown = platform::test::readMessageBox(p().hl.screen());
        if (!shown) fail("waiting for input with no box on the screen");
        box_.ok = shown->ok;
        // First 0 to 4 inputs that the box must ignore, then one of the six ways to close it.
        box_.garbage = int(rnd(5));
        box_.closeWith = int(rnd(6));

        const std::string winner = "Le gagnant est le joueur";
        const std::string first = shown->lines.empty() ? "" : shown->lines[0];
        if (first.rfind(winner, 0) == 0 && shown->title.empty()) {
            ++winnerBoxes_;
            // The number follows the fixed text, and atoi skips the blank between them: "Le
            // gagnant est le joueur 3" gives 3. Without a number it gives 0, which the range check
            // below rejects.
            const int n = std::atoi(first.c_str() + winner.size());
            if (j().partieEnCours != 1) fail("a winner's box outside a game");
            if (n < 1 || n > j().nbJoueurs) fail("the winner is not a player of the game");
            if (n != j().gagnant) fail("the box names another winner than gagnant");
            if (j().horsJeu(n) == -1) fail("the winner is out of the game");
            bool allShut = true;
            for (int16_t k = 1; k <= 9; ++k) allShut = allShut && !f().Volet(k).Enabled;
            // Shutting all nine wins at once, so the winner must then be the player whose turn it
            // is.
            if (allShut && std::to_string(n) != f().etiNumJoueur.Caption)
                fail("the shutters were all closed by another player than the winner");
        } else if (shown->title == "Règle du jeu") {
            ++rulesBoxes_;
        } else if (shown->title == "RÉALISATION:") {
            ++aboutBoxes_;
        } else {
            fail("an unexpected box");
        }
    }

    // The box is marked closed before the closing input is handled, because the game may leave the
    // box and return from the event without calling starved again.
    InputEvent boxInput() {
        if (box_.releasePending) {
            box_.open = false;
            box_.closed = box_.screen;
            // The release may fall on another column of the button than the press; it is still a
            // click on OK.
            return mouseEv(Action::Release, box_.ok.x + int(rnd(box_.ok.w)), box_.ok.y);
        }
        if (box_.garbage > 0) {
            --box_.garbage;
            return boxGarbage();
        }
        switch (box_.closeWith) {
        case 5: box_.releasePending = true; return mouseEv(Action::Press, box_.ok.x + int(rnd(box_.ok.w)), box_.ok.y);
        default:
            box_.open = false;
            box_.closed = box_.screen;
            if (box_.closeWith == 0) return keyEv(Key::Enter);
            if (box_.closeWith == 1) return keyEv(Key::Escape);
            if (box_.closeWith == 2) return charEv(' ');
            return charEv(box_.closeWith == 3 ? 'o' : 'O', true);
        }
    }

    // Input a box must ignore: everything but Enter, Escape, Space, Alt+O and a click on OK.
    InputEvent boxGarbage() {
        switch (rnd(4)) {
        case 0: {
            Key k;
            // Values 1 to 28 cover every key but None. Char is left out because it needs a
            // character, which the next case supplies.
            do k = Key(1 + rnd(28));
            while (k == Key::Enter || k == Key::Escape || k == Key::Char);
            return keyEv(k, rnd(2), rnd(4) == 0, rnd(4) == 0);
        }
        case 1: {
            uint8_t c;
            bool alt = rnd(3) == 0;
            // A plain o is allowed here; only together with Alt does it press OK.
            do c = uint8_t(rnd(256));
            while (c == ' ' || (alt && (c == 'o' || c == 'O')));
            return charEv(c, alt, rnd(5) == 0);
        }
        case 2: {
            int y;
            // Left presses and releases keep off the whole row of the OK button, so they can never
            // add up to a click on it.
            do y = int(rnd(platform::kScreenHeight));
            while (y == box_.ok.y);
            return mouseEv(Action(rnd(2)), int(rnd(platform::kScreenWidth)), y);
        }
        default:
            // Buttons 1 and 2 may land anywhere, OK included, since only the left button, 0, works
            // it.
            return mouseEv(Action(rnd(5)), int(rnd(platform::kScreenWidth)), int(rnd(platform::kScreenHeight)),
                           1 + int(rnd(2)));
        }
    }

    // ---- choosing the next steps

    void push(const InputEvent& e, Step::Expect x = Step::Expect::Nothing) { plan_.push_back(Step{e, 0, x}); }
    // Two steps, each checked on its own, so a button that acts on the press already is seen in
    // the step of the press.
    void click(const platform::Control& c) {
        int x, y;
        Partie::centre(c, x, y);
        push(mouseEv(Action::Press, x, y));
        push(mouseEv(Action::Release, x, y));
    }
    platform::Control* focus() { return f().Vantelo.focused(); }
    bool focusIsShutter() {
        auto* c = focus();
        return c && c->name == "Volet";
    }
    // Enter and Space click the focused command button; never let them click "Quitter".
    bool enterIsSafe() { return focus() != &f().btcQuitter; }

    // The draws are made in turn, so each rate applies to what the earlier ones left over. Quits
    // and menu visits are rare, one plan in 50 lets time pass, and about 77 in 100 end up as
    // moves.
    void plan() {
        if (rnd(4000) == 0) return planQuit();
        if (rnd(600) == 0) return planMenu();
        if (rnd(50) == 0) {
            static const double spans[] = {0.2, 1, 2.5, 7, 61};
            plan_.push_back(Step{std::nullopt, spans[rnd(5)]});
            return;
        }
        if (pct(18)) return planGarbage();
        if (pct(4)) return planNavigation();
        planMove();
    }

    void planMove() {
        Fenetre& w = f();
        Jeu& g = j();
        if (g.partieEnCours != 1) {
            // The wanted mode is kept until the game ends, so a choice upset by garbage input is
            // put right by the next plan.
            if (wantedMode_ == 0) wantedMode_ = 1 + int(rnd(4));
            if (!w.cdoJ(int16_t(wantedMode_)).Value) {
                auto* c = focus();
                // An arrow key may select another option than the wanted one; the next plan looks
                // again and goes on from there.
                if (c && c->kind == platform::Kind::OptionButton && pct(50))
                    push(keyEv(Key(int(Key::Up) + int(rnd(4)))));
                else
                    click(w.cdoJ(int16_t(wantedMode_)));
                return;
            }
            return press(w.btcSuivant, 'c');
        }
        if (w.btcDes.Enabled) return press(w.btcDes, 'd');

        const int total = g.de1 + g.de2;
        auto open = [&](int k) { return k >= 1 && k <= 9 && w.Volet(int16_t(k)).Enabled; };
        std::vector<int> shutters;
        for (int k = 1; k <= 9; ++k)
            if (open(k)) shutters.push_back(k);
        // Annuler stays enabled after cancelling; only a first shutter makes a choice pending.
        if (w.btcAnnuler.Enabled && g.premierVolet != 0) {
            // With dice 5 and 3 and shutter 2 chosen first, the partner is 6. If it is open it is
            // mostly taken; otherwise the choice is cancelled or another open shutter is tried,
            // which the game has to cope with.
            const int partner = total - g.premierVolet;
            if (open(partner) && pct(90)) return shutter(partner);
            if (pct(50) || shutters.empty()) return press(w.btcAnnuler, 'a');
            return shutter(shutters[rnd(shutters.size())]);
        }
        std::vector<int> firsts;
        for (int a : shutters)
            if (a != total - a && open(total - a)) firsts.push_back(a);
        const bool single = open(total);
        // With no shutter or pair to match the total the turn is passed on, and now and then also
        // when there is one.
        if ((!single && firsts.empty()) || pct(4)) {
            if (w.btcSuivant.Enabled) return press(w.btcSuivant, 's');
            return planNavigation();
        }
        if (pct(5) && !shutters.empty()) return shutter(shutters[rnd(shutters.size())]);
        if (single && (firsts.empty() || pct(70))) return shutter(total);
        // The list cannot be empty here: with no single shutter either, the turn was passed above,
        // and with one, the line before took it.
        shutter(firsts[rnd(firsts.size())]);
    }

    // A command button by its access key, a click, or Enter/Space when it has the focus.
    void press(platform::Control& c, char accessKey) {
        const bool focused = focus() == &c;
        switch (rnd(4)) {
        case 0: return push(charEv(uint8_t(rnd(2) ? accessKey : accessKey - 'a' + 'A'), true));
        case 1: return click(c);
        default:
            if (focused) return push(rnd(2) ? keyEv(Key::Enter) : charEv(' '));
            // Elsewhere than on a command button Enter goes to the default button.
            auto* fc = focus();
            if (&c == &f().btcSuivant && (!fc || fc->kind != platform::Kind::CommandButton))
                return push(keyEv(Key::Enter));
            return click(c);
        }
    }

    void shutter(int k) {
        platform::Control& v = f().Volet(int16_t(k));
        switch (rnd(4)) {
        case 0:
            // A digit without Alt is sent only while a shutter has the focus; otherwise this falls
            // through to Alt with the digit, sent whatever has the focus.
            if (focusIsShutter()) return push(charEv(uint8_t('0' + k)));
            [[fallthrough]];
        case 1: return push(charEv(uint8_t('0' + k), true));
        case 2: return click(v);
        default:
            if (focus() == &v) return push(rnd(2) ? keyEv(Key::Enter) : charEv(' '));
            return click(v);
        }
    }

    void planNavigation() {
        switch (rnd(12)) {
        case 0: return push(charEv(rnd(2) ? 'r' : 'p', true));  // the rules or About
        case 1:
        case 2: return push(keyEv(Key::BackTab, false, false, true));
        case 3:
        case 4:
        case 5: return push(keyEv(Key(int(Key::Up) + int(rnd(4)))));
        case 6:
            // With the focus on "Quitter", Enter would end the program, so Tab takes its place.
            if (enterIsSafe()) return push(keyEv(Key::Enter));
            [[fallthrough]];
        default: return push(keyEv(Key::Tab));
        }
    }

    bool onQuit(int x, int y) {
        const auto q = f().btcQuitter.screenRect();
        const platform::Rect r{q.x, q.y, q.w, q.h};
        return r.contains(x, y) || platform::controlBoxRect(f().Vantelo).contains(x, y);
    }
    // One point in ten is drawn from an area three cells wider on each side, so x can run from -3
    // to the screen width plus 2.
    void anywhere(int& x, int& y) {
        if (rnd(10) == 0) {
            x = int(rnd(platform::kScreenWidth + 6)) - 3;
            y = int(rnd(platform::kScreenHeight + 6)) - 3;
        } else {
            x = int(rnd(platform::kScreenWidth));
            y = int(rnd(platform::kScreenHeight));
        }
    }

    // Input that must not end the program: no Escape, Alt+Q, Alt+F4, Alt+Space, nor a left press on
    // "Quitter" or the control-menu box.
    void planGarbage() {
        int x, y;
        switch (rnd(10)) {
        case 0: {
            Key k;
            do k = Key(1 + rnd(28));
            while (k == Key::Escape || k == Key::Char || (k == Key::Enter && !enterIsSafe()));
            return push(keyEv(k, false, false, rnd(3) == 0));
        }
        case 1: {
            uint8_t c = uint8_t(0x20 + rnd(0xE0));
            // Space clicks the focused button, so it is replaced when that is "Quitter".
            if (c == ' ' && !enterIsSafe()) c = '!';
            return push(charEv(c));
        }
        case 2: {
            uint8_t c;
            do c = uint8_t(rnd(256));
            while (c == ' ' || c == 'q' || c == 'Q');
            return push(charEv(c, true, rnd(4) == 0));
        }
        // This includes C: as a key event with Ctrl it must not end the program, unlike the break
        // armed in perform.
        case 3: return push(charEv(uint8_t((rnd(2) ? 'a' : 'A') + rnd(26)), false, true));
        case 4: {
            const Key k = Key(int(Key::F1) + int(rnd(12)));
            // F4 is the one function key sent without Alt, since Alt+F4 quits.
            return push(keyEv(k, k != Key::F4 && rnd(3) == 0, rnd(3) == 0, rnd(3) == 0));
        }
        case 5:  // a press never released
        case 6:  // a click anywhere
            do anywhere(x, y);
            while (onQuit(x, y));
            push(mouseEv(Action::Press, x, y));
            if (rnd(10) >= 5) {
                // The release may land anywhere, even on "Quitter", because the press before it
                // was kept away from there and both are needed for a click.
                if (rnd(2)) anywhere(x, y);
                push(mouseEv(Action::Release, x, y));
            }
            return;
        case 7: anywhere(x, y); return push(mouseEv(Action::Release, x, y));
        case 8: anywhere(x, y); return push(mouseEv(Action(rnd(2)), x, y, 1 + int(rnd(2))));
        // Only moves and wheel turns, values 2 to 4, which may go over "Quitter" and the control
        // box with any button.
        default: anywhere(x, y); return push(mouseEv(Action(2 + rnd(3)), x, y, int(rnd(3))));
        }
    }

    // Opens the control menu, fiddles, and closes it again without choosing "Fermer".
    void planMenu() {
        const auto box = platform::controlBoxRect(f().Vantelo);
        if (rnd(2)) {
            push(charEv(' ', true), Step::Expect::MenuOpen);
        } else {
            const int x = box.x + int(rnd(3));
            push(mouseEv(Action::Press, x, box.y), Step::Expect::MenuOpen);
            // The release that ends the opening click must leave the menu open.
            push(mouseEv(Action::Release, x, box.y), Step::Expect::MenuOpen);
        }
        // The menu hangs right under the control box, with a frame one cell thick round its single
        // entry. With the box at (10, 5), the menu starts at (10, 6) and the entry at (11, 7).
        // planQuit uses the same figures.
        const platform::Rect menu{box.x, box.y + 1, 19, 3}, item{menu.x + 1, menu.y + 1, 17, 1};
        for (int n = int(rnd(5)); n > 0; --n) {
            switch (rnd(3)) {
            case 0: {
                Key k;
                do k = Key(1 + rnd(28));
                while (k == Key::Enter || k == Key::Escape || k == Key::F4 || k == Key::Char);
                push(keyEv(k, rnd(2), rnd(3) == 0), Step::Expect::MenuOpen);
                break;
            }
            case 1: {
                uint8_t c;
                do c = uint8_t(rnd(256));
                while (c == ' ' || c == 'f' || c == 'F');
                push(charEv(c, rnd(2)), Step::Expect::MenuOpen);
                break;
            }
            default: {
                int x, y;
                anywhere(x, y);
                if (rnd(2)) {
                    push(mouseEv(Action(rnd(5)), x, y, 1 + int(rnd(2))), Step::Expect::MenuOpen);
                } else {
                    x = menu.x + int(rnd(menu.w));
                    y = menu.y + int(rnd(menu.h));
                    const bool onItem = item.contains(x, y);
                    // A left release on the entry would choose it and end the program, so there
                    // only presses are sent; on the frame a release is allowed too.
                    push(mouseEv(onItem ? Action::Press : Action(rnd(2)), x, y), Step::Expect::MenuOpen);
                }
            }
            }
        }
        switch (rnd(3)) {
        case 0: return push(keyEv(Key::Escape), Step::Expect::MenuClosed);
        case 1: return push(charEv(' ', true), Step::Expect::MenuClosed);
        default: {
            int x, y;
            // A press outside the menu closes it. Points on "Quitter" and the control box are
            // avoided, so that the press cannot do anything else there.
            do anywhere(x, y);
            while (menu.contains(x, y) || onQuit(x, y));
            return push(mouseEv(Action::Press, x, y), Step::Expect::MenuClosed);
        }
        }
    }

    // Every way out, now and then; a fresh program takes over.
    void planQuit() {
        const auto box = platform::controlBoxRect(f().Vantelo);
        const platform::Rect menu{box.x, box.y + 1, 19, 3}, item{menu.x + 1, menu.y + 1, 17, 1};
        const auto End = Step::Expect::End, Open = Step::Expect::MenuOpen;
        switch (rnd(6)) {
        case 0: return push(keyEv(Key::Escape), End);
        case 1: return push(charEv(rnd(2) ? 'q' : 'Q', true), End);
        case 2: {
            int x, y;
            Partie::centre(f().btcQuitter, x, y);
            // Queued with no expectation, so the step fails if the press alone already ends the
            // program; only the release may.
            push(mouseEv(Action::Press, x, y));
            return push(mouseEv(Action::Release, x, y), End);
        }
        case 3: return push(keyEv(Key::F4, true), End);
        case 4: {
            push(charEv(' ', true), Open);
            // The newline stands for Enter and the 4 for Alt+F4; the two letters are typed as they
            // are, without Alt.
            static const char closers[] = {'\n', 'f', 'F', '4'};
            const char c = closers[rnd(4)];
            if (c == '\n') return push(keyEv(Key::Enter), End);
            if (c == '4') return push(keyEv(Key::F4, true), End);
            return push(charEv(uint8_t(c)), End);
        }
        default: {
            push(mouseEv(Action::Press, box.x + 1, box.y), Open);
            push(mouseEv(Action::Release, box.x + 1, box.y), Open);
            const int x = item.x + int(rnd(item.w));
            // Pressing the entry must leave the menu open; the release on the same cell is what
            // chooses it.
            push(mouseEv(Action::Press, x, item.y), Open);
            return push(mouseEv(Action::Release, x, item.y), End);
        }
        }
    }
};

}  // namespace vantelo::test
