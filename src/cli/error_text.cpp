#include "cli/error_text.h"

#include <string>

namespace qz1::cli {

std::string describe_focus(const Focus& f) {
  const std::string& c = f.control;
  if (c.empty()) return "";
  const bool cell = f.col >= 0 && f.row >= 0;
  const std::string at = cell ? " (grid cell " + std::to_string(f.col) + "," + std::to_string(f.row) + ")" : "";
  // The dimension grids hold ten values a row: cell (c, r) is value (r-1)*10 + c.
  if (c == "StringGrid1") {
    if (!cell) return "the column widths";
    return "column width no. " + std::to_string((f.row - 1) * 10 + f.col) + " from the left" + at;
  }
  if (c == "StringGrid2") {
    if (!cell) return "the row heights";
    return "row height no. " + std::to_string((f.row - 1) * 10 + f.col) + " from the top" + at;
  }
  // The model grid shows column i, grid row j of the model at (i + 1, j + 1).
  if (c == "StringGrid3") {
    if (!cell) return "the symbol grid";
    return "symbol grid line " + std::to_string(f.row) + " from the top, character " + std::to_string(f.col) +
           " from the left (border ring included)";
  }
  if (c == "Edit1") return "the number of columns (nx)";
  if (c == "Edit2") return "the number of rows (ny)";
  if (c == "Edit3") return "the thermal-bridge pitch (熱橋ピッチ, --pitch)";
  if (c == "Edit4") return "the representative section (代表断面, --rep-section)";
  if (c == "Edit5") return "the model type (モデルのタイプ, --model-type)";
  return c + at;
}

}  // namespace qz1::cli
