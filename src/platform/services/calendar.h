// Dates and times as the game reads and shows them.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cp850.h"

namespace platform {

// Days since 1899-12-30, the classic BASIC date serial (2 is 1900-01-01).
struct DateValue {
    int32_t serial;
    friend bool operator==(DateValue, DateValue) = default;
};

// Only real Gregorian dates from 1753 to 2078 are accepted.
std::optional<DateValue> dateSerial(int day, int month, int year);

// Day first: "DD-MM-YYYY", separators '-', '/' or '.', day and month of 1 or 2 digits.
std::optional<DateValue> dateValueFromText(std::string_view dmy);

// 1 Sunday ... 7 Saturday.
int weekday(DateValue date);

// Tokens: dddd/ddd weekday name (full/3 letters), dd/d day, mmmm/mmm month name
// (full/3 letters), mm/m month, yyyy/yy year; anything else is copied. French names.
Text formatDate(DateValue date, std::string_view pattern);

struct LocalTime {
    int year, month, day, hour, minute, second;
    int64_t nanos;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// localNs: nanoseconds since 1970-01-01 00:00 local time; may be negative.
LocalTime civilFromNs(int64_t localNs);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar; negative before it.
int64_t daysFromCivil(int64_t year, int month, int day);

// "MM-DD-YYYY".
Text dateText(int64_t localNs);

// "HH:MM:SS", rounded to the nearest second but never past 23:59:59 into the next day.
Text timeText(int64_t localNs);

}  // namespace platform
