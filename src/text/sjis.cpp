/*
 * Converts whole strings between UTF-8 and CP932 with iconv, checks UTF-8 and changes line ends.
 * Both directions run through convert, which throws when iconv reports a character it cannot
 * convert. Encoding and line ends are separate steps, so a caller that needs both must call both.
 */
#include "text/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace qz1 {

namespace {

std::string convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EncodingError(std::string("文字コード変換を開始できません: ") + from + " -> " + to);
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        // Resizing can move the buffer, so dst is rebuilt from the count of bytes already written.
        // iconv has advanced src past what it converted, and the loop resumes there.
        size_t used = out.size() - dst_left;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dst_left = out.size() - used;
        continue;
      }
      iconv_close(cd);
      throw EncodingError("文字コードを変換できない文字があります: " +
                          std::string(from == std::string("UTF-8") ? in : std::string_view("(Shift-JIS)")));
    }
  }
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8_to_sjis(std::string_view utf8) {
  return convert(utf8, "CP932", "UTF-8");
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE3 >> 4 is 0xE, so 3. A stray continuation byte gives 0
    // and is refused.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string sjis_to_utf8(std::string_view sjis) {
  return convert(sjis, "UTF-8", "CP932");
}

std::string to_crlf(std::string_view text) {
  std::string r;
  r.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') r.push_back('\r');
    r.push_back(c);
  }
  return r;
}

std::string from_crlf(std::string_view text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the CR is skipped; the next turn copies the LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    r.push_back(text[i]);
  }
  return r;
}

}  // namespace qz1
