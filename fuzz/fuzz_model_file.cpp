// The model file reader: any bytes either parse into data that applies to a
// fresh state (and then either pass or fail the model check with a message),
// or are refused with a UserError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/model_state.h"
#include "text/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  qz1::ModelFileData d;
  try {
    d = qz1::parse_model_file(bytes, "fuzz.qz1");
  } catch (const qz1::UserError&) {
    return 0;
  }
  QZ1_FUZZ_CHECK(d.n >= 1 && d.m >= 1, "counts %d %d", d.n, d.m);
  QZ1_FUZZ_CHECK(static_cast<int>(d.widths.size()) == d.n, "widths %zu for %d", d.widths.size(), d.n);
  QZ1_FUZZ_CHECK(static_cast<int>(d.heights.size()) == d.m, "heights %zu for %d", d.heights.size(), d.m);
  QZ1_FUZZ_CHECK(static_cast<int>(d.rows.size()) == d.m + 2, "rows %zu for %d", d.rows.size(), d.m);
  for (const std::string& r : d.rows) QZ1_FUZZ_CHECK(static_cast<int>(r.size()) == d.n + 2, "row of %zu", r.size());

  qz1::ModelState st;
  qz1::MainFormState form;
  qz1::apply_model_file(st, form, d, "fuzz.qz1");
  QZ1_FUZZ_CHECK(st.input.nx == d.n + 2 && st.input.ny == d.m + 2, "nx %d ny %d", st.input.nx, st.input.ny);
  // A model that read can be checked: it passes or is refused with a message.
  try {
    qz1::model_check(st, form);
  } catch (const qz1::UserError&) {
  } catch (const qz1::ConversionError&) {
  }
  return 0;
}
