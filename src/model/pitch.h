// The thermal-bridge pitch (Edit3) and its checks: the average transmittance
// reads it, the heat balance divides by it.
#pragma once

#include <string>

namespace qz1 {

inline constexpr const char* kPitchNotPositiveMessage = "熱橋ピッチには0より大きい値を入力してください。";
// The field as the main window labels it, for the messages.
inline constexpr const char* kPitchField = "熱橋ピッチ";  // Edit3

// A pitch above kMaxModelSize: refused with length_limit_message, the value
// shown as `shown`, focus Edit3.
void check_pitch_length(float pitch, const std::string& shown);

// A pitch that is not positive (kPitchNotPositiveMessage) or above
// kMaxModelSize (check_pitch_length, the value as float_to_str shows it):
// UserError with focus Edit3.
void check_pitch(float pitch);

}  // namespace qz1
