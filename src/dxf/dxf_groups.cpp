#include "dxf/dxf_groups.h"

#include <charconv>

#include "dxf/dxf_messages.h"
#include "text/convert.h"
#include "text/sjis.h"

namespace qz1::dxf {

bool parse_group_code(std::string_view tok, int& code) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  // from_chars takes a minus sign but no plus, so the plus is stepped over here.
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, code);
  // "10.5" stops at the dot and fails, yet leaves 10 in code: code counts only after true.
  return ec == std::errc() && p == e;
}

void name_to_line_end(std::string_view text, size_t& pos, std::string& value) {
  // Holds only while value is still the raw token that ends at pos.
  size_t start = pos - value.size();
  // Only spaces and tabs between the line's start and the token.
  size_t b = start;
  while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  // Other text before the token means several groups share the line; taking the rest would swallow
  // them.
  if (b > 0 && text[b - 1] != '\n') return;
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  size_t e = end;
  while (e > start && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
  value.assign(text.substr(start, e - start));
  pos = end;
}

// pos_ refers to the caller's own position, so the caller's scan resumes after the last pair taken
// here.
bool TokenGroups::next(Group& g) {
  std::string tok;
  for (;;) {
    // Taken anew for each token, so unread() returns to the code itself and not to a skipped tail.
    const size_t start = pos_;
    if (!scan_token(text_, pos_, tok)) return false;
    int code = 0;
    if (!parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text_, pos_, g.value)) return false;
    if (code == 8 || code == 2) name_to_line_end(text_, pos_, g.value);
    g.code = code;
    last_ = start;
    return true;
  }
}

bool LineGroups::line(std::string& out) {
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  // A blank line still counts as a line: it is a valid empty value, but as a code it ends the
  // pairs.
  out = trim(text_.substr(pos_, end - pos_));
  pos_ = end < text_.size() ? end + 1 : end;
  return true;
}

bool LineGroups::next(Group& g) {
  const size_t start = pos_;
  std::string code_line;
  if (!line(code_line) || !parse_group_code(code_line, g.code) || !line(g.value)) {
    pos_ = text_.size();  // nothing more is read after a broken pair
    return false;
  }
  last_ = start;
  return true;
}

const std::string* EntityRecord::find(int code) const {
  for (const Group& g : groups)
    if (g.code == code) return &g.value;
  // The first match wins, so entities that repeat a code, such as the 10s of an LWPOLYLINE, need a
  // walk over groups instead.
  return nullptr;
}

