// The 36-row material table: symbol lookup, row classes, default colours and
// the copy from the material window's texts into the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/model_state.h"

namespace qz1 {

// Default colour (0xRRGGBB) of material row i before any file is read.
uint32_t default_colour(int row);

// Gives every row its default colour (in mat_table) — what the material window
// does when it is built.
void set_default_colours(ModelState& st);

// '0'..'9' -> 0..9, 'A'..'Z' -> 10..35; any other character -> -1.
int symbol_index(char c);

// As above, and for a character that is no symbol shows the message
// "材料の記号に０～９，Ａ～Ｚ（大文字）以外の文字が含まれています" through the
// message callback.
int symbol_index(const ModelState& st, char c);

// Text of the value field after a file is read: "###0.0#####".
std::string material_value_text(float value);

// How messages name a material row's value: "記号A（グラスウール16K）の物性値",
// or "記号Aの物性値" while the row has no name. The symbol is the row's own
// (standard_symbol), which the material window shows beside the name.
std::string material_value_name(const ModelState& st, int row);

// Values beyond these have no physical meaning for the row's class: a
// conductivity above 1e4 W/(mK) (rows 1..26 and the conductance of Z, 35)
// and a resistance above 100 m²K/W (air layers R..U and surfaces V..Y,
// 27..34). Row 0 is no material and is never looked at.
inline constexpr float kMaxConductivity = 1e4f;
inline constexpr float kMaxResistance = 100.0f;

// "" when the value of the row lies within its limit, else what is wrong,
// naming the row and the limit, without a full stop, for the caller to place:
// "記号H（鋼材）の熱伝導率「20000」が上限の10000 W/(mK)を超えています". `text` is
// the value as it was typed or read, `name` the row's material name.
std::string material_value_problem(int row, const std::string& name, float value, std::string_view text);

// What follows a refused material value in the windows.
inline constexpr const char* kCheckValuesRequest = "物性値を確認してください。";

// store_mat_table: for rows 0..35 copies the name text into mat_table[i].name
// and parses the value text into mat_table[i].value. All 36 texts are parsed
// before anything is stored, so a text that does not convert (ConversionError)
// leaves the table as it was.
void store_mat_table(ModelState& st);

// Parses the 36 value texts without storing them: ConversionError naming the
// row (material_value_name) on the first text that is no number, UserError
// (material_value_problem) on the first value beyond its row's limit.
std::array<float, kSymbolCount> parse_material_values(const ModelState& st);

}  // namespace qz1
