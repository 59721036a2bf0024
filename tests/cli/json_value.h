// A small strict JSON reader for checking the batch command's --json output.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qz1::test {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool b = false;
  double num = 0;
  std::string str;
  std::vector<JsonValue> arr;
  std::map<std::string, JsonValue> obj;

  bool is_null() const { return kind == Kind::Null; }
  // Member access; throws std::out_of_range naming the key when it is missing
  // or this is not an object.
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](size_t index) const;
  bool has(const std::string& key) const { return kind == Kind::Object && obj.count(key) > 0; }
  // Typed access; throws std::runtime_error on a kind mismatch.
  double number() const;
  const std::string& string() const;
  bool boolean() const;
  size_t size() const;
};

// Parses a whole document (RFC 8259: no trailing commas, no comments, strings
// must be valid UTF-8 with escapes for control characters). Throws
// std::runtime_error with the offset of the first fault.
JsonValue parse_json(const std::string& text);

}  // namespace qz1::test
