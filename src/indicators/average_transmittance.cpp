#include "indicators/average_transmittance.h"

#include <algorithm>
#include <cmath>

#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace {

bool valid_wall_type(int t) {
  return t == 1 || t == -1 || t == 2 || t == 3;
}

void check_model_type(int model_type) {
  if (model_type < 1) throw UserError(kModelTypeMessage, Focus{"Edit5"});
}

}  // namespace

std::string unit_mistake_warning(const ModelState& st, const std::string& pitch_text) {
  float pitch = 0;
  try {
    pitch = str_to_float32(pitch_text, kPitchField);
  } catch (const ConversionError&) {
    return "";
  }
  std::string lines;
  auto metres = [](double v) { return format_pattern(v, "#0.0###") + " m"; };
  // A pitch beyond kMaxModelSize is refused by the step itself: no question.
  if (pitch > kPlausibleModelSize && pitch <= kMaxModelSize)
    lines += std::string(kPitchField) + "「" + trim(pitch_text) + "」が" + float_to_str(kPlausibleModelSize) +
             " mを超えています。\n";
  double width = 0, height = 0;
  int widest = -1, highest = -1;
  for (int i = 0; i < st.input.nx; ++i) {
    width += st.input.xl[i];
    if (widest < 0 || st.input.xl[i] > st.input.xl[widest]) widest = i;
  }
  for (int j = 0; j < st.input.ny; ++j) {
    height += st.input.yl[j];
    if (highest < 0 || st.input.yl[j] > st.input.yl[highest]) highest = j;
  }
  if (width > kPlausibleModelSize)
    lines += "モデルの幅（X方向寸法の合計）" + metres(width) + "が" + float_to_str(kPlausibleModelSize) +
             " mを超えています。\n";
  if (height > kPlausibleModelSize)
    lines += "モデルの高さ（Y方向寸法の合計）" + metres(height) + "が" + float_to_str(kPlausibleModelSize) +
             " mを超えています。\n";
  // The grids number the inner columns from 1 and the rows from the top.
  if (widest > 0 && st.input.xl[widest] > kPlausibleCellSize)
    lines += dimension_field(Direction::X, widest) + " " + metres(st.input.xl[widest]) + "が" +
             float_to_str(kPlausibleCellSize) + " mを超えています。\n";
  if (highest > 0 && st.input.yl[highest] > kPlausibleCellSize)
    lines += dimension_field(Direction::Y, st.input.ny - 1 - highest) + " " + metres(st.input.yl[highest]) + "が" +
             float_to_str(kPlausibleCellSize) + " mを超えています。\n";
  if (lines.empty()) return "";
  return lines + kLengthUnitHint;
}

