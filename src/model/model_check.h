// The model check: turns the texts of the three input grids into a validated
// model, analyses its sections, classifies the wall, measures the wall parts,
// gives every cell its conductivity value and computes the section U-values.
#pragma once

#include <array>
#include <string>

#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

// Messages of the check. The two dimension messages and the material-value
// messages are shown with the faulty cell or symbol.
inline constexpr const char* kZeroDimensionMessage = "寸法に0値があります";
// A negative width or height would give negative conductances.
inline constexpr const char* kNegativeDimensionMessage = "寸法に負の値があります";
inline constexpr const char* kUndefinedSymbolMessage =
    "定義されていない記号があります。使用できる記号は1～9,A～Zです。";
inline constexpr const char* kBorderSymbolMessage = "境界条件に不正な記号があります。VWXYZのみ指定できます。";
inline constexpr const char* kWallTypeMessage = "計算できない壁タイプです。";

// Lengths are metres. A column or row wider than kMaxCellSize, a model wider
// or higher than kMaxModelSize, and a thermal-bridge pitch longer than
// kMaxModelSize are refused: they belong to no wall cross-section, even one
// typed in millimetres by mistake.
inline constexpr float kMaxCellSize = 10000.0f;   // m
inline constexpr float kMaxModelSize = 50000.0f;  // m
// A column or row wider than kPlausibleCellSize, a model wider or higher than
// kPlausibleModelSize, or a pitch above it were most likely typed in
// millimetres: the user is asked before the average transmittance
// (unit_mistake_warning).
inline constexpr float kPlausibleCellSize = 10.0f;   // m
inline constexpr float kPlausibleModelSize = 50.0f;  // m
inline constexpr const char* kLengthUnitHint = "長さはメートルで入力してください（ミリメートルで入力していませんか）。";

// The message for a length beyond its limit: what is too long (the field
// and the value as typed, or the sum it makes), the limit and the likely
// cause: "X方向寸法 3列目「1500」が上限の10 mを超えています。長さはメートルで
// 入力してください（ミリメートルで入力していませんか）。"
std::string length_limit_message(const std::string& what, float limit);

// Whether the checked model's lengths (st.input.xl, st.input.yl) look typed in
// millimetres: a column or row wider than kPlausibleCellSize, or a model wider
// or higher than kPlausibleModelSize.
bool lengths_look_like_millimetres(const ModelState& st);

// How messages name a cell of the dimension grids: the model column or row it
// gives the size of, counted from 1 as the grids count them: "X方向寸法 3列目"
// (StringGrid1), "Y方向寸法 3行目" (StringGrid2, rows from the top).
enum class Direction { X, Y };
std::string dimension_field(Direction d, int index);

// The whole check, in this order:
//   1-2  column widths (StringGrid1 -> xl) and row heights (StringGrid2 ->
//        ryl); an empty, zero or negative value, or one above kMaxCellSize,
//        stops the check with the cell selected, a text that is no number
//        throws ConversionError naming the cell (dimension_field; values
//        converted so far stay); widths or heights that add up to more than
//        kMaxModelSize stop it with the grid focused;
//   3    symbols (StringGrid3 -> rmodel), upper-cased and written back;
//   4    border ring: only V W X Y Z;
//   5    bottom-up row order (yl, model);
//   6    section analysis;
//   7    wall type (0 stops the check, nothing focused);
//   8    drawing data;
//   9-12 section values;
//   13   main window: indicator fields and buttons shown, grids locked.
// A step that stops throws UserError (message and focus) or ConversionError and
// leaves the state reached so far.
void model_check(ModelState& st, MainFormState& form);

// Section analysis of both lists (sc_x, sc_y) from `model`: type, start and
// end of every inner section, and the adiabatic-edge marks 1 and 2 of the
// border records.
void analyse_sections(ModelState& st);

// Wall type from the column sections, with the section numbers; returns and
// stores wall_type (0: not computable).
int determine_wall_type(ModelState& st);

// Drawing data (grid_x, grid_y, line_table, line_count) of the checked model.
// grid_x[0] and grid_y[0] are read but never written.
void make_drawing_data(ModelState& st);

// What the section values produce, computed aside so that a step that fails
// leaves the model state as it was.
struct SectionValues {
  std::array<float, kSymbolCount> value{};  // material values used
  Array1D<w_section> sc_x;                  // sections with part and u filled in
  Array1D<w_section> sc_y;
  Array2D<float> ro;
  float tl_s[4] = {0, 0, 0, 0};
  float model_len = 0;
  float tx[3] = {0, 0, 0};  // part lengths along x (T-junction, corner)
  float ty[3] = {0, 0, 0};  // part lengths along y (corner)
};

// The sections, ro, tl_s and model_len as they stand, with the values of
// mat_table. Nothing is computed.
SectionValues current_section_values(const ModelState& st);

// Wall-part lengths, conductivity values and U-values from the material value
// texts, without touching the model state. Throws ConversionError for a value
// text that is no number, and UserError for a material value that the
// formulas cannot use: a surface resistance of 0 on a V..Y cell, an air-layer
// resistance of 0 under a run at or above its thin-layer limit, a cell of
// conductivity 0 inside a through-section.
SectionValues compute_section_values(const ModelState& st);

// A conductivity, air-layer or surface resistance below 0 has no physical
// meaning: the section U-values and the heat flow would come out wrong (node
// temperatures beyond both air temperatures). Refuses, with the symbol named,
// the first cell of the model (border ring included) whose symbol has a
// negative value in `values`; unused rows may hold anything.
void require_non_negative_values(const ModelState& st, const std::array<float, kSymbolCount>& values);

// Stores the sections, ro, tl_s and model_len of computed section values.
void commit_section_values(ModelState& st, const SectionValues& sv);

// Section values: store_mat_table, wall-part lengths, conductivity values,
// section U-values (run again by the indicator step). A failure changes
// nothing of the model state.
void section_values(ModelState& st);

// The single stages with the values of mat_table as they stand; each one
// changes nothing when it fails.
void wall_part_lengths(ModelState& st);
void conductivity_values(ModelState& st);
void section_u_values(ModelState& st);

}  // namespace qz1
