// Shift-JIS (code page 932) text. In memory every text is UTF-8; files are
// Shift-JIS with CR LF line ends (reading and writing them: text/text_file.h).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qz1 {

// A text that cannot be represented in the target encoding, or a byte sequence
// that is not valid in the source encoding.
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-8 -> Shift-JIS (CP932). Throws EncodingError naming the text when a
// character has no CP932 form.
std::string utf8_to_sjis(std::string_view utf8);

// Shift-JIS (CP932) -> UTF-8. Throws EncodingError on an invalid sequence.
std::string sjis_to_utf8(std::string_view sjis);

// Whether the bytes are well-formed UTF-8 (no overlong two-byte forms, no
// sequence cut off at the end).
bool is_valid_utf8(std::string_view s);

// LF -> CR LF (the text-mode line ends of the files).
std::string to_crlf(std::string_view text);

// CR LF -> LF, as text-mode reading does. A lone CR is kept.
std::string from_crlf(std::string_view text);

}  // namespace qz1
