// Text conversions used throughout: trimming, upper case, text to number with
// a conversion error that names the text, and scanf-style number scanning.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qz1 {

// A text that does not convert to a number. The message names the text as it
// was typed, so the window that catches it can show it as it stands:
// "'abc' は有効な浮動小数点数ではありません。". When the field is given (the name
// the window shows for it: "熱橋ピッチ", "X方向寸法 3列目", "記号A（合板）の物性値")
// the message starts with it: "熱橋ピッチ：'abc' は有効な浮動小数点数ではありません。".
class ConversionError : public std::runtime_error {
 public:
  ConversionError(const std::string& text, bool integer, const std::string& field = "");
  const std::string& text() const { return text_; }
  const std::string& field() const { return field_; }
  bool integer() const { return integer_; }

 private:
  std::string text_;
  std::string field_;
  bool integer_;
};

// Removes leading and trailing blanks and control characters (bytes <= 0x20).
std::string trim(std::string_view s);

// ASCII upper case; bytes of multi-byte characters are left alone.
std::string upper_case(std::string_view s);

// The full-width forms that a Japanese input method types into a number
// field, in their ASCII form: the digits '０'..'９' (U+FF10..U+FF19), the
// minus signs '－' (U+FF0D) and '−' (U+2212), the plus sign '＋' (U+FF0B) and
// the point '．' (U+FF0E). Every other byte stays as it is.
std::string ascii_number_text(std::string_view s);

// Whole text to a 32-bit integer. Leading and trailing blanks are allowed; a
// sign, then decimal digits, in ASCII or full-width forms (ascii_number_text).
// Anything else, or a value outside the 32-bit range, throws ConversionError
// with the text as it was given and, when named, the field.
int str_to_int(std::string_view s, const std::string& field = "");

// Whole text to a floating-point value. Leading and trailing blanks are
// allowed; [sign] digits [. digits] [e [sign] digits], at least one digit in
// the mantissa, in ASCII or full-width forms (ascii_number_text). "inf",
// "nan", hex forms and out-of-range values throw ConversionError with the
// text as it was given and, when named, the field.
double str_to_float(std::string_view s, const std::string& field = "");

// As str_to_float, rounded to the 32-bit float the model state keeps.
float str_to_float32(std::string_view s, const std::string& field = "");

// scanf("%f")-style scanning: skips white space at pos, then reads the longest
// prefix that forms a decimal number ([sign] digits [. digits] [e [sign]
// digits]). On success advances pos past the number and returns true; on
// failure leaves pos at the first non-blank and returns false.
bool scan_number(std::string_view s, size_t& pos, double& out);

// scanf("%d")-style: skips white space, then [sign] digits (32-bit range).
bool scan_int(std::string_view s, size_t& pos, int& out);

// scanf("%s")-style: skips white space, then reads bytes up to the next white
// space. Returns false at the end of the text.
bool scan_token(std::string_view s, size_t& pos, std::string& out);

}  // namespace qz1
