// Writes small DXF drawings for the tests and the example drawings: loose
// LINE entities for the reader's cases, polylines, blocks and their INSERTs,
// a HEADER with units, and whole drawings generated from a
// symbol layout over grid lines (the lines run wherever two neighbouring cells
// differ, plus the outer frame).
#pragma once

#include <string>
#include <vector>

namespace qz1::test {

// One LINE entity, start and end point as written.
struct Seg {
  double x1, y1, x2, y2;
  std::string layer = "0";
};

// The group code and value lines of LINE entities, "%.10g" numbers, with z
// values and a colour, LF line ends.
std::string line_entities(const std::vector<Seg>& segs);

// A minimal drawing: "0 SECTION 2 ENTITIES", the LINE entities, "0 ENDSEC
// 0 EOF". LF line ends.
std::string dxf_of(const std::vector<Seg>& segs);

// One group: the code right-aligned in three columns on its line, the value
// on the next. LF line ends.
std::string group(int code, const std::string& value);

// A vertex of a polyline, with the bulge of the piece that starts there.
struct Vertex {
  double x, y;
  double bulge = 0;
};

struct Poly {
  std::vector<Vertex> points;
  bool closed = false;
  std::string layer = "0";
};

// An LWPOLYLINE entity: count 90, flags 70 (1 when closed), the vertices as
// 10/20 with a 42 after each vertex whose bulge is not 0.
std::string lwpolyline_entity(const Poly& p);

// A POLYLINE entity with flags 70, its VERTEX entities (10/20/30, 42 when
// not 0) and SEQEND.
std::string polyline_entity(const Poly& p);

// An INSERT of a block: name 2, insertion point 10/20, scales 41/42 and
// rotation 50 written only when they are not 1, 1 and 0.
struct Insert {
  std::string block;
  double x = 0, y = 0;
  double sx = 1, sy = 1;
  double rotation = 0;
  std::string layer = "0";
};
std::string insert_entity(const Insert& i);

// An entity of any type with its layer and some groups of its own (a circle
// centre and radius will do for every type that is not read).
std::string other_entity(const std::string& type, const std::string& layer = "0");

// A block definition: BLOCK with name 2, flags 70 and base point 10/20, the
// entities (group pairs as the functions above write them), ENDBLK.
struct Block {
  std::string name;
  double base_x = 0, base_y = 0;
  std::string entities;
  int flags = 0;
};

// "0 SECTION 2 BLOCKS", the blocks, "0 ENDSEC".
std::string blocks_section(const std::vector<Block>& blocks);

// "0 SECTION 2 HEADER" with $ACADVER and, when units is not empty,
// "9 $INSUNITS 70 <units>", then "0 ENDSEC".
std::string header_section(const std::string& units);

// A whole drawing: the sections in `before` (header, blocks), then the
// ENTITIES section with `entities`, "0 EOF". LF line ends.
std::string drawing_file(const std::string& entities, const std::string& before = "");

// A drawing laid out as cells: x_lines and y_lines (bottom-up) are the grid
// lines in millimetres, rows the symbols of the cells, top row first, one
// character per cell; regions of one symbol are enclosed by lines.
struct DrawingLayout {
  std::string name;
  std::vector<double> x_lines;
  std::vector<double> y_lines;
  std::vector<std::string> rows;

  int cols() const { return static_cast<int>(x_lines.size()) - 1; }
  int row_count() const { return static_cast<int>(y_lines.size()) - 1; }
  // Symbol of cell (i, j), j counted from the bottom.
  char symbol(int i, int j) const { return rows[rows.size() - 1 - static_cast<size_t>(j)][static_cast<size_t>(i)]; }
};

// The lines of a layout: on every grid line, each run of cell sides between
// different symbols (and the outer frame) as one segment. The frame is drawn
// as a closed path, so two of its sides run backwards. Throws
// std::logic_error when a grid line would get no segment (the drawing would
// not have that grid line).
std::vector<Seg> layout_segments(const DrawingLayout& layout);

// The complete DXF file of a layout as it is stored: HEADER with the extents,
// a LAYER table, the ENTITIES, CR LF line ends.
std::string layout_dxf_file(const DrawingLayout& layout);

// The example drawings in examples/.
DrawingLayout plain_wall_layout();
DrawingLayout t_junction_layout();

}  // namespace qz1::test
