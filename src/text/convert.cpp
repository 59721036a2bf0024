/*
 * Reads numbers from text in two styles. The whole-text conversions turn full-width forms into
 * ASCII, trim, and then demand that nothing is left over; a refusal throws ConversionError with
 * the text as it was given. The scan functions take the bytes as they are, report failure by
 * returning false and move the caller's pos, so that successive calls walk along one text.
 * str_to_float and scan_number share number_length, which decides what counts as a number, and
 * parse_double, which computes it.
 */
#include "text/convert.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qz1 {

namespace {

bool is_blank(char c) {
  // Without the cast, the bytes of multi-byte characters would be negative where char is signed,
  // and would count as blanks.
  return static_cast<unsigned char>(c) <= 0x20;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the longest decimal-number prefix of s starting at pos, or 0.
size_t number_length(std::string_view s, size_t pos) {
  size_t i = pos;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    ++i;
    ++int_digits;
  }
  size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && is_digit(s[j])) {
      ++j;
      ++frac_digits;
    }
    // The point counts only with a digit on at least one side: "5." and ".5" both have length 2, a
    // lone "." has 0.
    if (int_digits + frac_digits > 0) i = j;
  }
  if (int_digits + frac_digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp_digits = 0;
    while (j < s.size() && is_digit(s[j])) {
      ++j;
      ++exp_digits;
    }
    // An exponent without digits is left out of the number: "12e+" has length 2.
    if (exp_digits > 0) i = j;
  }
  return i - pos;
}

bool parse_double(std::string_view s, size_t pos, size_t len, double& out) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string buf(s.substr(pos, len));
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(buf.c_str(), &end);
  if (end != buf.c_str() + buf.size()) return false;
  // Only overflow is refused here: "1e999" fails, while a value too small for a double passes as
  // zero or a tiny number.
  if (errno == ERANGE && std::isinf(v)) return false;
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

ConversionError::ConversionError(const std::string& text, bool integer, const std::string& field)
    : std::runtime_error((field.empty() ? "" : field + "：") + "'" + text +
                         (integer ? "' は有効な整数ではありません。" : "' は有効な浮動小数点数ではありません。")),
      text_(text),
      field_(field),
      integer_(integer) {}

std::string ascii_number_text(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (i + 2 < s.size() && b(0) == 0xEF && b(1) == 0xBC) {
      const unsigned char c = b(2);
      if (c >= 0x90 && c <= 0x99) {  // U+FF10..U+FF19 '０'..'９'
        r += static_cast<char>('0' + (c - 0x90));
        // With the loop's own ++i this passes the three bytes of the character; EF BC 95 has given
        // '5' (0x95 - 0x90 = 5).
        i += 2;
        continue;
      }
      if (c == 0x8D || c == 0x8B || c == 0x8E) {  // U+FF0D '－', U+FF0B '＋', U+FF0E '．'
        r += c == 0x8D ? '-' : c == 0x8B ? '+' : '.';
        i += 2;
        continue;
      }
    }
    if (i + 2 < s.size() && b(0) == 0xE2 && b(1) == 0x88 && b(2) == 0x92) {  // U+2212 '−'
      r += '-';
      i += 2;
      continue;
    }
    r += s[i];
  }
  return r;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string upper_case(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

int str_to_int(std::string_view s, const std::string& field) {
  auto fail = [&] { return ConversionError(std::string(s), true, field); };
  std::string t = trim(ascii_number_text(s));
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i >= t.size()) throw fail();
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) throw fail();
    v = v * 10 + (t[i] - '0');
    // Checked at every digit, so v cannot overflow however long the text is. The extra 1 lets
    // 2147483648 through for "-2147483648"; without the minus sign the range check after the loop
    // refuses it.
    if (v > static_cast<long long>(INT_MAX) + 1) throw fail();
  }
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) throw fail();
  return static_cast<int>(v);
}

double str_to_float(std::string_view s, const std::string& field) {
  std::string t = trim(ascii_number_text(s));
  size_t len = number_length(t, 0);
  double v = 0;
  // number_length must cover the whole text before strtod sees it. That refuses "1.5mm", and also
  // "inf" and "0x10", which strtod itself would accept.
  if (len == 0 || len != t.size() || !parse_double(t, 0, len, v)) throw ConversionError(std::string(s), false, field);
  return v;
}

float str_to_float32(std::string_view s, const std::string& field) {
  double v = str_to_float(s, field);
  float f = static_cast<float>(v);
  // A value such as 1e39 fits a double but not a float, so the range is checked again after
  // narrowing.
  if (!std::isfinite(f)) throw ConversionError(std::string(s), false, field);
  return f;
}

bool scan_number(std::string_view s, size_t& pos, double& out) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  size_t len = number_length(s, pos);
  if (len == 0) return false;
  double v = 0;
  if (!parse_double(s, pos, len, v)) return false;
  out = v;
  pos += len;
  return true;
}

bool scan_int(std::string_view s, size_t& pos, int& out) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  size_t i = pos;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  size_t digits_start = i;
  long long v = 0;
  while (i < s.size() && is_digit(s[i])) {
    v = v * 10 + (s[i] - '0');
    // Too many digits fail the scan as a whole; it does not stop at the part that fits.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
    ++i;
  }
  if (i == digits_start) return false;
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  // out is written, and pos moved past the number, only on success. "12.5" gives 12 and leaves pos
  // at the point.
  out = static_cast<int>(v);
  pos = i;
  return true;
}

bool scan_token(std::string_view s, size_t& pos, std::string& out) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  if (pos >= s.size()) return false;
  size_t b = pos;
  while (pos < s.size() && !is_blank(s[pos])) ++pos;
  out.assign(s.substr(b, pos - b));
  return true;
}

}  // namespace qz1
