// A small streaming JSON writer: objects, arrays, strings, numbers, booleans
// and null, pretty-printed with two-space indentation. Strings are escaped
// (quotes, backslashes, control characters) and byte sequences that are not
// UTF-8 become U+FFFD, so the output is always valid JSON. A number that is
// not finite is written as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz1::cli {

class JsonWriter {
 public:
  // A compact container keeps its members on one line.
  void begin_object(bool compact = false);
  void end_object();
  void begin_array();
  void end_array();

  // The key of the next member; only inside an object.
  JsonWriter& key(std::string_view k);

  void value(std::string_view s);
  void value(const char* s) { value(std::string_view(s)); }
  // The shortest text that reads back as the same double (float), written
  // positionally from 1e-7 up to 1e21 ("20", "0.0125") and with an exponent
  // outside that range ("1e-7"), as JavaScript writes numbers.
  void value(double v);
  void value(float v);
  void value(int v);
  void value(int64_t v);
  void value(bool b);
  void null();

  // The document so far (complete once every container is closed).
  const std::string& str() const { return out_; }

 private:
  void before_value();
  void separate();  // the comma and line break (or blank) before a member

  struct Level {
    bool object;
    bool compact = false;
    bool empty = true;
  };
  std::string out_;
  std::vector<Level> stack_;
  bool after_key_ = false;
};

// s with every byte that does not belong to a UTF-8 sequence replaced by
// U+FFFD, as the JSON strings have it.
std::string valid_utf8(std::string_view s);

// The JSON text of a string, quotes included.
std::string json_quote(std::string_view s);

}  // namespace qz1::cli
