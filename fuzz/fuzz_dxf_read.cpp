// The DXF reader: any bytes give a drawing value, or no drawing with a
// message (and through read_dxf kDxfFailed with nothing changed). A drawing
// installed by apply_drawing is the state's drawing data. A drawing that
// read is turned into a model as the drawing window does it (load_drawing),
// and that model converts into the main window's grids. Its layers are then
// mapped to materials by their whole names and its regions painted by their
// outlines (paint_by_layers): a painting, or a refusal with a message; by the
// 20 bytes a segment keeps, a painting or a refusal too. A drawing that read
// ends with its EOF group. The same bytes are also read as a mapping file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/layer_map.h"
#include "fuzz_common.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_state.h"
#include "model/symbols.h"
#include "support/fixtures.h"

namespace {

// A mapping file's text: a map with at least one entry and symbols in range,
// or a refusal.
void read_as_mapping_file(std::string_view bytes) {
  try {
    const qz1::LayerMap map = qz1::parse_layer_map(bytes);
    QZ1_FUZZ_CHECK(!map.entries.empty(), "a map without entries");
    for (const qz1::LayerMapEntry& e : map.entries)
      QZ1_FUZZ_CHECK(e.symbol >= -1 && e.symbol < qz1::kSymbolCount && e.line >= 1, "entry symbol %d line %d", e.symbol,
                     e.line);
    QZ1_FUZZ_CHECK(!(map.indoor && map.outdoor && *map.indoor == *map.outdoor), "indoor and outdoor on one side");
  } catch (const qz1::UserError&) {
  }
}

// Every layer of the drawing mapped (to a symbol or to no material, chosen
// from its name), the side rule from the input's last byte; the painting
// covers the picture, its symbols are in range, the unpainted regions count
// every cell without a symbol, and the painted model converts or is refused.
void paint_by_layers_of(std::string_view bytes) {
  qz1::ModelState st;
  st.cb.message = [](const std::string&) {};
  qz1::test::set_test_materials(st);
  qz1::MainFormState form;
  qz1::Drawing d;
  qz1::DxfReadInfo info;
  try {
    if (!qz1::load_drawing(st, form, d, bytes, nullptr, {}, &info)) return;
  } catch (const qz1::UserError&) {
    return;
  }
  qz1::LayerMap map;
  QZ1_FUZZ_CHECK(info.layers.size() == info.segments.size(), "%zu layer names for %zu segments", info.layers.size(),
                 info.segments.size());
  for (size_t i = 0; i < info.layers.size(); ++i)
    // A segment keeps 20 bytes as a C string: up to a NUL byte of the name.
    QZ1_FUZZ_CHECK(std::strncmp(info.layers[i].c_str(), info.segments[i].layer, 20) == 0,
                   "segment %zu keeps another name", i);
  const std::vector<std::string> layers = qz1::drawing_layers(info.layers);
  for (size_t i = 0; i < layers.size(); ++i) {
    unsigned h = static_cast<unsigned>(i);
    for (unsigned char c : layers[i]) h = h * 31u + c;
    qz1::LayerMapEntry e;
    e.name = layers[i];
    e.name_sjis = layers[i];
    e.symbol = static_cast<int>(h % (qz1::kSymbolCount + 1)) - 1;
    e.line = static_cast<int>(i) + 1;
    map.entries.push_back(e);
  }
  const unsigned char last = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back());
  if (last & 4) map.indoor = static_cast<qz1::DrawingSide>(last & 3);
  if (last & 32) map.outdoor = static_cast<qz1::DrawingSide>((last >> 3) & 3);