IndicatorValues average_values(const ModelState& st, const SectionValues& sv) {
  if (!valid_wall_type(st.checked.wall_type)) throw UserError(kWallTypeMessage);
  check_model_type(st.input.model_type);
  check_pitch(st.input.pitch);

  IndicatorValues v;
  v.u_rep = st.checked.u_rep;
  v.ka = -1.0f;
  v.ua_1m = 0.0f;
  v.wall_len = static_cast<float>(st.input.model_type) * sv.model_len;
  // A pitch equal to the wall length within kPitchLengthTolerance leaves no rest.
  v.rest_len = std::max(0.0f, st.input.pitch - v.wall_len);
  v.rest_1m = v.wall_len < 1.0f ? 1.0f - v.wall_len : 0.0f;

  // Σ u · length by wall part; the representative section is the last
  // section with a U-value whose number matches.
  bool rep_found = false;
  for (int i = 0; i < st.input.nx; ++i) {
    const w_section& s = sv.sc_x[i];
    if (s.u == -1.0f) continue;
    v.sx[s.part] += s.u * st.input.xl[i];
    if (s.number == st.input.rep_section) {
      v.u_rep = s.u;
      rep_found = true;
    }
  }
  if (st.checked.wall_type == 3) {
    for (int j = 0; j < st.input.ny; ++j) {
      const w_section& s = sv.sc_y[j];
      if (s.u == -1.0f) continue;
      v.sy[s.part] += s.u * st.input.yl[j];
      if (s.number == st.input.rep_section) {
        v.u_rep = s.u;
        rep_found = true;
      }
    }
  }
  if (!rep_found) throw UserError(kRepSectionNoUMessage, Focus{"Edit4"});

  // Heat transfer of the modelled wall; each half of a junction zone is
  // charged with the mean U of the general part next to it.
  const float* tl = sv.tl_s;
  float a = 0.0f;
  if (st.checked.wall_type == 1 || st.checked.wall_type == -1) {
    a = static_cast<float>(st.input.model_type) * v.sx[0];
  } else {
    if (tl[0] == 0.0f || tl[3] == 0.0f) throw UserError(kZeroPartLengthMessage);
    if (st.checked.wall_type == 2)
      a = v.sx[0] / tl[0] * (tl[0] + tl[1]) + v.sx[2] / tl[3] * (tl[2] + tl[3]);
    else
      a = v.sx[2] / tl[3] * (tl[2] + tl[3]) + v.sy[2] / tl[0] * (tl[0] + tl[1]);
  }

  v.ka = (a + v.u_rep * v.rest_len) / st.input.pitch;         // KA over one pitch
  if (v.wall_len <= 1.0f) v.ua_1m = a + v.u_rep * v.rest_1m;  // 1 m strip
  return v;
}

void indicator_computation(ModelState& st) {
  if (!st.model_alloc) throw UserError("モデルが作成されていません。");
  // Everything is computed aside first, so that a failure changes nothing.
  const SectionValues sv = compute_section_values(st);
  const IndicatorValues v = average_values(st, sv);

  store_mat_table(st);
  commit_section_values(st, sv);
  st.checked.ka = v.ka;
  st.checked.ua_1m = v.ua_1m;
  st.checked.wall_len = v.wall_len;
  st.checked.rest_len = v.rest_len;
  st.checked.rest_1m = v.rest_1m;
  st.checked.u_rep = v.u_rep;
  if (debug_on) {
    dump_float_1D(4, "avx", v.sx);
    dump_float_1D(4, "avy", v.sy);
  }
}

void average_transmittance_step(ModelState& st, MainFormState& form) {
  const float old_pitch = st.input.pitch;
  const int old_model_type = st.input.model_type;
  const int old_rep_section = st.input.rep_section;
  auto restore = [&] {
    st.input.pitch = old_pitch;
    st.input.model_type = old_model_type;
    st.input.rep_section = old_rep_section;
  };

  // A pitch beyond the limit changes nothing: it is checked before it is stored.
  const float pitch = str_to_float32(form.Edit3, kPitchField);
  check_pitch_length(pitch, trim(form.Edit3));
  st.input.pitch = pitch;
  st.input.model_type = str_to_int(form.Edit5, kModelTypeField);
  if (st.input.model_type < 1) {
    restore();
    throw UserError(kModelTypeMessage, Focus{"Edit5"});
  }
  if (static_cast<double>(static_cast<float>(st.input.model_type) * st.checked.model_len) >
      static_cast<double>(st.input.pitch) * (1.0 + kPitchLengthTolerance))
    throw UserError(kPitchShorterMessage, Focus{"Edit3"});
  st.input.rep_section = str_to_int(form.Edit4, kRepSectionField);
  if (st.input.rep_section <= 0 || st.input.rep_section > st.input.nx)
    throw UserError(kRepSectionMessage, Focus{"Edit4"});

  try {
    indicator_computation(st);
  } catch (const UserError&) {
    restore();
    throw;
  }

  form.BitBtn3_visible = false;
  form.BitBtn5_visible = true;
  form.SB_cal_tbc_enabled = true;
}

}  // namespace qz1
