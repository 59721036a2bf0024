// Material files (.mdf): 36 records "%c%29s%10.5f", Shift-JIS, CR LF. The same
// record format is the material block of the model file.
//
// Reading follows "%c%s%f%c": the symbol is the first byte of the line, the
// name the next blank-delimited token (at most 99 bytes), the value the next
// number, then the line end. Every record must stand on its own line, so a
// missing name, a missing or malformed number or stray text after the number
// is reported instead of shifting the records that follow. The last record
// needs its line end too: a file that stops right after a number may have
// been cut inside it. Every record carries its row's own symbol (0..9, A..Z
// in this order) and a value within its row's limit (material_value_problem).
// A file is parsed and checked completely before anything of it is applied.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_state.h"

namespace qz1 {

// The 36 records of a material file or of a model file's material block.
struct MaterialRecords {
  std::array<char, kSymbolCount> symbols{};
  std::array<std::string, kSymbolCount> names;  // UTF-8
  std::array<float, kSymbolCount> values{};
};

// Longest name token a reader keeps (bytes in Shift-JIS).
inline constexpr size_t kMaterialNameMaxBytes = 99;

// Reads the number at pos the way "%f" reads it into a 32-bit float: passes
// over blanks and line ends, takes the longest prefix that forms a decimal
// number ([sign] digits [. digits] [e [sign] digits]) and rounds it once to
// float. Returns false, pos unchanged, when there is no number or its value is
// outside the float range. Used by the material and model file readers.
bool scan_float32(std::string_view s, size_t& pos, float& out);

// Parses 36 records from the file's Shift-JIS bytes with CR LF already turned
// into LF, starting at pos; pos ends after the last record's line end.
// Anything after the 36th record's line end is not looked at. A short or
// malformed block, one that ends without the line end of its last record
// (a file cut inside a line), a symbol out of its place and a value beyond
// its row's limit throw UserError with a message that names `source` and the
// record.
MaterialRecords parse_material_records(std::string_view text, size_t& pos, const std::string& source);

// The value field of a record: "%10.5f".
std::string material_value_field(float value);

// One record line in Shift-JIS, LF-terminated: "%c%29s%10.5f\n" with the name
// given in Shift-JIS bytes. When the value fills its 10 columns (1000 or more,
// -100 or less) one blank is put before it, so that it never touches the name.
std::string material_record_line(char symbol, std::string_view name_sjis, float value);

// Puts records into the state: mat_symbol, mat_table values, and the row
// texts (symbol label, name, value text "###0.0#####"). Colours and
// mat_table names stay (store_mat_table copies the names later).
void apply_material_records(ModelState& st, const MaterialRecords& rec);

// Reads a material file into the state. Nothing changes unless the whole file
// reads: a file that cannot be opened or is malformed throws UserError.
void read_material_file(ModelState& st, const std::string& path);

// The places where the default material file "material.mdf" is looked for, in
// order: the working directory, the folder of the executable, the data folder
// of the installation the executable belongs to (installed_material_file),
// the data folder chosen when the program was configured, and the source
// tree's data folder (for running from a build tree).
std::vector<std::string> default_material_candidates();

// The default material file of an installation whose programs are in
// exe_folder: <exe_folder>/<bindir to datadir>/qz1/material.mdf with the
// relative step of the configured install layout ("../share" by default),
// normalised. "" for an empty folder.
std::string installed_material_file(const std::string& exe_folder);

// The first candidate that exists as a regular file, or "" when none does.
std::string find_default_material_file(const std::vector<std::string>& candidates);
std::string find_default_material_file();

// default_data_set: reads the default material file (the first candidate
// that exists). When none exists, or the one found cannot be read or is
// malformed, shows
// "物性値データmaterial.mdfの読み込みに失敗しました。物性値ファイルを指定してください。"
// through the message callback and returns -1 with the table unchanged;
// returns 0 on success.
int default_data_set(ModelState& st);
int default_data_set(ModelState& st, const std::vector<std::string>& candidates);

// The text shown when the default material file cannot be read.
inline constexpr const char* kDefaultMaterialMessage =
    "物性値データmaterial.mdfの読み込みに失敗しました。物性値ファイルを指定してください。";

// The 36 record lines (Shift-JIS, LF) of the material rows' symbol, name and
// value texts. Every value text is parsed (ConversionError) and every name
// checked and converted (UserError) before any line is produced.
std::string material_block_sjis(const ModelState& st);

// Values the files cannot hold. The files keep fixed decimals (widths and
// heights four, material values five), so a value that is not zero but
// smaller than half the last decimal is written as zero and reads back as 0.
// The writers still write such a file as it always was written and hand the
// caller a list of these values, one entry each, to show to the user.
//
// Appends "<what> <value>（ファイルでは <written>）" to `out` when `value` is not
// zero but `written`, its text in the file, reads back as zero.
void note_value_lost_as_zero(std::vector<std::string>& out, const std::string& what, float value,
                             std::string_view written);

// The material rows whose value text is not zero but is written as zero
// ("記号Aの物性値 0.000004（ファイルでは 0.00000）"), in row order. Parses the
// value texts (ConversionError).
std::vector<std::string> material_values_lost_as_zero(const ModelState& st);

// How many entries values_lost_as_zero_message lists before it counts the rest.
inline constexpr size_t kLostValuesShown = 20;

// The text shown after a file was saved with values that read back as 0:
// the path, the entries (the first kLostValuesShown, then how many more)
// and a request to check the values.
std::string values_lost_as_zero_message(const std::string& path, const std::vector<std::string>& lost);

// Writes the 36 rows' name and value texts as a material file. Everything is
// checked first (see material_block_sjis), then the file is written to a
// temporary file and renamed over the target (FileError), so a failure leaves
// an existing file exactly as it was. Colours are not written. Returns the
// values written as zero although they are not (material_values_lost_as_zero);
// the file is written all the same.
std::vector<std::string> write_material_file(const ModelState& st, const std::string& path);

// Checks a name for the file format. Returns "" when it is fine, else the
// message to show: an empty name, a name with blanks or control characters
// (it would not read back as one token), a name with characters that have no
// Shift-JIS form, a name longer than 99 bytes in Shift-JIS. The ideographic
// blank U+3000 is allowed: in Shift-JIS it is the two bytes 0x81 0x40, which
// no reader takes for a separator, so the name still reads back whole.
std::string material_name_problem(const std::string& name);

}  // namespace qz1
