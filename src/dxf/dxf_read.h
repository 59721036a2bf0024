// The DXF drawing reader: takes the straight segments of a drawing (LINE,
// LWPOLYLINE, POLYLINE with its VERTEX entities, and the LINEs and polylines of
// blocks placed by INSERT), drops slanted lines, converts the coordinates to
// millimetres, snaps them to 0.1 mm, merges collinear pieces and derives the
// sorted grid lines along x and y.
//
// The subset read: group codes and values stand on alternating lines from the
// first line of the file on. The ENTITIES section is found by reading line
// pairs; after it the file is read as blank-separated tokens, group code and
// value in turn. The HEADER section (for $INSUNITS) and the BLOCKS section are
// read in line pairs wherever they stand.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The units a drawing's coordinates are taken in. FromFile: the file's
// $INSUNITS (1 inch, 4 mm, 5 cm, 6 m; 0 or none: unitless, read as mm; any
// other value: reported and read as mm).
enum class DxfUnits { FromFile, Millimetre, Centimetre, Metre, Inch };

// A short name of units for messages and windows: "mm", "cm", "m", "インチ";
// "ファイルの単位" for FromFile.
const char* dxf_units_name(DxfUnits u);

// Millimetres per drawing unit (25.4 for Inch); 1 for Millimetre and FromFile.
double dxf_units_factor(DxfUnits u);

struct DxfReadOptions {
  // Anything but FromFile replaces the units the file names.
  DxfUnits units = DxfUnits::FromFile;
};

// What one successful reading found besides the drawing data.
struct DxfReadInfo {
  enum class UnitsSource {
    Unitless,  // no $INSUNITS, or 0: taken as mm
    File,      // $INSUNITS named units that are read
    Unknown,   // $INSUNITS named other units: reported, taken as mm
    Caller,    // DxfReadOptions::units replaced the file's units
  };
  DxfUnits units = DxfUnits::Millimetre;  // the units used, never FromFile
  UnitsSource units_source = UnitsSource::Unitless;
  std::string file_insunits;  // the $INSUNITS value as written; empty when there is none
  // Entities that were passed over, by type (value of their group 0).
  std::map<std::string, int> ignored;
  // The segments kept, snapped, with their layers, in reading order before
  // collinear pieces were merged (merging folds a piece into an earlier one
  // on the same line whatever their layers).
  std::vector<DXFLINE> segments;
  // The whole layer name of every segment of `segments` (a segment keeps 20
  // bytes of it), "\U+XXXX" escapes decoded, and converted to UTF-8 when the
  // drawing's $DWGCODEPAGE is ANSI_932.
  std::vector<std::string> layers;
  // Extent of the segments kept, in mm (0 for a drawing without segments).
  float width_mm = 0;
  float height_mm = 0;
};

// Extents beyond which the units are probably wrong: a drawing whose
// narrower side (its length, for lines along one direction only) is above 0
// and below kDxfSmallExtentMm, or with a side wider than kDxfLargeExtentMm,
// gets a warning after it has been read.
inline constexpr float kDxfSmallExtentMm = 1.0f;
inline constexpr float kDxfLargeExtentMm = 100000.0f;

// How the notes after a successful reading begin (the passed-over entities,
// units the reader does not take, an implausible extent).
inline constexpr const char* kDxfIgnoredNote = "読み込めない図形を無視しました：";
inline constexpr const char* kDxfUnitsNote = "図面の単位（$INSUNITS = ";
inline constexpr const char* kDxfExtentNote = "図面の大きさが";

// The messages that name what they are about. Names (layers, blocks, types)
// are shown as UTF-8 when they are, else converted from Shift-JIS, else with
// every byte beyond ASCII as '?'.
// "LWPOLYLINE（画層「壁」）に円弧（ふくらみ）があります。…"; block, when not
// empty, is the block the entity stands in.
std::string dxf_bulge_message(const std::string& type, const std::string& layer, const std::string& block = "");
// "読み込めない図形を無視しました：ARC 3、TEXT 12" (types in byte order).
std::string dxf_ignored_message(const std::map<std::string, int>& ignored);
// A $INSUNITS value that names units the reader does not take.
std::string dxf_unknown_units_message(const std::string& value);
// The extent warning: width and height in mm and the units used.
std::string dxf_extent_message(float width_mm, float height_mm, DxfUnits used);

// What read_dxf returns when it fails (after its message).
inline constexpr int kDxfFailed = -9;

// Snaps a drawing coordinate to 0.1 units: trunc(v·10 + 0.05)·0.1 in 32-bit
// floats, trunc cutting towards zero. 12.996 -> 13.0, 12.99 -> 12.9,
// -12.34 -> -12.3. v must satisfy snap_in_range.
float snap_coord(float v);

// Whether v·10 + 0.05 fits the integer that snap_coord cuts it to (false for
// NaN, infinities and magnitudes of about 2.1e8 and more).
bool snap_in_range(float v);

// Adds value to list[0..count-1] unless it is already there (exact equality).
// A value that would be the kDxfCoordLimit + 1st is refused with
// kDxfTooManyNodesMessage through cb and -1; otherwise returns 0.
int add_coord(std::array<float, kGridCapacity>& list, float value, int& count, const CoreCallbacks& cb);

// Stable insertion sort, ascending.
void sort_coords(float* v, int n);

// Merges collinear segments in one pass in table order, vertical ones first,
// then horizontal ones: a later segment at the same line whose range overlaps
// or touches that of an earlier one is folded into the earlier one and taken
// out of the table. Returns the number of segments left.
int merge_lines(std::vector<DXFLINE>& table);

// Keeps in list[0..count-1] only the values at which a segment of the given
// direction lies (vertical: x1 = x2 = value; horizontal: y1 = y2 = value);
// returns the new count. The order of the kept values stays.
int keep_grid_coords(float* list, int count, const std::vector<DXFLINE>& table, bool vertical);

