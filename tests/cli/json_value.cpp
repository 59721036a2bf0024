/*
 * Parses JSON text into a tree of JsonValue nodes and gives checked access to it. The parser is a
 * recursive descent over one cursor: value() picks a branch from the first character and calls
 * itself for members and elements, and the first error throws with its byte offset. The accessors
 * throw as well when the kind, key or index does not match, so output of the wrong shape ends a
 * test instead of passing as a default value.
 */
#include "cli/json_value.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace qz1::test {

namespace {

// Keeps a reference to the text, which must outlive the parser. p_ is the offset of the next
// unread byte, and a parsing method that succeeds leaves it just after what it consumed.
class Parser {
 public:
  explicit Parser(const std::string& t) : t_(t) {}

  JsonValue document() {
    JsonValue v = value();
    skip_ws();
    if (p_ != t_.size()) fail("text after the document");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(p_));
  }
  void skip_ws() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }
  // Moves the cursor only on a match, so callers can try one word after another. compare stops at
  // the end of the text, so a cut-off word is simply no match.
  bool literal(const char* word) {
    size_t n = std::strlen(word);
    if (t_.compare(p_, n, word) != 0) return false;
    p_ += n;
    return true;
  }

  JsonValue value() {
    skip_ws();
    if (p_ >= t_.size()) fail("unexpected end");
    JsonValue v;
    char c = t_[p_];
    if (c == '{') {
      v.kind = JsonValue::Kind::Object;
      ++p_;
      skip_ws();
      if (p_ < t_.size() && t_[p_] == '}') {
        ++p_;
        return v;
      }
      // A comma leads back to the key check, so a trailing comma as in {"a":1,} fails with
      // "expected a key".
      for (;;) {
        skip_ws();
        if (p_ >= t_.size() || t_[p_] != '"') fail("expected a key");
        std::string k = string_body();
        skip_ws();
        if (p_ >= t_.size() || t_[p_] != ':') fail("expected ':'");
        ++p_;
        // A second value for the same key would silently replace the first, so it is an error.
        if (v.obj.count(k)) fail("duplicate key " + k);
        v.obj[k] = value();
        skip_ws();
        if (p_ < t_.size() && t_[p_] == ',') {
          ++p_;
          continue;
        }
        if (p_ < t_.size() && t_[p_] == '}') {
          ++p_;
          return v;
        }
        fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v.kind = JsonValue::Kind::Array;
      ++p_;
      skip_ws();
      if (p_ < t_.size() && t_[p_] == ']') {
        ++p_;
        return v;
      }
      for (;;) {
        // After a trailing comma, as in [1,], this call meets the bracket and fails with "bad
        // number".
        v.arr.push_back(value());
        skip_ws();
        if (p_ < t_.size() && t_[p_] == ',') {
          ++p_;
          continue;
        }
        if (p_ < t_.size() && t_[p_] == ']') {
          ++p_;
          return v;
        }
        fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      v.str = string_body();
      return v;
    }
    // null returns the node as constructed, and false below likewise leaves b at its default.
    if (literal("null")) return v;
    if (literal("true")) {
      v.kind = JsonValue::Kind::Bool;
      v.b = true;
      return v;
    }
    if (literal("false")) {
      v.kind = JsonValue::Kind::Bool;
      return v;
    }
    // Whatever matched no branch above is tried as a number, so a stray letter is reported as "bad
    // number".
    v.kind = JsonValue::Kind::Number;
    v.num = number();
    return v;
  }

  // Walks the JSON number grammar by hand first, because strtod alone would also take forms such
  // as hex, inf or a leading plus.
  double number() {
    size_t s = p_;
    if (p_ < t_.size() && t_[p_] == '-') ++p_;
    if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) fail("bad number");
    // A leading zero stands alone: in 012 the cursor stops after the 0, and the caller then fails
    // on the 1.
    if (t_[p_] == '0') {
      ++p_;
    } else {
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    if (p_ < t_.size() && t_[p_] == '.') {
      ++p_;
      if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) fail("bad fraction");
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      ++p_;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) fail("bad exponent");
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    return std::strtod(t_.substr(s, p_ - s).c_str(), nullptr);
  }

  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // For example, 0x20AC becomes the bytes E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Reads exactly four hex digits of either case, first digit highest: 00e9 gives 0xE9.
  unsigned hex4() {
    if (p_ + 4 > t_.size()) fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("bad \\u escape");
    }
    return v;
  }

  // The caller has already seen the opening quote. The result has its escapes decoded, and the
  // cursor ends after the closing quote.
  std::string string_body() {
    ++p_;  // opening quote
    std::string out;
    for (;;) {
      if (p_ >= t_.size()) fail("unterminated string");
      // Unsigned, because where char is signed the bytes from 0x80 up would be negative and count
      // as control characters below.
      unsigned char c = static_cast<unsigned char>(t_[p_]);
      if (c == '"') {
        ++p_;
        return out;
      }
      if (c < 0x20) fail("raw control character in a string");
      if (c == '\\') {
        ++p_;
        if (p_ >= t_.size()) fail("unterminated escape");
        char e = t_[p_++];
        switch (e) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case '/':
            out += '/';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u': {
            unsigned cp = hex4();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (!literal("\\u")) fail("lone high surrogate");
              unsigned lo = hex4();
              if (lo < 0xDC00 || lo > 0xDFFF) fail("bad low surrogate");
              // Each half of the pair carries ten bits: D83D and DE00 give 0x10000 + 0xF400 +
              // 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              fail("lone low surrogate");
            }
            put_utf8(out, cp);
            break;
          }
          default:
            fail("unknown escape");
        }
        continue;
      }
      // Multi-byte UTF-8 must be well formed.
      size_t n = c < 0x80                   ? 1
                 : (c >= 0xC2 && c <= 0xDF) ? 2
                 : (c >= 0xE0 && c <= 0xEF) ? 3
                 : (c >= 0xF0 && c <= 0xF4) ? 4
                                            : 0;
      // n is 0 for a byte that cannot start a sequence, such as 0x80 or 0xC0. The length is
      // checked first so that the loop below stays inside the text.
      if (n == 0 || p_ + n > t_.size()) fail("invalid UTF-8");
      for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(t_[p_ + k]) & 0xC0) != 0x80) fail("invalid UTF-8");
      out.append(t_, p_, n);
      p_ += n;
    }
  }

  const std::string& t_;
  size_t p_ = 0;
};

}  // namespace

