#include "text/text_file.h"

#include <filesystem>
#include <fstream>

namespace qz1 {

std::string read_file_bytes(const std::string& path, std::uintmax_t limit) {
  // Only regular files are read: a directory would read as nothing, a FIFO
  // would block at opening and a device such as /dev/zero would never end.
  std::error_code ec;
  const std::filesystem::file_status fs = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(fs) || std::filesystem::is_directory(fs))
    throw FileError("ファイルを開けません: " + path);
  if (!std::filesystem::is_regular_file(fs))
    throw FileError("通常のファイルではないため読み込めません: " + path, "通常のファイルではありません");
  std::ifstream f(path, std::ios::binary);
  if (!f) throw FileError("ファイルを開けません: " + path);
  // Read in pieces up to the limit, so that a file that grows while it is
  // read cannot take all memory either.
  std::string bytes;
  char buf[65536];
  while (f) {
    f.read(buf, sizeof buf);
    const std::streamsize got = f.gcount();
    if (got <= 0) break;
    if (bytes.size() + static_cast<std::uintmax_t>(got) > limit)
      throw FileError("ファイルが大きすぎるため読み込めません（上限 " + std::to_string(limit >> 20) + " MB）: " + path,
                      "大きすぎます（上限 " + std::to_string(limit >> 20) + " MB）");
    bytes.append(buf, static_cast<size_t>(got));
  }
  if (f.bad()) throw FileError("ファイルを読み込めません: " + path, "読み込み中に失敗しました");
  return bytes;
}

// write_file_atomic is in atomic_write.cpp.

}  // namespace qz1
