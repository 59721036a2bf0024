// Reading and saving whole files as bytes; what the bytes mean (Shift-JIS,
// UTF-8, line ends) is text/sjis.h's business.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qz1 {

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
