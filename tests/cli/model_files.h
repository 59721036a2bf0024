// Model and material files written byte for byte in the file format (Shift-JIS,
// CR LF), so the batch command's tests do not depend on the program's own
// writers.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qz1::test {

// The 36 material values and names, indexed by symbol index.
struct MaterialSet {
  std::array<float, 36> values{};
  std::array<std::string, 36> names;
};

// Solids: 1 concrete 1.6, 2 insulation 0.04, 3 board 0.17, 4 steel 50,
// 5 brick 0.62; air layers R..U 0.09/0.18/0.09/0.18; V, W 0.11; X, Y 0.04;
// Z 0 (adiabatic edge).
MaterialSet standard_materials();

struct ModelFileContent {
  std::vector<double> widths;     // inner column widths, left to right
  std::vector<double> heights;    // inner row heights, top to bottom
  std::vector<std::string> rows;  // symbol rows with the border ring, top first
  double pitch = 1.0;
  int rep_section = 1;
  int model_type = 1;
  MaterialSet materials = standard_materials();
};

// The bytes of a model file.
std::string model_file_bytes(const ModelFileContent& content);
// The bytes of a material file.
std::string material_file_bytes(const MaterialSet& m);

// A plain wall of `columns` columns of `col_width` m: layers from the indoor
// side (bottom, V) to the outdoor side (top, X), left and right border Z.
ModelFileContent layered_wall(const std::vector<double>& thickness, const std::string& symbols, int columns = 2,
                              double col_width = 0.5);

void write_file(const std::string& path, const std::string& bytes);

}  // namespace qz1::test
