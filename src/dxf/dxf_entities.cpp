#include "dxf/dxf_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dxf/dxf_messages.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace dxf {

namespace {

// Bytes of the layer name kept per segment.
constexpr size_t kLayerBytes = 20;

// Most segments read before collinear pieces are merged: the limit of
// kDxfLineLimit counts what is left after merging, this one bounds the work.
constexpr size_t kRawSegmentLimit = 10000;

enum class LineResult { kStored, kDropped, kFailed };

// Checks and stores one segment given in mm: a slanted one is reported and
// dropped; the others are snapped and their coordinates listed.
LineResult add_segment(SegmentSet& rd, std::string_view layer, float xs, float ys, float xe, float ye,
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
  if (add_coord(rd.xs.v, rec.x1, rd.xs.n, cb) != 0 || add_coord(rd.xs.v, rec.x2, rd.xs.n, cb) != 0 ||
      add_coord(rd.ys.v, rec.y1, rd.ys.n, cb) != 0 || add_coord(rd.ys.v, rec.y2, rd.ys.n, cb) != 0)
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
LineResult read_line_entity(std::string_view text, size_t& pos, SegmentSet& rd, const UnitScale& u,
                            const CoreCallbacks& cb) {
  std::string layer;
  float xs = 0, ys = 0, xe = 0, ye = 0;
  unsigned have = 0;
  std::string tok, value;
  while (have != kHaveAll) {
    if (!scan_token(text, pos, tok)) break;
    int code = 0;
    if (!parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text, pos, value)) break;
    if (code == 0) break;  // the next entity begins: this LINE is incomplete
    bool ok = true;
    switch (code) {
      case 8:
        name_to_line_end(text, pos, value);
        layer = decode_name(value, u.sjis_names);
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
  SegmentSet& rd;
  const CoreCallbacks& cb;
  const UnitScale& units;
  const FileFrame& frame;
  std::map<std::string, int>& ignored;
  long block_pieces = 0;  // segments and INSERTs met inside blocks

  bool fail(const std::string& m) {
    cb.show(m);
    return false;
  }

  std::string block_of(const Placement& p) const { return p.blocks.empty() ? std::string() : p.blocks.back(); }

  // The layer a segment of entity e gets.
  std::string layer_of(const EntityRecord& e, const Placement& p) const {
    const std::string* l = e.find(8);
    std::string own = l ? decode_name(*l, units.sjis_names) : std::string("0");
    if (p.in_block && own == "0") return p.layer;
    return own;
  }

  // The extrusion direction: false (after a message) when it is neither +Z
  // nor -Z; mirrored when -Z.
  bool extrusion(const EntityRecord& e, const Placement& p, bool& mirrored) {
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
  bool polyline(const EntityRecord& e, const std::vector<Vertex>& v, bool closed, const Placement& p) {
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

  bool flags(const EntityRecord& e, int& f) {
    f = 0;
    const std::string* v = e.find(70);
    if (v && !parse_group_code(trim(*v), f)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool bulge(const std::string& value, double& b) {
    if (!parse_coordinate_double(trim(value), b)) return fail(kDxfInvalidMessage);
    return true;
  }

  bool lwpolyline(const EntityRecord& e, const Placement& p) {
    std::vector<Vertex> v;
    bool have_y = true;
    for (const Group& g : e.groups) {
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
      if (!parse_group_code(trim(*count), k) || k != static_cast<int>(v.size())) return fail(kDxfInvalidMessage);
    }
    int f = 0;
    if (!flags(e, f)) return false;
    return polyline(e, v, (f & 1) != 0, p);
  }

  bool old_polyline(const EntityRecord& e, const Placement& p) {
    int f = 0;
    if (!flags(e, f)) return false;
    if (f & (16 | 64)) {  // polygon or polyface mesh: surfaces, not lines
      ++ignored[e.type];
      return true;
    }
    std::vector<Vertex> v;
    for (const EntityRecord& r : e.vertices) {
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
  bool block_line(const EntityRecord& e, const Placement& p) {
    const std::string *x1 = e.find(10), *y1 = e.find(20), *x2 = e.find(11), *y2 = e.find(21);
    if (!x1 || !y1 || !x2 || !y2) return fail(kDxfInvalidMessage);
    float xs = 0, ys = 0, xe = 0, ye = 0;
    if (!point_mm(*x1, *y1, false, p, xs, ys) || !point_mm(*x2, *y2, false, p, xe, ye)) return false;
    return segment(layer_of(e, p), xs, ys, xe, ye, p);
  }

  bool number(const EntityRecord& e, int code, double fallback, double& out) {
    out = fallback;
    const std::string* v = e.find(code);
    if (v && !parse_coordinate_double(trim(*v), out)) return fail(kDxfInvalidMessage);
    return true;
  }

  // The block an INSERT places, when it may be placed from p: not one of the
  // blocks it stands in, not nested too deep, defined whole and no external
  // reference. Null after the message.
  const BlockDef* placed_block(const std::string& name, const std::string& shown, const Placement& p) {
    for (const std::string& outer : p.blocks)
      if (outer == name) {
        fail(shown + "が自分自身を挿入しています（循環する挿入）。このファイルは読み込めません。");
        return nullptr;
      }
    if (static_cast<int>(p.blocks.size()) >= kMaxBlockDepth) {
      fail(shown + "の挿入が" + std::to_string(kMaxBlockDepth) +
           "段を越えて入れ子になっています。このファイルは読み込めません。");
      return nullptr;
    }
    const BlockDef* b = frame.block(name);
    if (!b) {
      fail(shown + "が見つかりません。挿入（INSERT）されたブロックの定義がありません。");
      return nullptr;
    }
    if (!b->complete) {
      fail(kDxfInvalidMessage);
      return nullptr;
    }
    int bf = 0;
    if (!flags(b->head, bf)) return nullptr;
    if (bf & 4) {
      fail(shown + "は外部参照です。外部参照は読み込めません。図面に取り込んでください。");
      return nullptr;
    }
    return b;
  }

  // The map from the coordinates of block b to those of the INSERT e: one
  // copy (no array), scales not 0, a rotation by quarter turns, the
  // extrusion +Z or -Z. False after the message.
  bool insert_map(const EntityRecord& e, const BlockDef& b, const std::string& shown, const Placement& p, Affine& t) {
    double cols = 1, rows = 1;
    if (!number(e, 70, 1, cols) || !number(e, 71, 1, rows)) return false;
    if (cols > 1 || rows > 1) return fail(shown + "が配列で挿入されています。配列の挿入は読み込めません。");

    double ix = 0, iy = 0, sx = 1, sy = 1, rot = 0, bx = 0, by = 0;
    if (!number(e, 10, 0, ix) || !number(e, 20, 0, iy) || !number(e, 41, 1, sx) || !number(e, 42, 1, sy) ||
        !number(e, 50, 0, rot) || !number(b.head, 10, 0, bx) || !number(b.head, 20, 0, by))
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
    return true;
  }

  bool insert(const EntityRecord& e, const Placement& p) {
    const std::string* name_ptr = e.find(2);
    const std::string name = name_ptr ? *name_ptr : std::string();
    const std::string shown = "ブロック「" + dxf_name_text(name) + "」";
    if (p.in_block && ++block_pieces > kMaxBlockPieces) return fail(kDxfTooManyBlockPiecesMessage);
    const BlockDef* b = placed_block(name, shown, p);
    Affine t;
    if (!b || !insert_map(e, *b, shown, p, t)) return false;

    Placement inner;
    inner.in_block = true;
    inner.map = p.map.after(t);
    inner.layer = layer_of(e, p);
    inner.blocks = p.blocks;
    inner.blocks.push_back(name);
    for (const EntityRecord& sub : b->entities)
      if (!entity(sub, inner)) return false;
    return true;
  }

  // Any entity but a LINE of the ENTITIES section.
  bool entity(const EntityRecord& e, const Placement& p) {
    if (e.type == "LINE") return block_line(e, p);
    if (e.type == "LWPOLYLINE") return lwpolyline(e, p);
    if (e.type == "POLYLINE") return old_polyline(e, p);
    if (e.type == "INSERT") return insert(e, p);
    if (e.type != "SEQEND") ++ignored[e.type];
    return true;
  }
};

// The scan of the ENTITIES section and what follows it, one group 0 at a
// time.
class EntityScan {
 public:
  EntityScan(std::string_view text, size_t& pos, EntityReader& reader) : text_(text), pos_(pos), reader_(reader) {}

  enum class Step { kGoOn, kEnd, kFailed };

  // Handles the entity or marker whose group 0 has the value `value`.
  Step group0(const std::string& value) {
    if (!in_entities_ && (value == "BLOCK" || value == "ENDBLK")) {
      in_block_def_ = value == "BLOCK";
      return Step::kGoOn;
    }
    if (value == "LINE" && !in_block_def_) {
      const LineResult r = read_line_entity(text_, pos_, reader_.rd, reader_.units, reader_.cb);
      return r == LineResult::kFailed ? Step::kFailed : Step::kGoOn;
    }
    if (!in_entities_) return Step::kGoOn;
    if (value == "ENDSEC" || value == "SECTION" || value == "EOF") {
      in_entities_ = false;
      return Step::kGoOn;
    }
    return other_entity(value);
  }

 private:
  // An entity of the ENTITIES section that is no LINE.
  Step other_entity(const std::string& value) {
    TokenGroups src(text_, pos_);
    EntityRecord e;
    if (!read_entity(src, value, e)) {
      // Cut off by the end of the text: what may become segments must be
      // whole; anything else is passed over.
      if (value == "LWPOLYLINE" || value == "POLYLINE" || value == "INSERT") {
        reader_.cb.show(kDxfInvalidMessage);
        return Step::kFailed;
      }
      if (value != "SEQEND") ++reader_.ignored[value];
      return Step::kEnd;
    }
    return reader_.entity(e, top_) ? Step::kGoOn : Step::kFailed;
  }

  std::string_view text_;
  size_t& pos_;
  EntityReader& reader_;
  const Placement top_;  // the drawing itself, outside any block
  bool in_entities_ = true;
  bool in_block_def_ = false;  // a block definition after the ENTITIES section: read when placed
};

}  // namespace

bool scan_entities(std::string_view text, size_t& pos, const FileFrame& frame, const UnitScale& units,
                   const CoreCallbacks& cb, SegmentSet& out, std::map<std::string, int>& ignored) {
  EntityReader reader{out, cb, units, frame, ignored};
  EntityScan scan(text, pos, reader);
  std::string tok, value;
  while (scan_token(text, pos, tok)) {
    int code = 0;
    if (!parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text, pos, value)) break;
    if (code != 0) continue;
    const EntityScan::Step step = scan.group0(value);
    if (step == EntityScan::Step::kFailed) return false;
    if (step == EntityScan::Step::kEnd) break;
  }
  return true;
}

}  // namespace dxf

float snap_coord(float v) {
  const float t = v * 10.0f + 0.05f;
  return static_cast<float>(static_cast<int>(t)) * 0.1f;
}

bool snap_in_range(float v) {
  const float t = v * 10.0f + 0.05f;
  // 2^31: every float strictly between -2^31 and 2^31 cuts to an int.
  return t > -2147483648.0f && t < 2147483648.0f;
}

std::string dxf_bulge_message(const std::string& type, const std::string& layer, const std::string& block) {
  std::string where = "画層「" + dxf_name_text(layer) + "」";
  if (!block.empty()) where += "、ブロック「" + dxf_name_text(block) + "」";
  return dxf_name_text(type) + "（" + where +
         "）に円弧（ふくらみ）があります。円弧は読み込めません。直線で描いてください。";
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

}  // namespace qz1
