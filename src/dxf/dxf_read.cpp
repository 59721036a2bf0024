#include "dxf/dxf_read.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dxf/dxf_groups.h"
#include "materials/material_file.h"
#include "model/matrix_qz1.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"

namespace qz1 {

namespace {

// Longest piece one line read takes: a longer line is read in several pieces,
// the way a 100-byte line buffer reads it.
constexpr size_t kLinePiece = 98;

// Bytes of the layer name kept per segment.
constexpr size_t kLayerBytes = 20;

// Most segments read before collinear pieces are merged: the limit of
// kDxfLineLimit counts what is left after merging, this one bounds the work.
constexpr size_t kRawSegmentLimit = 10000;

// Reads the next line, or the next kLinePiece bytes of a longer one, into
// piece; the line end stays in the piece. False at the end of the text.
bool read_piece(std::string_view text, size_t& pos, std::string& piece) {
  if (pos >= text.size()) return false;
  size_t end = pos;
  while (end < text.size() && end - pos < kLinePiece) {
    if (text[end++] == '\n') break;
  }
  piece.assign(text.substr(pos, end - pos));
  pos = end;
  return true;
}

// A coordinate: the whole token is a decimal number within the float range.
bool parse_coordinate(const std::string& tok, float& v) {
  size_t pos = 0;
  return scan_float32(tok, pos, v) && pos == tok.size();
}

// The layer bytes as UTF-8 for the diagnostic lines: Shift-JIS converted, or,
// when the bytes are no valid Shift-JIS (a name cut after 20 bytes), ASCII
// kept and every other byte shown as '?'.
std::string layer_text(const char* layer) {
  std::string_view raw(layer, std::strlen(layer));
  try {
    return sjis_to_utf8(raw);
  } catch (const EncodingError&) {
    std::string r;
    for (char c : raw) r.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return r;
  }
}

// What one reading collects before it is committed to the model state.
struct DxfReading {
  std::vector<DXFLINE> table;
  std::vector<std::string> layers;  // the whole layer name of every segment of table
  std::array<float, kGridCapacity> xs{};  // work list "x"
  std::array<float, kGridCapacity> ys{};  // work list "y"
  int nxs = 0;
  int nys = 0;
};

enum class LineResult { kStored, kDropped, kFailed };

// The conversion of drawing units to millimetres. A drawing in mm is not
// scaled: its coordinates are read as 32-bit floats and kept as they are.
struct UnitScale {
  bool scaled = false;
  double factor = 1.0;
  bool sjis_names = false;  // the drawing's names are Shift-JIS ($DWGCODEPAGE)
};

// A coordinate of the drawing as a double (for the arithmetic of scaled
// drawings and of blocks): the whole token a finite decimal number.
bool parse_coordinate_double(const std::string& tok, double& v) {
  size_t pos = 0;
  double r = 0;
  if (!scan_number(tok, pos, r) || pos != tok.size() || !std::isfinite(r)) return false;
  v = r;
  return true;
}

// A value in drawing units to millimetres as a 32-bit float; false when it
// does not fit.
bool units_to_mm(double v, const UnitScale& u, float& out) {
  const double mm = u.scaled ? v * u.factor : v;
  if (!std::isfinite(mm) || std::fabs(mm) > FLT_MAX) return false;
  out = static_cast<float>(mm);
  return true;
}

// A coordinate token of an entity outside any block, in mm.
bool coordinate_mm(const std::string& tok, const UnitScale& u, float& v) {
  if (!u.scaled) return parse_coordinate(tok, v);
  double d = 0;
  return parse_coordinate_double(tok, d) && units_to_mm(d, u, v);
}

// Checks and stores one segment given in mm: a slanted one is reported and
// dropped; the others are snapped and their coordinates listed.
LineResult add_segment(DxfReading& rd, std::string_view layer, float xs, float ys, float xe, float ye,
                       const CoreCallbacks& cb) {
  if (xs != xe && ys != ye) {
    cb.show(std::string(kDxfSlantedMessage) + float_to_str(xs) + "  " + float_to_str(ys) + "  " + float_to_str(xe) +
            "  " + float_to_str(ye));
    return LineResult::kDropped;
  }
  if (!snap_in_range(xs) || !snap_in_range(ys) || !snap_in_range(xe) || !snap_in_range(ye)) {
    cb.show(kDxfInvalidMessage);
    return LineResult::kFailed;
  }

  DXFLINE rec;
  const size_t n = std::min(layer.size(), kLayerBytes);
  std::memcpy(rec.layer, layer.data(), n);
  rec.layer[n] = '\0';
  rec.x1 = snap_coord(std::min(xs, xe));
  rec.x2 = snap_coord(std::max(xs, xe));
  rec.y1 = snap_coord(std::min(ys, ye));
  rec.y2 = snap_coord(std::max(ys, ye));
  if (add_coord(rd.xs, rec.x1, rd.nxs, cb) != 0 || add_coord(rd.xs, rec.x2, rd.nxs, cb) != 0 ||
      add_coord(rd.ys, rec.y1, rd.nys, cb) != 0 || add_coord(rd.ys, rec.y2, rd.nys, cb) != 0)
    return LineResult::kFailed;
  rd.table.push_back(rec);
  rd.layers.emplace_back(layer);
  if (rd.table.size() > kRawSegmentLimit) {
    cb.show(kDxfTooManyLinesMessage);
    return LineResult::kFailed;
  }
  return LineResult::kStored;
}

constexpr unsigned kHaveLayer = 1, kHaveX1 = 2, kHaveY1 = 4, kHaveX2 = 8, kHaveY2 = 16;
constexpr unsigned kHaveAll = kHaveLayer | kHaveX1 | kHaveY1 | kHaveX2 | kHaveY2;

// Reads the group codes of one LINE entity up to its layer and both end
// points, then checks and stores the segment.
LineResult read_line_entity(std::string_view text, size_t& pos, DxfReading& rd, const UnitScale& u,
                            const CoreCallbacks& cb) {
  std::string layer;
  float xs = 0, ys = 0, xe = 0, ye = 0;
  unsigned have = 0;
  std::string tok, value;
  while (have != kHaveAll) {
    if (!scan_token(text, pos, tok)) break;
    int code = 0;
    if (!dxf::parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text, pos, value)) break;
    if (code == 0) break;  // the next entity begins: this LINE is incomplete
    bool ok = true;
    switch (code) {
      case 8:
        dxf::name_to_line_end(text, pos, value);
        layer = dxf::decode_name(value, u.sjis_names);
        have |= kHaveLayer;
        break;
      case 10:
        ok = coordinate_mm(value, u, xs);
        have |= kHaveX1;
        break;
      case 20:
        ok = coordinate_mm(value, u, ys);
        have |= kHaveY1;
        break;
      case 11:
        ok = coordinate_mm(value, u, xe);
        have |= kHaveX2;
        break;
      case 21:
        ok = coordinate_mm(value, u, ye);
        have |= kHaveY2;
        break;
      default:
        break;  // z, handles, colours, subclass markers: one token, skipped
    }
    if (!ok) {
      cb.show(kDxfInvalidMessage);
      return LineResult::kFailed;
    }
  }
  if (have != kHaveAll) {
    cb.show(kDxfInvalidMessage);
    return LineResult::kFailed;
  }
  return add_segment(rd, layer, xs, ys, xe, ye, cb);
}

// ---- the entities beyond LINE ----

// x' = a·x + b·y + e, y' = c·x + d·y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  void apply(double& x, double& y) const {
    const double nx = a * x + b * y + e;
    const double ny = c * x + d * y + f;
    x = nx;
    y = ny;
  }
  // This map after `inner`.
  Affine after(const Affine& in) const {
    Affine r;
    r.a = a * in.a + b * in.c;
    r.b = a * in.b + b * in.d;
    r.c = c * in.a + d * in.c;
    r.d = c * in.b + d * in.d;
    r.e = a * in.e + b * in.f + e;
    r.f = c * in.e + d * in.f + f;
    return r;
  }
};

