// French dates and times: date serials, the calendar, and the texts the game shows.
#include "platform/services/calendar.h"

#include <algorithm>
#include <array>

#include "platform/services/clock.h"

namespace platform {

using clock::floorDiv;
using clock::floorMod;
using clock::kNsPerDay;

// Hinnant's days_from_civil.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = floorMod(y, 400);
    // Day of the March-based year, from 0: the 153/5 slope reproduces the 31/30 pattern of month
    // lengths. March 1 gives 0 and January 1 gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era always has 146,097 days; 719,468 is the count from 0000-03-01 to 1970-01-01,
    // so that 1970-01-01 comes out as 0.
    return era * 146'097 + doe - 719'468;
}

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// 1970-01-01 counted from 1899-12-30.
constexpr int64_t kUnixEpochSerial = 25'569;

struct Civil {
    int64_t year;
    int month, day;
};

// The inverse of daysFromCivil, working in the same March-based eras; floor division keeps days
// before 1970 correct.
Civil civilFromDays(int64_t z) {
    z += 719'468;
    const int64_t era = floorDiv(z, 146'097);
    const int64_t doe = floorMod(z, 146'097);
    // Takes the leap days out before dividing by 365. The last term matters on an era's final day:
    // 146,096 gives 145,999 / 365 = 399, where without it the year would come out as 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12, since it indexes the table; dateSerial checks the month before calling.
int daysInMonth(int m, int y) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Sunday first, to match weekday() minus 1.
const std::array<Text, 7> kWeekdays = {
    "Dimanche"_cp, "Lundi"_cp, "Mardi"_cp, "Mercredi"_cp, "Jeudi"_cp, "Vendredi"_cp, "Samedi"_cp,
};
const std::array<Text, 12> kMonths = {
    "Janvier"_cp, "Février"_cp, "Mars"_cp,      "Avril"_cp,   "Mai"_cp,      "Juin"_cp,
    "Juillet"_cp, "Août"_cp,    "Septembre"_cp, "Octobre"_cp, "Novembre"_cp, "Décembre"_cp,
};

// As "%0*lld" prints it; without printf, whose floating-point core the browser would download.
void appendNumber(Text& out, int64_t v, int width) {
    char digits[20];
    int n = 0;
    // Negating as unsigned keeps INT64_MIN from overflowing.
    uint64_t u = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out += '-';
    // The sign counts towards the width, so -5 at width 4 gives "-005"; a longer number is never
    // cut.
    for (int pad = width - n - (v < 0); pad > 0; --pad) out += '0';
    while (n) out += digits[--n];
}

// Reads 1..maxDigits digits at `pos`; -1 when there are none.
int readField(std::string_view s, std::size_t& pos, int maxDigits) {
    int v = 0, n = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos++] - '0');
        ++n;
    }
    return n == 0 ? -1 : v;
}

}  // namespace

std::optional<DateValue> dateSerial(int day, int month, int year) {
    if (year < 1753 || year > 2078 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(month, year)) return std::nullopt;
    // 1900-01-01 is day -25,567 from 1970, which gives serial 2.
    return DateValue{int32_t(daysFromCivil(year, month, day) + kUnixEpochSerial)};
}

std::optional<DateValue> dateValueFromText(std::string_view dmy) {
    auto isSep = [](char c) { return c == '-' || c == '/' || c == '.'; };
    // Form fields come padded with blanks.
    while (!dmy.empty() && dmy.front() == ' ') dmy.remove_prefix(1);
    while (!dmy.empty() && dmy.back() == ' ') dmy.remove_suffix(1);
    std::size_t pos = 0;
    const int day = readField(dmy, pos, 2);
    // The bounds test comes before the read, and `pos++` steps over the separator. A third digit
    // is left unread by readField and fails here, as in "123-01-2000".
    if (day < 0 || pos >= dmy.size() || !isSep(dmy[pos++])) return std::nullopt;
    const int month = readField(dmy, pos, 2);
    if (month < 0 || pos >= dmy.size() || !isSep(dmy[pos++])) return std::nullopt;
    const std::size_t yearStart = pos;
    const int year = readField(dmy, pos, 4);
    // Exactly four digits and nothing after them; this also catches the -1 of a missing year.
    if (pos - yearStart != 4 || pos != dmy.size()) return std::nullopt;
    return dateSerial(day, month, year);
}

// The second modulo keeps serials before 1899-12-30 in range. Serial 2 gives 8 % 7 + 1 = 2, a
// Monday.
int weekday(DateValue date) {
    // Serial 0 was a Saturday.
    return int(((date.serial + 6) % 7 + 7) % 7) + 1;
}

namespace {

// One run of a pattern's letter, `run` long, appended; returns how much of the run it took.
std::size_t appendField(Text& out, DateValue date, const Civil& c, char ch, std::size_t run) {
    if (ch == 'd' || ch == 'm') {
        // Longer runs are split: "ddddd" gives the weekday name, then the day number from the
        // remaining letter.
        run = std::min<std::size_t>(run, 4);
        const int v = ch == 'd' ? c.day : c.month;
        const Text& name = ch == 'd' ? kWeekdays[weekday(date) - 1] : kMonths[c.month - 1];
        if (run <= 2)
            appendNumber(out, v, int(run));
        else
            out += run == 4 ? name : name.substr(0, 3);
        return run;
    }
    // A lone 'y' is copied as text, so "yyy" gives the two-digit year followed by a 'y'.
    if (ch == 'y' && run >= 2) {
        run = run >= 4 ? 4 : 2;
        appendNumber(out, run == 4 ? c.year : c.year % 100, int(run));
        return run;
    }
    out += ch;
    return 1;
}

}  // namespace

Text formatDate(DateValue date, std::string_view pattern) {
    const Civil c = civilFromDays(date.serial - kUnixEpochSerial);
    Text out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char ch = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
        // At least one character is taken each time, so the loop ends; what is left of a run is
        // read again as a new one.
        i += appendField(out, date, c, ch, run);
    }
    return out;
}

// Fractions are cut, not rounded as in timeText. An input of -1 gives 1969-12-31 23:59:59 with
// 999,999,999 nanoseconds.
LocalTime civilFromNs(int64_t localNs) {
    const int64_t days = floorDiv(localNs, kNsPerDay);
    const int64_t inDay = floorMod(localNs, kNsPerDay);
    const int64_t secs = inDay / kNsPerSecond;
    const Civil c = civilFromDays(days);
    return {int(c.year), c.month, c.day, int(secs / 3600), int(secs / 60 % 60), int(secs % 60), inDay % kNsPerSecond};
}

Text dateText(int64_t localNs) {
    const LocalTime t = civilFromNs(localNs);
    Text out;
    appendNumber(out, t.month, 2);
    out += '-';
    appendNumber(out, t.day, 2);
    out += '-';
    appendNumber(out, std::clamp(t.year, 0, 9999), 4);
    return out;
}

Text timeText(int64_t localNs) {
    int64_t inDay = floorMod(localNs, kNsPerDay) / kNsPerSecond;
    // Rounding never crosses midnight: the last half second of a day still belongs to it,
    // so that a date and a time read at one instant always name the same day.
    if (floorMod(localNs, kNsPerSecond) >= kNsPerSecond / 2 && inDay < 86'399) ++inDay;
    Text out;
    // `inDay` stays at most 86,399, so the hour needs no modulo.
    appendNumber(out, inDay / 3600, 2);
    out += ':';
    appendNumber(out, inDay / 60 % 60, 2);
    out += ':';
    appendNumber(out, inDay % 60, 2);
    return out;
}

}  // namespace platform
