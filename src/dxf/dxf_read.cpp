#include "dxf/dxf_read.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

// A group code: optional sign and decimal digits, the whole token, within the
// int range.
bool parse_group_code(const std::string& tok, int& code) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, code);
  return ec == std::errc() && p == e;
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
  std::array<float, kGridCapacity> xs{};  // work list "x"
  std::array<float, kGridCapacity> ys{};  // work list "y"
  int nxs = 0;
  int nys = 0;
};

enum class LineResult { kStored, kDropped, kFailed };

constexpr unsigned kHaveLayer = 1, kHaveX1 = 2, kHaveY1 = 4, kHaveX2 = 8, kHaveY2 = 16;
constexpr unsigned kHaveAll = kHaveLayer | kHaveX1 | kHaveY1 | kHaveX2 | kHaveY2;

// Reads the group codes of one LINE entity up to its layer and both end
// points, then checks and stores the segment.
LineResult read_line_entity(std::string_view text, size_t& pos, DxfReading& rd, const CoreCallbacks& cb) {
  DXFLINE rec;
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
      case 8: {
        size_t n = std::min(value.size(), kLayerBytes);
        std::memcpy(rec.layer, value.data(), n);
        rec.layer[n] = '\0';
        have |= kHaveLayer;
        break;
      }
      case 10:
        ok = parse_coordinate(value, xs);
        have |= kHaveX1;
        break;
      case 20:
        ok = parse_coordinate(value, ys);
        have |= kHaveY1;
        break;
      case 11:
        ok = parse_coordinate(value, xe);
        have |= kHaveX2;
        break;
      case 21:
        ok = parse_coordinate(value, ye);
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

  if (xs != xe && ys != ye) {
    cb.show(std::string(kDxfSlantedMessage) + float_to_str(xs) + "  " + float_to_str(ys) + "  " + float_to_str(xe) +
            "  " + float_to_str(ye));
    return LineResult::kDropped;
  }
  if (!snap_in_range(xs) || !snap_in_range(ys) || !snap_in_range(xe) || !snap_in_range(ye)) {
    cb.show(kDxfInvalidMessage);
    return LineResult::kFailed;
  }

  rec.x1 = snap_coord(std::min(xs, xe));
  rec.x2 = snap_coord(std::max(xs, xe));
  rec.y1 = snap_coord(std::min(ys, ye));
  rec.y2 = snap_coord(std::max(ys, ye));
  if (add_coord(rd.xs, rec.x1, rd.nxs, cb) != 0 || add_coord(rd.xs, rec.x2, rd.nxs, cb) != 0 ||
      add_coord(rd.ys, rec.y1, rd.nys, cb) != 0 || add_coord(rd.ys, rec.y2, rd.nys, cb) != 0)
    return LineResult::kFailed;
  rd.table.push_back(rec);
  if (static_cast<int>(rd.table.size()) > kDxfLineLimit) {
    cb.show(kDxfTooManyLinesMessage);
    return LineResult::kFailed;
  }
  return LineResult::kStored;
}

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

int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo) {
  const CoreCallbacks& cb = st.cb;
  const std::string text = from_crlf(file_bytes);
  size_t pos = 0;

  // Section search: group code line and value line in pairs until the value
  // line "ENTITIES" of the section header.
  std::string buf = " ";
  while (buf.compare(0, 8, "ENTITIES") != 0) {
    if (!read_piece(text, pos, buf) || !read_piece(text, pos, buf)) {
      cb.show(kDxfInvalidMessage);
      return kDxfFailed;
    }
  }

  // Entity scan: group code and value tokens up to the end of the file.
  DxfReading rd;
  std::string tok, value;
  while (scan_token(text, pos, tok)) {
    int code = 0;
    if (!parse_group_code(tok, code)) continue;  // tail of a value with blanks
    if (!scan_token(text, pos, value)) break;
    if (code != 0 || value != "LINE") continue;
    if (read_line_entity(text, pos, rd, cb) == LineResult::kFailed) return kDxfFailed;
  }

  sort_coords(rd.xs.data(), rd.nxs);
  sort_coords(rd.ys.data(), rd.nys);
  merge_lines(rd.table);
  rd.nxs = keep_grid_coords(rd.xs.data(), rd.nxs, rd.table, true);
  rd.nys = keep_grid_coords(rd.ys.data(), rd.nys, rd.table, false);

  std::array<float, kGridCapacity> gx{}, gy{};
  int kx = 0, ky = 0;
  for (int i = 0; i < rd.nxs; ++i)
    if (add_coord(gx, rd.xs[static_cast<size_t>(i)], kx, cb) != 0) return kDxfFailed;
  for (int i = 0; i < rd.nys; ++i)
    if (add_coord(gy, rd.ys[static_cast<size_t>(i)], ky, cb) != 0) return kDxfFailed;
  sort_coords(gx.data(), kx);
  sort_coords(gy.data(), ky);

  // Everything has been read: the drawing replaces the previous one.
  st.line_table = std::move(rd.table);
  st.line_count = static_cast<int>(st.line_table.size());
  st.grid_x = gx;
  st.grid_y = gy;
  st.nx = kx;
  st.ny = ky;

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
  const int kx = std::clamp(st.nx, 0, kGridCapacity);
  const int ky = std::clamp(st.ny, 0, kGridCapacity);
  for (int i = 0; i < kx; ++i) std::fprintf(f, "%5d %10.5f\n", i, st.grid_x[static_cast<size_t>(i)]);
  for (int i = 0; i < ky; ++i) std::fprintf(f, "%5d %10.5f\n", i, st.grid_y[static_cast<size_t>(i)]);
}

}  // namespace qz1
