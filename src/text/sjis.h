// Shift-JIS (code page 932) text files. In memory every text is UTF-8; files
// are Shift-JIS with CR LF line ends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

// The largest file the program reads: far above any model, material or
// drawing file, far below what would exhaust memory.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// Reads a whole file as bytes. Throws FileError with a message naming the path
// when it cannot be opened or read, is no regular file (a directory, a device,
// a FIFO) or holds more than `limit` bytes.
std::string read_file_bytes(const std::string& path, std::uintmax_t limit = kMaxFileBytes);

// Writes bytes to a temporary file beside path and renames it over path only
// when everything is written and synced, so a failure never leaves a
// half-written file where a good one stood. What stands at the path is
// respected: a symbolic link stays a link (its target is saved), a file keeps
// its permission bits and a write-protected file is refused; a FIFO or
// character device (/dev/null, /dev/stdout) is written through; a directory,
// socket or block device is refused. Throws FileError whose message names the
// path and the cause (also in `reason`). Details in text/atomic_write.h.
void write_file_atomic(const std::string& path, std::string_view bytes);

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // what() names the path; `reason`, when not empty, says in a few words why
  // a file that exists was not read, for messages that name the file
  // themselves.
  FileError(const std::string& message, std::string why) : std::runtime_error(message), reason(std::move(why)) {}
  std::string reason;
};

}  // namespace qz1
