#include "dxf/layer_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "dxf/dxf_read.h"
#include "model/errors.h"
#include "model/symbols.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {

namespace {

// Leaves one byte of the layer array for the terminator. Longer table names are cut to this length
// before comparing, because the reader keeps just the start of a layer name.
constexpr size_t kLayerBytes = sizeof(DXFLINE::layer) - 1;

// Changes A to Z and nothing else, whatever the locale. Bytes of multi-byte UTF-8 characters lie
// above 0x7F and pass through unchanged.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Trims blanks, tabs and the ideographic space at both ends.
std::string_view trim(std::string_view s) {
  // Both lambdas return how many bytes to strip, 0 when done, so the loops below can remove mixed
  // runs of blanks. The ideographic space is matched as its three UTF-8 bytes, so the text must
  // already be UTF-8.
  auto blank_at_front = [&s] {
    if (s.empty()) return size_t{0};
    if (s[0] == ' ' || s[0] == '\t') return size_t{1};
    if (s.substr(0, 3) == "\xE3\x80\x80") return size_t{3};
    return size_t{0};
  };
  auto blank_at_back = [&s] {
    if (s.empty()) return size_t{0};
    if (s.back() == ' ' || s.back() == '\t') return size_t{1};
    if (s.size() >= 3 && s.substr(s.size() - 3) == "\xE3\x80\x80") return size_t{3};
    return size_t{0};
  };
  for (size_t n; (n = blank_at_front()) > 0;) s.remove_prefix(n);
  for (size_t n; (n = blank_at_back()) > 0;) s.remove_suffix(n);
  return s;
}

std::string at_line(int line) {
  return std::to_string(line) + " 行目：";
}

// The English words match in any case, the Japanese ones exactly. Other text gives nullopt, which
// the caller turns into an error with the line number.
std::optional<DrawingSide> parse_side(std::string_view v) {
  std::string low(v);
  for (char& c : low) c = ascii_lower(c);
  if (low == "bottom" || v == "下") return DrawingSide::Bottom;
  if (low == "top" || v == "上") return DrawingSide::Top;
  if (low == "left" || v == "左") return DrawingSide::Left;
  if (low == "right" || v == "右") return DrawingSide::Right;
  return std::nullopt;
}

DrawingSide opposite(DrawingSide s) {
  switch (s) {
    case DrawingSide::Bottom:
      return DrawingSide::Top;
    case DrawingSide::Top:
      return DrawingSide::Bottom;
    case DrawingSide::Left:
      return DrawingSide::Right;
    case DrawingSide::Right:
      return DrawingSide::Left;
  }
  return DrawingSide::Top;
}

const char* side_text(DrawingSide s) {
  switch (s) {
    case DrawingSide::Bottom:
      return "下";
    case DrawingSide::Top:
      return "上";
    case DrawingSide::Left:
      return "左";
    case DrawingSide::Right:
      return "右";
  }
  return "";
}

// Indoor and outdoor on one side would give that side both V and X.
void check_sides(const LayerMap& map, const std::string& where) {
  if (map.indoor && map.outdoor && *map.indoor == *map.outdoor)
    throw UserError(where + "室内側と室外側が同じ辺（" + side_text(*map.indoor) + "）です。別の辺を選んでください。");
}

// The symbol index of a symbol text ("0".."9", "A".."Z"), or -2.
int symbol_of(std::string_view v) {
  if (v.size() != 1) return -2;
  const char c = v[0];
  // Digits give 0 to 9 and capitals continue from there: 'A' is 10, 'Z' is 35. Lower-case letters
  // are refused. The failure value is -2 because -1 already stands for "no material".
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -2;
}

std::string layer_text(const DXFLINE& l) {
  // strnlen stops at the end of the array, so a name that fills it without a terminator is still
  // read within bounds.
  return std::string(l.layer, strnlen(l.layer, sizeof l.layer));
}

}  // namespace

namespace {

// Whether an entry's name, in UTF-8 or in Shift-JIS, cut to `cut` bytes,
// is the layer.
bool entry_is(const LayerMapEntry& e, std::string_view layer, size_t cut) {
  const std::string_view u = std::string_view(e.name).substr(0, std::min(e.name.size(), cut));
  if (same_name(u, layer)) return true;
  if (e.name_sjis.empty()) return false;
  const std::string_view s = std::string_view(e.name_sjis).substr(0, std::min(e.name_sjis.size(), cut));
  return same_name(s, layer);
}

}  // namespace

