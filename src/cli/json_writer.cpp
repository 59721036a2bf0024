/*
 * Builds a JSON document in out_ while stack_ holds one Level per open container. Values pass
 * through before_value(), which either completes a pending key or has separate() write the comma
 * and spacing of an array element. key() calls separate() itself and sets after_key_, so the next
 * value follows on the same line. Calls that break this order throw std::logic_error before they
 * add text.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qz1::cli {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there do
// not form one (overlong forms, surrogates and values above U+10FFFF count as
// invalid).
size_t utf8_sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0 together
  // with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of s is rejected before its missing bytes are read.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte does not rule out every bad value: ED A0 80 decodes to the surrogate 0xD800 and
  // F4 90 80 80 to 0x110000.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_sequence_length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Skipping just one byte keeps a good character behind a broken lead: E3 41 becomes U+FFFD
      // and "A".
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string json_quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = utf8_sequence_length(s, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

void JsonWriter::separate() {
  // Needs an open container; both callers check stack_ first.
  Level& top = stack_.back();
  if (!top.empty) out_ += ',';
  top.empty = false;
  if (top.compact) {
    // The last character is a comma except before the first member, which therefore sits directly
    // against the brace.
    if (out_.back() == ',') out_ += ' ';
    return;
  }
  out_ += '\n';
  out_.append(2 * stack_.size(), ' ');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) {
    // Text with no open container means the document is already complete.
    if (!out_.empty()) throw std::logic_error("JsonWriter: a second top-level value");
    return;
  }
  if (stack_.back().object) throw std::logic_error("JsonWriter: an object member without a key");
  separate();
}

JsonWriter& JsonWriter::key(std::string_view k) {
  if (stack_.empty() || !stack_.back().object || after_key_)
    throw std::logic_error("JsonWriter: a key outside an object");
  separate();
  out_ += json_quote(k);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

void JsonWriter::begin_object(bool compact) {
  before_value();
  out_ += '{';
  stack_.push_back({true, compact});
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  stack_.push_back({false});
}

void JsonWriter::end_object() {
  if (stack_.empty() || !stack_.back().object || after_key_) throw std::logic_error("JsonWriter: unbalanced object");
  // Copied because pop_back() destroys the element; the shorter stack then gives the closing brace
  // the indentation of the enclosing level.
  const Level top = stack_.back();
  stack_.pop_back();
  if (!top.empty && !top.compact) {
    out_ += '\n';
    out_.append(2 * stack_.size(), ' ');
  }
  out_ += '}';
  if (stack_.empty()) out_ += '\n';
}

void JsonWriter::end_array() {
  if (stack_.empty() || stack_.back().object) throw std::logic_error("JsonWriter: unbalanced array");
  const Level top = stack_.back();
  stack_.pop_back();
  if (!top.empty) {
    out_ += '\n';
    out_.append(2 * stack_.size(), ' ');
  }
  out_ += ']';
  if (stack_.empty()) out_ += '\n';
}

void JsonWriter::value(std::string_view s) {
  before_value();
  out_ += json_quote(s);
}

namespace {

// The shortest digits that read back as the same value (std::to_chars in
// scientific form), written as JavaScript writes numbers: positional from
// 1e-7 up to 1e21 ("20", "0.0125", "123456789"), with an exponent outside
// that range ("1e-7", "2.5e+21").
template <typename T>
std::string number_text(T v) {
  // Needs a finite v, since the text for infinity or NaN has no 'e' to split at.
  char sci[64];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const std::string_view text(sci, static_cast<size_t>(r.ptr - sci));
  const size_t e = text.find('e');
  const bool negative = text.front() == '-';
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (digits == "0") return "0";  // -0 too
  std::string out = negative ? "-" : "";
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point after the first digit
  // With k digits and the point after n of them, 20 has digits "2" and n = 2, so one zero is
  // appended; 0.0125 has "125" and n = -1, giving "0." + "0" + "125".
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return out;
}

}  // namespace

void JsonWriter::value(double v) {
  if (!std::isfinite(v)) {
    // null() calls before_value() itself; a second call here would add another comma or throw for
    // a missing key.
    null();
    return;
  }
  before_value();
  out_ += number_text(v);
}

// Widening to double first would print 0.1f as 0.10000000149011612 instead of 0.1.
void JsonWriter::value(float v) {
  if (!std::isfinite(v)) {
    null();
    return;
  }
  before_value();
  out_ += number_text(v);
}

void JsonWriter::value(int v) {
  // The cast selects the int64_t overload; without it this would call itself.
  value(static_cast<int64_t>(v));
}

void JsonWriter::value(int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void JsonWriter::value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

}  // namespace qz1::cli