namespace {

template <class Source>
bool read_groups(Source& src, std::vector<Group>& out) {
  Group g;
  while (src.next(g)) {
    if (g.code == 0) {
      src.unread();
      return true;
    }
    out.push_back(g);
  }
  return false;
}

template <class Source>
bool read_entity_from(Source& src, const std::string& type, EntityRecord& rec) {
  rec.type = type;
  if (!read_groups(src, rec.groups)) return false;
  if (type != "POLYLINE") return true;
  Group g;
  for (;;) {
    if (!src.next(g)) return false;  // read_groups left a group 0 here
    // The pair is known to be a group 0, so testing its value is enough.
    if (g.value == "VERTEX") {
      EntityRecord v;
      v.type = g.value;
      if (!read_groups(src, v.groups)) return false;
      rec.vertices.push_back(std::move(v));
    } else if (g.value == "SEQEND") {
      // The groups of SEQEND are read and dropped, which leaves the source at the next entity.
      std::vector<Group> rest;
      return read_groups(src, rest);
    } else {
      src.unread();
      return true;
    }
  }
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The HEADER section after its name: the value of group 70 that follows the
// variable name "$INSUNITS". False when the pairs end.
bool scan_header(LineGroups& src, FileFrame& f) {
  Group g;
  bool units_next = false;
  std::string variable;  // the variable whose value comes next
  while (src.next(g)) {
    if (g.code == 0 && g.value == "ENDSEC") return true;
    if (g.code == 9) {
      units_next = g.value == "$INSUNITS";
      variable = g.value;
    } else if (units_next && g.code == 70) {
      f.has_insunits = true;
      f.insunits = g.value;
      units_next = false;
    } else if (variable == "$ACADVER" && g.code == 1) {
      f.acadver = g.value;
      variable.clear();
    } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
      f.codepage = g.value;
      variable.clear();
    }
  }
  return false;
}

// The BLOCKS section after its name. False when the pairs end.
bool scan_blocks(LineGroups& src, FileFrame& f) {
  Group g;
  while (src.next(g)) {
    if (g.code != 0) continue;
    if (g.value == "ENDSEC") return true;
    if (g.value != "BLOCK") continue;
    BlockDef b;
    if (!read_entity(src, g.value, b.head)) {
      // Kept although cut off, so that a lookup finds the block and sees complete = false rather
      // than no block.
      f.blocks.push_back(std::move(b));
      return false;
    }
    for (;;) {
      if (!src.next(g)) {
        f.blocks.push_back(std::move(b));
        return false;
      }
      if (g.value == "ENDBLK") {
        b.complete = true;
        break;
      }
      if (g.value == "ENDSEC" || g.value == "EOF" || g.value == "BLOCK") {
        // The outer loop must see this pair again, to end the section or start the next block.
        src.unread();  // a block without its end: kept incomplete
        break;
      }
      EntityRecord e;
      if (!read_entity(src, g.value, e)) {
        f.blocks.push_back(std::move(b));
        return false;
      }
      b.entities.push_back(std::move(e));
    }
    f.blocks.push_back(std::move(b));
  }
  return false;
}

// A byte that starts a two-byte Shift-JIS character.
bool sjis_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code point of a "\U+XXXX" escape at raw[i], or -1.
long escape_at(std::string_view raw, size_t i) {
  if (i + 7 > raw.size() || raw[i] != '\\' || (raw[i + 1] != 'U' && raw[i + 1] != 'u') || raw[i + 2] != '+') return -1;
  long cp = 0;
  for (size_t k = i + 3; k < i + 7; ++k) {
    const int d = hex_digit(raw[k]);
    if (d < 0) return -1;
    cp = cp * 16 + d;
  }
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

void append_utf8(std::string& out, long cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Bytes between escapes: converted from Shift-JIS when they are in it.
void append_plain(std::string& out, std::string_view bytes, bool sjis) {
  if (bytes.empty()) return;
  if (sjis) {
    try {
      out += sjis_to_utf8(bytes);
      return;
    } catch (const EncodingError&) {
    }
  }
  out.append(bytes);
}

// The line number (from 1) of the byte at pos, counted on from an earlier
// position whose line is known.
struct LineCounter {
  std::string_view text;
  size_t at = 0;
  int line = 1;
  int line_of(size_t pos) {
    for (; at < pos && at < text.size(); ++at)
      if (text[at] == '\n') ++line;
    return line;
  }
};

// The frame of sections as the groups come: SECTION opens one (its name in
// the group 2 that follows), ENDSEC closes it, EOF ends the file.
struct FrameState {
  bool open = false;
  bool name_next = false;
  std::string name;
  int open_line = 0;
  bool done = false;
  std::string error;

  std::string section() const {
    return std::to_string(open_line) + " 行目からのセクション「" + dxf_name_text(name) +
           "」が ENDSEC で閉じられないまま、";
  }

  void group(int code, const std::string& value, int line) {
    const bool naming = name_next;
    name_next = false;
    if (naming && code == 2) {
      name = value;
      return;
    }
    if (code != 0) return;
    if (value == "SECTION") {
      if (open) {
        error = std::string(kDxfInvalidMessage) + section() + std::to_string(line) +
                " 行目で次のセクションが始まっています。";
        done = true;
        return;
      }
      open = true;
      name_next = true;
      name.clear();
      open_line = line;
    } else if (value == "ENDSEC") {
      open = false;  // an ENDSEC of its own closes nothing and harms nothing
    } else if (value == "EOF") {
      if (open)
        error = std::string(kDxfInvalidMessage) + section() + std::to_string(line) +
                " 行目でファイルの終わり（EOF）になっています。";
      done = true;
    }
  }
};

// The groups of the frame check: in line pairs, each line trimmed, until a
// code line is no integer (groups run together on one line); from there on
// in blank-separated tokens, as the entity scan reads them.
class FrameGroups {
 public:
  explicit FrameGroups(std::string_view text) : text_(text) {}

  // The next group, with the position of its value; false at the end.
  bool next(int& code, std::string& value, size_t& value_at) {
    if (!tokens_ && next_pair(code, value, value_at)) return true;
    return tokens_ && next_tokens(code, value, value_at);
  }

 private:
  bool read_line(std::string& out) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    out = trim(text_.substr(pos_, end - pos_));
    pos_ = end < text_.size() ? end + 1 : end;
    return true;
  }

  // False at the end, or with tokens_ set and pos_ back at the code line
  // when that line is no group code.
  bool next_pair(int& code, std::string& value, size_t& value_at) {
    const size_t start = pos_;
    std::string code_line;
    if (!read_line(code_line)) return false;
    if (!parse_group_code(code_line, code)) {
      tokens_ = true;
      pos_ = start;
      return false;
    }
    value_at = pos_;
    return read_line(value);
  }

  bool next_tokens(int& code, std::string& value, size_t& value_at) {
    std::string tok;
    while (scan_token(text_, pos_, tok)) {
      if (!parse_group_code(tok, code)) continue;  // tail of a value with blanks
      if (!scan_token(text_, pos_, value)) return false;
      value_at = pos_ - value.size();
      if (code == 8 || code == 2) name_to_line_end(text_, pos_, value);
      return true;
    }
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool tokens_ = false;
};

// Longest piece one line read takes in the search of the ENTITIES section: a
// longer line is read in several pieces, the way a 100-byte line buffer
// reads it.
constexpr size_t kLinePiece = 98;

// Reads the next line, or the next kLinePiece bytes of a longer one, into
// piece; the line end stays in the piece. False at the end of the text.
bool read_piece(std::string_view text, size_t& pos, std::string& piece) {
  if (pos >= text.size()) return false;
  size_t end = pos;
  while (end < text.size() && end - pos < kLinePiece) {
    if (text[end++] == '\n') break;
  }
  piece.assign(text.substr(pos, end - pos));
  pos = end;
  return true;
}

}  // namespace

bool names_in_sjis(const FileFrame& f) {
  std::string cp;
  for (char c : f.codepage) cp.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  if (cp != "ANSI_932") return false;
  // AC1021 and later write their text in UTF-8 whatever the code page says.
  int version = 0;
  if (f.acadver.size() > 2 && f.acadver.compare(0, 2, "AC") == 0 && parse_group_code(f.acadver.substr(2), version))
    return version < 1021;
  return f.acadver.empty();
}

std::string decode_name(std::string_view raw, bool sjis) {
  std::string out;
  size_t plain = 0;
  for (size_t i = 0; i < raw.size();) {
    const long cp = escape_at(raw, i);
    if (cp >= 0) {
      append_plain(out, raw.substr(plain, i - plain), sjis);
      append_utf8(out, cp);
      i += 7;
      plain = i;
    } else if (sjis && sjis_lead(static_cast<unsigned char>(raw[i])) && i + 1 < raw.size()) {
      i += 2;  // the second byte of a character may be a backslash
    } else {
      ++i;
    }
  }
  append_plain(out, raw.substr(plain), sjis);
  return out;
}

std::string check_file_frame(std::string_view text) {
  FrameState fs;
  FrameGroups groups(text);
  LineCounter lines{text};
  int code = 0;
  std::string value;
  size_t value_at = 0;
  while (!fs.done && groups.next(code, value, value_at)) fs.group(code, value, lines.line_of(value_at));
  if (fs.done) return fs.error;
  // The last line: the one the text ends in (a last line end starts none).
  int last = lines.line_of(text.size());
  if (!text.empty() && text.back() == '\n') --last;
  if (fs.open)
    return std::string(kDxfInvalidMessage) + fs.section() + std::to_string(last) + " 行目でファイルが終わっています。";
  return std::string(kDxfInvalidMessage) + "ファイルが " + std::to_string(last) +
         " 行目で終わっていて、最後の「0」「EOF」がありません。ファイルが途中で切れていないか確かめてください。";
}

bool find_entities_section(std::string_view text, size_t& pos) {
  std::string buf = " ";
  while (buf.compare(0, 8, "ENTITIES") != 0) {
    if (!read_piece(text, pos, buf) || !read_piece(text, pos, buf)) return false;
  }
  return true;
}

bool read_entity(TokenGroups& src, const std::string& type, EntityRecord& rec) {
  return read_entity_from(src, type, rec);
}

bool read_entity(LineGroups& src, const std::string& type, EntityRecord& rec) {
  return read_entity_from(src, type, rec);
}

const std::string& BlockDef::name() const {
  // Static because a reference to it is returned; a block without group 2 has the empty name.
  static const std::string none;
  const std::string* n = head.find(2);
  return n ? *n : none;
}

const BlockDef* FileFrame::block(const std::string& name) const {
  // The exact pass runs over all blocks first: with "DOOR" before "Door", asking for "Door" gives
  // the second.
  for (const BlockDef& b : blocks)
    if (b.name() == name) return &b;
  for (const BlockDef& b : blocks)
    if (same_name(b.name(), name)) return &b;
  return nullptr;
}

FileFrame scan_file_frame(std::string_view text) {
  FileFrame f;
  LineGroups src(text);
  Group g;
  while (src.next(g)) {
    if (g.code != 0 || g.value != "SECTION") continue;
    if (!src.next(g)) break;
    if (g.code != 2) continue;
    if (g.value == "HEADER") {
      // False means the pairs have run out, so no later section can be read.
      if (!scan_header(src, f)) break;
    } else if (g.value == "BLOCKS") {
      if (!scan_blocks(src, f)) break;
    }
  }
  return f;
}

}  // namespace qz1::dxf