const LayerMapEntry* LayerMap::find(std::string_view layer) const {
  const LayerMapEntry* found = nullptr;
  for (const LayerMapEntry& e : entries) {
    if (!entry_is(e, layer, kLayerBytes)) continue;
    if (found)
      throw UserError("対応表の画層「" + found->name + "」（" + std::to_string(found->line) + " 行目）と画層「" +
                      e.name + "」（" + std::to_string(e.line) + " 行目）は、図面の線が覚えている画層名の先頭 " +
                      std::to_string(kLayerBytes) + " バイトが同じで、区別できません。");
    found = &e;
  }
  return found;
}

const LayerMapEntry* LayerMap::find_whole(std::string_view layer) const {
  for (const LayerMapEntry& e : entries)
    if (entry_is(e, layer, std::string_view::npos)) return &e;
  return nullptr;
}

namespace {

// The file's bytes as UTF-8 text (a Shift-JIS file converted), without a
// byte order mark.
std::string map_text(std::string_view bytes) {
  std::string text;
  if (is_valid_utf8(bytes)) {
    text = std::string(bytes);
  } else {
    try {
      text = sjis_to_utf8(bytes);
    } catch (const EncodingError&) {
      throw UserError("文字コードがUTF-8でもシフトJISでもありません。");
    }
  }
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

// What a line says: without its CR, its comment and the blanks around it.
std::string_view entry_text(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t comment = line.find_first_of("#;");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  return trim(line);
}

// An "@indoor = side" or "@outdoor = side" line: the side goes to the map.
void read_side(std::string_view name, std::string_view value, int line_no, LayerMap& map) {
  std::string key(name);
  for (char& c : key) c = ascii_lower(c);
  const std::optional<DrawingSide> side = parse_side(value);
  if (key != "@indoor" && key != "@outdoor")
    throw UserError(at_line(line_no) + "「" + std::string(name) + "」は使えません。@indoor と @outdoor が使えます。");
  if (!side)
    throw UserError(at_line(line_no) + "「" + std::string(value) +
                    "」は辺として使えません。bottom、top、left、right（下、上、左、右）のどれかを書いてください。");
  (key == "@indoor" ? map.indoor : map.outdoor) = *side;
  check_sides(map, at_line(line_no));
}

// A "layer = symbol" line: its entry, with the name also in Shift-JIS when it
// has that form.
LayerMapEntry read_entry(std::string_view name, std::string_view value, int line_no, const LayerMap& map) {
  const int symbol = value == "-" ? -1 : symbol_of(value);
  if (symbol == -2)
    throw UserError(at_line(line_no) + "画層「" + std::string(name) + "」の記号「" + std::string(value) +
                    "」は材料の記号ではありません。0〜9、A〜Z のどれか（材料なしは -）を書いてください。");
  for (const LayerMapEntry& e : map.entries)
    if (same_name(e.name, name))
      throw UserError(at_line(line_no) + "画層「" + std::string(name) + "」は " + std::to_string(e.line) +
                      " 行目にもあります。");
  LayerMapEntry e;
  e.name = std::string(name);
  try {
    e.name_sjis = utf8_to_sjis(name);
  } catch (const EncodingError&) {
    e.name_sjis.clear();
  }
  e.symbol = symbol;
  e.line = line_no;
  return e;
}

// One line that is not empty: "name = value", a side or an entry.
void read_line(std::string_view line, int line_no, LayerMap& map) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos)
    throw UserError(at_line(line_no) + "「=」がありません。「画層名 = 記号」の形で書いてください。");
  const std::string_view name = trim(line.substr(0, eq));
  const std::string_view value = trim(line.substr(eq + 1));
  if (name.empty()) throw UserError(at_line(line_no) + "画層名がありません。");
  if (value.empty()) throw UserError(at_line(line_no) + "画層「" + std::string(name) + "」の記号がありません。");
  if (name[0] == '@')
    read_side(name, value, line_no, map);
  else
    map.entries.push_back(read_entry(name, value, line_no, map));
}

}  // namespace

