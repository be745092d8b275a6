// A terminal emulator in memory: libvterm's screen, as a user would see it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

namespace e2e {

// One character as UTF-8.
std::string utf8Of(char32_t u);

struct CellView {
    char32_t ch = U' ';
    int fore = -1, back = -1;  // palette index; -1 is the terminal's default colour
    bool bold = false, reverse = false;
};

// Spells out the terminal's repeat sequence, for an emulator that gets it wrong.
class RepeatExpander {
public:
    std::string feed(std::string_view bytes);

private:
    enum class State { Ground, Escape, EscapeMore, Csi, String, StringEscape } state_ = State::Ground;
    std::string held_;  // a control sequence not yet complete
    std::string last_;  // the last character shown
    std::string utf8_;
};

class Emulator {
public:
    // latin1: the terminal is set to an 8-bit locale's Latin-1, else to UTF-8.
    // `answer` gets what the terminal says back to the program (replies to its queries).
    Emulator(int cols, int rows, bool latin1 = false, std::function<void(std::string_view)> answer = {});
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // What the program wrote.
    void feed(std::string_view bytes);
    void resize(int cols, int rows);
    int cols() const { return cols_; }
    int rows() const { return rows_; }

    CellView cell(int col, int row) const;
    std::string text(int col, int row, int len) const;
    std::string dump() const;

    bool altScreen() const { return altScreen_; }
    bool cursorVisible() const { return cursorVisible_; }
    // Where the cursor stands: column, row.
    std::pair<int, int> cursor() const;
    int mouseMode() const { return mouseMode_; }
    // How many times the bell rang.
    int bells() const { return bells_; }

private:
    int cols_, rows_;
    bool latin1_;
    std::function<void(std::string_view)> answer_;
    RepeatExpander repeats_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool altScreen_ = false, cursorVisible_ = true;
    int mouseMode_ = 0;
    int bells_ = 0;

    static int onTermProp(int prop, void* value, void* self);
};

}  // namespace e2e
