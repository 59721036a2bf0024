// The group-code structure of a DXF file below the line reader: group code and
// value pairs from two kinds of source, entities assembled from them, and the
// parts of the file outside the ENTITIES section that a drawing needs (the
// units in the HEADER section and the block definitions of the BLOCKS
// section).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qz1::dxf {

struct Group {
  int code = 0;
  std::string value;
};

// A group code: optional sign and decimal digits, the whole token, within the
// int range.
bool parse_group_code(std::string_view tok, int& code);

// A name value (layer, block) that may hold blanks: when the value token just
// scanned ended at `pos` and starts its line (the file keeps codes and values
// on lines of their own), the value becomes the rest of that line without its
// trailing blanks and CR, and pos moves to the line's end. In text with
// several groups on a line the token stays as it is.
void name_to_line_end(std::string_view text, size_t& pos, std::string& value);

// The pairs of the ENTITIES section as the line reader has always read them:
// blank-separated tokens, group code and value in turn. A token that stands
// where a group code is expected but is no integer (the tail of a value with
// blanks) is passed over.
class TokenGroups {
 public:
  TokenGroups(std::string_view text, size_t& pos) : text_(text), pos_(pos) {}
  // The next pair; false at the end of the text (a code without a value
  // included).
  bool next(Group& g);
  // Puts the pair that next() returned last back, so that it comes again.
  void unread() { pos_ = last_; }

 private:
  std::string_view text_;
  size_t& pos_;
  size_t last_ = 0;
};

// Group code and value on lines of their own, each line with its leading and
// trailing blanks (CR included) taken off. A code line that is no integer
// ends the pairs (the structure is broken from there on).
class LineGroups {
 public:
  LineGroups(std::string_view text, size_t pos = 0) : text_(text), pos_(pos) {}
  bool next(Group& g);
  void unread() { pos_ = last_; }

 private:
  bool line(std::string& out);
  std::string_view text_;
  size_t pos_;
  size_t last_ = 0;
};

// One entity: its type (the value of its group 0), its groups up to the next
// group 0, and for a POLYLINE the groups of each of its VERTEX entities.
struct EntityRecord {
  std::string type;
  std::vector<Group> groups;
  std::vector<EntityRecord> vertices;

  // The value of the first group with this code, or null.
  const std::string* find(int code) const;
};

// Reads the groups of the entity whose group 0 (value `type`) has just been
// read, up to the next group 0, which stays unread; a POLYLINE takes its
// VERTEX entities and the SEQEND that closes them with it (a POLYLINE that
// is followed by another entity without SEQEND ends there). False when the
// pairs end first: the entity is cut off.
bool read_entity(TokenGroups& src, const std::string& type, EntityRecord& rec);
bool read_entity(LineGroups& src, const std::string& type, EntityRecord& rec);

// A block of the BLOCKS section.
struct BlockDef {
  EntityRecord head;                   // the BLOCK entity: name 2, base point 10/20, flags 70
  std::vector<EntityRecord> entities;  // up to ENDBLK
  bool complete = false;               // ENDBLK was reached
  const std::string& name() const;
};

// What lies outside the ENTITIES section.
struct FileFrame {
  bool has_insunits = false;
  std::string insunits;  // the value of group 70 after "$INSUNITS", trimmed
  std::string acadver;   // the value of group 1 after "$ACADVER" ("AC1015"), or empty
  std::string codepage;  // the value of group 3 after "$DWGCODEPAGE" ("ANSI_932"), or empty
  std::vector<BlockDef> blocks;

  // The block of this name (exact, else ASCII case-insensitive), or null.
  const BlockDef* block(const std::string& name) const;
};

// Whether the drawing's names are Shift-JIS bytes: a drawing older than the
// UTF-8 ones ($ACADVER below AC1021, or none) whose $DWGCODEPAGE is ANSI_932.
bool names_in_sjis(const FileFrame& f);

// A name as the drawing writes it to UTF-8: "\U+XXXX" escapes (four hex
// digits) become the character they name, and when sjis is set the other
// bytes are converted from Shift-JIS (bytes that are no Shift-JIS stay as
// they are). An escape of a surrogate or of U+0000 stays as written.
std::string decode_name(std::string_view raw, bool sjis);

// The frame of the file: it must end with the group "0 EOF", and every
// SECTION before it must be closed by ENDSEC. Read in line pairs; from a
// code line that is no integer on (groups run together on one line) in
// blank-separated tokens, as the entity scan reads them. Returns an empty
// string when the frame is whole, else what is wrong with its line number
// (from 1). What follows the EOF group is not read.
std::string check_file_frame(std::string_view text);

// The search of the ENTITIES section: group code line and value line in
// pairs, from the first line of the file on, until a value line that begins
// with "ENTITIES" (a line longer than 98 bytes is read in pieces of 98, each
// counting as a line). pos then stands after that value line; false when the
// text ends first.
bool find_entities_section(std::string_view text, size_t& pos);

// Reads the HEADER and BLOCKS sections wherever they stand, in line pairs.
// Never fails: where the structure breaks, what was found up to there is
// kept (a block cut off is kept with complete = false).
FileFrame scan_file_frame(std::string_view text);

}  // namespace qz1::dxf
