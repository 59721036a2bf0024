/*
 * Provides the scratch folder and the byte-for-byte file comparison that other tests build on.
 * matches_golden reads the golden file whole; on a difference it stores the produced bytes next to
 * it and quotes the first differing line of both through line_at. The golden file itself is never
 * written, and the next match removes the stored bytes.
 */
#include "support/files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/sjis.h"

namespace qz1::test {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "qz1test.XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and path_
  // can be taken only afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overloads keep a failed clean-up from throwing out of the destructor.
  std::error_code ec;
  // Give back write permission first, in case a test took it away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

// A file that cannot be opened gives an empty string, which is why matches_golden tests for
// existence separately.
std::string read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// begin must not exceed s.size(), or substr throws. Bytes that are not valid Shift-JIS are shown
// as they are.
std::string line_at(std::string_view s, size_t begin) {
  size_t end = s.find('\n', begin);
  std::string_view line = s.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  try {
    return sjis_to_utf8(line);
  } catch (const EncodingError&) {
    return std::string(line);
  }
}

}  // namespace

::testing::AssertionResult matches_golden(std::string_view actual, const std::string& golden_path) {
  std::error_code ec;
  bool exists = std::filesystem::exists(golden_path, ec);
  std::string golden = exists ? read_bytes(golden_path) : std::string();
  if (exists && golden == actual) {
    std::filesystem::remove(golden_path + ".actual", ec);
    return ::testing::AssertionSuccess();
  }
  write_bytes(golden_path + ".actual", actual);
  if (!exists)
    return ::testing::AssertionFailure() << "golden file " << golden_path << " is missing; the produced bytes are in "
                                         << golden_path << ".actual";
  size_t i = 0;
  while (i < golden.size() && i < actual.size() && golden[i] == actual[i]) ++i;
  // The search starts before byte i, so a difference at a line break counts to the line it ends.
  // For "ab\ncd" against "ab\ncX", i is 4 and the line begins at 3. The offset fits both texts,
  // which agree up to i.
  size_t line_begin = golden.rfind('\n', i == 0 ? 0 : i - 1);
  line_begin = (line_begin == std::string::npos || i == 0) ? 0 : line_begin + 1;
  size_t line_no = 1;
  for (size_t k = 0; k < line_begin; ++k)
    if (golden[k] == '\n') ++line_no;
  return ::testing::AssertionFailure() << "differs from " << golden_path << " at byte " << i << ", line " << line_no
                                       << "\n  expected: [" << line_at(golden, line_begin) << "]\n  actual:   ["
                                       << line_at(actual, line_begin) << "]\n  (produced bytes written to "
                                       << golden_path << ".actual)";
}

}  // namespace qz1::test
