/*
 * Settles which units a drawing is in and turns its coordinate text into float millimetres.
 * choose_units picks the units, unit_scale turns them into a factor, and coordinate_mm or
 * units_to_mm applies that factor to a value. extent_note judges the resulting size afterwards. No
 * state is kept between calls: a bad number comes back as false, doubtful units as message text.
 */
#include "dxf/dxf_units.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "dxf/dxf_messages.h"
#include "materials/material_file.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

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

std::string dxf_unknown_units_message(const std::string& value) {
  return kDxfUnitsNote + dxf_name_text(value) +
         "）は読み込めません。読み込める単位は 1（インチ）、4（mm）、5（cm）、6（m）と 0（単位なし）です。"
         "mmとして読み込みました。";
}

std::string dxf_extent_message(float width_mm, float height_mm, DxfUnits used) {
  // The extent is a difference of snapped values: tenths of a millimetre.
  auto tenths = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
  // Without tenths, ten digits would show float error: 0.3f widened to double prints as
  // 0.3000000119, after rounding as 0.3.
  return kDxfExtentNote + strprintf("幅 %.10g mm、高さ %.10g mm（単位：%s）です。単位が正しくないかもしれません。",
                                    tenths(width_mm), tenths(height_mm), dxf_units_name(used));
}

namespace dxf {

namespace {

// The units a $INSUNITS code names; false for codes the reader does not take.
// Code 0 (unitless) is read as mm.
bool insunits_units(int code, DxfUnits& u) {
  switch (code) {
    case 1:
      u = DxfUnits::Inch;
      return true;
    case 4:
      u = DxfUnits::Millimetre;
      return true;
    case 5:
      u = DxfUnits::Centimetre;
      return true;
    case 6:
      u = DxfUnits::Metre;
      return true;
    default:
      return false;
  }
}

}  // namespace

UnitsChoice choose_units(const FileFrame& frame, DxfUnits wanted) {
  UnitsChoice c;
  // Recorded before the caller's choice is looked at, so the file's own value is still reported
  // when it is overridden.
  if (frame.has_insunits) c.file_insunits = frame.insunits;
  if (wanted != DxfUnits::FromFile) {
    c.units = wanted;
    c.source = DxfUnitsSource::Caller;
    return c;
  }
  if (!frame.has_insunits) return c;
  int code = -1;
  // Text that is no integer becomes -1, which insunits_units rejects, so it ends as Unknown with a
  // note and not as unitless.
  if (!parse_group_code(frame.insunits, code)) code = -1;
  if (code == 0) return c;
  // On an unknown code c.units is left untouched and stays at its default, Millimetre.
  if (insunits_units(code, c.units)) {
    c.source = DxfUnitsSource::File;
  } else {
    c.source = DxfUnitsSource::Unknown;
    c.note = dxf_unknown_units_message(frame.insunits);
  }
  return c;
}

UnitScale unit_scale(DxfUnits used, const FileFrame& frame) {
  UnitScale u;
  u.factor = dxf_units_factor(used);
  u.scaled = used != DxfUnits::Millimetre;
  u.sjis_names = names_in_sjis(frame);
  return u;
}

bool parse_coordinate(const std::string& tok, float& v) {
  size_t pos = 0;
  return scan_float32(tok, pos, v) && pos == tok.size();
}

bool parse_coordinate_double(const std::string& tok, double& v) {
  size_t pos = 0;
  double r = 0;
  // Trailing characters fail the whole token, and v is written only on success.
  if (!scan_number(tok, pos, r) || pos != tok.size() || !std::isfinite(r)) return false;
  v = r;
  return true;
}

bool units_to_mm(double v, const UnitScale& u, float& out) {
  const double mm = u.scaled ? v * u.factor : v;
  // Must come before the cast: converting a double beyond the float range is undefined, and the
  // multiplication can overflow to infinity.
  if (!std::isfinite(mm) || std::fabs(mm) > FLT_MAX) return false;
  out = static_cast<float>(mm);
  return true;
}

bool coordinate_mm(const std::string& tok, const UnitScale& u, float& v) {
  // Unscaled tokens go straight to float; scaled ones are multiplied as doubles and rounded to
  // float at the end, so 12.5 in cm gives 125.
  if (!u.scaled) return parse_coordinate(tok, v);
  double d = 0;
  return parse_coordinate_double(tok, d) && units_to_mm(d, u, v);
}

std::string extent_note(float width_mm, float height_mm, DxfUnits used) {
  const float wide = std::max(width_mm, height_mm);
  const float narrow = std::min(width_mm, height_mm);
  // A 4000 x 0.2 drawing is judged by 0.2 and warned about; a single 4000 line has narrow 0 and is
  // judged by 4000. With both sides 0 there is no warning.
  const float tell = narrow > 0 ? narrow : wide;
  if ((tell > 0 && tell < kDxfSmallExtentMm) || wide > kDxfLargeExtentMm)
    return dxf_extent_message(width_mm, height_mm, used);
  return {};
}

}  // namespace dxf
}  // namespace qz1
