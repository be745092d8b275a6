#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/cp850.h"
#include "platform/failure.h"
#include "platform/forms/render.h"
#include "platform/web/page_event.h"

// The page's side, in library_vantelo.js.
extern "C" {
double vt_now_ms();
double vt_monotonic_ms();
// Both give the thread back to the page and say what ended the wait (PageWake).
int vt_sleep(double ms);
int vt_wait(double ms);  // until input comes, or ms (negative: no limit)
int vt_poll(platform::PageEvent* event);
// What the program shows, plays and says, each for `inMs` from the page's clock on: the time
// the program has run ahead to (WebBackend::sleepUntilNs), 0 when it has not.
void vt_targets(const int32_t* xywh, int count, double inMs);  // the page counts its typed-ahead places by them
void vt_row(int y, const char* utf8, const uint8_t* attrs, double inMs);
void vt_tone(double hz, double ms, double inMs);
void vt_describe(const char* json);
void vt_say(const char* utf8, int kind, double inMs);
}

namespace platform {

namespace {

double msUntil(int64_t fromNs, int64_t toNs) { return double(toNs - fromNs) / 1e6; }

// Ctrl+Break, Ctrl+Pause or Ctrl+C in the page: the end, at once, with the status of the
// terminal's Ctrl+C (128 + SIGINT), whatever handler was waiting.
constexpr int kBreakStatus = 130;

void broken(int woken) {
    if (woken == int(PageWake::Break)) endProgram(kBreakStatus);
}

static_assert(sizeof(PageEvent) == sizeof(int32_t) * 8, "library_vantelo.js writes PageEvent as int32_t fields");

bool is(const PageEvent& e, PageEventType type) { return e.type == int32_t(type); }

// An event as the page queued it; nullopt for what the program cannot take.
std::optional<InputEvent> decode(const PageEvent& e) {
    if (is(e, PageEventType::Key)) {
        KeyEvent k;
        if (e.key <= int(Key::None) || e.key > int(Key::F12)) return std::nullopt;
        k.key = Key(e.key);
        if (k.key == Key::Char) {
            const int b = unicodeToCp850(char32_t(e.codePoint));
            if (b < 0x20 || b == 0x7F) return std::nullopt;  // nothing code page 850 can type
            k.ch = uint8_t(b);
        }
        k.alt = e.alt != 0;
        k.shift = e.shift != 0;
        return InputEvent::of(k);
    }
    if (is(e, PageEventType::Press) || is(e, PageEventType::Release) || is(e, PageEventType::Focus)) {
        MouseEvent m;
        m.action = is(e, PageEventType::Press)     ? MouseEvent::Action::Press
                   : is(e, PageEventType::Release) ? MouseEvent::Action::Release
                                                   : MouseEvent::Action::Focus;
        m.button = e.button;
        m.x = e.x;
        m.y = e.y;
        if (m.button < 0 || m.button > 2 || !Screen::inside(m.x, m.y)) return std::nullopt;
        return InputEvent::of(m);
    }
    return std::nullopt;
}

// What needs no escape goes in whole runs.
void appendJsonText(std::string& out, const Text& cp850) {
    const std::string utf8 = toUtf8(cp850);
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto b = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && b >= 0x20) continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c == '\n' ? "\\n" : " ";
        }
    }
    out.append(utf8, run, std::string::npos);
    out += '"';
}

// One node as the page reads it: the names are Description::Node's, its rect spread out.
std::string nodeJson(const Description::Node& n) {
    std::string out = "{\"role\":" + std::to_string(int(n.role)) + ",\"id\":";
    appendJsonText(out, Text(n.id));
    out += ",\"name\":";
    appendJsonText(out, n.name);
    out += ",\"text\":";
    appendJsonText(out, n.text);
    out += ",\"accessKey\":";
    appendJsonText(out, n.accessKey ? Text(1, char(n.accessKey)) : Text());
    out += ",\"enabled\":" + std::string(n.enabled ? "true" : "false");
    out += ",\"selected\":" + std::string(n.selected ? "true" : "false");
    out += ",\"focused\":" + std::string(n.focused ? "true" : "false");
    out += ",\"current\":" + std::string(n.current ? "true" : "false");
    out += ",\"group\":";
    appendJsonText(out, n.group);
    out += ",\"x\":" + std::to_string(n.rect.x) + ",\"y\":" + std::to_string(n.rect.y) +
           ",\"w\":" + std::to_string(n.rect.w) + ",\"h\":" + std::to_string(n.rect.h);
    out += ",\"parent\":" + std::to_string(n.parent) + "}";
    return out;
}

}  // namespace

WebBackend::WebBackend() {
    for (int b = 0; b < 256; ++b) {
        char32_t u = kCp850[b].unicode;
        // A browser shows neither NUL nor the soft hyphen: the cell would vanish from the row.
        if (u == 0) u = U' ';
        if (u == 0x00AD) u = U'-';
        Glyph& g = glyphs_[std::size_t(b)];
        g.size = uint8_t(encodeUtf8(g.bytes, u));
    }
}

int64_t WebBackend::pageNowNs() { return int64_t(std::floor(vt_now_ms())) * 1'000'000; }

// A wall clock set back meanwhile drops the program's time ahead: it never runs that far.
int64_t WebBackend::nowNs() {
    const int64_t page = pageNowNs();
    return owedNs_ > page && msUntil(page, owedNs_) < kAheadMs ? owedNs_ : page;
}

double WebBackend::aheadMs() { return std::max(0.0, msUntil(pageNowNs(), nowNs())); }

