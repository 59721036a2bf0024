/*
 * Builds model and material files for the tests as text in memory and writes them to disk. A
 * caller fills a ModelFileContent, often through layered_wall, and model_file_bytes lays out its
 * sections in a fixed order. The text is put together in UTF-8 with plain line feeds, and one last
 * step converts it to the file's encoding and line ends.
 */
#include "cli/model_files.h"

#include <fstream>
#include <stdexcept>

#include "text/format.h"
#include "text/sjis.h"

namespace qz1::test {

namespace {

// Digits for 0 to 9, then letters: 10 gives A, 27 gives R and 35 gives Z, so k must stay within 0
// to 35.
char symbol_of(int k) {
  return k < 10 ? static_cast<char>('0' + k) : static_cast<char>('A' + k - 10);
}

// Ten values a line, a final line break unless the count is a multiple of 10.
std::string value_block(const std::vector<double>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // Eight characters with four decimals, so 0.05 becomes "  0.0500"; smaller fractions are
    // rounded away.
    out += strprintf("%8.4f", v[i]);
    if ((i + 1) % 10 == 0) out += "\n";
  }
  if (v.size() % 10 != 0) out += "\n";
  return out;
}

std::string material_block(const MaterialSet& m) {
  std::string out;
  for (int k = 0; k < 36; ++k)
    // A value that fills its field gets the blank that the program's own
    // writer puts between it and the name.
    out += strprintf("%c%29s %9.5f\n", symbol_of(k), m.names[static_cast<size_t>(k)].c_str(),
                     static_cast<double>(m.values[static_cast<size_t>(k)]));
  return out;
}

}  // namespace

MaterialSet standard_materials() {
  MaterialSet m;
  for (int k = 0; k < 36; ++k) m.names[static_cast<size_t>(k)] = std::string("mat_") + symbol_of(k);
  m.values[1] = 1.6f;   // concrete
  m.values[2] = 0.04f;  // insulation
  m.values[3] = 0.17f;  // board
  m.values[4] = 50.0f;  // steel
  m.values[5] = 0.62f;  // brick
  // Symbols 6 to Q all get 1.0; symbol 0 is not set and keeps the array's 0.
  for (int k = 6; k <= 26; ++k) m.values[static_cast<size_t>(k)] = 1.0f;
  m.values[27] = 0.09f;
  m.values[28] = 0.18f;
  m.values[29] = 0.09f;
  m.values[30] = 0.18f;
  m.values[31] = 0.11f;
  m.values[32] = 0.11f;
  m.values[33] = 0.04f;
  m.values[34] = 0.04f;
  m.values[35] = 0.0f;
  m.names[1] = "コンクリート";
  m.names[2] = "断熱材";
  return m;
}

std::string model_file_bytes(const ModelFileContent& s) {
  std::string t;
  t += "---------<test model>-----------\n";
  t += strprintf("nx= %d ny= %d\n", static_cast<int>(s.widths.size()), static_cast<int>(s.heights.size()));
  t += "----------<xl>----------\n";
  t += value_block(s.widths);
  t += "----------<yl>----------\n";
  t += value_block(s.heights);
  t += "----------<model>---------\n";
  for (const std::string& r : s.rows) t += r + "\n";
  t += "-------------------------\n";
  t += strprintf("熱橋ピッチ　　＝ %f\n", s.pitch);
  t += strprintf("代表断面　　　＝ %d\n", s.rep_section);
  t += strprintf("モデルのタイプ＝ %d\n", s.model_type);
  t += "----------<物性値>----------\n";
  t += material_block(s.materials);
  return to_crlf(utf8_to_sjis(t));
}

std::string material_file_bytes(const MaterialSet& m) {
  return to_crlf(utf8_to_sjis(material_block(m)));
}

ModelFileContent layered_wall(const std::vector<double>& thickness, const std::string& symbols, int columns,
                              double col_width) {
  ModelFileContent s;
  s.widths.assign(static_cast<size_t>(columns), col_width);
  // Both lists are turned round together, so each layer needs one symbol. Thicknesses {0.1, 0.05}
  // with "12" give heights {0.05, 0.1} and the rows ZXXZ, Z22Z, Z11Z, ZVVZ.
  s.heights.assign(thickness.rbegin(), thickness.rend());  // grid order: outdoor (top) first
  s.rows.push_back("Z" + std::string(static_cast<size_t>(columns), 'X') + "Z");
  for (auto it = symbols.rbegin(); it != symbols.rend(); ++it)
    s.rows.push_back("Z" + std::string(static_cast<size_t>(columns), *it) + "Z");
  s.rows.push_back("Z" + std::string(static_cast<size_t>(columns), 'V') + "Z");
  // The pitch equals the full inner width: 2 columns of 0.5 give 1.0.
  s.pitch = columns * col_width;
  s.rep_section = 1;
  s.model_type = 1;
  return s;
}

void write_file(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the CR LF pairs as they are on every platform.
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace qz1::test
