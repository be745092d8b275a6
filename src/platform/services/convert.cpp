#include "platform/services/convert.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

Text str(double v) {
    if (std::isnan(v)) return " NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : " Inf";
    Text out(1, std::signbit(v) && v != 0 ? '-' : ' ');
    const double a = std::fabs(v);
    char buf[40];
    if (a <= 1e15 && a == std::trunc(a)) {
        std::snprintf(buf, sizeof buf, "%.0f", a);
        return out + buf;
    }
    // Round to 7 significant digits first; the rounded exponent picks the notation.
    std::snprintf(buf, sizeof buf, "%.6e", a);
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 6);
    const int exp = std::atoi(buf + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());
    if (exp >= -4 && exp < 7) {
        if (exp < 0) {
            out += '.';
            out.append(std::size_t(-exp - 1), '0');
            out += digits;
        } else if (n > exp + 1) {
            out += digits.substr(0, std::size_t(exp + 1));
            out += '.';
            out += digits.substr(std::size_t(exp + 1));
        } else {
            out += digits;
            out.append(std::size_t(exp + 1 - n), '0');
        }
        return out;
    }
    out += digits[0];
    if (n > 1) out += '.' + digits.substr(1);
    std::snprintf(buf, sizeof buf, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + buf;
}

double val(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    // Rebuilt in a plain form for strtod, with the locale's decimal point: the terminal
    // program runs under the user's locale, where the point may be a comma.
    const char* localePoint = std::localeconv()->decimal_point;
    const std::string point = localePoint && *localePoint ? localePoint : ".";
    std::string number;
    int digitCount = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++digitCount;
            number += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            number += point;
        } else {
            break;
        }
    }
    if (digitCount == 0) return 0;

    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        const std::size_t expDigits = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && exponent.size() < 12) exponent += s[j++];
        if (j > expDigits) number += exponent;
    }

    // Overflow gives infinity and underflow zero (or a denormal), as wanted; errno is not needed.
    const double result = std::strtod(number.c_str(), nullptr);
    return negative ? -result : result;
}

}  // namespace platform
