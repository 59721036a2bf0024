// The model file (.qz1): counts, widths, heights, the symbol grid with its
// border ring, pitch, representative section, model type and the material
// block. Shift-JIS text with CR LF line ends.
//
// The reader takes the file as whitespace-separated tokens, the way "%s",
// "%d" and "%f" read it: the first line is skipped whole, the key words and
// headings are read but not compared, numbers are read as the longest prefix
// that forms a number (so a width that fills its eight columns still reads),
// and the material block is read record by record. Every read is checked and
// the whole file is parsed before anything is applied.
#pragma once

#include <string>
#include <vector>

#include "materials/material_file.h"
#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// Everything a model file holds, parsed but not yet applied.
struct ModelFileData {
  int n = 0;                      // inner columns
  int m = 0;                      // inner rows
  std::vector<float> widths;      // xl[1..N]
  std::vector<float> heights;     // ryl[1..M], top-down
  std::vector<std::string> rows;  // M + 2 rows of N + 2 symbol bytes, top first
  float pitch = 0;
  int rep_section = 0;
  int model_type = 0;
  MaterialRecords materials;
};

// Largest N + 2 a model file row may hold.
inline constexpr int kModelFileMaxRow = 511;

// Parses the bytes of a model file. Throws UserError with a clear message
// naming `source` for anything malformed (no line end after the title, short
// file, counts out of range, short grid rows, numbers that do not parse, a bad
// material block).
ModelFileData parse_model_file(const std::string& bytes, const std::string& source);

// The bytes of a model file for the current model: counts from nx - 2 and
// ny - 2, widths from xl, heights from ryl, the grid from rmodel, pitch,
// rep_section and model_type from the state, and the material block from the
// material rows' name and value texts. `title` is the path on the first line;
// characters that Shift-JIS cannot hold, and control characters, are written
// there as '?' (the line is never read back). Value texts are parsed first
// (ConversionError) and names checked (UserError) before anything is produced.
// A width or height that fills its eight columns gets one blank before it, so
// that it never touches the value before it. Throws UserError when no model
// exists.
std::string model_file_bytes(const ModelState& st, const std::string& title);

// The values of the model that are not zero but that the file writes as zero
// (widths and heights keep four decimals, the pitch six, the material values
// five), so that they read back as 0: "X方向寸法の3番目の値 0.00004（ファイルでは
// 0.0000）", then the heights ("Y方向寸法の…"), the pitch ("熱橋ピッチ") and the
// material rows ("記号Aの物性値…"). Parses the material value texts
// (ConversionError).
std::vector<std::string> model_values_lost_as_zero(const ModelState& st);

// Save: model_file_bytes with the path as title, then an atomic write
// (FileError on failure; an existing file stays as it was, and so does
// model_file_name). The saved file becomes the model's own: model_file_name
// is the path from then on. Returns the values written as zero although they
// are not (model_values_lost_as_zero); the file is written all the same,
// exactly as model_file_bytes gives it.
std::vector<std::string> save_model_file(ModelState& st, const std::string& path);

// Open: reads and parses the file, then applies it: model_file_name, the
// count fields, grid construction (model arrays created), xl/ryl, the grid
// texts (widths and heights "###0.0###", symbols), rmodel, pitch/rep/type
// with their fields, the material records, and the main-window state after
// opening. On any failure (UserError) nothing has changed.
void open_model_file(ModelState& st, MainFormState& form, const std::string& path);

// Applies parsed data as open_model_file does (path becomes model_file_name).
void apply_model_file(ModelState& st, MainFormState& form, const ModelFileData& d, const std::string& path);

}  // namespace qz1
