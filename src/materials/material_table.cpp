/*
 * Maps material symbols to table rows and turns the rows' typed value texts into checked floats in
 * the model state. A symbol's row number indexes the colours, the row texts and mat_table alike.
 * Value texts are parsed and checked against their row's upper limit as one batch, and only a
 * batch without errors is copied into mat_table.
 */
#include "materials/material_table.h"

#include "model/errors.h"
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
  for (int i = 0; i < kSymbolCount; ++i) st.input.mat_table[static_cast<size_t>(i)].colour = kDefaultColours[i];
}

// Digits give rows 0 to 9 and capitals follow from 10, so 'A' is 10 and 'Z' is 35; a lower-case
// letter gives -1.
int symbol_index(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

int symbol_index(const ModelState& st, char c) {
  int k = symbol_index(c);
  // The message does not stop the call: -1 is still returned, so the caller must test it before
  // indexing.
  if (k < 0) st.cb.show("材料の記号に０～９，Ａ～Ｚ（大文字）以外の文字が含まれています");
  return k;
}

std::string material_value_text(float value) {
  return format_pattern(value, "###0.0#####");
}

namespace {

// "記号A（グラスウール16K）", or "記号A" while the row has no name.
std::string row_title(int row, const std::string& name) {
  return "記号" + std::string(1, standard_symbol(row)) + (name.empty() ? "" : "（" + name + "）");
}

}  // namespace

std::string material_value_name(const ModelState& st, int row) {
  if (row < 0 || row >= kSymbolCount) return "物性値";
  return row_title(row, st.mat_rows[static_cast<size_t>(row)].name) + "の物性値";
}

std::string material_value_problem(int row, const std::string& name, float value, std::string_view text) {
  if (row <= 0 || row >= kSymbolCount) return "";
  const bool resistance = is_air_layer(row) || is_surface(row);
  // Written as "not within the limit", so a NaN is reported too. Only the upper bound is tested
  // here; row 0 has already returned without a check.
  if (value <= (resistance ? kMaxResistance : kMaxConductivity)) return "";
  const char* what = resistance ? "の熱抵抗" : row == kSymZ ? "の値" : "の熱伝導率";
  // These texts spell out the limits, so they must change together with kMaxResistance and
  // kMaxConductivity.
  const char* limit = resistance ? "100 ㎡K/W" : "10000 W/(mK)";
  return row_title(row, name) + what + "「" + trim(text) + "」が上限の" + limit + "を超えています";
}

std::array<float, kSymbolCount> parse_material_values(const ModelState& st) {
  std::array<float, kSymbolCount> v{};
  for (size_t i = 0; i < v.size(); ++i) {
    const int row = static_cast<int>(i);
    v[i] = str_to_float32(st.mat_rows[i].value, material_value_name(st, row));
    const std::string problem = material_value_problem(row, st.mat_rows[i].name, v[i], st.mat_rows[i].value);
    if (!problem.empty()) throw UserError(problem + "。" + kCheckValuesRequest);
  }
  return v;
}

void store_mat_table(ModelState& st) {
  // Parsing all rows before the first assignment means that a throw leaves mat_table as it was.
  std::array<float, kSymbolCount> v = parse_material_values(st);
  for (size_t i = 0; i < v.size(); ++i) {
    st.input.mat_table[i].name = st.mat_rows[i].name;
    st.input.mat_table[i].value = v[i];
  }
}

}  // namespace qz1
