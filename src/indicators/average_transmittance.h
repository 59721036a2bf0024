// Average transmittance: reads pitch, model type and representative section,
// checks them, and computes KA and the 1 m reference. K, βl and β from the
// total heat gain are derived with the heat balance (solver/heat_balance.h).
#pragma once

#include <string>

#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_state.h"
#include "model/pitch.h"

namespace qz1 {

inline constexpr const char* kPitchShorterMessage = "熱橋ピッチがモデルよりも短い値になっています。";
inline constexpr const char* kRepSectionMessage = "代表断面の断面番号を正しく入力してください。";
// Values the formulas cannot use.
inline constexpr const char* kModelTypeMessage = "モデルのタイプには1以上の整数を入力してください。";
inline constexpr const char* kRepSectionNoUMessage =
    "代表断面の断面番号に該当する断面がありません。熱貫流率を計算した断面の番号を入力してください。";
inline constexpr const char* kZeroPartLengthMessage =
    "壁の一般部の長さが0のため平均熱貫流率を計算できません。モデルを確認してください。";
// The fields as the main window labels them, for the messages.
inline constexpr const char* kRepSectionField = "代表断面";       // Edit4
inline constexpr const char* kModelTypeField = "モデルのタイプ";  // Edit5

// Lengths of the checked model and the pitch typed in Edit3 that were most
// likely typed in millimetres: a pitch above kPlausibleModelSize (up to
// kMaxModelSize, beyond which the step refuses it), a model
// wider or higher than kPlausibleModelSize, a column or row wider than
// kPlausibleCellSize. One line for each, then kLengthUnitHint; empty when all
// are plausible or the pitch text is no number (the step itself says so).
// The desktop program asks whether to go on, the batch command refuses
// unless --force.
std::string unit_mistake_warning(const ModelState& st, const std::string& pitch_text);
inline constexpr const char* kGoOnQuestion = "このまま計算を続けますか？";

// The pitch may equal the model length up to the rounding of the 32-bit sums
// of the widths: a relative tolerance.
inline constexpr double kPitchLengthTolerance = 1e-6;

// The average-transmittance step of the main window (BitBtn3 / SB_cal_AU):
// pitch from Edit3 (at most kMaxModelSize), model type from Edit5, the
// pitch-against-model check (kPitchLengthTolerance), representative section from Edit4 and its range
// check, the indicator computation, then BitBtn3 hidden, BitBtn5 shown,
// SB_cal_tbc enabled. Full-width digits, signs and points convert as their
// ASCII forms. A text that is no number (ConversionError naming the field:
// kPitchField, kModelTypeField, kRepSectionField) and the two range messages
// leave the values read so far in the model state; a pitch above the limit,
// a model type below 1 and every failure of the indicator computation leave
// the state as it was before the step.
void average_transmittance_step(ModelState& st, MainFormState& form);

// What the indicator computation produces.
struct IndicatorValues {
  float wall_len = 0;
  float rest_len = 0;
  float rest_1m = 0;
  float ka = -1;
  float ua_1m = 0;
  float u_rep = 0;
  float sx[4] = {0, 0, 0, 0};  // Σ u · width of the column sections by wall part
  float sy[4] = {0, 0, 0, 0};  // Σ u · height of the row sections by wall part (corner)
};

// The indicator formulas over the given sections and part lengths with
// pitch, model_type, rep_section and wall_type as they stand in st. Throws
// UserError, before dividing, for a wall type that cannot be computed, a
// model type below 1 (Edit5), a pitch that is not positive or above
// kMaxModelSize (Edit3), a zero
// general-part length of a T-junction or a corner, and a representative
// section that matches no section with a U-value (Edit4).
IndicatorValues average_values(const ModelState& st, const SectionValues& sv);

// The indicator computation with pitch, model_type and rep_section as they
// stand: section values, then wall_len, rest_len, rest_1m, ka, ua_1m, u_rep.
// Nothing is changed when it fails.
void indicator_computation(ModelState& st);

}  // namespace qz1
