#include "dxf/dxf_writer.h"

#include <stdexcept>

#include "text/format.h"
#include "text/sjis.h"

namespace qz1::test {

namespace {

void pair(std::string& out, int code, const std::string& value) {
  out += strprintf("%3d\n", code);
  out += value;
  out += '\n';
}

std::string num(double v) {
  return strprintf("%.10g", v);
}

std::string mm(double v) {
  return strprintf("%.1f", v);
}

void line_entity(std::string& out, const Seg& s, std::string (*fmt)(double)) {
  pair(out, 0, "LINE");
  pair(out, 8, s.layer);
  pair(out, 62, "7");
  pair(out, 10, fmt(s.x1));
  pair(out, 20, fmt(s.y1));
  pair(out, 30, fmt(0.0));
  pair(out, 11, fmt(s.x2));
  pair(out, 21, fmt(s.y2));
  pair(out, 31, fmt(0.0));
}

constexpr const char* kFrameLayer = "FRAME";
constexpr const char* kWallLayer = "WALL";

}  // namespace

std::string line_entities(const std::vector<Seg>& segs) {
  std::string out;
  for (const Seg& s : segs) line_entity(out, s, num);
  return out;
}

std::string dxf_of(const std::vector<Seg>& segs) {
  std::string out;
  pair(out, 0, "SECTION");
  pair(out, 2, "ENTITIES");
  out += line_entities(segs);
  pair(out, 0, "ENDSEC");
  pair(out, 0, "EOF");
  return out;
}

std::string group(int code, const std::string& value) {
  std::string out;
  pair(out, code, value);
  return out;
}

std::string lwpolyline_entity(const Poly& p) {
  std::string out;
  pair(out, 0, "LWPOLYLINE");
  pair(out, 8, p.layer);
  pair(out, 100, "AcDbPolyline");
  pair(out, 90, std::to_string(p.points.size()));
  pair(out, 70, p.closed ? "1" : "0");
  for (const Vertex& v : p.points) {
    pair(out, 10, num(v.x));
    pair(out, 20, num(v.y));
    if (v.bulge != 0) pair(out, 42, num(v.bulge));
  }
  return out;
}

std::string polyline_entity(const Poly& p) {
  std::string out;
  pair(out, 0, "POLYLINE");
  pair(out, 8, p.layer);
  pair(out, 66, "1");
  pair(out, 10, "0");
  pair(out, 20, "0");
  pair(out, 30, "0");
  pair(out, 70, p.closed ? "1" : "0");
  for (const Vertex& v : p.points) {
    pair(out, 0, "VERTEX");
    pair(out, 8, p.layer);
    pair(out, 10, num(v.x));
    pair(out, 20, num(v.y));
    pair(out, 30, "0");
    if (v.bulge != 0) pair(out, 42, num(v.bulge));
  }
  pair(out, 0, "SEQEND");
  pair(out, 8, p.layer);
  return out;
}

std::string insert_entity(const Insert& i) {
  std::string out;
  pair(out, 0, "INSERT");
  pair(out, 8, i.layer);
  pair(out, 2, i.block);
  pair(out, 10, num(i.x));
  pair(out, 20, num(i.y));
  pair(out, 30, "0");
  if (i.sx != 1) pair(out, 41, num(i.sx));
  if (i.sy != 1) pair(out, 42, num(i.sy));
  if (i.rotation != 0) pair(out, 50, num(i.rotation));
  return out;
}

std::string other_entity(const std::string& type, const std::string& layer) {
  std::string out;
  pair(out, 0, type);
  pair(out, 8, layer);
  pair(out, 10, "50");
  pair(out, 20, "50");
  pair(out, 40, "3");
  return out;
}

std::string blocks_section(const std::vector<Block>& blocks) {
  std::string out;
  pair(out, 0, "SECTION");
  pair(out, 2, "BLOCKS");
  for (const Block& b : blocks) {
    pair(out, 0, "BLOCK");
    pair(out, 8, "0");
    pair(out, 2, b.name);
    pair(out, 70, std::to_string(b.flags));
    pair(out, 10, num(b.base_x));
    pair(out, 20, num(b.base_y));
    pair(out, 30, "0");
    pair(out, 3, b.name);
    out += b.entities;
    pair(out, 0, "ENDBLK");
    pair(out, 8, "0");
  }
  pair(out, 0, "ENDSEC");
  return out;
}

std::string header_section(const std::string& units) {
  std::string out;
  pair(out, 0, "SECTION");
  pair(out, 2, "HEADER");
  pair(out, 9, "$ACADVER");
  pair(out, 1, "AC1015");
  if (!units.empty()) {
    pair(out, 9, "$INSUNITS");
    pair(out, 70, units);
  }
  pair(out, 9, "$MEASUREMENT");
  pair(out, 70, "1");
  pair(out, 0, "ENDSEC");
  return out;
}

std::string drawing_file(const std::string& entities, const std::string& before) {
  std::string out = before;
  pair(out, 0, "SECTION");
  pair(out, 2, "ENTITIES");
  out += entities;
  pair(out, 0, "ENDSEC");
  pair(out, 0, "EOF");
  return out;
}

std::vector<Seg> layout_segments(const DrawingLayout& lay) {
  const int kx = static_cast<int>(lay.x_lines.size());
  const int ky = static_cast<int>(lay.y_lines.size());
  const double x0 = lay.x_lines.front(), x1 = lay.x_lines.back();
  const double y0 = lay.y_lines.front(), y1 = lay.y_lines.back();

  // The frame as one closed path: bottom left to right, right side upwards,
  // top right to left, left side downwards.
  std::vector<Seg> segs = {
      {x0, y0, x1, y0, kFrameLayer},
      {x1, y0, x1, y1, kFrameLayer},
      {x1, y1, x0, y1, kFrameLayer},
      {x0, y1, x0, y0, kFrameLayer},
  };

  // Inner vertical lines: runs of sides between different symbols.
  for (int p = 1; p < kx - 1; ++p) {
    bool any = false;
    int start = -1;
    for (int j = 0; j <= ky - 1; ++j) {
      const bool wall = j < ky - 1 && lay.symbol(p - 1, j) != lay.symbol(p, j);
      if (wall && start < 0) start = j;
      if (!wall && start >= 0) {
        segs.push_back(Seg{lay.x_lines[static_cast<size_t>(p)], lay.y_lines[static_cast<size_t>(start)],
                           lay.x_lines[static_cast<size_t>(p)], lay.y_lines[static_cast<size_t>(j)], kWallLayer});
        start = -1;
        any = true;
      }
    }
    if (!any) throw std::logic_error(lay.name + ": no line on x grid line " + std::to_string(p));
  }
  // Inner horizontal lines.
  for (int q = 1; q < ky - 1; ++q) {
    bool any = false;
    int start = -1;
    for (int i = 0; i <= kx - 1; ++i) {
      const bool wall = i < kx - 1 && lay.symbol(i, q - 1) != lay.symbol(i, q);
      if (wall && start < 0) start = i;
      if (!wall && start >= 0) {
        segs.push_back(Seg{lay.x_lines[static_cast<size_t>(start)], lay.y_lines[static_cast<size_t>(q)],
                           lay.x_lines[static_cast<size_t>(i)], lay.y_lines[static_cast<size_t>(q)], kWallLayer});
        start = -1;
        any = true;
      }
    }
    if (!any) throw std::logic_error(lay.name + ": no line on y grid line " + std::to_string(q));
  }
  return segs;
}

std::string layout_dxf_file(const DrawingLayout& lay) {
  std::string out;
  pair(out, 0, "SECTION");
  pair(out, 2, "HEADER");
  pair(out, 9, "$ACADVER");
  pair(out, 1, "AC1009");
  pair(out, 9, "$EXTMIN");
  pair(out, 10, mm(lay.x_lines.front()));
  pair(out, 20, mm(lay.y_lines.front()));
  pair(out, 30, mm(0.0));
  pair(out, 9, "$EXTMAX");
  pair(out, 10, mm(lay.x_lines.back()));
  pair(out, 20, mm(lay.y_lines.back()));
  pair(out, 30, mm(0.0));
  pair(out, 0, "ENDSEC");

  pair(out, 0, "SECTION");
  pair(out, 2, "TABLES");
  pair(out, 0, "TABLE");
  pair(out, 2, "LAYER");
  pair(out, 70, "2");
  for (const char* name : {kFrameLayer, kWallLayer}) {
    pair(out, 0, "LAYER");
    pair(out, 2, name);
    pair(out, 70, "0");
    pair(out, 62, "7");
    pair(out, 6, "CONTINUOUS");
  }
  pair(out, 0, "ENDTAB");
  pair(out, 0, "ENDSEC");

  pair(out, 0, "SECTION");
  pair(out, 2, "ENTITIES");
  for (const Seg& s : layout_segments(lay)) line_entity(out, s, mm);
  pair(out, 0, "ENDSEC");
  pair(out, 0, "EOF");
  return to_crlf(out);
}

// A reinforced concrete wall with interior insulation, from the outdoor side
// (top) to the indoor side: cement mortar 20 mm (3), concrete 150 mm (1),
// extruded polystyrene 25 mm (D), gypsum board 12.5 mm (9). Strips of 100 mm
// around it: outdoor air X above, indoor air V below, cut edges Z left and
// right of a 910 mm module.
DrawingLayout plain_wall_layout() {
  DrawingLayout l;
  l.name = "plain_wall";
  l.x_lines = {0, 100, 1010, 1110};
  l.y_lines = {0, 100, 112.5, 137.5, 287.5, 307.5, 407.5};
  l.rows = {
      "ZXZ",  // outdoor air
      "Z3Z",  // cement mortar
      "Z1Z",  // concrete
      "ZDZ",  // extruded polystyrene
      "Z9Z",  // gypsum board
      "ZVZ",  // indoor air
  };
  return l;
}

// The same exterior wall along the top, 900 mm on either side of a concrete
// floor slab 150 mm thick that meets it from the indoor side, passes through
// the insulation and the board to the concrete and is cut 1000 mm below the
// wall by the bottom edge. Indoor air V on both sides of the slab, cut edges Z
// at the wall's ends and under the slab, outdoor air X along the top.
DrawingLayout t_junction_layout() {
  DrawingLayout l;
  l.name = "t_junction";
  l.x_lines = {0, 100, 1000, 1150, 2050, 2150};
  l.y_lines = {0, 100, 1100, 1112.5, 1137.5, 1287.5, 1307.5, 1407.5};
  l.rows = {
      "XXXXX",  // outdoor air
      "Z333Z",  // cement mortar
      "Z111Z",  // concrete
      "ZD1DZ",  // extruded polystyrene, slab
      "Z919Z",  // gypsum board, slab
      "VV1VV",  // rooms on either side of the slab
      "VVZVV",  // bottom strip: the slab is cut
  };
  return l;
}

}  // namespace qz1::test