// A roll's pauses, a tick or a few each, show nothing but its next face: the program goes
// on at once as if it had slept, and the page shows, plays and says what it sends meanwhile
// at the times it sends them for, each face by a timer of its own. A roll so takes a wake-up
// of the program or a few, not one a face. It sleeps for real before a pause of rest (a
// computer's move), before it waits for input, once it would run a roll's length ahead, and
// once it has kept the thread kBusyMs: a face due meanwhile must not wait for the whole roll.
void WebBackend::sleepUntilNs(int64_t t) {
    const double pause = msUntil(nowNs(), t);
    if (pause < kRestMs && msUntil(pageNowNs(), t) < kAheadMs && vt_monotonic_ms() - wokenMs_ < kBusyMs) {
        owedNs_ = std::max(nowNs(), t);
        return;
    }
    if (pause >= kRestMs) catchUp();  // the page shows what came before the rest first
    const int64_t from = pageNowNs();
    describeBefore(pause);
    // Also timed on the monotonic clock: a wall clock set back meanwhile must not stretch the sleep.
    const double until = vt_monotonic_ms() + msUntil(from, t);
    for (int64_t now = from; nowNs() < t; now = pageNowNs()) {
        const double left = until - vt_monotonic_ms();
        if (left <= 0) break;
        broken(vt_sleep(std::min(left, msUntil(now, t))));
    }
    wokenMs_ = vt_monotonic_ms();
}

// Until the page's clock reaches the program's: what the page has waiting is shown by then.
void WebBackend::catchUp() {
    for (int64_t page = pageNowNs(); nowNs() > page; page = pageNowNs()) broken(vt_sleep(msUntil(page, nowNs())));
    owedNs_ = INT64_MIN;
    wokenMs_ = vt_monotonic_ms();
}

// A row's text is put together in a fixed buffer, not a string: this runs for every changed row.
void WebBackend::present(const Screen& screen) {
    std::array<char, kScreenWidth * sizeof(Glyph::bytes) + 1> text{};
    std::array<uint8_t, kScreenWidth> attrs{};
    const double ahead = aheadMs();
    for (int y = 0; y < kScreenHeight; ++y) {
        bool same = shown_.has_value();
        for (int x = 0; x < kScreenWidth && same; ++x) same = shown_->at(x, y) == screen.at(x, y);
        if (same) continue;
        std::size_t n = 0;
        for (int x = 0; x < kScreenWidth; ++x) {
            const Cell& c = screen.at(x, y);
            const Glyph& g = glyphs_[c.ch];
            for (uint8_t k = 0; k < g.size; ++k) text[n++] = g.bytes[k];
            attrs[std::size_t(x)] = c.attr;
        }
        text[n] = '\0';
        vt_row(y, text.data(), attrs.data(), ahead);
    }
    shown_ = screen;
}

std::optional<InputEvent> WebBackend::waitInput(int64_t deadlineNs) {
    catchUp();
    for (;;) {
        PageEvent raw{};
        while (vt_poll(&raw))
            if (auto e = decode(raw)) return e;
        if (nowNs() >= deadlineNs) return std::nullopt;
        describeBefore(-1);
        broken(vt_wait(deadlineNs == std::numeric_limits<int64_t>::max() ? -1.0 : msUntil(pageNowNs(), deadlineNs)));
        wokenMs_ = vt_monotonic_ms();
    }
}

// The page reads the rectangles as they lie in memory, four int32_t each.
static_assert(sizeof(Rect) == 4 * sizeof(int32_t) && std::is_standard_layout_v<Rect>);

void WebBackend::setPressTargets(const std::vector<Rect>& cells) {
    vt_targets(reinterpret_cast<const int32_t*>(cells.data()), int(cells.size()), aheadMs());
}

void WebBackend::presentDesktop() {
    Screen s;
    drawDesktop(s);
    present(s);
}

void WebBackend::tone(double frequencyHz, int64_t durationNs) {
    vt_tone(frequencyHz, double(durationNs) / 1e6, aheadMs());
}

}  // namespace platform

namespace platform {

// The page keeps the nodes it was given: it gets how many there are now and only those that
// changed, and nothing at all for the same description again (a roll repeats it some forty
// times, and the clock's label changes alone once a second).
void WebBackend::describe(const Description& what) {
    const bool sameCount = sent_.size() == what.nodes.size();
    std::string changed;
    for (std::size_t i = 0; i < what.nodes.size(); ++i) {
        if (i < sent_.size() && sent_[i] == what.nodes[i]) continue;
        if (!changed.empty()) changed += ',';
        changed += '"' + std::to_string(i) + "\":" + nodeJson(what.nodes[i]);
        if (i < sent_.size())
            sent_[i] = what.nodes[i];
        else
            sent_.push_back(what.nodes[i]);
    }
    sent_.resize(what.nodes.size());
    if (changed.empty() && sameCount && focusSent_ == what.focus && modalSent_ == what.modal) return;
    vt_describe(("{\"count\":" + std::to_string(what.nodes.size()) + ",\"focus\":" + std::to_string(what.focus) +
                 ",\"modal\":" + std::to_string(what.modal) + ",\"nodes\":{" + changed + "}}")
                    .c_str());
    focusSent_ = what.focus;
    modalSent_ = what.modal;
}

// A reader does not follow the faces of a roll, and each description the page gets changes
// its reader layer: the page is given the description of the screen only when the program
// is at rest, waiting for input or sleeping kRestMs or more (a computer's move, not a face).
// It is built then, from the screen as it is.
void WebBackend::describeWith(const std::function<Description()>& build) { build_ = build; }

void WebBackend::describeBefore(double ms) {
    if (!build_ || (ms >= 0 && ms < kRestMs)) return;
    describe(std::exchange(build_, nullptr)());
}

void WebBackend::announce(const Text& sentence, Spoken kind) { vt_say(toUtf8(sentence).c_str(), int(kind), aheadMs()); }

}  // namespace platform
