// File helpers for the tests: a temporary directory that cleans up after
// itself, byte-exact reading and writing, and golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qz1::test {

// A fresh directory under the system's temporary folder, removed with its
// content when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, std::string_view bytes);

// Compares bytes with the golden file byte for byte. On a mismatch writes the
// produced bytes beside it as `<golden>.actual` and returns a failure that
// shows the first differing line of both (as UTF-8 when it converts).
::testing::AssertionResult matches_golden(std::string_view actual, const std::string& golden_path);

}  // namespace qz1::test
