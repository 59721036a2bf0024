#include "materials/material_table.h"

#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace {

constexpr uint32_t kDefaultColours[kSymbolCount] = {
    0xFFFFFF, 0x0000FF, 0x8400FF, 0x0082FF, 0x008284, 0x004184, 0x008200, 0x848200, 0x844100,
    0x840042, 0xFF0000, 0xFF0084, 0xFF00FF, 0xFF82FF, 0xFF82C6, 0xFF8200, 0xFF8284, 0xFFFF84,
    0xFFFF00, 0x00FF42, 0x84FF84, 0x00FF84, 0x84FF00, 0x00FF00, 0x84FFFF, 0x00FFFF, 0x66D7C2,
    0xFFEFEF, 0xFFEFFF, 0xEFFBFF, 0xF7FFEF, 0xFFC7C6, 0xEFD7CE, 0xBDDBFF, 0x8482C6, 0xC6C3C6,
};

}  // namespace

uint32_t default_colour(int row) {
  if (row < 0 || row >= kSymbolCount) return 0xFFFFFF;
  return kDefaultColours[row];
}

void set_default_colours(ModelState& st) {
  for (int i = 0; i < kSymbolCount; ++i) st.mat_table[static_cast<size_t>(i)].colour = kDefaultColours[i];
}

int symbol_index(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

int symbol_index(const ModelState& st, char c) {
  int k = symbol_index(c);
  if (k < 0) st.cb.show("材料の記号に０～９，Ａ～Ｚ（大文字）以外の文字が含まれています");
  return k;
}

std::string material_value_text(float value) { return format_pattern(value, "###0.0#####"); }

std::array<float, kSymbolCount> parse_material_values(const ModelState& st) {
  std::array<float, kSymbolCount> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = str_to_float32(st.mat_rows[i].value);
  return v;
}

void store_mat_table(ModelState& st) {
  std::array<float, kSymbolCount> v = parse_material_values(st);
  for (size_t i = 0; i < v.size(); ++i) {
    st.mat_table[i].name = st.mat_rows[i].name;
    st.mat_table[i].value = v[i];
  }
}

}  // namespace qz1
