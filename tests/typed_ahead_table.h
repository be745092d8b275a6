// The table of tests/game/typed_ahead.txt: input typed ahead during a roll, and the control
// with the focus after it. The headless tests and the terminal's play it; the page's test too.
#pragma once
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace typed_ahead {

// A control as board.txt names it: "Volet[2]" is Volet 2, "DE1" is DE1 0.
struct Name {
    std::string name;
    int index = 0;
};

struct Input {
    std::string kind;  // click, wheel or key
    Name target;       // a key's name in `target.name`
    int times = 1;
};

struct Case {
    std::string sentence;
    std::vector<Input> inputs;
    Name focus;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.sentence; }

inline std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(trimmed(part));
    return out;
}

inline Name nameOf(const std::string& s) {
    const auto bracket = s.find('[');
    if (bracket == std::string::npos) return {s, 0};
    return {s.substr(0, bracket), std::stoi(s.substr(bracket + 1))};
}

inline Input inputOf(const std::string& s) {
    std::stringstream in(s);
    std::string kind, target, times;
    in >> kind >> target >> times;
    return {kind, nameOf(target), times.empty() ? 1 : std::stoi(times.substr(1))};
}

inline std::vector<Case> read(const std::string& path) {
    std::ifstream in(path);
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto fields = split(line, '|');
        if (fields.size() != 3) continue;
        Case c{fields[0], {}, nameOf(fields[2])};
        for (const std::string& i : split(fields[1], ',')) c.inputs.push_back(inputOf(i));
        cases.push_back(c);
    }
    return cases;
}

// A case's sentence as a test's name: "Eight clicks on the dice" is EightClicksOnTheDice.
inline std::string testName(const std::string& sentence) {
    std::string out;
    bool wordStart = true;
    for (char c : sentence) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        out += wordStart ? char(std::toupper(u)) : c;
        wordStart = false;
    }
    return out;
}

}  // namespace typed_ahead
