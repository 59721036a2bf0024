// The 36-row material table: symbol lookup, row classes, default colours and
// the copy from the material window's texts into the table.
#pragma once

#include <cstdint>
#include <array>
#include <string>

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

// store_mat_table: for rows 0..35 copies the name text into mat_table[i].name
// and parses the value text into mat_table[i].value. All 36 texts are parsed
// before anything is stored, so a text that does not convert (ConversionError)
// leaves the table as it was.
void store_mat_table(ModelState& st);

// Parses the 36 value texts (ConversionError on the first bad one) without
// storing them.
std::array<float, kSymbolCount> parse_material_values(const ModelState& st);

}  // namespace qz1