// Where an entity stands: directly in the drawing, or in a block placed by
// the INSERTs of `blocks` (outermost first) with `map` from block to drawing
// coordinates; layer is the layer an entity on layer "0" takes.
struct Placement {
  bool in_block = false;
  Affine map;
  std::string layer;
  std::vector<std::string> blocks;
};

constexpr int kMaxBlockDepth = 16;
constexpr long kMaxBlockPieces = 10000;

struct EntityReader {
  DxfReading& rd;
  const CoreCallbacks& cb;
  const UnitScale& units;
  const dxf::FileFrame& frame;
  std::map<std::string, int>& ignored;
  long block_pieces = 0;  // segments and INSERTs met inside blocks

  bool fail(const std::string& m) {
    cb.show(m);
    return false;
  }

  std::string block_of(const Placement& p) const { return p.blocks.empty() ? std::string() : p.blocks.back(); }

  // The layer a segment of entity e gets.
  std::string layer_of(const dxf::EntityRecord& e, const Placement& p) const {
    const std::string* l = e.find(8);
    std::string own = l ? dxf::decode_name(*l, units.sjis_names) : std::string("0");
    if (p.in_block && own == "0") return p.layer;
    return own;
  }

  // The extrusion direction: false (after a message) when it is neither +Z
  // nor -Z; mirrored when -Z.
  bool extrusion(const dxf::EntityRecord& e, const Placement& p, bool& mirrored) {
    double n[3] = {0, 0, 1};
    const int codes[3] = {210, 220, 230};
    for (int k = 0; k < 3; ++k) {
      const std::string* v = e.find(codes[k]);
      if (v && !parse_coordinate_double(*v, n[k])) return fail(kDxfInvalidMessage);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0 && std::fabs(n[0]) / len < 1e-9 && std::fabs(n[1]) / len < 1e-9) {
      mirrored = n[2] < 0;
      return true;
    }
    std::string m = e.type + "（画層「" + dxf_name_text(layer_of(e, p)) + "」";
    if (p.in_block) m += "、ブロック「" + dxf_name_text(block_of(p)) + "」";
    return fail(m + "）が図面の平面にありません。XY平面に描かれた図形だけが読み込めます。");
  }

