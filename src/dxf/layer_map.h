// Materials from the drawing's layers: a mapping from layer names to material
// symbols, read from a small text file, and the painting of a drawing's
// regions by the closed outlines that hold them.
//
// The mapping file has one entry a line:
//
//     # comment (also after an entry; ";" starts one too)
//     コンクリート = 1
//     断熱材       = D
//     寸法         = -        (the layer's lines shape the grid, but give no material)
//     @indoor      = bottom   (the outermost strip on that side becomes V)
//     @outdoor     = top      (... X; by default the side opposite the indoor one)
//
// Layer names are compared without regard to the case of ASCII letters, as
// CAD programs compare them. The file may be UTF-8 or Shift-JIS; a name
// matches a layer of the drawing in either encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

namespace qz1 {

// The side of the drawing an outermost strip lies on.
enum class DrawingSide { Bottom, Top, Left, Right };

struct LayerMapEntry {
  std::string name;       // as written in the file, UTF-8
  std::string name_sjis;  // the same name in Shift-JIS (empty when it has no Shift-JIS form)
  int symbol = -1;        // symbol index 0..35, or -1 for a layer that gives no material
  int line = 0;           // line of the file, from 1
};

struct LayerMap {
  std::vector<LayerMapEntry> entries;
  std::optional<DrawingSide> indoor;
  std::optional<DrawingSide> outdoor;

  // The entry for a layer name as a segment stores it (its bytes, cut to
  // the 20 bytes a segment keeps), or null. Throws UserError naming both
  // entries when two of them begin with those 20 bytes: the cut name cannot
  // tell them apart.
  const LayerMapEntry* find(std::string_view layer) const;

  // The entry for a whole layer name (DxfReadInfo::layers), or null.
  const LayerMapEntry* find_whole(std::string_view layer) const;
};

// Reads a mapping file's text. Throws UserError naming the line for a line
// that is no entry, a symbol that is not one of 0-9 and A-Z (or "-"), a side
// that is not bottom, top, left or right, a layer named twice, and a file with
// no entry at all.
LayerMap parse_layer_map(std::string_view bytes);

// Reads a mapping file from disk (read_file_bytes' messages for a file that
// cannot be read), then parse_layer_map; messages name the file.
LayerMap read_layer_map_file(const std::string& path);

// The distinct layer names of the segments as the drawing stores them, in
// the order they first appear.
std::vector<std::string> drawing_layers(const std::vector<DXFLINE>& segments);
// The same from the whole names of the segments (DxfReadInfo::layers).
std::vector<std::string> drawing_layers(const std::vector<std::string>& layers);

// A region of the drawing's cell picture that no mapped outline holds.
struct UnpaintedRegion {
  int col = 0, row = 0;  // one of its cells
  float x = 0, y = 0;    // that cell's centre in drawing units (mm)
  int cells = 0;
};

struct LayerPainting {
  // Symbol index of every cell (col * rows + row), -1 where none was found.
  std::vector<int> symbol;
  std::vector<UnpaintedRegion> unpainted;
  // Layers of the drawing that have lines but no entry in the map.
  std::vector<std::string> unmapped_layers;
};

// Finds the material of every region of the drawing's picture: the cells that
// a closed outline of a layer holds (the lines of that layer alone close
// around them: a closed polyline, or lines of one layer that meet) take the
// layer's symbol; where outlines of several layers hold a cell, the innermost
// (the one holding the fewest cells) wins. Cells of the outermost ring that no
// outline holds take the side rule of the map (the indoor side V, the outdoor
// side X, the other sides and the corners Z). Throws UserError naming the
// layers for two outlines of different layers that overlap without one
// holding the other, or that hold exactly the same cells, and naming the
// layer for a mapped layer whose lines close around nothing (an outline that
// is not closed). Unmapped layers and unpainted regions are listed, not
// refused: the caller decides.
//
// `segments` are the drawing's segments with their layers before collinear
// pieces of different layers were merged (the reader folds a piece into an
// earlier one on the same line whatever their layers, which would open the
// outline of the later layer); the grid and the picture are those of `d`.
//
// With `layers`, the whole layer name of every segment (DxfReadInfo::layers),
// layers are told apart and found in the map by their whole names; without
// it by the 20 bytes a segment keeps (LayerMap::find).
LayerPainting paint_by_layers(const Drawing& d, const std::vector<DXFLINE>& segments, const LayerMap& map);
LayerPainting paint_by_layers(const Drawing& d, const std::vector<DXFLINE>& segments,
                              const std::vector<std::string>& layers, const LayerMap& map);

// The message for a result that cannot become a model as it stands: the
// unmapped layers, then the unpainted regions with their points in mm; empty
// when there is nothing to report.
std::string layer_painting_problems(const LayerPainting& p);

// Paints the picture of `d` with the material colours of st's table for every
// cell that has a symbol, and updates the model from it (read_cells), as
// painting by hand does. Returns false when the model does not match the
// drawing.
bool apply_layer_painting(ModelState& st, Drawing& d, const LayerPainting& p);

}  // namespace qz1