// Uses find, so looking up a missing key throws and never adds a member.
const JsonValue& JsonValue::operator[](const std::string& key) const {
  if (kind != Kind::Object) throw std::out_of_range("JSON: not an object when looking up '" + key + "'");
  auto it = obj.find(key);
  if (it == obj.end()) throw std::out_of_range("JSON: no member '" + key + "'");
  return it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
  if (kind != Kind::Array || index >= arr.size()) throw std::out_of_range("JSON: no element " + std::to_string(index));
  return arr[index];
}

double JsonValue::number() const {
  if (kind != Kind::Number) throw std::runtime_error("JSON: not a number");
  return num;
}

const std::string& JsonValue::string() const {
  if (kind != Kind::String) throw std::runtime_error("JSON: not a string");
  return str;
}

bool JsonValue::boolean() const {
  if (kind != Kind::Bool) throw std::runtime_error("JSON: not a boolean");
  return b;
}

// Counts elements or members. A string has no size here and throws like the other kinds.
size_t JsonValue::size() const {
  if (kind == Kind::Array) return arr.size();
  if (kind == Kind::Object) return obj.size();
  throw std::runtime_error("JSON: no size");
}

// Goes through document(), so anything but whitespace after the first value is an error, and so is
// empty text.
JsonValue parse_json(const std::string& text) {
  return Parser(text).document();
}

}  // namespace qz1::test