// read_dxf: reads a drawing from the bytes of a DXF file (as they stand on
// disk; CR LF is read as a line end). On success returns 0 and replaces the
// drawing data of st: line_table and line_count (at most kDxfLineLimit
// segments), grid_x with its count in st.input.nx and grid_y with its count in st.input.ny.
//
// What becomes segments, each on its layer (group 8, first 20 bytes; the whole
// names in DxfReadInfo::layers). A layer name's "\U+XXXX" escapes are decoded
// to UTF-8, and a drawing older than AC1021 whose $DWGCODEPAGE is ANSI_932
// has its layer names converted from Shift-JIS.
//   - LINE: start 10/20 to end 11/21;
//   - LWPOLYLINE (vertices 10/20, flags 70 with 1 = closed) and POLYLINE with
//     its VERTEX entities up to SEQEND (flags 70, 1 = closed): every pair of
//     consecutive vertices, and the last to the first when closed; a vertex
//     repeated in place makes no segment, nor do the spline control points of
//     a POLYLINE;
//   - INSERT (block name 2, insertion point 10/20, scales 41/42, rotation 50
//     in degrees) of a block of the BLOCKS section (base point 10/20): the
//     segments of the block's LINE, LWPOLYLINE and POLYLINE entities and of
//     its own INSERTs (up to 16 levels), moved, scaled and turned; an entity
//     on layer "0" in a block takes the layer of the INSERT.
// An entity whose extrusion direction (210/220/230) is -Z is mirrored in x.
// Every coordinate is converted to millimetres (opt.units, else the file's
// $INSUNITS), then the segment is handled as a LINE has always been. A
// slanted line is reported through st.cb.message with its end points in mm
// and dropped. Other entities in the ENTITIES section and in the blocks
// placed are counted by type and reported together after the reading
// ("読み込めない図形を無視しました：ARC 3、TEXT 12").
// After a successful reading, in this order: a $INSUNITS value that names
// other units is reported (the drawing is read as mm); the passed-over
// entities; a warning when the extent suggests wrong units (kDxfSmallExtentMm,
// kDxfLargeExtentMm). *info, when given, receives what DxfReadInfo holds.
// Every failure shows one message through st.cb.message and returns
// kDxfFailed with the drawing data, nx, ny and *info exactly as they were:
//   - a binary DXF file: kDxfBinaryMessage;
//   - the file ends before the ENTITIES section, ends inside a LINE entity, a
//     LINE ends (group code 0) before its layer and four coordinates, the file
//     ends inside a polyline or INSERT, a vertex lacks a coordinate, or a
//     coordinate is no finite number within the snapping range:
//     kDxfInvalidMessage;
//   - a polyline segment with a bulge (group 42, an arc): a message naming the
//     entity type and its layer;
//   - an INSERT of a block that is not defined, is cut off, is an external
//     reference, is placed as an array (70/71 above 1), has a scale of 0, a
//     rotation that is no multiple of 90°, or inserts itself (directly or not)
//     or nests more than 16 levels: a message naming the block;
//   - an entity whose extrusion direction is neither +Z nor -Z: a message
//     naming it;
//   - the blocks placed give more than 10 000 segments and INSERTs in all:
//     kDxfTooManyBlockPiecesMessage;
//   - more than kDxfLineLimit segments once collinear pieces are merged (or
//     more than 10 000 before): kDxfTooManyLinesMessage;
//   - the file does not end with the group "0 EOF", or a SECTION is not
//     closed by ENDSEC before the next SECTION or the EOF (dxf::
//     check_file_frame): kDxfInvalidMessage followed by what is missing and
//     the line. A slanted line of such a file is not reported.
//   - more than kDxfCoordLimit distinct x or y coordinates:
//     kDxfTooManyNodesMessage.
// A token that stands where a group code is expected but is no integer (the
// tail of a value with blanks) is passed over; a layer or block name that
// starts a line of its own is the whole rest of that line, blanks included
// (dxf::name_to_line_end). A LINE starts only at the value
// "LINE" of group code 0; LINEs are read up to the end of the file (but for
// those of block definitions, which count where the blocks are placed), other
// entities only up to the end of the ENTITIES section.
// A drawing in mm (unitless, $INSUNITS 4 or opt.units Millimetre) keeps its
// coordinates as read, without any arithmetic.
// After a successful reading with debug_on set, the diagnostic lines
// (dxf_memo_lines) are appended to *memo when memo is given, and the segments
// and grid lines are written to debug_file (write_dxf_debug).
// Note: st.input.nx and st.input.ny then hold the numbers of grid lines, not the counts
// of the model arrays; the caller creates the model from them at once.
int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo = nullptr);
int read_dxf(ModelState& st, std::string_view file_bytes, const DxfReadOptions& opt, DxfReadInfo* info = nullptr,
             std::vector<std::string>* memo = nullptr);

// A name from a drawing (layer, block, entity type, units value) as UTF-8 for
// messages and windows: UTF-8 as it is, else converted from Shift-JIS, else
// ASCII kept and every other byte shown as '?'.
std::string dxf_name_text(std::string_view raw);

// The diagnostic lines of the drawing data: per segment its index, layer (as
// UTF-8) and x1, y1, x2, y2 in the general number form, separated by two
// blanks.
std::vector<std::string> dxf_memo_lines(const ModelState& st);

// Writes every segment with "%7.2f%7.2f%7.2f%7.2f\n" (x1, y1, x2, y2), then
// every entry of grid_x and of grid_y with "%5d %10.5f\n" (index, value).
// Does nothing when f is null.
void write_dxf_debug(const ModelState& st, std::FILE* f);

}  // namespace qz1
