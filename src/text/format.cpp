#include "text/format.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qz1 {

namespace {

// The 15 significant decimal digits of |v| and its decimal exponent:
// |v| = d0.d1d2...d14 x 10^exp.
void decimal_digits(double v, std::string& digits, int& exp) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  exp = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// What a digit pattern asks for: the required integer digits (the '0'
// before the point), the required decimals ('0' after it) and all decimals
// ('0' and '#' after it).
struct DigitPattern {
  int min_int = 0;
  int min_frac = 0;
  int max_frac = 0;
};

DigitPattern read_pattern(const char* pattern) {
  DigitPattern d;
  bool after_point = false;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '.') {
      after_point = true;
    } else if (*p == '0') {
      if (after_point) {
        ++d.min_frac;
        ++d.max_frac;
      } else {
        ++d.min_int;
      }
    } else if (*p == '#') {
      if (after_point) ++d.max_frac;
    }
  }
  return d;
}

// Adds one to the last digit of `kept`, carrying through nines; a carry out
// of the first digit gives a new leading 1 one place higher.
void round_up(std::string& kept, int& top_exp) {
  int i = static_cast<int>(kept.size()) - 1;
  while (i >= 0 && kept[i] == '9') kept[i--] = '0';
  if (i >= 0) {
    ++kept[i];
  } else {
    kept.insert(kept.begin(), '1');
    ++top_exp;
  }
}

// The digits of |v| down to the place 10^-max_frac, rounded half away from
// zero at the next one, most significant first, with the place value
// exponent of the first ("0" at 10^0 for nothing left).
std::string rounded_digits(double v, int max_frac, int& top_exp) {
  std::string digits;
  int exp = 0;
  decimal_digits(v, digits, exp);
  // Digit k of `digits` has the place value 10^(exp - k).
  const int keep = exp + 1 + max_frac;  // number of leading digits kept
  top_exp = exp;
  if (v == 0.0 || keep < 0) {
    top_exp = 0;
    return "0";
  }
  if (keep >= static_cast<int>(digits.size())) return digits + std::string(keep - digits.size(), '0');
  std::string kept = digits.substr(0, keep);
  if (digits[keep] >= '5') round_up(kept, top_exp);
  if (kept.empty()) {
    kept = "0";
    top_exp = 0;
  }
  return kept;
}

// The kept digits as the integer and the fraction digits the pattern shows:
// leading integer zeros dropped, then padded to the required digits; optional
// trailing decimal zeros dropped.
void pattern_parts(const std::string& kept, int top_exp, const DigitPattern& d, std::string& int_part,
                   std::string& frac_part) {
  const int n = static_cast<int>(kept.size());
  for (int k = 0; k < n; ++k) {
    const int place = top_exp - k;
    if (place >= 0)
      int_part.push_back(kept[k]);
    else if (-place <= d.max_frac)
      frac_part.push_back(kept[k]);
  }
  // Places between the last kept digit and the point (large values).
  const int lowest_place = top_exp - (n - 1);
  if (lowest_place > 0) int_part.append(lowest_place, '0');
  // Leading fraction zeros for small values (top_exp < -1).
  if (top_exp < -1) frac_part.insert(0, std::string(std::min(-top_exp - 1, d.max_frac), '0'));
  if (static_cast<int>(frac_part.size()) > d.max_frac) frac_part.resize(d.max_frac);
  while (static_cast<int>(frac_part.size()) < d.min_frac) frac_part.push_back('0');
  const size_t nz = int_part.find_first_not_of('0');
  int_part = (nz == std::string::npos) ? std::string() : int_part.substr(nz);
  while (static_cast<int>(int_part.size()) < d.min_int) int_part.insert(int_part.begin(), '0');
  while (static_cast<int>(frac_part.size()) > d.min_frac && frac_part.back() == '0') frac_part.pop_back();
}

}  // namespace

std::string format_pattern(double v, const char* pattern) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const DigitPattern d = read_pattern(pattern);
  int top_exp = 0;
  const std::string kept = rounded_digits(v, d.max_frac, top_exp);
  std::string int_part, frac_part;
  pattern_parts(kept, top_exp, d, int_part, frac_part);

  bool all_zero =
      int_part.find_first_not_of('0') == std::string::npos && frac_part.find_first_not_of('0') == std::string::npos;
  std::string r;
  if (v < 0 && !all_zero) r.push_back('-');
  r += int_part;
  if (!frac_part.empty()) {
    r.push_back('.');
    r += frac_part;
  }
  if (r.empty() || r == "-") r = "0";
  return r;
}

std::string float_to_str(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0.0) return "0";
  std::string digits;
  int exp = 0;
  decimal_digits(v, digits, exp);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string r = v < 0 ? "-" : "";
  if (exp >= 15 || exp < -5) {
    r.push_back(digits[0]);
    if (digits.size() > 1) {
      r.push_back('.');
      r += digits.substr(1);
    }
    r += "E" + std::to_string(exp);
    return r;
  }
  if (exp >= 0) {
    std::string ip = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
    if (static_cast<int>(ip.size()) < exp + 1) ip.append(exp + 1 - ip.size(), '0');
    r += ip;
    if (static_cast<int>(digits.size()) > exp + 1) r += "." + digits.substr(exp + 1);
  } else {
    r += "0." + std::string(-exp - 1, '0') + digits;
  }
  return r;
}

std::string strprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string r;
  if (n > 0) {
    r.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(r.data(), r.size(), fmt, ap2);
    r.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return r;
}

}  // namespace qz1

namespace qz1 {

std::string format_uncertainty(double u, const char* pattern) {
  const char* point = std::strchr(pattern, '.');
  const int decimals = point ? static_cast<int>(std::strlen(point + 1)) : 0;
  if (u > 0.0 && u < 0.5 * std::pow(10.0, -decimals)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", u);
    return text;
  }
  return format_pattern(u, pattern);
}

}  // namespace qz1