LayerMap parse_layer_map(std::string_view bytes) {
  const std::string text = map_text(bytes);
  LayerMap map;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = entry_text(std::string_view(text.data() + pos, end - pos));
    pos = end + 1;
    ++line_no;
    if (!line.empty()) read_line(line, line_no, map);
  }
  if (map.entries.empty()) throw UserError("画層と記号の対応が1行もありません。");
  return map;
}

LayerMap read_layer_map_file(const std::string& path) {
  const std::string prefix = "画層の対応表「" + path + "」を読み込めません：";
  std::string bytes;
  try {
    bytes = read_file_bytes(path, std::uintmax_t{1} << 20);
  } catch (const std::exception& e) {
    throw UserError(prefix + e.what());
  }
  try {
    // Parsing errors get the same prefix as read errors, so the message names the path first and
    // then the line.
    return parse_layer_map(bytes);
  } catch (const UserError& e) {
    throw UserError(prefix + e.what());
  }
}

namespace {

// The cells that one layer's lines close around: every cell gets the number
// of its enclosed component, or -1 when it is connected to the outside of the
// picture through sides where the layer has no wall.
struct LayerEnclosure {
  std::vector<int> component;           // per cell (col * rows + row)
  std::vector<std::vector<int>> cells;  // cells of every component, ascending
};

size_t cell_index(int c, int r, int rows) {
  return static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r);
}

// Calls visit(nc, nr) for each neighbour of cell (c, r) that no wall of the
// picture separates from it: left, right, below, above.
template <class Visit>
void visit_open_neighbours(const CellPicture& pic, int c, int r, Visit visit) {
  if (c > 0 && !pic.wall_x(c, r)) visit(c - 1, r);
  if (c < pic.cols() - 1 && !pic.wall_x(c + 1, r)) visit(c + 1, r);
  if (r > 0 && !pic.wall_y(c, r)) visit(c, r - 1);
  if (r < pic.rows() - 1 && !pic.wall_y(c, r + 1)) visit(c, r + 1);
}

// Whether cell (c, r) lies on the picture's border where that border has no
// wall: its component then reaches the outside.
bool opens_to_outside(const CellPicture& pic, int c, int r) {
  const int cols = pic.cols(), rows = pic.rows();
  return (c == 0 && !pic.wall_x(0, r)) || (c == cols - 1 && !pic.wall_x(cols, r)) || (r == 0 && !pic.wall_y(c, 0)) ||
         (r == rows - 1 && !pic.wall_y(c, rows));
}

// Floods the component of (c0, r0) through the cells still marked -2, marking
// them -3 and listing them in `members`; returns whether it reaches the
// outside.
bool flood_component(const CellPicture& pic, std::vector<int>& component, int c0, int r0, std::vector<int>& members) {
  const int rows = pic.rows();
  bool outside = false;
  component[cell_index(c0, r0, rows)] = -3;
  std::vector<std::pair<int, int>> stack{{c0, r0}};
  while (!stack.empty()) {
    const auto [c, r] = stack.back();
    stack.pop_back();
    members.push_back(static_cast<int>(cell_index(c, r, rows)));
    if (opens_to_outside(pic, c, r)) outside = true;
    visit_open_neighbours(pic, c, r, [&](int nc, int nr) {
      if (component[cell_index(nc, nr, rows)] == -2) {
        component[cell_index(nc, nr, rows)] = -3;
        stack.push_back({nc, nr});
      }
    });
  }
  return outside;
}

LayerEnclosure enclosure(const CellPicture& pic) {
  const int cols = pic.cols(), rows = pic.rows();
  LayerEnclosure e;
  e.component.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), -2);
  for (int c0 = 0; c0 < cols; ++c0) {
    for (int r0 = 0; r0 < rows; ++r0) {
      if (e.component[cell_index(c0, r0, rows)] != -2) continue;
      std::vector<int> members;
      const bool outside = flood_component(pic, e.component, c0, r0, members);
      const int id = outside ? -1 : static_cast<int>(e.cells.size());
      for (int m : members) e.component[static_cast<size_t>(m)] = id;
      if (!outside) {
        std::sort(members.begin(), members.end());
        e.cells.push_back(std::move(members));
      }
    }
  }
  return e;
}

