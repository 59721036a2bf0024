// The model file (.qz1): counts, widths, heights, the symbol grid with its
// border ring, pitch, representative section, model type and the material
// block. Shift-JIS text with CR LF line ends.
#pragma once

#include <string>
#include <vector>

#include "materials/material_file.h"
#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// Everything a model file holds, parsed but not yet applied.
struct ModelFileData {
  int n = 0;                       // inner columns
  int m = 0;                       // inner rows
  std::vector<float> widths;       // xl[1..N]
  std::vector<float> heights;      // ryl[1..M], top-down
  std::vector<std::string> rows;   // M + 2 rows of N + 2 symbol characters, top first
  float pitch = 0;
  int rep_section = 0;
  int model_type = 0;
  MaterialRecords materials;
};

// Largest N + 2 a model file row may hold.
inline constexpr int kModelFileMaxRow = 511;

// Parses the bytes of a model file. Throws UserError with a clear message for
// anything malformed (short file, counts out of range, short grid rows,
// numbers that do not parse, a bad material block).
ModelFileData parse_model_file(const std::string& bytes, const std::string& source);

// The bytes of a model file for the current model: counts from nx - 2 and
// ny - 2, widths from xl, heights from ryl, the grid from rmodel, pitch,
// rep_section and model_type from the state, and the material block from the
// material rows' name and value texts. `title` is the path on the first line.
// Value texts are parsed first (ConversionError) and names converted
// (UserError) before anything is produced.
std::string model_file_bytes(const ModelState& st, const std::string& title);

// Save: model_file_bytes, then an atomic write (FileError on failure).
void save_model_file(const ModelState& st, const std::string& path);

// Open: reads and parses the file, then applies it: model_file_name, the
// count fields, grid construction (model arrays created), xl/ryl, the grid
// texts (widths and heights "###0.0###", symbols), rmodel, pitch/rep/type
// with their fields, the material records, and the main-window state after
// opening. On any failure (FileError / UserError) nothing has changed.
void open_model_file(ModelState& st, MainFormState& form, const std::string& path);

}  // namespace qz1
