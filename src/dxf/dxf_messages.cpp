#include "dxf/dxf_messages.h"

#include "text/sjis.h"

namespace qz1 {

namespace dxf {

std::string sjis_or_ascii_text(std::string_view raw) {
  try {
    return sjis_to_utf8(raw);
  } catch (const EncodingError&) {
    std::string r;
    for (char c : raw) r.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return r;
  }
}

}  // namespace dxf

std::string dxf_name_text(std::string_view raw) {
  if (is_valid_utf8(raw)) return std::string(raw);
  // Up to a NUL byte, as the names of the segments are kept.
  return dxf::sjis_or_ascii_text(raw.substr(0, raw.find('\0')));
}

}  // namespace qz1
