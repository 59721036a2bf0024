/*
 * Turns DXF text into code and value pairs and builds entities, blocks and header units from them.
 * TokenGroups and LineGroups offer the same next() and unread(), so the templates read_groups and
 * read_entity_from run over either. An entity ends only when the following group 0 has been read,
 * so that pair is put back for whoever reads next. scan_file_frame passes one LineGroups through
 * scan_header and scan_blocks, and each goes on where the last one stopped.
 */
#include "dxf/dxf_groups.h"

#include <charconv>

#include "text/convert.h"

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
  while (src.next(g)) {
    if (g.code == 0 && g.value == "ENDSEC") return true;
    if (g.code == 9) {
      // Each variable name sets this afresh, so a 70 that belongs to another variable is not
      // taken: 9/$INSUNITS then 70/4 stores "4".
      units_next = g.value == "$INSUNITS";
    } else if (units_next && g.code == 70) {
      f.has_insunits = true;
      f.insunits = g.value;
      units_next = false;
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

}  // namespace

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