// Both lists must be sorted ascending. Equal lists also count as a subset, so the caller compares
// the sizes to tell them apart.
bool subset(const std::vector<int>& a, const std::vector<int>& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

std::string point_text(float x, float y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", static_cast<double>(x), static_cast<double>(y));
  return buf;
}

// The centre of cell (c, r) in drawing units.
std::pair<float, float> cell_centre(const Drawing& d, int c, int r) {
  return {0.5f * (d.grid_x[c] + d.grid_x[c + 1]), 0.5f * (d.grid_y[r] + d.grid_y[r + 1])};
}

}  // namespace

std::vector<std::string> drawing_layers(const std::vector<std::string>& layers) {
  std::vector<std::string> names;
  for (const std::string& name : layers)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}

std::vector<std::string> drawing_layers(const std::vector<DXFLINE>& segments) {
  std::vector<std::string> cut;
  cut.reserve(segments.size());
  for (const DXFLINE& l : segments) cut.push_back(layer_text(l));
  return drawing_layers(cut);
}

namespace {

// The closed outlines of one mapped layer and the symbol they give.
struct Outlines {
  std::string layer;
  int symbol;
  LayerEnclosure enc;
};

// The cells of the outline of `o` that holds cell k (which it must hold).
const std::vector<int>& held_cells(const Outlines& o, size_t k) {
  return o.enc.cells[static_cast<size_t>(o.enc.component[k])];
}

// The segments of one layer, each from its lower end, as the picture takes
// ranges.
std::vector<DXFLINE> layer_segments(const std::vector<DXFLINE>& segments,
                                    const std::vector<std::string>& segment_layers, const std::string& layer) {
  std::vector<DXFLINE> own;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segment_layers[i] != layer) continue;
    DXFLINE l = segments[i];
    if (l.x1 > l.x2) std::swap(l.x1, l.x2);
    if (l.y1 > l.y2) std::swap(l.y1, l.y2);
    own.push_back(l);
  }
  return own;
}

// The outlines of every layer of the drawing that the map gives a material,
// in the order the layers first appear. Layers the map lacks go to
// `unmapped`; a mapped layer whose lines close around nothing is refused.
// whole: segment_layers are the whole names; else the bytes a segment keeps.
std::vector<Outlines> mapped_outlines(const Drawing& d, const std::vector<DXFLINE>& segments,
                                      const std::vector<std::string>& segment_layers, const LayerMap& map, bool whole,
                                      std::vector<std::string>& unmapped) {
  auto find = [&map, whole](const std::string& layer) { return whole ? map.find_whole(layer) : map.find(layer); };
  std::vector<Outlines> mapped;
  for (const std::string& layer : drawing_layers(segment_layers)) {
    const LayerMapEntry* e = find(layer);
    if (!e) {
      unmapped.push_back(dxf_name_text(layer));
      continue;
    }
    if (e->symbol < 0) continue;  // lines that give no material
    LayerEnclosure enc =
        enclosure(build_cell_picture(layer_segments(segments, segment_layers, layer), d.grid_x, d.grid_y));
    if (enc.cells.empty())
      throw UserError("画層「" + dxf_name_text(layer) +
                      "」の線が閉じた輪郭になっていません。材料の範囲は閉じた輪郭で描いてください。");
    mapped.push_back(Outlines{layer, e->symbol, std::move(enc)});
  }
  return mapped;
}

// The outline holding cell k with the fewest cells (the first of equally
// small ones), or -1 when no outline holds it.
int innermost_at(const std::vector<Outlines>& mapped, size_t k) {
  int best = -1;
  for (size_t m = 0; m < mapped.size(); ++m) {
    if (mapped[m].enc.component[k] < 0) continue;
    if (best < 0 || held_cells(mapped[m], k).size() < held_cells(mapped[static_cast<size_t>(best)], k).size())
      best = static_cast<int>(m);
  }
  return best;
}

// Whether the outline (outline, component) of the first pair holds that of
// the second whole, kept per pair since every cell of the pair asks again.
using NestingCache = std::map<std::pair<std::pair<size_t, int>, std::pair<size_t, int>>, bool>;

