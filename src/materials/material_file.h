// Material files (.mdf): 36 records "%c%29s%10.5f", Shift-JIS, CR LF. The same
// record format is the material block of the model file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/model_state.h"

namespace qz1 {

// The 36 records of a material file or of a model file's material block.
struct MaterialRecords {
  std::array<char, kSymbolCount> symbols{};
  std::array<std::string, kSymbolCount> names;  // UTF-8
  std::array<float, kSymbolCount> values{};
};

// Parses 36 records from LF text (CR LF already turned into LF) starting at
// pos, the way "%c%s%f%c" reads them; pos ends after the last record. A short
// or malformed block throws UserError with a message that names `source` and
// the record.
MaterialRecords parse_material_records(std::string_view text, size_t& pos, const std::string& source);

// One record line (UTF-8 in, LF-terminated), "%c%29s%10.5f\n", with at least
// one blank between name and value even when the value fills its field.
std::string material_record_line(char symbol, const std::string& name_sjis, float value);

// Puts records into the state: mat_symbol, mat_table values, and the row
// texts (symbol label, name, value text "###0.0#####"). Colours stay.
void apply_material_records(ModelState& st, const MaterialRecords& rec);

// Reads a material file into the state. Nothing changes unless the whole file
// reads: a file that cannot be opened or is malformed throws UserError.
void read_material_file(ModelState& st, const std::string& path);

// Looks for the default material file: "material.mdf" in the working
// directory, then beside the executable, then in the installed data folder.
// Returns "" when none exists.
std::string find_default_material_file();

// default_data_set: reads the default material file. On failure shows
// "物性値データmaterial.mdfの読み込みに失敗しました。物性値ファイルを指定してください。"
// through the message callback and returns -1 with the table unchanged;
// returns 0 on success.
int default_data_set(ModelState& st);

// Writes the 36 rows' name and value texts. Every value text is parsed and
// every name converted first (ConversionError / UserError), then the file is
// written to a temporary file and renamed over the target (FileError), so a
// failure leaves an existing file exactly as it was.
void write_material_file(const ModelState& st, const std::string& path);

// Checks a name for the file format: not empty, no blanks, at most 99 bytes
// in Shift-JIS. Returns "" when it is fine, else the message to show.
std::string material_name_problem(const std::string& name);

}  // namespace qz1
