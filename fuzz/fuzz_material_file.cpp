// The material file reader: any bytes are read into 36 records or refused
// with a UserError. Records that read apply to a fresh state, and the block
// written from that state reads back with the same symbols and names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "materials/material_file.h"
#include "model/errors.h"
#include "model/model_state.h"
#include "text/convert.h"
#include "text/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = qz1::from_crlf(std::string(reinterpret_cast<const char*>(data), size));
  size_t pos = 0;
  qz1::MaterialRecords rec;
  try {
    rec = qz1::parse_material_records(text, pos, "fuzz.mdf");
  } catch (const qz1::UserError&) {
    return 0;
  }
  QZ1_FUZZ_CHECK(pos <= text.size(), "pos %zu of %zu", pos, text.size());
  qz1::ModelState st;
  qz1::apply_material_records(st, rec);

  std::string block;
  try {
    block = qz1::material_block_sjis(st);
  } catch (const qz1::UserError&) {
    return 0;  // a name the format cannot hold is refused before writing
  } catch (const qz1::ConversionError&) {
    return 0;
  }
  size_t pos2 = 0;
  qz1::MaterialRecords back;
  try {
    back = qz1::parse_material_records(block, pos2, "written block");
  } catch (const qz1::UserError& e) {
    QZ1_FUZZ_CHECK(false, "the written block does not read back: %s", e.what());
  }
  for (size_t k = 0; k < rec.names.size(); ++k) {
    QZ1_FUZZ_CHECK(back.symbols[k] == rec.symbols[k], "symbol %zu", k);
    QZ1_FUZZ_CHECK(back.names[k] == rec.names[k], "name %zu: '%s' vs '%s'", k, rec.names[k].c_str(),
                   back.names[k].c_str());
  }
  return 0;
}
