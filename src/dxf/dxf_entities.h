// The entities of a drawing that become segments: LINE, LWPOLYLINE, POLYLINE
// with its VERTEX entities, and the LINEs and polylines of blocks placed by
// INSERT. Each segment is checked (slanted lines are dropped), snapped to
// 0.1 mm and collected with the coordinates its ends lie at; the other
// entities are counted by type.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "dxf/dxf_groups.h"
#include "dxf/dxf_merge.h"
#include "dxf/dxf_units.h"
#include "model/model_state.h"

namespace qz1 {

// How the note on passed-over entities begins.
inline constexpr const char* kDxfIgnoredNote = "読み込めない図形を無視しました：";

// The messages that name what they are about. Names (layers, blocks, types)
// are shown as UTF-8 when they are, else converted from Shift-JIS, else with
// every byte beyond ASCII as '?'.
// "LWPOLYLINE（画層「壁」）に円弧（ふくらみ）があります。…"; block, when not
// empty, is the block the entity stands in.
std::string dxf_bulge_message(const std::string& type, const std::string& layer, const std::string& block = "");
// "読み込めない図形を無視しました：ARC 3、TEXT 12" (types in byte order).
std::string dxf_ignored_message(const std::map<std::string, int>& ignored);

// Snaps a drawing coordinate to 0.1 units: trunc(v·10 + 0.05)·0.1 in 32-bit
// floats, trunc cutting towards zero. 12.996 -> 13.0, 12.99 -> 12.9,
// -12.34 -> -12.3. v must satisfy snap_in_range.
float snap_coord(float v);

// Whether v·10 + 0.05 fits the integer that snap_coord cuts it to (false for
// NaN, infinities and magnitudes of about 2.1e8 and more).
bool snap_in_range(float v);

namespace dxf {

// The scan of the entities from pos, just after the value "ENTITIES" of the
// section header, to the end of the text: group code and value tokens. The
// LINEs are taken wherever they stand (but for those of block definitions,
// which count where the blocks are placed); the other entities up to the end
// of the ENTITIES section. Segments go to `out`, the entities passed over are
// counted in `ignored`. False after the message that ends the reading
// (through cb); pos then stands where the reading stopped.
bool scan_entities(std::string_view text, size_t& pos, const FileFrame& frame, const UnitScale& units,
                   const CoreCallbacks& cb, SegmentSet& out, std::map<std::string, int>& ignored);

}  // namespace dxf
}  // namespace qz1
