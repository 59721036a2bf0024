// Writes small DXF drawings for the tests and the example drawings: loose
// LINE entities for the reader's cases, and whole drawings generated from a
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
