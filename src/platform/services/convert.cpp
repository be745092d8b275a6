#include "platform/services/convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

    // Rebuilt in a plain form so that from_chars (locale-free) reads it.
    std::string number;
    int digitCount = 0, intDigits = 0, firstNonzero = -1;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (c != '0' && firstNonzero < 0) firstNonzero = digitCount;
            ++digitCount;
            if (!seenPoint) ++intDigits;
            number += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            number += c;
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

    double result = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by where the leading digit lands.
        const auto e = number.find('e');
        const long long shift = e == std::string::npos ? 0 : std::atoll(number.c_str() + e + 1);
        result = intDigits - firstNonzero + shift > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -result : result;
}

}  // namespace platform