  try {
    qz1::paint_by_layers(d, info.segments, map);
  } catch (const qz1::UserError& e) {
    QZ1_FUZZ_CHECK(e.what()[0] != '\0', "a refusal without a message");
  }
  qz1::LayerPainting p;
  try {
    p = qz1::paint_by_layers(d, info.segments, info.layers, map);
  } catch (const qz1::UserError& e) {
    QZ1_FUZZ_CHECK(e.what()[0] != '\0', "a refusal without a message");
    return;
  }
  const size_t cells = static_cast<size_t>(d.cells.cols()) * static_cast<size_t>(d.cells.rows());
  QZ1_FUZZ_CHECK(p.symbol.size() == cells, "painting of %zu cells for %zu", p.symbol.size(), cells);
  QZ1_FUZZ_CHECK(p.unmapped_layers.empty(), "%zu unmapped layers with every layer mapped", p.unmapped_layers.size());
  size_t without = 0;
  for (int s : p.symbol) {
    QZ1_FUZZ_CHECK(s >= -1 && s < qz1::kSymbolCount, "symbol %d", s);
    if (s < 0) ++without;
  }
  size_t listed = 0;
  for (const qz1::UnpaintedRegion& r : p.unpainted) {
    QZ1_FUZZ_CHECK(r.cells > 0 && r.col >= 0 && r.col < d.cells.cols() && r.row >= 0 && r.row < d.cells.rows(),
                   "region at %d,%d of %d cells", r.col, r.row, r.cells);
    listed += static_cast<size_t>(r.cells);
  }
  QZ1_FUZZ_CHECK(listed == without, "%zu cells listed unpainted, %zu without a symbol", listed, without);
  QZ1_FUZZ_CHECK(qz1::layer_painting_problems(p).empty() == p.unpainted.empty(), "problems text");
  qz1::apply_layer_painting(st, d, p);
  try {
    qz1::make_model(st, form, d);
  } catch (const qz1::UserError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  read_as_mapping_file(bytes);
  paint_by_layers_of(bytes);
  int messages = 0;
  qz1::CoreCallbacks cb;
  cb.message = [&](const std::string&) { ++messages; };
  const std::optional<qz1::DxfDrawing> read = qz1::read_dxf_drawing(bytes, {}, cb);
  if (!read) {
    QZ1_FUZZ_CHECK(messages >= 1, "failure without a message");
    qz1::ModelState st;
    st.cb.message = [](const std::string&) {};
    const int r = qz1::read_dxf(st, bytes);
    QZ1_FUZZ_CHECK(r == qz1::kDxfFailed, "read_dxf returned %d", r);
    QZ1_FUZZ_CHECK(st.line_count == 0 && st.input.nx == 0 && st.input.ny == 0, "state changed on failure");
    return 0;
  }
  QZ1_FUZZ_CHECK(bytes.find("EOF") != std::string_view::npos, "a drawing without EOF read");
  QZ1_FUZZ_CHECK(read->lines.size() <= static_cast<size_t>(qz1::kDxfLineLimit), "%zu lines", read->lines.size());
  QZ1_FUZZ_CHECK(read->lines.size() <= read->info.segments.size(), "%zu lines from %zu segments", read->lines.size(),
                 read->info.segments.size());
  QZ1_FUZZ_CHECK(read->grid_x.size() <= static_cast<size_t>(qz1::kDxfCoordLimit) &&
                     read->grid_y.size() <= static_cast<size_t>(qz1::kDxfCoordLimit),
                 "%zu x %zu grid lines", read->grid_x.size(), read->grid_y.size());
  for (size_t i = 1; i < read->grid_x.size(); ++i)
    QZ1_FUZZ_CHECK(read->grid_x[i - 1] < read->grid_x[i], "grid_x not ascending at %zu", i);
  for (size_t i = 1; i < read->grid_y.size(); ++i)
    QZ1_FUZZ_CHECK(read->grid_y[i - 1] < read->grid_y[i], "grid_y not ascending at %zu", i);

  // Installed into a state, the drawing is its drawing data and nothing else.
  qz1::ModelState st;
  qz1::apply_drawing(st, *read);
  QZ1_FUZZ_CHECK(st.line_count == static_cast<int>(st.line_table.size()) && st.line_table.size() == read->lines.size(),
                 "line_count %d", st.line_count);
  QZ1_FUZZ_CHECK(
      st.input.nx == static_cast<int>(read->grid_x.size()) && st.input.ny == static_cast<int>(read->grid_y.size()),
      "nx %d ny %d", st.input.nx, st.input.ny);
  for (size_t i = 0; i < st.grid_x.size(); ++i)
    QZ1_FUZZ_CHECK(st.grid_x[i] == (i < read->grid_x.size() ? read->grid_x[i] : 0.0f), "grid_x[%zu]", i);
  for (size_t i = 0; i < st.grid_y.size(); ++i)
    QZ1_FUZZ_CHECK(st.grid_y[i] == (i < read->grid_y.size() ? read->grid_y[i] : 0.0f), "grid_y[%zu]", i);

  // The drawing window's load and conversion on a fresh state.
  qz1::ModelState st2;
  st2.cb.message = [](const std::string&) {};
  qz1::MainFormState form;
  qz1::Drawing d;
  try {
    if (!qz1::load_drawing(st2, form, d, bytes)) return 0;
  } catch (const qz1::UserError&) {
    return 0;
  }
  QZ1_FUZZ_CHECK(d.kx() >= 4 && d.ky() >= 4, "drawing of %d x %d lines", d.kx(), d.ky());
  QZ1_FUZZ_CHECK(d.cells.cols() == d.kx() - 1 && d.cells.rows() == d.ky() - 1, "picture %d x %d", d.cells.cols(),
                 d.cells.rows());
  // Paint a region in the middle and convert.
  st2.paint_color = 0x123456;
  qz1::paint_at(st2, d, (d.grid_x[1] + d.grid_x[2]) / 2, (d.grid_y[1] + d.grid_y[2]) / 2);
  try {
    qz1::make_model(st2, form, d);
  } catch (const qz1::UserError&) {
  }
  return 0;
}
