// Number-to-text conversions: the digit patterns the windows and reports use,
// and the general form.
#pragma once

#include <string>

namespace qz1 {

// Formats v with a digit pattern such as "#0", "#0.000", "###0.0#" or
// "###0.0#####": '0' is a required digit, '#' an optional one. Before the
// point the count of '0' sets the minimum number of digits; after it the '0'
// are required decimals and the '#' optional ones, whose trailing zeros are
// dropped. The value's decimal form with 15 significant digits is rounded half
// away from zero, so 2.675 with "#0.00" gives "2.68". A value that rounds to
// zero never shows a minus sign.
std::string format_pattern(double v, const char* pattern);

// An uncertainty in the digits of `pattern`, except one that would round to
// zero there: it keeps two significant digits of its own ("2.7e-05"), so that
// a bar is never shown as none.
std::string format_uncertainty(double u, const char* pattern);

// The general form: the shortest text with at most 15 significant digits,
// no trailing zeros and no decimal point for whole numbers (20.0 -> "20",
// 0.5 -> "0.5"). Very large or very small magnitudes use the exponent form
// "1.5E-7", "1E20".
std::string float_to_str(double v);

// printf with a std::string result, in the "C" locale conventions.
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qz1
