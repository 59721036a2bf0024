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
//
// The parts: dxf_groups (sections, group pairs, entity records, the file's
// frame), dxf_units (units and code page, coordinates in mm), dxf_entities
// (the entities that become segments), dxf_merge (collinear pieces merged,
// grid lines). This header brings them all; read_dxf_drawing puts them
// together into a drawing value, apply_drawing installs one into the model
// state.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_entities.h"
#include "dxf/dxf_groups.h"
#include "dxf/dxf_merge.h"
#include "dxf/dxf_messages.h"
#include "dxf/dxf_units.h"
#include "model/model_state.h"

namespace qz1 {

struct DxfReadOptions {
  // Anything but FromFile replaces the units the file names.
  DxfUnits units = DxfUnits::FromFile;
};

// What one successful reading found besides the drawing data.
struct DxfReadInfo {
  using UnitsSource = DxfUnitsSource;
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

// A drawing as one reading gives it.
struct DxfDrawing {
  std::vector<DXFLINE> lines;  // collinear pieces merged, at most kDxfLineLimit
  std::vector<float> grid_x;   // ascending and distinct, at most kDxfCoordLimit
  std::vector<float> grid_y;
  DxfReadInfo info;
};

// What read_dxf returns when it fails (after its message).
inline constexpr int kDxfFailed = -9;

// read_dxf_drawing: reads a drawing from the bytes of a DXF file (as they
// stand on disk; CR LF is read as a line end). Messages go to cb.message.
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
// slanted line is reported with its end points in mm and dropped. Other
// entities in the ENTITIES section and in the blocks placed are counted by
// type and reported together after the reading
// ("読み込めない図形を無視しました：ARC 3、TEXT 12").
// After a successful reading, in this order: a $INSUNITS value that names
// other units is reported (the drawing is read as mm); the passed-over
// entities; a warning when the extent suggests wrong units (kDxfSmallExtentMm,
// kDxfLargeExtentMm).
// Every failure shows one message and gives no drawing:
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
std::optional<DxfDrawing> read_dxf_drawing(std::string_view file_bytes, const DxfReadOptions& opt,
                                           const CoreCallbacks& cb);

// Installs a drawing into the drawing data of st, replacing what stood there:
// line_table and line_count, grid_x with its count in st.input.nx and grid_y
// with its count in st.input.ny (the entries past the counts 0). Nothing else
// changes. Note: st.input.nx and st.input.ny then hold the numbers of grid
// lines, not the counts of the model arrays; the caller creates the model
// from them at once.
void apply_drawing(ModelState& st, const DxfDrawing& d);

// read_dxf: read_dxf_drawing with st.cb, then apply_drawing. On success
// returns 0 and *info, when given, receives what DxfReadInfo holds; with
// debug_on set, the diagnostic lines (dxf_memo_lines) are then appended to
// *memo when memo is given, and the segments and grid lines are written to
// debug_file (write_dxf_debug). A failure returns kDxfFailed with the drawing
// data, nx, ny and *info exactly as they were.
int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo = nullptr);
int read_dxf(ModelState& st, std::string_view file_bytes, const DxfReadOptions& opt, DxfReadInfo* info = nullptr,
             std::vector<std::string>* memo = nullptr);

// The diagnostic lines of the drawing data: per segment its index, layer (as
// UTF-8) and x1, y1, x2, y2 in the general number form, separated by two
// blanks.
std::vector<std::string> dxf_memo_lines(const ModelState& st);

// Writes every segment with "%7.2f%7.2f%7.2f%7.2f\n" (x1, y1, x2, y2), then
// every entry of grid_x and of grid_y with "%5d %10.5f\n" (index, value).
// Does nothing when f is null.
void write_dxf_debug(const ModelState& st, std::FILE* f);

}  // namespace qz1
