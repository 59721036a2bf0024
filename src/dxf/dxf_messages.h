// What every part of the DXF reader shares: the limits of one drawing, the
// messages that end a reading, and how a name from a drawing is shown in
// them.
#pragma once

#include <string>
#include <string_view>

#include "model/model_state.h"

namespace qz1 {

// Most segments one drawing may keep, and most distinct coordinates along one
// direction.
inline constexpr int kDxfLineLimit = 500;
inline constexpr int kDxfCoordLimit = kGridCapacity;

// Messages of the reader (all but the slanted line and the notes after a
// successful reading end the reading).
inline constexpr const char* kDxfInvalidMessage = "不正なDXFファイルです。";
inline constexpr const char* kDxfSlantedMessage = "斜めのラインがあります";
inline constexpr const char* kDxfTooManyLinesMessage = "lineの数が500を越えています。このモデルは計算できません";
inline constexpr const char* kDxfTooManyNodesMessage = "節点の数が500を越えています。このモデルは計算できません";

inline constexpr const char* kDxfTooManyBlockPiecesMessage =
    "ブロックの挿入で生じる図形が10000を越えています。このファイルは読み込めません。";
inline constexpr const char* kDxfBinaryMessage =
    "バイナリ形式のDXFファイルは読み込めません。ASCII形式で保存してください。";

// A name from a drawing (layer, block, entity type, units value) as UTF-8 for
// messages and windows: UTF-8 as it is, else converted from Shift-JIS, else
// ASCII kept and every other byte shown as '?'.
std::string dxf_name_text(std::string_view raw);

namespace dxf {

// Bytes as UTF-8 converted from Shift-JIS, or, when they are no valid
// Shift-JIS (a name cut after 20 bytes), ASCII kept and every other byte
// shown as '?'. Valid UTF-8 is converted all the same.
std::string sjis_or_ascii_text(std::string_view raw);

}  // namespace dxf
}  // namespace qz1
