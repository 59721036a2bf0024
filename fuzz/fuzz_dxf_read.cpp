// The DXF reader: any bytes give a drawing or one message and kDxfFailed with
// nothing changed. A drawing that read is turned into a model as the
// drawing window does it (load_drawing), and that model converts into the
// main window's grids.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "fuzz_common.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz1::ModelState st;
  int messages = 0;
  st.cb.message = [&](const std::string&) { ++messages; };
  const int r = qz1::read_dxf(st, bytes);
  if (r != 0) {
    QZ1_FUZZ_CHECK(r == qz1::kDxfFailed, "read_dxf returned %d", r);
    QZ1_FUZZ_CHECK(messages >= 1, "failure without a message");
    QZ1_FUZZ_CHECK(st.line_count == 0 && st.nx == 0 && st.ny == 0, "state changed on failure");
    return 0;
  }
  QZ1_FUZZ_CHECK(st.line_count == static_cast<int>(st.line_table.size()), "line_count %d", st.line_count);
  QZ1_FUZZ_CHECK(st.line_count <= qz1::kDxfLineLimit, "line_count %d", st.line_count);
  QZ1_FUZZ_CHECK(st.nx >= 0 && st.nx <= qz1::kDxfCoordLimit && st.ny >= 0 && st.ny <= qz1::kDxfCoordLimit,
                 "nx %d ny %d", st.nx, st.ny);
  for (int i = 1; i < st.nx; ++i) QZ1_FUZZ_CHECK(st.grid_x[i - 1] < st.grid_x[i], "grid_x not ascending at %d", i);
  for (int i = 1; i < st.ny; ++i) QZ1_FUZZ_CHECK(st.grid_y[i - 1] < st.grid_y[i], "grid_y not ascending at %d", i);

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
