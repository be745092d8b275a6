#include "platform/services/convert.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifndef VANTELO_NO_STRTOD
#include <cstdlib>
#endif

// No printf and, where VANTELO_NO_STRTOD is set (the browser), no strtod: their floating-point
// cores would outweigh the rest of the program, for numbers that are nearly always integers.
namespace platform {

namespace {

void appendDigits(std::string& out, uint64_t v) {
    char buf[20];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += buf[--n];
}

// A non-negative integer in base 10^9, lowest limb first.
struct Decimal {
    std::vector<uint32_t> limbs;
    explicit Decimal(uint64_t v) {
        do {
            limbs.push_back(uint32_t(v % 1'000'000'000));
            v /= 1'000'000'000;
        } while (v);
    }
    void times(uint32_t k) {  // k < 2^32: limb * k + carry stays below 2^63
        uint64_t carry = 0;
        for (uint32_t& l : limbs) {
            const uint64_t x = uint64_t(l) * k + carry;
            l = uint32_t(x % 1'000'000'000);
            carry = x / 1'000'000'000;
        }
        while (carry) {
            limbs.push_back(uint32_t(carry % 1'000'000'000));
            carry /= 1'000'000'000;
        }
    }
    std::string digits() const {
        std::string s;
        appendDigits(s, limbs.back());
        for (std::size_t i = limbs.size() - 1; i-- > 0;) {
            const std::size_t at = s.size();
            appendDigits(s, limbs[i]);
            s.insert(at, 9 - (s.size() - at), '0');
        }
        return s;
    }
};

// The 7 significant digits of a > 0 (finite), rounded half to even on its exact value, and
// the decimal exponent of the first: what "%.6e" prints.
std::string sevenDigits(double a, int& exp10) {
    int e2 = 0;
    const double m = std::frexp(a, &e2);
    Decimal exact(uint64_t(std::ldexp(m, 53)));
    e2 -= 53;  // a = mantissa * 2^e2 = exact * 10^-shift
    int shift = 0;
    for (; e2 >= 29; e2 -= 29) exact.times(1u << 29);
    if (e2 > 0) exact.times(1u << e2);
    for (; e2 <= -13; e2 += 13, shift += 13) exact.times(1220703125u);  // 5^13
    for (; e2 < 0; ++e2, ++shift) exact.times(5);
    const std::string all = exact.digits();
    exp10 = int(all.size()) - 1 - shift;
    std::string d = all.substr(0, 7);
    d.resize(7, '0');
    if (all.size() > 7) {
        const char next = all[7];
        const bool beyondHalf = all.find_first_not_of('0', 8) != std::string::npos;
        if (next > '5' || (next == '5' && (beyondHalf || (d[6] - '0') % 2 == 1))) {
            int i = 6;
            for (; i >= 0 && d[std::size_t(i)] == '9'; --i) d[std::size_t(i)] = '0';
            if (i < 0) {
                d = "1000000";
                ++exp10;
            } else {
                ++d[std::size_t(i)];
            }
        }
    }
    return d;
}

}  // namespace

Text str(double v) {
    if (std::isnan(v)) return " NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : " Inf";
    Text out(1, std::signbit(v) && v != 0 ? '-' : ' ');
    const double a = std::fabs(v);
    if (a <= 1e15 && a == std::trunc(a)) {
        appendDigits(out, uint64_t(a));
        return out;
    }
    // Round to 7 significant digits first; the rounded exponent picks the notation.
    int exp = 0;
    std::string digits = sevenDigits(a, exp);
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
    out += 'E';
    out += exp < 0 ? '-' : '+';
    if (std::abs(exp) < 10) out += '0';
    appendDigits(out, uint64_t(std::abs(exp)));
    return out;
}

namespace {

// The significant digits read, without leading zeros, and the power of ten that scales them.
struct Mantissa {
    std::string digits;
    int64_t scale = 0;
    int digitCount = 0;  // leading zeros too: none means nothing was read
};

// Digits with an optional point, from `i`; `i` ends past them.
Mantissa readMantissa(std::string_view s, std::size_t& i) {
    Mantissa m;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++m.digitCount;
            if (c != '0' || !m.digits.empty()) m.digits += c;
            if (seenPoint) --m.scale;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    return m;
}

// The exponent that an E or a D at `i` starts; 0 without one.
int64_t readExponent(std::string_view s, std::size_t i) {
    if (i >= s.size() || (s[i] != 'E' && s[i] != 'e' && s[i] != 'D' && s[i] != 'd')) return 0;
    std::size_t j = i + 1;
    bool minus = false;
    std::size_t width = 11;  // sign and digits: longer exponents are cut there
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
        minus = s[j++] == '-';
        --width;
    }
    int64_t e = 0;
    for (std::size_t k = 0; k < width && j < s.size() && s[j] >= '0' && s[j] <= '9'; ++k) e = e * 10 + (s[j++] - '0');
    return minus ? -e : e;
}

// Up to 15 digits are exact in a double, and so is every power of ten up to 1e22: one
// multiplication or division then rounds as the exact reading would.
double valueOf(const std::string& digits, int64_t scale) {
    std::size_t used = digits.size();
    while (used > 0 && digits[used - 1] == '0') --used;
    const int64_t exactScale = scale + int64_t(digits.size() - used);
    if (used == 0) return 0;
    if (used <= 15 && exactScale >= -22 && exactScale <= 22) {
        uint64_t d = 0;
        for (std::size_t k = 0; k < used; ++k) d = d * 10 + uint64_t(digits[k] - '0');
        double p = 1;
        for (int64_t k = 0; k < (exactScale < 0 ? -exactScale : exactScale); ++k) p *= 10;
        return exactScale < 0 ? double(d) / p : double(d) * p;
    }
#ifndef VANTELO_NO_STRTOD
    // Written without a point, so that the user's locale (the terminal program runs under
    // it, where the point may be a comma) cannot change the reading. Overflow gives
    // infinity and underflow zero (or a denormal), as wanted; errno is not needed.
    return std::strtod((digits + "e" + std::to_string(scale)).c_str(), nullptr);
#else
    // Near the exact reading, not always the nearest double: only long or huge numbers come here.
    double d = 0;
    for (std::size_t k = 0; k < used && k < 19; ++k) d = d * 10 + (digits[k] - '0');
    int64_t e = exactScale + int64_t(used > 19 ? used - 19 : 0);
    for (; e > 0 && d < 1e308; --e) d *= 10;
    for (; e < 0 && d > 0; ++e) d /= 10;
    return e > 0 ? HUGE_VAL : d;
#endif
}

}  // namespace

double val(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const Mantissa m = readMantissa(s, i);
    if (m.digitCount == 0) return 0;
    const double result = valueOf(m.digits, m.scale + readExponent(s, i));
    return negative ? -result : result;
}

}  // namespace platform