  // A point of entity coordinates (x, y tokens) in mm.
  bool point_mm(const std::string& xt, const std::string& yt, bool mirrored, const Placement& p, float& x, float& y) {
    if (!p.in_block) {
      if (!coordinate_mm(xt, units, x) || !coordinate_mm(yt, units, y)) return fail(kDxfInvalidMessage);
      if (mirrored) x = -x;
      return true;
    }
    double dx = 0, dy = 0;
    if (!parse_coordinate_double(xt, dx) || !parse_coordinate_double(yt, dy)) return fail(kDxfInvalidMessage);
    if (mirrored) dx = -dx;
    p.map.apply(dx, dy);
    if (!units_to_mm(dx, units, x) || !units_to_mm(dy, units, y)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool segment(const std::string& layer, float xs, float ys, float xe, float ye, const Placement& p) {
    if (p.in_block && ++block_pieces > kMaxBlockPieces) return fail(kDxfTooManyBlockPiecesMessage);
    return add_segment(rd, layer, xs, ys, xe, ye, cb) != LineResult::kFailed;
  }

  struct Vertex {
    std::string x, y;
    double bulge = 0;
  };

  // The segments of a polyline.
  bool polyline(const dxf::EntityRecord& e, const std::vector<Vertex>& v, bool closed, const Placement& p) {
    bool mirrored = false;
    if (!extrusion(e, p, mirrored)) return false;
    const size_t n = v.size();
    const size_t pieces = n < 2 ? 0 : (closed && n > 2 ? n : n - 1);
    for (size_t i = 0; i < pieces; ++i) {
      if (v[i].bulge != 0) {
        return fail(dxf_bulge_message(e.type, layer_of(e, p), block_of(p)));
      }
    }
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i)
      if (!point_mm(v[i].x, v[i].y, mirrored, p, xs[i], ys[i])) return false;
    const std::string layer = layer_of(e, p);
    for (size_t i = 0; i < pieces; ++i) {
      const size_t j = (i + 1) % n;
      if (xs[i] == xs[j] && ys[i] == ys[j]) continue;  // a vertex repeated in place
      if (!segment(layer, xs[i], ys[i], xs[j], ys[j], p)) return false;
    }
    return true;
  }

  bool flags(const dxf::EntityRecord& e, int& f) {
    f = 0;
    const std::string* v = e.find(70);
    if (v && !dxf::parse_group_code(trim(*v), f)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool bulge(const std::string& value, double& b) {
    if (!parse_coordinate_double(trim(value), b)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool lwpolyline(const dxf::EntityRecord& e, const Placement& p) {
    std::vector<Vertex> v;
    bool have_y = true;
    for (const dxf::Group& g : e.groups) {
      if (g.code == 10) {
        if (!have_y) return fail(kDxfInvalidMessage);
        v.push_back(Vertex{g.value, "", 0});
        have_y = false;
      } else if (g.code == 20 && !v.empty() && !have_y) {
        v.back().y = g.value;
        have_y = true;
      } else if (g.code == 42 && !v.empty()) {
        if (!bulge(g.value, v.back().bulge)) return false;
      }
    }
    if (!have_y) return fail(kDxfInvalidMessage);
    if (const std::string* count = e.find(90)) {
      int k = 0;
      if (!dxf::parse_group_code(trim(*count), k) || k != static_cast<int>(v.size())) return fail(kDxfInvalidMessage);
    }
    int f = 0;
    if (!flags(e, f)) return false;
    return polyline(e, v, (f & 1) != 0, p);
  }

  bool old_polyline(const dxf::EntityRecord& e, const Placement& p) {
    int f = 0;
    if (!flags(e, f)) return false;
    if (f & (16 | 64)) {  // polygon or polyface mesh: surfaces, not lines
      ++ignored[e.type];
      return true;
    }
    std::vector<Vertex> v;
    for (const dxf::EntityRecord& r : e.vertices) {
      int vf = 0;
      if (!flags(r, vf)) return false;
      if (vf & 16) continue;  // spline control point, not on the curve
      const std::string* x = r.find(10);
      const std::string* y = r.find(20);
      if (!x || !y) return fail(kDxfInvalidMessage);
      Vertex vx{*x, *y, 0};
      if (const std::string* b = r.find(42))
        if (!bulge(*b, vx.bulge)) return false;
      v.push_back(std::move(vx));
    }
    return polyline(e, v, (f & 1) != 0, p);
  }

  // A LINE inside a block.
  bool block_line(const dxf::EntityRecord& e, const Placement& p) {
    const std::string *x1 = e.find(10), *y1 = e.find(20), *x2 = e.find(11), *y2 = e.find(21);
    if (!x1 || !y1 || !x2 || !y2) return fail(kDxfInvalidMessage);
    float xs = 0, ys = 0, xe = 0, ye = 0;
    if (!point_mm(*x1, *y1, false, p, xs, ys) || !point_mm(*x2, *y2, false, p, xe, ye)) return false;
    return segment(layer_of(e, p), xs, ys, xe, ye, p);
  }

  bool number(const dxf::EntityRecord& e, int code, double fallback, double& out) {
    out = fallback;
    const std::string* v = e.find(code);
    if (v && !parse_coordinate_double(trim(*v), out)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool insert(const dxf::EntityRecord& e, const Placement& p) {
    const std::string* name_ptr = e.find(2);
    const std::string name = name_ptr ? *name_ptr : std::string();
    const std::string shown = "ブロック「" + dxf_name_text(name) + "」";
    if (p.in_block && ++block_pieces > kMaxBlockPieces) return fail(kDxfTooManyBlockPiecesMessage);
    for (const std::string& outer : p.blocks)
      if (outer == name) return fail(shown + "が自分自身を挿入しています（循環する挿入）。このファイルは読み込めません。");
    if (static_cast<int>(p.blocks.size()) >= kMaxBlockDepth)
      return fail(shown + "の挿入が" + std::to_string(kMaxBlockDepth) +
                  "段を越えて入れ子になっています。このファイルは読み込めません。");
    const dxf::BlockDef* b = frame.block(name);
    if (!b) return fail(shown + "が見つかりません。挿入（INSERT）されたブロックの定義がありません。");
    if (!b->complete) return fail(kDxfInvalidMessage);
    int bf = 0;
    if (!flags(b->head, bf)) return false;
    if (bf & 4) return fail(shown + "は外部参照です。外部参照は読み込めません。図面に取り込んでください。");

    double cols = 1, rows = 1;
    if (!number(e, 70, 1, cols) || !number(e, 71, 1, rows)) return false;
    if (cols > 1 || rows > 1) return fail(shown + "が配列で挿入されています。配列の挿入は読み込めません。");

    double ix = 0, iy = 0, sx = 1, sy = 1, rot = 0, bx = 0, by = 0;
    if (!number(e, 10, 0, ix) || !number(e, 20, 0, iy) || !number(e, 41, 1, sx) || !number(e, 42, 1, sy) ||
        !number(e, 50, 0, rot) || !number(b->head, 10, 0, bx) || !number(b->head, 20, 0, by))
      return false;
    if (sx == 0 || sy == 0) return fail(shown + "の挿入の尺度が0です。このファイルは読み込めません。");
    const double quarters = rot / 90.0;
    const double q = std::round(quarters);
    if (std::fabs(quarters - q) > 1e-9 || std::fabs(q) > 1e9)
      return fail(shown + "が" + float_to_str(rot) +
                  "°回転して挿入されています。90°の倍数でない回転は読み込めません。");
    bool mirrored = false;
    if (!extrusion(e, p, mirrored)) return false;

    static constexpr double kCos[4] = {1, 0, -1, 0};
    static constexpr double kSin[4] = {0, 1, 0, -1};
    const int k = static_cast<int>(std::fmod(std::fmod(q, 4.0) + 4.0, 4.0));
    // Block point -> scaled about the base point -> turned -> moved to the
    // insertion point -> mirrored when the INSERT is seen from below.
    Affine t;
    t.a = kCos[k] * sx;
    t.b = -kSin[k] * sy;
    t.c = kSin[k] * sx;
    t.d = kCos[k] * sy;
    t.e = ix - (t.a * bx + t.b * by);
    t.f = iy - (t.c * bx + t.d * by);
    if (mirrored) {
      t.a = -t.a;
      t.b = -t.b;
      t.e = -t.e;
    }

    Placement inner;
    inner.in_block = true;
    inner.map = p.map.after(t);
    inner.layer = layer_of(e, p);
    inner.blocks = p.blocks;
    inner.blocks.push_back(name);
    for (const dxf::EntityRecord& sub : b->entities)
      if (!entity(sub, inner)) return false;
    return true;
  }

  // Any entity but a LINE of the ENTITIES section.
  bool entity(const dxf::EntityRecord& e, const Placement& p) {
    if (e.type == "LINE") return block_line(e, p);
    if (e.type == "LWPOLYLINE") return lwpolyline(e, p);
    if (e.type == "POLYLINE") return old_polyline(e, p);
    if (e.type == "INSERT") return insert(e, p);
    if (e.type != "SEQEND") ++ignored[e.type];
    return true;
  }
};

// True when the two ranges [a1, a2] and [b1, b2] overlap or touch: the one
// that lies higher starts at or before the end of the other.
bool ranges_join(float a1, float a2, float b1, float b2) {
  return a1 <= b1 ? b1 <= a2 : a1 <= b2;
}

}  // namespace

float snap_coord(float v) {
  const float t = v * 10.0f + 0.05f;
  return static_cast<float>(static_cast<int>(t)) * 0.1f;
}

bool snap_in_range(float v) {
  const float t = v * 10.0f + 0.05f;
  // 2^31: every float strictly between -2^31 and 2^31 cuts to an int.
  return t > -2147483648.0f && t < 2147483648.0f;
}

int add_coord(std::array<float, kGridCapacity>& list, float value, int& count, const CoreCallbacks& cb) {
  for (int i = 0; i < count; ++i)
    if (list[static_cast<size_t>(i)] == value) return 0;
  if (count >= kDxfCoordLimit) {
    cb.show(kDxfTooManyNodesMessage);
    return -1;
  }
  list[static_cast<size_t>(count++)] = value;
  return 0;
}

void sort_coords(float* v, int n) {
  for (int i = 1; i < n; ++i) {
    const float key = v[i];
    int j = i - 1;
    while (j >= 0 && v[j] > key) {
      v[j + 1] = v[j];
      --j;
    }
    v[j + 1] = key;
  }
}

int merge_lines(std::vector<DXFLINE>& t) {
  const size_t n = t.size();
  // Removed segments carry a mark of their own, so that no coordinate value
  // (-1 included) can be taken for one.
  std::vector<char> removed(n, 0);

  for (size_t i = 0; i < n; ++i) {
    if (removed[i] || t[i].x1 != t[i].x2) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (removed[j] || t[j].x1 != t[j].x2 || t[j].x1 != t[i].x1) continue;
      if (!ranges_join(t[i].y1, t[i].y2, t[j].y1, t[j].y2)) continue;
      t[i].y1 = std::min(t[i].y1, t[j].y1);
      t[i].y2 = std::max(t[i].y2, t[j].y2);
      removed[j] = 1;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (removed[i] || t[i].y1 != t[i].y2) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (removed[j] || t[j].y1 != t[j].y2 || t[j].y1 != t[i].y1) continue;
      if (!ranges_join(t[i].x1, t[i].x2, t[j].x1, t[j].x2)) continue;
      t[i].x1 = std::min(t[i].x1, t[j].x1);
      t[i].x2 = std::max(t[i].x2, t[j].x2);
      removed[j] = 1;
    }
  }

  size_t k = 0;
  for (size_t i = 0; i < n; ++i)
    if (!removed[i]) t[k++] = t[i];
  t.resize(k);
  return static_cast<int>(k);
}

int keep_grid_coords(float* list, int count, const std::vector<DXFLINE>& table, bool vertical) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    const float v = list[i];
    bool on_line = false;
    for (const DXFLINE& l : table) {
      if (vertical ? (l.x1 == v && l.x2 == v) : (l.y1 == v && l.y2 == v)) {
        on_line = true;
        break;
      }
    }
    if (on_line) list[k++] = v;
  }
  return k;
}

const char* dxf_units_name(DxfUnits u) {
  switch (u) {
    case DxfUnits::FromFile:
      return "ファイルの単位";
    case DxfUnits::Millimetre:
      return "mm";
    case DxfUnits::Centimetre:
      return "cm";
    case DxfUnits::Metre:
      return "m";
    case DxfUnits::Inch:
      return "インチ";
  }
  return "mm";
}

double dxf_units_factor(DxfUnits u) {
  switch (u) {
    case DxfUnits::Centimetre:
      return 10.0;
    case DxfUnits::Metre:
      return 1000.0;
    case DxfUnits::Inch:
      return 25.4;
    default:
      return 1.0;
  }
}

std::string dxf_bulge_message(const std::string& type, const std::string& layer, const std::string& block) {
  std::string where = "画層「" + dxf_name_text(layer) + "」";
  if (!block.empty()) where += "、ブロック「" + dxf_name_text(block) + "」";
  return dxf_name_text(type) + "（" + where + "）に円弧（ふくらみ）があります。円弧は読み込めません。直線で描いてください。";
}

std::string dxf_ignored_message(const std::map<std::string, int>& ignored) {
  std::string m = kDxfIgnoredNote;
  bool first = true;
  for (const auto& [type, count] : ignored) {
    if (!first) m += "、";
    first = false;
    m += dxf_name_text(type) + " " + std::to_string(count);
  }
  return m;
}

std::string dxf_unknown_units_message(const std::string& value) {
  return kDxfUnitsNote + dxf_name_text(value) +
         "）は読み込めません。読み込める単位は 1（インチ）、4（mm）、5（cm）、6（m）と 0（単位なし）です。"
         "mmとして読み込みました。";
}

std::string dxf_extent_message(float width_mm, float height_mm, DxfUnits used) {
  // The extent is a difference of snapped values: tenths of a millimetre.
  auto tenths = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
  return kDxfExtentNote + strprintf("幅 %.10g mm、高さ %.10g mm（単位：%s）です。単位が正しくないかもしれません。",
                                    tenths(width_mm), tenths(height_mm), dxf_units_name(used));
}

int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo) {
  return read_dxf(st, file_bytes, DxfReadOptions{}, nullptr, memo);
}

int read_dxf(ModelState& st, std::string_view file_bytes, const DxfReadOptions& opt, DxfReadInfo* info,
             std::vector<std::string>* memo) {
  constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
  if (file_bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
    st.cb.show(kDxfBinaryMessage);
    return kDxfFailed;
  }
  // The messages of the reading wait until the end of the file has been
  // seen: a drawing cut short gets the one message that says so, not the
  // slanted lines its cut coordinates make. Any other failure shows them in
  // the order they came.
  const CoreCallbacks& out = st.cb;
  std::vector<std::string> said;
  CoreCallbacks held = st.cb;
  held.message = [&said](const std::string& m) { said.push_back(m); };
  const CoreCallbacks& cb = held;
  const std::string text = from_crlf(file_bytes);
  size_t pos = 0;
  // A reading of the entities that fails because the text ran out (a file
  // cut inside an entity) is told the cut, with the line where the file
  // ends, rather than what the cut left malformed.
  bool in_entity_scan = false;
  const auto failed = [&] {
    const bool at_end = in_entity_scan &&
                        text.find_first_not_of(" \t\r\n", std::min(pos, text.size())) == std::string::npos;
    if (const std::string cut = at_end ? dxf::check_file_frame(text) : std::string(); !cut.empty()) {
      said.clear();
      out.show(cut);
      return kDxfFailed;
    }
    for (const std::string& m : said) out.show(m);
    said.clear();
    return kDxfFailed;
  };

  // Section search: group code line and value line in pairs until the value
  // line "ENTITIES" of the section header.
  std::string buf = " ";
  while (buf.compare(0, 8, "ENTITIES") != 0) {
    if (!read_piece(text, pos, buf) || !read_piece(text, pos, buf)) {
      cb.show(kDxfInvalidMessage);
      return failed();
    }
  }

  // The header and the blocks, wherever they stand.
  const dxf::FileFrame frame = dxf::scan_file_frame(text);
  DxfReadInfo found;
  std::vector<std::string> notes;
  if (opt.units != DxfUnits::FromFile) {
    found.units = opt.units;
    found.units_source = DxfReadInfo::UnitsSource::Caller;
  }
  if (frame.has_insunits) found.file_insunits = frame.insunits;
  if (opt.units == DxfUnits::FromFile && frame.has_insunits) {
    int code = -1;
    if (!dxf::parse_group_code(frame.insunits, code)) code = -1;
    switch (code) {
      case 0:
        break;
      case 1:
        found.units = DxfUnits::Inch;
        found.units_source = DxfReadInfo::UnitsSource::File;
        break;
      case 4:
        found.units = DxfUnits::Millimetre;
        found.units_source = DxfReadInfo::UnitsSource::File;
        break;
      case 5:
        found.units = DxfUnits::Centimetre;
        found.units_source = DxfReadInfo::UnitsSource::File;
        break;
      case 6:
        found.units = DxfUnits::Metre;
        found.units_source = DxfReadInfo::UnitsSource::File;
        break;
      default:
        found.units_source = DxfReadInfo::UnitsSource::Unknown;
        notes.push_back(dxf_unknown_units_message(frame.insunits));
        break;
    }
  }
  UnitScale units;
  units.factor = dxf_units_factor(found.units);
  units.scaled = found.units != DxfUnits::Millimetre;
  units.sjis_names = dxf::names_in_sjis(frame);

  // Entity scan: group code and value tokens up to the end of the file. The
  // LINEs are taken wherever they stand; the other entities up to the end of
  // the ENTITIES section.
  DxfReading rd;
  EntityReader er{rd, cb, units, frame, found.ignored};
  in_entity_scan = true;
  const Placement top;
  bool in_entities = true;
  bool in_block_def = false;  // a block definition after the ENTITIES section: read when placed
  std::string tok, value;
  while (scan_token(text, pos, tok)) {
    int code = 0;
    if (!dxf::parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text, pos, value)) break;
    if (code != 0) continue;
    if (!in_entities && (value == "BLOCK" || value == "ENDBLK")) {
      in_block_def = value == "BLOCK";
      continue;
    }
    if (value == "LINE" && !in_block_def) {
      if (read_line_entity(text, pos, rd, units, cb) == LineResult::kFailed) return failed();
      continue;
    }
    if (!in_entities) continue;
    if (value == "ENDSEC" || value == "SECTION" || value == "EOF") {
      in_entities = false;
      continue;
    }
    dxf::TokenGroups src(text, pos);
    dxf::EntityRecord e;
    if (!dxf::read_entity(src, value, e)) {
      if (value == "LWPOLYLINE" || value == "POLYLINE" || value == "INSERT") {
        cb.show(kDxfInvalidMessage);
        return failed();
      }
      if (value != "SEQEND") ++found.ignored[value];
      break;
    }
    if (!er.entity(e, top)) return failed();
  }

  // A drawing cut short may still hold whole entities: only its end tells.
  if (const std::string cut = dxf::check_file_frame(text); !cut.empty()) {
    out.show(cut);
    return kDxfFailed;
  }
  for (const std::string& m : said) out.show(m);
  said.clear();

  if (info) {
    found.segments = rd.table;
    found.layers = rd.layers;
  }
  sort_coords(rd.xs.data(), rd.nxs);
  sort_coords(rd.ys.data(), rd.nys);
  // Copies of one line and pieces of a longer one count once.
  if (merge_lines(rd.table) > kDxfLineLimit) {
    cb.show(kDxfTooManyLinesMessage);
    return failed();
  }
  rd.nxs = keep_grid_coords(rd.xs.data(), rd.nxs, rd.table, true);
  rd.nys = keep_grid_coords(rd.ys.data(), rd.nys, rd.table, false);

  std::array<float, kGridCapacity> gx{}, gy{};
  int kx = 0, ky = 0;
  for (int i = 0; i < rd.nxs; ++i)
    if (add_coord(gx, rd.xs[static_cast<size_t>(i)], kx, cb) != 0) return failed();
  for (int i = 0; i < rd.nys; ++i)
    if (add_coord(gy, rd.ys[static_cast<size_t>(i)], ky, cb) != 0) return failed();
  sort_coords(gx.data(), kx);
  sort_coords(gy.data(), ky);

  if (!rd.table.empty()) {
    float x0 = rd.table[0].x1, x1 = rd.table[0].x2, y0 = rd.table[0].y1, y1 = rd.table[0].y2;
    for (const DXFLINE& l : rd.table) {
      x0 = std::min(x0, l.x1);
      x1 = std::max(x1, l.x2);
      y0 = std::min(y0, l.y1);
      y1 = std::max(y1, l.y2);
    }
    found.width_mm = x1 - x0;
    found.height_mm = y1 - y0;
  }

  // Everything has been read: the drawing replaces the previous one.
  st.line_table = std::move(rd.table);
  st.line_count = static_cast<int>(st.line_table.size());
  st.grid_x = gx;
  st.grid_y = gy;
  st.input.nx = kx;
  st.input.ny = ky;

  if (!found.ignored.empty()) notes.push_back(dxf_ignored_message(found.ignored));
  // A wall section drawn in metres and read as mm is a few mm wide and less
  // than one mm thick: the narrower side tells. Lines along one direction
  // only have no narrower side; their length does.
  const float wide = std::max(found.width_mm, found.height_mm);
  const float narrow = std::min(found.width_mm, found.height_mm);
  const float tell = narrow > 0 ? narrow : wide;
  if ((tell > 0 && tell < kDxfSmallExtentMm) || wide > kDxfLargeExtentMm)
    notes.push_back(dxf_extent_message(found.width_mm, found.height_mm, found.units));
  for (const std::string& n : notes) out.show(n);
  if (info) *info = std::move(found);

  if (debug_on) {
    if (memo) {
      std::vector<std::string> lines = dxf_memo_lines(st);
      memo->insert(memo->end(), lines.begin(), lines.end());
    }
    write_dxf_debug(st, debug_file);
  }
  return 0;
}

std::vector<std::string> dxf_memo_lines(const ModelState& st) {
  std::vector<std::string> r;
  const int n = std::min(st.line_count, static_cast<int>(st.line_table.size()));
  r.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const DXFLINE& l = st.line_table[static_cast<size_t>(i)];
    r.push_back(std::to_string(i) + "  " + layer_text(l.layer) + "  " + float_to_str(l.x1) + "  " + float_to_str(l.y1) +
                "  " + float_to_str(l.x2) + "  " + float_to_str(l.y2));
  }
  return r;
}

void write_dxf_debug(const ModelState& st, std::FILE* f) {
  if (!f) return;
  const int n = std::min(st.line_count, static_cast<int>(st.line_table.size()));
  for (int i = 0; i < n; ++i) {
    const DXFLINE& l = st.line_table[static_cast<size_t>(i)];
    std::fprintf(f, "%7.2f%7.2f%7.2f%7.2f\n", l.x1, l.y1, l.x2, l.y2);
  }
  const int kx = std::clamp(st.input.nx, 0, kGridCapacity);
  const int ky = std::clamp(st.input.ny, 0, kGridCapacity);
  for (int i = 0; i < kx; ++i) std::fprintf(f, "%5d %10.5f\n", i, st.grid_x[static_cast<size_t>(i)]);
  for (int i = 0; i < ky; ++i) std::fprintf(f, "%5d %10.5f\n", i, st.grid_y[static_cast<size_t>(i)]);
}

std::string dxf_name_text(std::string_view raw) {
  if (is_valid_utf8(raw)) return std::string(raw);
  return layer_text(std::string(raw).c_str());
}

}  // namespace qz1