// Refuses every other outline holding cell k that does not hold the innermost
// one (`best`) whole, or that holds exactly its cells: two materials would
// then claim the same cells.
void check_nesting(const Drawing& d, const std::vector<Outlines>& mapped, size_t best, size_t k, NestingCache& nested) {
  const Outlines& in = mapped[best];
  const int in_comp = in.enc.component[k];
  const std::vector<int>& inner = in.enc.cells[static_cast<size_t>(in_comp)];
  const int rows = d.cells.rows();
  const auto where = [&] {
    const auto [x, y] = cell_centre(d, static_cast<int>(k / static_cast<size_t>(rows)),
                                    static_cast<int>(k % static_cast<size_t>(rows)));
    return point_text(x, y);
  };
  for (size_t m = 0; m < mapped.size(); ++m) {
    const int comp = mapped[m].enc.component[k];
    if (m == best || comp < 0) continue;
    const std::vector<int>& outer = mapped[m].enc.cells[static_cast<size_t>(comp)];
    const auto key = std::make_pair(std::make_pair(best, in_comp), std::make_pair(m, comp));
    auto it = nested.find(key);
    if (it == nested.end()) it = nested.emplace(key, subset(inner, outer)).first;
    if (outer.size() == inner.size() && it->second)
      throw UserError("画層「" + dxf_name_text(in.layer) + "」と画層「" + dxf_name_text(mapped[m].layer) +
                      "」の輪郭が同じ範囲を囲んでいます（" + where() + " mm を含む範囲）。どちらかを消してください。");
    if (!it->second)
      throw UserError("画層「" + dxf_name_text(in.layer) + "」と画層「" + dxf_name_text(mapped[m].layer) +
                      "」の輪郭が重なっています（" + where() +
                      " mm）。異なる材料の輪郭は、重ならないか、一方が他方を完全に囲むように描いてください。");
  }
}

// Every cell takes the symbol of the innermost outline holding it, which
// every other outline holding it must hold whole.
void paint_by_outlines(const Drawing& d, const std::vector<Outlines>& mapped, std::vector<int>& symbol) {
  NestingCache nested;
  for (size_t k = 0; k < symbol.size(); ++k) {
    const int best = innermost_at(mapped, k);
    if (best < 0) continue;
    check_nesting(d, mapped, static_cast<size_t>(best), k, nested);
    symbol[k] = mapped[static_cast<size_t>(best)].symbol;
  }
}

// The side rule for cell (c, r) of a cols x rows picture: a cell of the
// outermost ring on the indoor side alone is V, on the outdoor side alone X,
// on any other side or on two sides (a corner, or a picture one cell thick) Z;
// -1 for a cell inside the ring.
int side_rule_symbol(int c, int r, int cols, int rows, DrawingSide indoor, DrawingSide outdoor) {
  std::vector<DrawingSide> sides;
  if (r == 0) sides.push_back(DrawingSide::Bottom);
  if (r == rows - 1) sides.push_back(DrawingSide::Top);
  if (c == 0) sides.push_back(DrawingSide::Left);
  if (c == cols - 1) sides.push_back(DrawingSide::Right);
  if (sides.empty()) return -1;
  int s = kSymZ;
  if (sides.size() == 1 && sides[0] == indoor) s = kSymV;
  if (sides.size() == 1 && sides[0] == outdoor) s = kSymX;
  return s;
}

// The cells of the outermost ring that no outline holds take the side rule;
// a map that names one side has the other one opposite it.
void paint_outer_ring(const LayerMap& map, int cols, int rows, std::vector<int>& symbol) {
  const DrawingSide indoor = map.indoor ? *map.indoor : opposite(*map.outdoor);
  const DrawingSide outdoor = map.outdoor ? *map.outdoor : opposite(*map.indoor);
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      const size_t k = cell_index(c, r, rows);
      if (symbol[k] >= 0) continue;
      const int s = side_rule_symbol(c, r, cols, rows, indoor, outdoor);
      if (s >= 0) symbol[k] = s;
    }
  }
}

// The region without a material that holds cell (c0, r0), flooded through the
// unpainted cells no wall separates; its cells are marked in `seen`.
UnpaintedRegion unpainted_region_at(const Drawing& d, const std::vector<int>& symbol, std::vector<char>& seen, int c0,
                                    int r0) {
  const int rows = d.cells.rows();
  UnpaintedRegion region;
  region.col = c0;
  region.row = r0;
  std::tie(region.x, region.y) = cell_centre(d, c0, r0);
  std::vector<std::pair<int, int>> stack{{c0, r0}};
  seen[cell_index(c0, r0, rows)] = 1;
  while (!stack.empty()) {
    const auto [c, r] = stack.back();
    stack.pop_back();
    ++region.cells;
    visit_open_neighbours(d.cells, c, r, [&](int nc, int nr) {
      const size_t nk = cell_index(nc, nr, rows);
      if (!seen[nk] && symbol[nk] < 0) {
        seen[nk] = 1;
        stack.push_back({nc, nr});
      }
    });
  }
  return region;
}

