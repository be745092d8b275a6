// The machine services: the tick clock and its waits, tones, calendar and time texts, number
// texts, random numbers.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_form.h"
#include "platform/cp850.h"
#include "platform/services/calendar.h"
#include "platform/services/clock.h"
#include "platform/services/convert.h"
#include "platform/services/machine.h"
#include "platform/services/random.h"

namespace platform {
namespace {

using test::TestForm;

// ---- the machine: clock ticks, tones ---------------------------------------

TEST(Machine, TimeOfDayMovesInTicksAndABusyWaitSleepsBetweenThem) {
    // The clock starts at midnight, so the first reading is tick 0 and the expected time can be
    // worked out from whole ticks alone.
    HeadlessBackend hl(2026, 12, 22, 0, 0, 0);
    Machine m(hl);
    EXPECT_EQ(m.Timer(), 0.0f);
    // Polling: the third read in a tick sleeps to the next one instead of spinning.
    int reads = 0;
    // A tick lasts 86400 / 1573040 s, about 0.0549 s. Eighteen ticks make 0.989 s, which is not
    // yet more than 1.0, and nineteen make 1.044 s, so the loop ends on tick 19.
    float t0 = m.Timer();
    while (m.Timer() - t0 <= 1.0f) ++reads;
    // Two reads in each of the ticks 0 to 18 make 38, within the limit of 40. A loop that spun
    // without sleeping would never move the virtual clock.
    EXPECT_LE(reads, 2 * 20);
    EXPECT_NEAR(m.Timer(), 19 * 86400.0 / 1573040, 1e-3);
    // A day has 1,573,040 ticks; the time of day goes back to 0 at midnight.
    const int64_t midnight = clock::floorDiv(hl.now(), clock::kNsPerDay) * clock::kNsPerDay + clock::kNsPerDay;
    hl.setNow(midnight - 1);
    // One nanosecond before midnight the day is still in its last tick, which began a whole tick
    // before 86400. The tolerance leaves room for float, whose steps at this size are 1/128 s,
    // about 0.0078.
    EXPECT_NEAR(m.Timer(), 86400.0f - 86400.0f / 1573040, 0.01);
    hl.advance(1);
    m.noteWork();
    EXPECT_EQ(m.Timer(), 0.0f);
}

TEST(Machine, ABusyWaitThatSaysWhatItWaitsForSleepsOnceToItsEnd) {
    // The waits run one after another on the same clock. Those of 0.0, 0.05 and 0.3 s take 1, 1
    // and 6 ticks, about 0.44 s together, so midnight falls inside the wait of 1.0 s.
    HeadlessBackend hl(2026, 12, 22, 23, 59, 59);  // across midnight too
    Machine m(hl);
    for (const double seconds : {0.0, 0.05, 0.3, 1.0, 2.5}) {
        const float t0 = m.Timer();
        // A reading smaller than t0 means that midnight has passed, so a day is added back: from
        // 86399.4 to 0.45 is 1.05 s. The comparison is strict, so even a wait of 0.0 s needs a
        // later tick than the one it began in.
        const auto done = [t0, seconds](float t) { return t < t0 ? t + 86400.0 - t0 > seconds : t - t0 > seconds; };
        const int before = hl.sleeps();
        int reads = 0;
        float t = t0;
        while (!done(t = m.Timer(done))) ++reads;
        // Given the condition itself, Timer can look ahead for the tick that meets it and sleep
        // there in one go. Without it, a wait of 2.5 s would sleep once for each of some 46 ticks.
        EXPECT_LE(hl.sleeps() - before, 1) << seconds;
        EXPECT_LE(reads, 2) << seconds;
        // It ends at the first tick that ends the wait, as reading every tick would.
        const int64_t tick = clock::absoluteTick(hl.now());
        // Together these two checks pin the end from both sides: the clock stands exactly on the
        // start of a tick, and the tick before it would not yet have ended the wait. Sleeping one
        // tick too long would fail the second check.
        EXPECT_EQ(hl.now(), clock::tickStartNs(tick)) << seconds;
        EXPECT_FALSE(done(clock::secondsOfTick(clock::tickOfDay(tick - 1)))) << seconds;
        m.noteWork();
    }
}

TEST(Machine, ATonesWaitsForThePreviousOneAndReturnsWhileItSounds) {
    HeadlessBackend hl;
    Machine m(hl);
    const int64_t start = hl.now();
    // Each call waits until the tone before it has ended, then starts its own. The starts are
    // therefore 0, 0.1 and 0.1 + 0.4 = 0.5 ticks, and the third tone's two ticks are still to come
    // when the last call returns.
    m.Sound(400, 0.1);
    m.Sound(80, 0.4);
    m.Sound(37, 2);
    ASSERT_EQ(hl.tones.size(), 3u);
    const int64_t tick = clock::kNsPerDay / clock::kTicksPerDay;
    EXPECT_EQ(hl.tones[0].startNs, start);
    // The tick length here is an integer division, and the fractions of a tick become whole
    // nanoseconds, so a difference of 2 ns is allowed.
    EXPECT_NEAR(double(hl.tones[1].startNs - start), 0.1 * double(tick), 2);
    EXPECT_NEAR(double(hl.tones[2].startNs - start), 0.5 * double(tick), 2);
    EXPECT_NEAR(double(hl.tones[2].durationNs), 2.0 * double(tick), 2);
    EXPECT_EQ(hl.now(), hl.tones[2].startNs);  // returned at once
}

TEST(Machine, SoundFailsOutsideItsFrequencyAndDurationRanges) {
    struct Case {
        double hz, ticks;
        bool fails;
    };
    // Both ends of each range are accepted: 37 to 32767 Hz and 0 to 65535 ticks. The refused
    // values lie less than one unit outside, which shows that the check comes before any
    // conversion to a whole number: 36.9 would round to 37, and 32767.5 and 65535.5 would be cut
    // to a valid limit.
    const Case cases[] = {
        {37, 1, false},  {32767, 1, false},   {36.9, 1, true},    {32767.5, 1, true},
        {400, 0, false}, {400, 65535, false}, {400, -0.01, true}, {400, 65535.5, true},
    };
    for (const Case& c : cases) {
        // A new backend for each case, so that the number of tones recorded belongs to this call
        // alone.
        HeadlessBackend hl;
        Machine m(hl);
        if (c.fails)
            EXPECT_THROW(m.Sound(c.hz, c.ticks), PlatformFailure) << c.hz << " Hz, " << c.ticks << " ticks";
        else
            EXPECT_NO_THROW(m.Sound(c.hz, c.ticks)) << c.hz << " Hz, " << c.ticks << " ticks";
        // A tone of no length makes no sound; a refused one none either.
        EXPECT_EQ(hl.tones.size(), !c.fails && c.ticks > 0 ? 1u : 0u) << c.hz << " Hz, " << c.ticks << " ticks";
    }
}

TEST(Machine, AClockSetBackHoldsNeitherTonesNorTheTimer) {
    TestForm t;
    const int64_t hour = 3'600'000'000'000;
    t.app.machine().Sound(400, 18);  // a second long
    // The first tone's end, about a second after the old time, now lies an hour ahead. Any
    // deadline kept as an absolute time is in the same position, the form's timer included.
    t.hl.advance(-hour);
    const int64_t back = t.hl.now();
    t.app.machine().Sound(400, 0.1);
    EXPECT_EQ(t.hl.tones.back().startNs, back);  // no hour-long wait for the first tone's end
    const int timers = t.timers;
    t.run(2.0);
    // The form's timer has a period of 18 ticks, about 0.99 s, so two seconds must bring at least
    // one event. A timer still waiting for its old due time would give none for an hour.
    EXPECT_GE(t.timers, timers + 1);
}

TEST(Machine, ReseedsFromTheTimeOfDayKeepingPartOfTheState) {
    // Alike at the same time of day, not a tick later.
    HeadlessBackend h1, h2, h3;
    // Moves h3 exactly to the start of the next tick, the smallest step that the time of day can
    // show and so the smallest change of seed.
    h3.advance(clock::tickStartNs(clock::absoluteTick(h3.now()) + 1) - h3.now());
    Machine m1(h1), m2(h2), m3(h3);
    double a[3];
    int i = 0;
    for (Machine* m : {&m1, &m2, &m3}) {
        // One draw before reseeding puts the three generators in the same advanced state, so that
        // only the time of day can tell their next numbers apart.
        m->Rnd();
        m->Randomize();
        a[i++] = m->Rnd();
    }
    EXPECT_EQ(a[0], a[1]);
    EXPECT_NE(a[0], a[2]);
    // Twice in one tick with a draw between: the part kept has moved on, so new numbers.
    m1.Randomize();
    const double b = m1.Rnd();
    EXPECT_NE(b, a[0]);
    EXPECT_GE(b, 0.0);
    EXPECT_LT(b, 1.0);
}

// ---- calendar --------------------------------------------------------------

struct SerialCase {
    int day, month, year;
    // Days counted from 30 December 1899, which is 0; nullopt means that the date must be refused.
    std::optional<int32_t> serial;
    // From 1 for Sunday to 7 for Saturday.
    int weekday;  // only checked for valid dates
};

TEST(DateSerial, ValidAndInvalidDates) {
    // The accepted range runs from 1 January 1753 to 31 December 2078, and the day on either side
    // of it is refused. 1800 and 1900 are no leap years although 4 divides them, while 2000 is one
    // because 400 does. The refused rows carry 0 as a weekday that is never read.
    const SerialCase cases[] = {
        {30, 12, 1899, 0, 7},           {1, 1, 1900, 2, 2},
        {1, 1, 2000, 36526, 7},         {5, 1, 1998, 35800, 2},
        {22, 12, 2026, 46378, 3},       {1, 2, 2026, 46054, 1},  // a Sunday in February
        {29, 2, 2000, 36585, 3},        {29, 2, 2024, 45351, 5},
        {28, 2, 1800, -36464, 6},       {1, 1, 1753, -53688, 2},
        {31, 12, 2078, 65380, 7},       {31, 12, 1752, std::nullopt, 0},
        {1, 1, 2079, std::nullopt, 0},  {29, 2, 1900, std::nullopt, 0},
        {29, 2, 1800, std::nullopt, 0}, {29, 2, 2023, std::nullopt, 0},
        {31, 4, 2000, std::nullopt, 0}, {0, 1, 2000, std::nullopt, 0},
        {32, 1, 2000, std::nullopt, 0}, {1, 0, 2000, std::nullopt, 0},
        {1, 13, 2000, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        const auto d = dateSerial(c.day, c.month, c.year);
        ASSERT_EQ(d.has_value(), c.serial.has_value());
        // Past the assertion both sides agree on whether there is a date, so a missing one has
        // nothing more to compare.
        if (!d) continue;
        EXPECT_EQ(d->serial, *c.serial);
        EXPECT_EQ(weekday(*d), c.weekday);
    }
}

TEST(DateSerial, WeekdayOfSerialsBeforeTheBase) {
    // Negative serials must not break the weekday cycle.
    for (int32_t s = -10; s <= 10; ++s) EXPECT_EQ(weekday(DateValue{s + 7}), weekday(DateValue{s})) << s;
    // Serial 0 is a Saturday, 7, so the day before must be 6. In C++ -1 % 7 is -1, so a bare
    // remainder would leave the range 1 to 7 for serials below zero.
    EXPECT_EQ(weekday(DateValue{-1}), 6);  // 1899-12-29, a Friday
}

TEST(DateValueFromText, ReadsDayFirst) {
    // The day and month take one or two digits and the year exactly four, separated by "-", "/" or
    // "."; blanks are accepted around the date but not as separators. The whole text must be used
    // up, so one letter before or after refuses it. "12-31-2000" fails because 31 is read as the
    // month.
    const struct {
        const char* text;
        std::optional<int32_t> serial;
    } cases[] = {
        {"05-01-1998", 35800},        {"5-1-1998", 35800},
        {"5/1/1998", 35800},          {"05.01.1998", 35800},
        {"22-12-2026", 46378},        {" 22-12-2026 ", 46378},
        {"29/02/2000", 36585},        {"01-01-1753", -53688},
        {"31-12-1752", std::nullopt}, {"01-01-2079", std::nullopt},
        {"29-02-1900", std::nullopt}, {"12-31-2000", std::nullopt},  // month first is not read
        {"", std::nullopt},           {"5-1", std::nullopt},
        {"5-1-98", std::nullopt},     {"5-1-19980", std::nullopt},
        {"123-1-1998", std::nullopt}, {"5 1 1998", std::nullopt},
        {"5-1-1998x", std::nullopt},  {"a5-1-1998", std::nullopt},
        {"5--1998", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = dateValueFromText(c.text);
        ASSERT_EQ(d.has_value(), c.serial.has_value());
        if (d) {
            EXPECT_EQ(d->serial, *c.serial);
        }
    }
}

TEST(FormatDate, PatternsAndFrenchNames) {
    // The number of letters picks the form: d and dd are numbers, ddd the first three characters
    // of the name, dddd the whole name, and likewise for m. Other characters are copied, as "Le "
    // and ", an " show. "Aoû" is cut after three characters, not three bytes of UTF-8.
    const struct {
        int day, month, year;
        const char* pattern;
        Text expected;
    } cases[] = {
        {5, 1, 1998, "dddd d mmmm yyyy", "Lundi 5 Janvier 1998"_cp},
        {22, 12, 2026, "dddd d mmmm yyyy", "Mardi 22 Décembre 2026"_cp},
        {1, 2, 2026, "dddd d mmmm yyyy", "Dimanche 1 Février 2026"_cp},
        {15, 8, 2001, "dddd d mmmm yyyy", "Mercredi 15 Août 2001"_cp},
        {5, 1, 1998, "dd/mm/yyyy", "05/01/1998"_cp},
        {5, 1, 1998, "d-m-yy", "5-1-98"_cp},
        {9, 8, 2003, "ddd d mmm", "Sam 9 Aoû"_cp},
        {9, 8, 2003, "Le d, an yyyy!", "Le 9, an 2003!"_cp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto d = dateSerial(c.day, c.month, c.year);
        ASSERT_TRUE(d);
        EXPECT_EQ(toUtf8(formatDate(*d, c.pattern)), toUtf8(c.expected));
    }
}

TEST(FormatDate, EveryWeekdayAndMonthName) {
    // In the order of weekday(), Sunday first, so a name stands at its weekday number minus one.
    const char* days[] = {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
    const char* months[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                            "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(toUtf8(formatDate(*dateSerial(1, m, 2026), "mmmm")), months[m - 1]);
    for (int d = 1; d <= 7; ++d)  // 2026-02-01 is a Sunday
        EXPECT_EQ(toUtf8(formatDate(*dateSerial(d, 2, 2026), "dddd")), days[d - 1]);
}

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kDay = 86'400 * kSecond;

TEST(CivilFromNs, SplitsLocalNanoseconds) {
    // The split must round down, not towards zero: -1 is the last nanosecond of 1969, and the
    // nanoseconds never become negative. The smallest int64_t ends in 854,775,808 ns, which gives
    // 1,000,000,000 - 854,775,808 = 145,224,192. At that end even the start of the day lies
    // outside int64_t, so computing it in nanoseconds would overflow.
    const struct {
        int64_t ns;
        LocalTime expected;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59, 999'999'999}},
        {1'797'947'130'250'000'000, {2026, 12, 22, 13, 45, 30, 250'000'000}},
        {951'868'799'999'999'999, {2000, 2, 29, 23, 59, 59, 999'999'999}},
        {-2'203'891'200'000'000'000, {1900, 3, 1, 0, 0, 0, 0}},
        {std::numeric_limits<int64_t>::min(), {1677, 9, 21, 0, 12, 43, 145'224'192}},
        {std::numeric_limits<int64_t>::max(), {2262, 4, 11, 23, 47, 16, 854'775'807}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ns);
        const LocalTime t = civilFromNs(c.ns);
        EXPECT_EQ(t, c.expected) << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
                                 << t.second << "." << t.nanos;
    }
}

TEST(DateText, MonthDayYear) {
    // The month comes first here, the reverse of what dateValueFromText reads: it would refuse
    // "12-22-2026", since 22 is no month.
    EXPECT_EQ(dateText(0), "01-01-1970");
    EXPECT_EQ(dateText(-1), "12-31-1969");
    EXPECT_EQ(dateText(1'797'947'130'250'000'000), "12-22-2026");
    EXPECT_EQ(dateText(std::numeric_limits<int64_t>::min()), "09-21-1677");
}

TEST(TimeText, RoundsToNearestSecond) {
    const int64_t day = 20'809 * kDay;  // 2026-12-22
    // Builds a time on that day from its parts. Adding 999'999 to the result goes to the last
    // nanosecond before the next millisecond, so 499 ms plus that is 1 ns short of the half
    // second.
    auto at = [&](int h, int m, int s, int64_t ms) { return day + ((h * 60 + m) * 60 + s) * kSecond + ms * 1'000'000; };
    // Half a second rounds up, except where that would reach the next day. Times before 1970
    // follow the same rule: -1.4 s is 23:59:58.6 and rounds up to 23:59:59, while -0.4 s is
    // 23:59:59.6 and stays there.
    const struct {
        int64_t ns;
        const char* expected;
    } cases[] = {
        {at(13, 45, 30, 0), "13:45:30"},
        {at(13, 45, 30, 499), "13:45:30"},
        {at(13, 45, 30, 499) + 999'999, "13:45:30"},
        {at(13, 45, 30, 500), "13:45:31"},
        {at(0, 0, 59, 500), "00:01:00"},
        {at(9, 59, 59, 700), "10:00:00"},
        {at(23, 59, 59, 400), "23:59:59"},
        // The last half second of a day is not rounded up into the next one.
        {at(23, 59, 59, 500), "23:59:59"},
        {at(23, 59, 59, 999) + 999'999, "23:59:59"},
        {at(23, 59, 58, 600), "23:59:59"},
        {0, "00:00:00"},
        {-400'000'000, "23:59:59"},
        {-600'000'000, "23:59:59"},
        {-1'400'000'000, "23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(timeText(c.ns), c.expected) << c.ns;
}

// ---- number <-> text -------------------------------------------------------

TEST(Str, FormatsLikeBasic) {
    // A number that is not negative gets a blank in place of its sign. Whole numbers are written
    // in full up to 1e15; the others are rounded to seven significant digits. The notation is
    // chosen after rounding: 9999999.7 becomes 10000000, which needs eight digits, and so is
    // written " 1E+07".
    const struct {
        double v;
        const char* expected;
    } cases[] = {
        {7, " 7"},
        {0, " 0"},
        {-0.0, " 0"},
        {-3, "-3"},
        {45, " 45"},
        {102, " 102"},
        {-123456789012.0, "-123456789012"},
        {1e15, " 1000000000000000"},
        {1e16, " 1E+16"},
        {0.5, " .5"},  // classic BASIC drops the zero before the point
        {-0.5, "-.5"},
        {1.5, " 1.5"},
        {0.1, " .1"},
        {2.0 / 3.0, " .6666667"},
        {3.14159265, " 3.141593"},
        {123456.75, " 123456.8"},
        {0.99999999, " 1"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {-0.000012345, "-1.2345E-05"},
        {12345678.5, " 1.234568E+07"},
        {9999999.7, " 1E+07"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(c.v), c.expected) << c.v;
}

TEST(Val, ReadsTheLeadingNumber) {
    // Reading stops at the first character that cannot continue the number, and what was read so
    // far counts. An exponent, marked E or D, is taken only with digits behind it, so "1e+" is 1.
    // A blank may precede the sign but not follow it: "- 5" has no digits and gives 0.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},         {"0", 0},       {" 46", 46},   {"  -7", -7},   {"\t3.5", 3.5}, {"+2", 2},
        {"007", 7},      {"12abc", 12},  {"12 34", 12}, {"1.2.3", 1.2}, {".5", 0.5},    {"-.25", -0.25},
        {"1.5e3", 1500}, {"2E-2", 0.02}, {"3D2", 300},  {"1e", 1},      {"1e+", 1},     {"1ex", 1},
        {"abc", 0},      {"-", 0},       {".", 0},      {"- 5", 0},     {"1e-400", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.expected) << c.text;
    // Too large a number becomes infinity with its sign and does not fail, just as too small a one
    // becomes 0.
    EXPECT_EQ(val("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(val("-1e400"), -std::numeric_limits<double>::infinity());
}

TEST(Val, ReadsWhatStrWrites) {
    // These values are whole or have at most seven significant digits, so str loses nothing. 2.0 /
    // 3.0 would not come back, being written as .6666667.
    for (double v : {0.0, 7.0, -3.0, 0.5, -0.25, 123456.8, 1e15, 1.5e-5}) EXPECT_DOUBLE_EQ(val(str(v)), v) << v;
}

// str and val do their own digit work; printf and strtod are the reference for the
// rounding, on awkward values: halfway cases, the ends of the range, random bit patterns.
std::vector<double> awkwardNumbers() {
    std::vector<double> v = {0.12345675,
                             0.12345665,
                             1.0000005,
                             1.0000015,
                             9999999.5,
                             99999995.0,
                             1e15 + 0.5,
                             1e16,
                             1e22,
                             1e23,
                             123456789e300,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             0.1,
                             1.0 / 3,
                             4.35,
                             8.5e-5};
    // A fixed seed, so that a value that fails is there again on the next run.
    std::mt19937_64 bits(18);
    for (int i = 0; i < 3000; ++i) {
        uint64_t b = bits();
        double d;
        // Random bits taken as a double spread over the whole range of exponents, subnormals
        // included. Infinities and NaNs turn up among them and are dropped below.
        std::memcpy(&d, &b, sizeof d);
        if (std::isfinite(d)) v.push_back(d);
        // Random bits are mostly huge or tiny numbers; this adds ordinary ones, up to eight digits
        // with the point moved by 0 to 11 places.
        v.push_back(double(bits() % 100000000) / std::pow(10.0, double(bits() % 12)));
    }
    return v;
}

TEST(Str, RoundsAsPrintfDoes) {
    for (double v : awkwardNumbers()) {
        const double a = std::fabs(v);
        // str writes these whole numbers with all their digits, so seven digits from printf are no
        // reference for them. Zero goes here too, which leaves a nonzero digit in each value that
        // follows.
        if (a <= 1e15 && a == std::trunc(a)) continue;
        char buf[40];
        // Six decimals make seven significant digits in a fixed layout: for 2.0 / 3.0
        // "6.666667e-01", with the first digit at 0, the others at 2 to 7 and the exponent from 9
        // on.
        std::snprintf(buf, sizeof buf, "%.6e", a);
        std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 6);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int exp = std::atoi(buf + 9);
        const std::string s = str(v);
        // Whatever the notation, the significant digits and the exponent are printf's.
        std::string shown;
        int point = -1, e = 0;
        // Starts at 1 to pass over the sign or the blank. The digits are gathered without the
        // point, whose place among them is kept in point.
        for (std::size_t i = 1; i < s.size() && s[i] != 'E'; ++i) {
            if (s[i] == '.')
                point = int(shown.size());
            else
                shown += s[i];
        }
        if (point < 0) point = int(shown.size());
        if (auto at = s.find('E'); at != std::string::npos) e = std::atoi(s.c_str() + at + 1);
        const std::size_t lead = shown.find_first_not_of('0');
        ASSERT_NE(lead, std::string::npos) << s;
        std::string sig = shown.substr(lead);
        while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
        EXPECT_EQ(sig, digits) << v << " " << s;
        // Brings both notations to the exponent of the first significant digit. " .0001" has its
        // point at 0 and its first nonzero digit at 3, so 0 - 3 - 1 + 0 = -4; " 1.2345E-05" gives
        // 1 - 0 - 1 - 5 = -5.
        EXPECT_EQ(point - int(lead) - 1 + e, exp) << v << " " << s;
    }
}

TEST(Val, ReadsAsStrtodDoes) {
    // Texts that are hard to round: 9007199254740993 is 2^53 + 1, halfway between two doubles;
    // others have more digits than 64 bits hold, or lie at the smallest and just beyond the
    // largest double.
    std::vector<std::string> texts = {"9007199254740993",
                                      "0.1e-22",
                                      "123456789012345678901234567890",
                                      "4.9406564584124654e-324",
                                      "1.7976931348623159e308",
                                      "2.5e-5",
                                      "1234567890123456e7",
                                      "0.000000000000000000000000001234"};
    char buf[40];
    for (double v : awkwardNumbers()) {
        // Seventeen significant digits identify a double, so this text must give back v itself;
        // the six-digit one below usually names a neighbour.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        texts.push_back(buf);
        std::snprintf(buf, sizeof buf, "%.6g", v);
        texts.push_back(buf);
        texts.push_back(str(v));
    }
    for (const std::string& t : texts) {
        if (t.find_first_of("in") != std::string::npos) continue;  // inf, nan
        std::string plain = t;
        if (plain[0] == ' ') plain.erase(0, 1);
        // Compared exactly, not within a tolerance: val must pick the same double down to the last
        // bit.
        EXPECT_EQ(val(t), std::strtod(plain.c_str(), nullptr)) << t;
    }
}

// The terminal program runs under the user's locale: a decimal comma there must change
// neither reading nor writing. The locale is built for the test when the machine has none.
TEST(Val, SameUnderADecimalCommaLocale) {
    const char* name = "fr_FR.UTF-8";
    const std::string dir = testing::TempDir() + "vantelo-locale";
    // LOCPATH tells setlocale where to look for locales. It is set for this one call and removed
    // again, so that later lookups and child processes do not see the test's directory.
    auto use = [&](const char* path) {
        if (path) ::setenv("LOCPATH", path, 1);
        const bool ok = std::setlocale(LC_NUMERIC, name) != nullptr;
        ::unsetenv("LOCPATH");
        return ok;
    };
    // Tries the machine's own locale first, then one left in the directory by an earlier run, and
    // builds it only if both fail.
    if (!use(nullptr) && !use(dir.c_str())) {
        const std::string make =
            "mkdir -p '" + dir + "' && localedef -i fr_FR -f UTF-8 '" + dir + "/" + name + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) == 0) use(dir.c_str());
    }
    if (std::string(std::localeconv()->decimal_point) != ",") {
        // The locale belongs to the whole process, so it is put back before skipping; the tests
        // that run afterwards use printf and strtod.
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma (localedef failed)";
    }
    const double readComma = val("2,5");
    // A conversion that followed the locale would stop at the point and give -1.
    const double readPoint = val("-1.25e2");
    const std::string written = str(0.5) + "|" + str(-1234.567) + "|" + str(1.5e-5);
    double roundTrip = val(str(123456.8));
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(readComma, 2);  // a comma ends the number, as anywhere else
    EXPECT_EQ(readPoint, -125);
    EXPECT_EQ(written, " .5|-1234.567| 1.5E-05");
    EXPECT_DOUBLE_EQ(roundTrip, 123456.8);
}

// ---- random numbers --------------------------------------------------------

std::vector<double> draws(Random& r, int n) {
    // The generator is taken by reference, so the draws move the caller's own state on. The
    // reseeding tests depend on that.
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(r.next());
    return out;
}

TEST(Random, StaysInUnitInterval) {
    Random r;
    double lo = 1, hi = 0;
    for (int i = 0; i < 100'000; ++i) {
        const double x = r.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // Of 100,000 even draws about 100 fall below 0.001 and as many above 0.999, so a gap at either
    // end shows.
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

TEST(Random, StartsFromAFixedState) {
    Random a, b;
    EXPECT_EQ(draws(a, 5), draws(b, 5));
}

TEST(Random, ReseedKeepsPartOfTheOldState) {
    // Same seed with no draw in between: the same numbers follow.
    Random a;
    a.reseed(3600.5f);
    // The second reseed must change nothing: the seed replaces its part of the state and does not
    // mix with what was there.
    a.reseed(3600.5f);
    Random b;
    b.reseed(3600.5f);
    EXPECT_EQ(draws(a, 3), draws(b, 3));

    // Same seed after draws: the lower half has moved on, so the numbers differ.
    Random c;
    c.reseed(3600.5f);
    const auto first = draws(c, 2);
    c.reseed(3600.5f);
    EXPECT_NE(draws(c, 2), first);

    // Different seeds from the same state differ.
    Random d, e;
    d.reseed(1.0f);
    e.reseed(2.0f);
    EXPECT_NE(draws(d, 2), draws(e, 2));
}

// The sum over all cells of the squared deviation divided by the expected count. With 100
// expected, counts of 110 and 90 give 1 + 1 = 2; the more uneven the counts, the larger the sum.
double chiSquare(const std::vector<long>& counts, double expected) {
    double sum = 0;
    for (long n : counts) sum += (double(n) - expected) * (double(n) - expected) / expected;
    return sum;
}

// The game reseeds with the time of day on every animation frame and then throws both
// dice. The clock is a float that moves in whole ticks of 86400/1573040 s, 0 to 8 ticks
// a frame, so seeds often repeat. The dice must stay fair all the same.
TEST(Random, DiceThrownAfterClockReseedsAreFair) {
    constexpr int64_t kTicksPerDay = 1'573'040;
    constexpr int kSessions = 20, kFramesPerSession = 10'000;
    constexpr int kFrames = kSessions * kFramesPerSession;
    // Critical values at significance 0.001: 5 and 35 degrees of freedom.
    constexpr double kLimit5 = 20.52, kLimit35 = 66.62;

    std::mt19937_64 clock(20260222);  // fixed, so the test repeats itself
    std::vector<long> die1(6), die2(6), pairs(36);
    for (int s = 0; s < kSessions; ++s) {
        Random rng;  // each session is a fresh program run
        int64_t tick = int64_t(clock() % kTicksPerDay);
        for (int f = 0; f < kFramesPerSession; ++f) {
            // A step of 0 comes about once in nine frames and repeats the seed. The remainder
            // carries the clock past midnight.
            tick = (tick + int64_t(clock() % 9)) % kTicksPerDay;
            rng.reseed(float(double(tick) * 86400.0 / double(kTicksPerDay)));
            const int a = int(std::floor(rng.next() * 6));
            const int b = int(std::floor(rng.next() * 6));
            ++die1[a];
            ++die2[b];
            // The two dice make one cell from 0 to 35: a = 2 and b = 4 count in cell 16. Each die
            // can be fair alone while one depends on the other, which only these pairs reveal.
            ++pairs[a * 6 + b];
        }
    }
    // With 200,000 throws each face is expected about 33,333 times and each pair about 5,556
    // times.
    EXPECT_LT(chiSquare(die1, kFrames / 6.0), kLimit5);
    EXPECT_LT(chiSquare(die2, kFrames / 6.0), kLimit5);
    EXPECT_LT(chiSquare(pairs, kFrames / 36.0), kLimit35);
}

}  // namespace
}  // namespace platform
