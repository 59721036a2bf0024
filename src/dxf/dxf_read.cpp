#include "dxf/dxf_read.h"

#include <algorithm>
#include <utility>

#include "model/matrix_qz1.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"

namespace qz1 {

namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// Messages held back until the reading knows whether the file was cut short.
class HeldMessages {
 public:
  explicit HeldMessages(const CoreCallbacks& out) : out_(out), held_(out) {
    held_.message = [this](const std::string& m) { said_.push_back(m); };
  }
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  // The callbacks that hold the messages back.
  const CoreCallbacks& sink() const { return held_; }
  // Shows what was held, in the order it came.
  void show_held() {
    for (const std::string& m : said_) out_.show(m);
    said_.clear();
  }
  // Shows m, and none of what was held.
  void show_instead(const std::string& m) {
    said_.clear();
    out_.show(m);
  }

 private:
  const CoreCallbacks& out_;
  CoreCallbacks held_;
  std::vector<std::string> said_;
};

// The entity scan from pos (dxf::scan_entities), judged by the end of the
// file. Its messages wait until the end of the file has been seen: a drawing
// cut short gets the one message that says so, not the slanted lines its cut
// coordinates make; a scan that fails because the text ran out (a file cut
// inside an entity) is told the cut, with the line where the file ends,
// rather than what the cut left malformed. Any other failure shows them in
// the order they came. False after the messages.
bool read_segments(const std::string& text, size_t pos, const dxf::FileFrame& frame, const dxf::UnitScale& units,
                   const CoreCallbacks& cb, dxf::SegmentSet& segs, std::map<std::string, int>& ignored) {
  HeldMessages held(cb);
  if (!dxf::scan_entities(text, pos, frame, units, held.sink(), segs, ignored)) {
    const bool at_end = text.find_first_not_of(" \t\r\n", std::min(pos, text.size())) == std::string::npos;
    const std::string cut = at_end ? dxf::check_file_frame(text) : std::string();
    if (cut.empty()) {
      held.show_held();
    } else {
      held.show_instead(cut);
    }
    return false;
  }
  // A drawing cut short may still hold whole entities: only its end tells.
  if (const std::string cut = dxf::check_file_frame(text); !cut.empty()) {
    held.show_instead(cut);
    return false;
  }
  held.show_held();
  return true;
}

// The notes after a successful reading, in their order.
void show_notes(const CoreCallbacks& cb, const std::string& units_note, const DxfReadInfo& info) {
  std::vector<std::string> notes;
  if (!units_note.empty()) notes.push_back(units_note);
  if (!info.ignored.empty()) notes.push_back(dxf_ignored_message(info.ignored));
  if (std::string n = dxf::extent_note(info.width_mm, info.height_mm, info.units); !n.empty())
    notes.push_back(std::move(n));
  for (const std::string& n : notes) cb.show(n);
}

}  // namespace

std::optional<DxfDrawing> read_dxf_drawing(std::string_view file_bytes, const DxfReadOptions& opt,
                                           const CoreCallbacks& cb) {
  if (file_bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
    cb.show(kDxfBinaryMessage);
    return std::nullopt;
  }
  const std::string text = from_crlf(file_bytes);
  size_t pos = 0;
  if (!dxf::find_entities_section(text, pos)) {
    cb.show(kDxfInvalidMessage);
    return std::nullopt;
  }

  // The header and the blocks, wherever they stand.
  const dxf::FileFrame frame = dxf::scan_file_frame(text);
  const dxf::UnitsChoice units = dxf::choose_units(frame, opt.units);
  DxfDrawing d;
  d.info.units = units.units;
  d.info.units_source = units.source;
  d.info.file_insunits = units.file_insunits;

  dxf::SegmentSet segs;
  if (!read_segments(text, pos, frame, dxf::unit_scale(units.units, frame), cb, segs, d.info.ignored))
    return std::nullopt;
  d.info.segments = segs.table;
  d.info.layers = std::move(segs.layers);

  dxf::MergedLines merged;
  if (!dxf::merge_segments(std::move(segs), cb, merged)) return std::nullopt;
  d.lines = std::move(merged.lines);
  d.grid_x = std::move(merged.grid_x);
  d.grid_y = std::move(merged.grid_y);
  d.info.width_mm = merged.width_mm;
  d.info.height_mm = merged.height_mm;

  show_notes(cb, units.note, d.info);
  return d;
}

void apply_drawing(ModelState& st, const DxfDrawing& d) {
  std::array<float, kGridCapacity> gx{}, gy{};
  const size_t kx = std::min(d.grid_x.size(), gx.size());
  const size_t ky = std::min(d.grid_y.size(), gy.size());
  std::copy_n(d.grid_x.begin(), kx, gx.begin());
  std::copy_n(d.grid_y.begin(), ky, gy.begin());

  // The drawing replaces the previous one.
  st.line_table = d.lines;
  st.line_count = static_cast<int>(st.line_table.size());
  st.grid_x = gx;
  st.grid_y = gy;
  st.input.nx = static_cast<int>(kx);
  st.input.ny = static_cast<int>(ky);
}

int read_dxf(ModelState& st, std::string_view file_bytes, std::vector<std::string>* memo) {
  return read_dxf(st, file_bytes, DxfReadOptions{}, nullptr, memo);
}

int read_dxf(ModelState& st, std::string_view file_bytes, const DxfReadOptions& opt, DxfReadInfo* info,
             std::vector<std::string>* memo) {
  std::optional<DxfDrawing> d = read_dxf_drawing(file_bytes, opt, st.cb);
  if (!d) return kDxfFailed;
  apply_drawing(st, *d);
  if (info) *info = std::move(d->info);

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
    r.push_back(std::to_string(i) + "  " + dxf::sjis_or_ascii_text(l.layer) + "  " + float_to_str(l.x1) + "  " +
                float_to_str(l.y1) + "  " + float_to_str(l.x2) + "  " + float_to_str(l.y2));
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

}  // namespace qz1