// What is left after painting: the regions without a material, each once, in
// the order of their first cell (by column, then row).
std::vector<UnpaintedRegion> unpainted_regions(const Drawing& d, const std::vector<int>& symbol) {
  const int cols = d.cells.cols(), rows = d.cells.rows();
  std::vector<char> seen(symbol.size(), 0);
  std::vector<UnpaintedRegion> regions;
  for (int c0 = 0; c0 < cols; ++c0) {
    for (int r0 = 0; r0 < rows; ++r0) {
      const size_t k0 = cell_index(c0, r0, rows);
      if (symbol[k0] >= 0 || seen[k0]) continue;
      regions.push_back(unpainted_region_at(d, symbol, seen, c0, r0));
    }
  }
  return regions;
}

// whole: segment_layers are the whole names; else the bytes a segment keeps.
LayerPainting paint(const Drawing& d, const std::vector<DXFLINE>& segments,
                    const std::vector<std::string>& segment_layers, const LayerMap& map, bool whole) {
  LayerPainting out;
  const CellPicture& pic = d.cells;
  const int cols = pic.cols(), rows = pic.rows();
  out.symbol.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), -1);
  check_sides(map, "");
  if (pic.empty()) return out;

  const std::vector<Outlines> mapped = mapped_outlines(d, segments, segment_layers, map, whole, out.unmapped_layers);
  paint_by_outlines(d, mapped, out.symbol);
  if (map.indoor || map.outdoor) paint_outer_ring(map, cols, rows, out.symbol);
  out.unpainted = unpainted_regions(d, out.symbol);
  return out;
}

}  // namespace

LayerPainting paint_by_layers(const Drawing& d, const std::vector<DXFLINE>& segments, const LayerMap& map) {
  std::vector<std::string> cut;
  cut.reserve(segments.size());
  for (const DXFLINE& l : segments) cut.push_back(layer_text(l));
  return paint(d, segments, cut, map, false);
}

LayerPainting paint_by_layers(const Drawing& d, const std::vector<DXFLINE>& segments,
                              const std::vector<std::string>& layers, const LayerMap& map) {
  if (layers.size() != segments.size()) throw std::invalid_argument("paint_by_layers: one layer name per segment");
  return paint(d, segments, layers, map, true);
}

std::string layer_painting_problems(const LayerPainting& p) {
  std::string text;
  if (!p.unmapped_layers.empty()) {
    text += "対応表にない画層があります：";
    for (size_t i = 0; i < p.unmapped_layers.size(); ++i) text += (i ? "、「" : "「") + p.unmapped_layers[i] + "」";
    text += "。対応表に加えてください（材料なしは「画層名 = -」）。";
  }
  if (!p.unpainted.empty()) {
    if (!text.empty()) text += "\n";
    text += "材料の決まらない範囲が " + std::to_string(p.unpainted.size()) + " か所あります：";
    const size_t shown = std::min<size_t>(p.unpainted.size(), 10);
    for (size_t i = 0; i < shown; ++i) text += (i ? "、" : "") + point_text(p.unpainted[i].x, p.unpainted[i].y) + " mm";
    if (shown < p.unpainted.size()) text += " ほか";
    text += "。その範囲を囲む輪郭を対応表の画層で描いてください。";
  }
  return text;
}

bool apply_layer_painting(ModelState& st, Drawing& d, const LayerPainting& p) {
  if (!model_matches(st, d.cells)) return false;
  const int rows = d.cells.rows();
  for (int c = 0; c < d.cells.cols(); ++c) {
    for (int r = 0; r < rows; ++r) {
      const int s = p.symbol[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
      if (s < 0) continue;
      d.cells.set_colour(c, r, st.input.mat_table[static_cast<size_t>(s)].colour);
      st.input.model[c][r] = static_cast<int8_t>(s);
    }
  }
  return true;
}

}  // namespace qz1
