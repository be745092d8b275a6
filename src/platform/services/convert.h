// BASIC-style number <-> text conversions.
#pragma once
#include <string_view>

#include "platform/cp850.h"

namespace platform {

// STR$: one leading blank for a non-negative number, "-" for a negative one.
// Integers up to 1e15 print in full; other values get up to 7 significant digits
// without trailing zeros and without a zero before the point (0.5 -> " .5"), or
// an exponent ("1.5E+08", "1E-05") when fixed notation would need more digits.
Text str(double v);

// VAL: leading blanks and tabs, optional sign, digits with an optional point and
// an optional exponent (E or D); stops at the first character that doesn't fit.
// Nothing readable gives 0.
double val(std::string_view text);

}  // namespace platform
